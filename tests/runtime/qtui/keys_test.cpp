// Real keys on the Qt widgets: what a user typing straight into a window
// gets, whichever way the window opened, and keys that belong to boxes,
// toolbars and menus rather than to the window under them.
#include <QAbstractButton>
#include <QClipboard>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTabBar>
#include <QToolBar>
#include <QToolButton>

#include "fixture.h"
#include "runtime/base/decimal.h"

namespace qv::qtuitest {
namespace {

using ui::WindowKind;

class Keys : public QtUi {
 protected:
  void TearDown() override {
    if (QWidget* popup = QApplication::activePopupWidget()) popup->close();
    for (const char* p : {"Primed", "Asker", "ToolFrame", "MenuFrame", "Untyped"}) fiber::unregisterProcedure(p);
    QtUi::TearDown();
  }
  // A key where the keyboard is, as the window system delivers it.
  void key(Qt::Key k, Qt::KeyboardModifiers m = Qt::NoModifier) {
    QWidget* at = QApplication::activePopupWidget();
    if (!at) at = QApplication::focusWidget() ? QApplication::focusWidget() : QApplication::activeWindow();
    ASSERT_TRUE(at) << "nothing has the keyboard";
    QTest::keyClick(at, k, m);
    settle();
  }
  void type(const char* text) {
    ASSERT_TRUE(QApplication::focusWidget()) << "nothing has the keyboard";
    QTest::keyClicks(QApplication::focusWidget(), text);
    settle();
  }
  // Starts the frame that setupMenuFrame() registered and opens File, then
  // its Program Setup submenu, by their letters; the submenu, or null.
  QMenu* openSetupMenu() {
    start("MenuFrame");
    QWidget* frame = renderer_->frame();
    if (!frame) return ADD_FAILURE() << "the frame did not open", nullptr;
    QApplication::setActiveWindow(frame);
    settle();
    key(Qt::Key_F, Qt::AltModifier);
    if (!qobject_cast<QMenu*>(QApplication::activePopupWidget())) return ADD_FAILURE() << "File did not open", nullptr;
    key(Qt::Key_S);
    return qobject_cast<QMenu*>(QApplication::activePopupWidget());
  }
  // A button's mnemonic clicks it after a short delay, as a press shows.
  void waitForClick() {
    QTest::qWait(200);
    settle();
  }
};

// How the primed window opens.
struct Opening {
  const char* name;
  WindowKind kind;
  bool firstIsPrimed;  // the primed field is the first of Qt's focus chain
  bool primedAfterOpen;  // the procedure shows its value once the window is open
  const char* picture = "@n10.2-";
};

Opening& opening() {
  static Opening o{};
  return o;
}

base::Decimal& amount() {
  static base::Decimal a;
  return a;
}

// A form whose focus starts on a primed amount, with OK the default button.
void Primed(fiber::Thread&) {
  const Opening o = opening();
  std::string note = "Spring Fourball";
  base::Decimal shown = o.primedAfterOpen ? base::Decimal() : *base::Decimal::parse("60.00");
  ui::Window w("Primed", "Primed", o.kind);
  if (!o.firstIsPrimed) w.entry("?Note", note, "@s20");
  w.prompt("?AmountPrompt", "&Amount:");
  w.entry("?Amount", shown, o.picture);
  w.button("?OK", "&OK").makeDefault();
  w.button("?Cancel", "&Cancel").abandons(true);
  if (!w.open()) return;
  if (!o.firstIsPrimed) w.select("?Amount");
  if (o.primedAfterOpen) {
    shown = *base::Decimal::parse("60.00");
    w.display();
  }
  while (auto e = w.accept()) {
    if (e.accepted("?OK")) {
      amount() = shown;
      w.close();
    }
    if (e.accepted("?Cancel")) w.close();
  }
}

TEST_F(Keys, TheFirstFocusSelectsThePrimedTextHoweverTheWindowOpens) {
  fiber::registerProcedure("Primed", Primed);
  const Opening openings[] = {
      {"a child of the frame, primed first", WindowKind::MdiChild, true, false},
      {"a child of the frame, focus named", WindowKind::MdiChild, false, false},
      {"a child of the frame, primed once open", WindowKind::MdiChild, true, true},
      {"a modal window, primed first", WindowKind::Modal, true, false},
      {"a modal window, focus named and primed once open", WindowKind::Modal, false, true},
      {"a window of its own", WindowKind::Window, true, true},
  };
  start("DemoMain");
  for (const Opening& o : openings) {
    SCOPED_TRACE(o.name);
    opening() = o;
    amount() = 0;
    start("Primed");
    Window* w = window("Primed");
    ASSERT_TRUE(w);
    auto* edit = widget<QLineEdit>(*w, "?Amount");
    ASSERT_TRUE(edit);
    EXPECT_EQ(QApplication::focusWidget(), edit);
    EXPECT_EQ(edit->text().trimmed(), "60.00");
    EXPECT_EQ(edit->selectedText(), edit->text()) << "cursor at " << edit->cursorPosition();
    // A part payment typed at once and Enter: exactly what was typed.
    type("25");
    EXPECT_EQ(edit->text(), "25");
    key(Qt::Key_Return);
    EXPECT_EQ(window("Primed"), nullptr);
    EXPECT_EQ(amount(), base::Decimal(25));
  }
}

// A click placing the cursor in the field the window opened on keeps the
// cursor there: the selection is shown once, not forced back.
TEST_F(Keys, AClickInTheFirstFieldPlacesTheCursor) {
  fiber::registerProcedure("Primed", Primed);
  opening() = {"", WindowKind::Window, true, false};
  start("Primed");
  Window* w = window("Primed");
  ASSERT_TRUE(w);
  auto* edit = widget<QLineEdit>(*w, "?Amount");
  ASSERT_TRUE(edit && edit->hasFocus());
  QTest::mouseClick(edit, Qt::LeftButton, {}, QPoint(edit->width() - 4, edit->height() / 2));
  settle();
  EXPECT_FALSE(edit->hasSelectedText());
  type("5");
  EXPECT_TRUE(edit->text().trimmed().startsWith("60.00")) << edit->text().toStdString();
}

// Text the amount cannot read, then a click on OK: the field keeps the
// focus and the text, the click goes no further (nothing is saved with the
// value the field showed before) and a message says what the field takes.
TEST_F(Keys, AClickOnOkIsDroppedWhenTheAmountRefusesItsText) {
  fiber::registerProcedure("Primed", Primed);
  opening() = {"", WindowKind::Window, true, false};
  amount() = 0;
  start("Primed");
  Window* w = window("Primed");
  ASSERT_TRUE(w);
  auto* edit = widget<QLineEdit>(*w, "?Amount");
  ASSERT_TRUE(edit && edit->hasFocus());
  edit->setCursorPosition(edit->text().size());
  type("25");  // after the primed text (and its sign's blank)
  click(widget<QPushButton>(*w, "?OK"));
  ASSERT_TRUE(window("Primed")) << "saved " << amount().toString();
  EXPECT_EQ(amount(), base::Decimal(0));
  EXPECT_EQ(w->focus(), "?Amount");
  ASSERT_EQ(desktop_->questions().size(), 1u);
  click(button(box(*desktop_->questions().front()), "OK"));
  QApplication::setActiveWindow(renderer_->widget(*w));
  settle();
  EXPECT_EQ(QApplication::focusWidget(), edit);
  EXPECT_EQ(edit->text().trimmed(), "60.00 25") << "as typed after the primed text";
  EXPECT_EQ(edit->selectedText(), edit->text());
  type("25");
  click(widget<QPushButton>(*w, "?OK"));
  EXPECT_EQ(window("Primed"), nullptr);
  EXPECT_EQ(amount(), base::Decimal(25));
}

// What is typed into an amount is what is saved, or it is refused with a
// message: no key is dropped, the refused text stays in the field, selected,
// and pressing on (Enter again) never saves the primed amount.
TEST_F(Keys, AnAmountIsSavedAsTypedOrRefusedWithAMessage) {
  fiber::registerProcedure("Primed", Primed);
  opening() = {"", WindowKind::Window, true, false, "@n9.2b"};  // a fee: no sign
  struct Case {
    const char* typed;
    const char* saved;  // nullptr: refused
    bool pasted = false;
  } cases[] = {
      {"6o", nullptr},     {"3S.00", nullptr},  {"1e5", nullptr},    {"1.2.3", nullptr},
      {"12abc", nullptr},  {"12.505", nullptr}, {"25,00", nullptr},  {"-25", nullptr},
      {"60.00 25", nullptr, true}, {"25", "25"}, {"25.50", "25.5"}, {".5", "0.5"},
      {"1,000.00", "1000"}, {"  25 ", "25"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("typed '") + c.typed + "'");
    amount() = -1;
    start("Primed");
    Window* w = window("Primed");
    ASSERT_TRUE(w);
    auto* edit = widget<QLineEdit>(*w, "?Amount");
    ASSERT_TRUE(edit && edit->hasFocus());
    ASSERT_EQ(edit->selectedText(), edit->text());
    if (c.pasted) {
      QApplication::clipboard()->setText(QString::fromLatin1(c.typed));
      key(Qt::Key_V, Qt::ControlModifier);
    } else {
      type(c.typed);
    }
    EXPECT_EQ(edit->text(), QString::fromLatin1(c.typed)) << "every key stands as typed";
    key(Qt::Key_Return);
    if (c.saved) {
      EXPECT_EQ(window("Primed"), nullptr);
      EXPECT_EQ(amount(), *base::Decimal::parse(c.saved));
      continue;
    }
    for (int again = 0; again < 2; ++again) {
      ASSERT_EQ(desktop_->questions().size(), 1u) << "Enter " << again + 1 << " says nothing";
      EXPECT_EQ(desktop_->questions().front()->text, "Amount must be a number such as 25 or 25.50");
      QMessageBox* b = box(*desktop_->questions().front());
      ASSERT_TRUE(b);
      QApplication::setActiveWindow(b);
      settle();
      key(Qt::Key_Return);
      ASSERT_TRUE(desktop_->questions().empty());
      QApplication::setActiveWindow(renderer_->widget(*w));
      settle();
      EXPECT_EQ(QApplication::focusWidget(), edit);
      EXPECT_EQ(edit->text(), QString::fromLatin1(c.typed)) << "the refused text stays";
      EXPECT_EQ(edit->selectedText(), edit->text()) << "selected for typing again";
      key(Qt::Key_Return);  // on, as a user does who did not read it
    }
    ASSERT_EQ(desktop_->questions().size(), 1u);
    QMessageBox* b = box(*desktop_->questions().front());
    ASSERT_TRUE(b);
    QApplication::setActiveWindow(b);
    settle();
    key(Qt::Key_Return);
    click(widget<QPushButton>(*w, "?Cancel"));
    EXPECT_EQ(window("Primed"), nullptr);
    EXPECT_EQ(amount(), base::Decimal(-1)) << "nothing saved";
  }
}

// A message box asked by a window of its own (not the frame's child) takes
// Enter on its default button, as the frame's boxes do.
TEST_F(Keys, EnterAnswersABoxAskedOverAWindowOfItsOwn) {
  int answered = 0;
  fiber::registerProcedure("Asker", [&](fiber::Thread&) {
    ui::Window w("Asker", "Asker", WindowKind::Window);
    w.button("?Go", "&Go").makeDefault();
    if (!w.open()) return;
    while (auto e = w.accept())
      if (e.accepted("?Go")) answered = ui::message("The Backup Process is complete.", "Done...", ui::Icon::Information);
  });
  start("Asker");
  Window* w = window("Asker");
  ASSERT_TRUE(w);
  click(widget<QPushButton>(*w, "?Go"));
  ASSERT_EQ(desktop_->questions().size(), 1u);
  QMessageBox* b = box(*desktop_->questions().front());
  ASSERT_TRUE(b);
  QApplication::setActiveWindow(b);
  settle();
  ASSERT_TRUE(b->isAncestorOf(QApplication::focusWidget()));
  key(Qt::Key_Return);
  EXPECT_TRUE(desktop_->questions().empty()) << "Enter did not answer the box";
  EXPECT_EQ(answered, 1);
}

// A frame's toolbar buttons show the letter their text marks and answer
// Alt with it; Tab walks them, and Enter or Space presses the one it is on.
TEST_F(Keys, AFramesToolbarButtonsTakeTheirLettersAndTheTabChain) {
  std::vector<std::string> pressed;
  fiber::registerProcedure("ToolFrame", [&](fiber::Thread&) {
    ui::Window w("ToolFrame", "Tools", WindowKind::Frame);
    w.menu("?FileMenu", "&File");
    w.item("?FileMenu", "?Exit", "E&xit");
    w.button("?BrowseBoth", "Browse &Both").parent(ui::kToolbar);
    w.button("?BackupButton", "Back&up Data").parent(ui::kToolbar);
    w.button("?CreateRegisterFile", "Create Register File").parent(ui::kToolbar);
    if (!w.open()) return;
    while (auto e = w.accept())
      if (e.kind == ui::EventKind::Accepted) pressed.push_back(e.control);
  });
  start("ToolFrame");
  Window* w = window("ToolFrame");
  ASSERT_TRUE(w);
  QWidget* frame = renderer_->frame();
  ASSERT_TRUE(frame);
  QApplication::setActiveWindow(frame);
  settle();
  auto* bar = frame->findChild<QToolBar*>();
  ASSERT_TRUE(bar);
  std::vector<QToolButton*> buttons;
  for (QAction* a : bar->actions())
    if (auto* b = qobject_cast<QToolButton*>(bar->widgetForAction(a))) buttons.push_back(b);
  ASSERT_EQ(buttons.size(), 3u);
  EXPECT_EQ(buttons[0]->text(), "Browse &Both") << "the letter shows underlined";
  EXPECT_EQ(buttons[1]->text(), "Back&up Data");
  EXPECT_EQ(buttons[2]->text(), "Create Register File");

  key(Qt::Key_U, Qt::AltModifier);
  waitForClick();
  EXPECT_EQ(pressed, std::vector<std::string>{"?BackupButton"});
  pressed.clear();

  // Tab from the frame reaches its toolbar; Enter and Space press there.
  for (int i = 0; i < 3 && QApplication::focusWidget() != buttons[2]; ++i) key(Qt::Key_Tab);
  ASSERT_EQ(QApplication::focusWidget(), buttons[2]);
  key(Qt::Key_Return);
  key(Qt::Key_Space);
  EXPECT_EQ(pressed, (std::vector<std::string>{"?CreateRegisterFile", "?CreateRegisterFile"}));
}

// The frame's File menu with its Program Setup submenu, whose first and last
// items both mark A; the chosen items are kept in `chosen`.
void setupMenuFrame(std::vector<std::string>& chosen, bool authorizeDisabled) {
  fiber::registerProcedure("MenuFrame", [&chosen, authorizeDisabled](fiber::Thread&) {
    ui::Window w("MenuFrame", "Menus", WindowKind::Frame);
    w.menu("?FileMenu", "&File");
    w.menu("?Setup", "Program &Setup", "?FileMenu");
    w.item("?Setup", "?ProgramDefaults", "Program Def&aults");
    w.item("?Setup", "?PrintSetup", "P&rint Setup ...");
    auto& authorize = w.item("?Setup", "?AuthorizePasswords", "&Authorize Passwords");
    if (authorizeDisabled) authorize.disable();
    w.item("?FileMenu", "?Exit", "E&xit");
    if (!w.open()) return;
    while (auto e = w.accept())
      if (e.kind == ui::EventKind::Accepted) chosen.push_back(e.control);
  });
}

// Two items of one menu marking the same letter: the letter moves the
// highlight between them, and Enter opens the one highlighted.
TEST_F(Keys, EnterChoosesTheHighlightedItemOfTwoOnOneLetter) {
  std::vector<std::string> chosen;
  setupMenuFrame(chosen, false);
  QMenu* setup = openSetupMenu();
  ASSERT_TRUE(setup);
  ASSERT_EQ(setup->title(), "Program &Setup");
  // The submenu opens on its first item; A moves on to the next item that
  // marks it, and round again.
  key(Qt::Key_A);
  ASSERT_TRUE(setup->activeAction());
  EXPECT_EQ(setup->activeAction()->text(), "&Authorize Passwords");
  key(Qt::Key_A);
  ASSERT_TRUE(setup->activeAction());
  EXPECT_EQ(setup->activeAction()->text(), "Program Def&aults");
  EXPECT_TRUE(chosen.empty()) << "a letter two items mark only moves the highlight";
  key(Qt::Key_Return);
  EXPECT_EQ(chosen, std::vector<std::string>{"?ProgramDefaults"});
}

// A disabled item marking the same letter as an enabled one: the letter
// reaches only the enabled one, and chooses it.
TEST_F(Keys, AMenuLetterPassesOverADisabledItem) {
  std::vector<std::string> chosen;
  setupMenuFrame(chosen, true);
  QMenu* setup = openSetupMenu();
  ASSERT_TRUE(setup);
  key(Qt::Key_A);
  if (QApplication::activePopupWidget()) key(Qt::Key_Return);
  EXPECT_EQ(chosen, std::vector<std::string>{"?ProgramDefaults"});
}

// A printable key on a control that takes no typing never vanishes in the
// widget: the window refuses it with the beep and a line naming the
// control and what it takes, and the control keeps its value.
TEST_F(Keys, APrintableKeyOnAControlThatTakesNoTypingIsRefusedAloud) {
  std::string gst = "1", code = "AB", name, title = "Mr";
  int member = 0;
  fiber::registerProcedure("Untyped", [&](fiber::Thread&) {
    ui::Window w("Untyped", "Untyped");
    w.entry("?Name", name, "@s10");
    w.option("?GST", gst, "&GST");
    w.radio("?GST", "?GST:Inclusive", " GST Inclusive", "1");
    w.radio("?GST", "?GST:Exclusive", " GST Exclusive", "2");
    w.check("?Member", "&Member", member);
    w.entry("?Code", code, "@s4").readOnly(true);
    w.dropList("?Title", title, "Mr|Mrs|Dr");
    w.sheet("?Sheet");
    w.tab("?Sheet", "?Tab1", "First");
    w.tab("?Sheet", "?Tab2", "Second");
    w.button("?OK", "&OK").makeDefault();
    if (!w.open()) return;
    while (w.accept()) {
    }
  });
  start("Untyped");
  Window* w = window("Untyped");
  ASSERT_TRUE(w);
  QApplication::setActiveWindow(renderer_->widget(*w));
  settle();
  struct Case {
    const char* id;
    const char* line;
  };
  const Case cases[] = {
      {"?GST:Inclusive", "GST Inclusive: choose with the arrow keys or Space"},
      {"?Member", "Member: tick or clear with Space"},
      {"?OK", "OK: press with Space or Enter"},
      {"?Code", "This field cannot be changed here"},
      {"?Title", "The list: choose with the arrow keys or an entry's first letter"},
      {"?Sheet", "The tabs: choose with the arrow keys"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    QWidget* at = renderer_->control(*w, c.id);
    ASSERT_TRUE(at);
    if (auto* tabs = at->findChild<QTabBar*>()) at = tabs;
    at->setFocus(Qt::TabFocusReason);
    settle();
    // A refusal before is gone once the focus moves.
    ASSERT_TRUE(w->refusedLine().empty()) << w->refusedLine();
    QTest::keyClicks(QApplication::focusWidget(), "7a");
    settle();
    EXPECT_EQ(w->refusedLine(), c.line);
  }
  EXPECT_EQ(gst, "1");
  EXPECT_EQ(member, 0);
  EXPECT_EQ(code, "AB");
  EXPECT_EQ((*w)["?Title"].screen(), "Mr");
  EXPECT_EQ((*w)["?Sheet"].choice(), 1);
  renderer_->widget(*w)->close();
  settle();
}

}  // namespace
}  // namespace qv::qtuitest
