// The sundry receipt form on screen under the frame's menu bar, typed on
// with real keys: Alt with a letter the form marks is the form's, and only
// a letter it does not mark reaches the menu bar.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QMenu>
#include <QMessageBox>
#include <QTest>
#include <memory>

#include "receipts_fixture.h"
#include "runtime/qtui/renderer.h"
#include "support/qtapp.h"

namespace qv::receiptstest {
namespace {

constexpr const char* kForm = "Update_SundryReceipts";

// A frame whose menu bar holds the letters the program's frame marks most
// alike with the form's: F (File), E (Edit), A (Maintenance), and M, which
// the form leaves alone.
void StandInFrame(fiber::Thread&) {
  ui::Window w("Main", "Quorvale", ui::WindowKind::Frame);
  w.menu("?FileMenu", "&File");
  w.item("?FileMenu", "?Exit", "E&xit");
  w.menu("?EditMenu", "&Edit");
  w.item("?EditMenu", "?Copy", "&Copy");
  w.menu("?MembersMenu", "&Members");
  w.item("?MembersMenu", "?Browse", "&Browse");
  w.menu("?MaintenanceMenu", "M&aintenance");
  w.item("?MaintenanceMenu", "?Types", "&Types");
  if (!w.open()) return;
  while (auto e = w.accept())
    if (e.accepted("?Exit")) w.close();
}

class SundryFormKeys : public ReceiptsTest {
 protected:
  void SetUp() override {
    test::qtApplication();
    ReceiptsTest::SetUp();
    addType("Full", "50");
    addMember(1, 40, 1);
    renderer_ = std::make_unique<qtui::Renderer>(driver_.desktop());
    renderer_->onAllEnded = [] {};
    driver_.show(renderer_.get());
    run([] { StandInFrame(thread()); });
    settle();
    call(kForm, 1, InsertRecord);
    settle();
    ASSERT_TRUE(isOpen(kForm));
  }
  void TearDown() override {
    if (QWidget* popup = QApplication::activePopupWidget()) popup->close();
    driver_.show(nullptr);
    renderer_.reset();
    ReceiptsTest::TearDown();
  }
  void settle() { EXPECT_TRUE(renderer_->settle(3000)) << "the renderer did not come to rest"; }
  // Alt with the letter, pressed where the keyboard is.
  void alt(Qt::Key letter) {
    QWidget* at = QApplication::focusWidget();
    ASSERT_TRUE(at) << "no widget has the focus";
    QTest::keyClick(at, letter, Qt::AltModifier);
    settle();
  }
  static std::string openMenu() {
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    return menu ? menu->title().toStdString() : std::string();
  }

  std::unique_ptr<qtui::Renderer> renderer_;
};

TEST_F(SundryFormKeys, TheFormsLettersComeBeforeTheMenuBars) {
  ui::Window& form = driver_.window(kForm);
  EXPECT_EQ(form.focus(), "?REC2:AMOUNT2");
  EXPECT_EQ(QApplication::focusWidget(), renderer_->control(form, "?REC2:AMOUNT2"));

  // e&ftpos, not the File menu: the method is chosen, no menu opens.
  alt(Qt::Key_F);
  EXPECT_EQ(openMenu(), "");
  EXPECT_EQ(form.focus(), "?eftpos");
  EXPECT_EQ(form.find("?REC2:CashOrCheque")->screen(), "eftpos");
  EXPECT_EQ(QApplication::focusWidget(), renderer_->control(form, "?eftpos"));

  // Chequ&e and C&ash likewise win over Edit and Maintenance.
  alt(Qt::Key_E);
  EXPECT_EQ(openMenu(), "");
  EXPECT_EQ(form.find("?REC2:CashOrCheque")->screen(), "Cheque");
  alt(Qt::Key_A);
  EXPECT_EQ(openMenu(), "");
  EXPECT_EQ(form.find("?REC2:CashOrCheque")->screen(), "Cash");

  // A letter the form does not mark still opens the menu bar's menu, and
  // the form is left as it was.
  alt(Qt::Key_M);
  EXPECT_EQ(openMenu(), "&Members");
  EXPECT_EQ(form.focus(), "?Cash");
  EXPECT_EQ(form.find("?REC2:CashOrCheque")->screen(), "Cash");
  EXPECT_TRUE(isOpen(kForm));
}

// A box the form asks in takes the keyboard; once answered, the form has
// it back on the control the answer sent the focus to.
TEST_F(SundryFormKeys, AnAnsweredBoxGivesTheKeyboardBack) {
  ui::Window& form = driver_.window(kForm);
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_O, Qt::AltModifier);  // &OK with no item picked
  settle();
  ui::Question* q = driver_.question();
  ASSERT_TRUE(q);
  EXPECT_EQ(q->caption, "No Sundry Item Selected?");
  auto* box = qobject_cast<QMessageBox*>(renderer_->question(*q));
  ASSERT_TRUE(box);
  QAbstractButton* ok = box->buttons().value(0);
  ASSERT_TRUE(ok);
  QTest::mouseClick(ok, Qt::LeftButton);
  settle();
  EXPECT_EQ(driver_.question(), nullptr);
  EXPECT_EQ(form.focus(), "?ClicktoSelecttheSundryItem");
  EXPECT_EQ(QApplication::focusWidget(), renderer_->control(form, "?ClicktoSelecttheSundryItem"));
}

}  // namespace
}  // namespace qv::receiptstest
