// The subscription receipt form on screen, typed on as a secretary does:
// the amount straight after the form opens, Enter at once, no Tab.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QMessageBox>
#include <QTest>
#include <memory>

#include "receipts_fixture.h"
#include "runtime/qtui/renderer.h"
#include "support/qtapp.h"

namespace qv::receiptstest {
namespace {

constexpr const char* kForm = "Update_SubscriptionReceipts";

class SubscriptionFormKeys : public ReceiptsTest {
 protected:
  void SetUp() override {
    test::qtApplication();
    ReceiptsTest::SetUp();
    addType("Full", "60");
    addMember(1, 40);
    renderer_ = std::make_unique<qtui::Renderer>(driver_.desktop());
    renderer_->onAllEnded = [] {};
    driver_.show(renderer_.get());
  }
  void TearDown() override {
    driver_.show(nullptr);
    renderer_.reset();
    ReceiptsTest::TearDown();
  }
  void settle() { EXPECT_TRUE(renderer_->settle(3000)) << "the renderer did not come to rest"; }
  // Keys where the keyboard is: the focused widget, or the box asking.
  void keys(const char* text) {
    ASSERT_TRUE(QApplication::focusWidget()) << "nothing has the keyboard";
    QTest::keyClicks(QApplication::focusWidget(), text);
    settle();
  }
  void enter() {
    if (ui::Question* q = driver_.question())
      if (QWidget* box = renderer_->question(*q)) QApplication::setActiveWindow(box);
    ASSERT_TRUE(QApplication::focusWidget()) << "nothing has the keyboard";
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    settle();
  }
  void open() {
    call(kForm, 1, InsertRecord);
    settle();
    ASSERT_TRUE(isOpen(kForm));
  }
  QLineEdit* amount() { return qobject_cast<QLineEdit*>(renderer_->control(driver_.window(kForm), "?REC:Amount")); }

  std::unique_ptr<qtui::Renderer> renderer_;
};

// A part payment of 25 on a fee of 60, then the rest: each receipt holds
// exactly what was typed, and the member is active only after the second.
TEST_F(SubscriptionFormKeys, APartPaymentTypedAtOnceIsSavedAsTyped) {
  open();
  ASSERT_TRUE(amount());
  EXPECT_EQ(QApplication::focusWidget(), amount());
  EXPECT_EQ(amount()->selectedText().trimmed(), "60.00") << "the primed fee is selected, so typing replaces it";
  keys("25");
  enter();
  ui::Question* q = driver_.question();
  ASSERT_TRUE(q);
  EXPECT_EQ(q->caption, "Part payment?");
  enter();  // its default: Inactive
  EXPECT_FALSE(isOpen(kForm));
  EXPECT_EQ(active(1), 0);

  open();
  EXPECT_EQ(amount()->selectedText().trimmed(), "0.00");
  keys("35");
  enter();
  EXPECT_EQ(driver_.question(), nullptr) << driver_.question()->caption;
  EXPECT_FALSE(isOpen(kForm));
  EXPECT_EQ(stored<SubsRC>(), (std::vector<Stored>{{1, "25.00", "Subscription", "Cheque"},
                                                   {2, "35.00", "Subscription", "Cheque"}}));
  EXPECT_EQ(active(1), 1);
}

// An amount the field cannot show: the box names the largest, takes Enter,
// and the amount keeps the focus with its text selected for typing again.
TEST_F(SubscriptionFormKeys, ATooLargeAmountSaysWhyAndKeepsTheFocus) {
  open();
  keys("1000000");
  enter();
  ui::Question* q = driver_.question();
  ASSERT_TRUE(q);
  EXPECT_EQ(q->caption, "Invalid entry...");
  EXPECT_NE(q->text.find("999,999.99"), std::string::npos) << q->text;
  enter();
  EXPECT_EQ(driver_.question(), nullptr);
  ASSERT_TRUE(isOpen(kForm));
  EXPECT_EQ(driver_.window(kForm).focus(), "?REC:Amount");
  EXPECT_EQ(QApplication::focusWidget(), amount());
  EXPECT_EQ(amount()->selectedText(), amount()->text());
  keys("60");
  enter();
  EXPECT_FALSE(isOpen(kForm));
  EXPECT_EQ(stored<SubsRC>(), (std::vector<Stored>{{1, "60.00", "Subscription", "Cheque"}}));
}

}  // namespace
}  // namespace qv::receiptstest
