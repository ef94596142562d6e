// A spin box by real keys and the wheel: a step after typing steps from the
// number typed, and text the spin refuses is refused aloud, not stepped.
#include <QAbstractSpinBox>
#include <QWheelEvent>

#include "fixture.h"
#include "runtime/base/date.h"

namespace qv::qtuitest {
namespace {

// Drives number and date spins in a real window through synthesized key and wheel events. SetUp
// starts a fiber procedure that binds the spins to first and day, so a test can compare the text
// on screen with the value stored. Each input is followed by settle() before results are read, and
// TearDown closes the window before unregistering the procedure.
class Spin : public QtUi {
 protected:
  void SetUp() override {
    QtUi::SetUp();
    fiber::registerProcedure("Range", [this](fiber::Thread&) {
      Window w("Range", "Range");
      w.prompt("?FirstPrompt", "First number:");
      w.spin("?First", first, "@n-14", 1, 9999);
      w.spin("?Day", day, "@D017B", 1, 10000000);
      if (!w.open()) return;
      while (w.accept()) {
      }
    });
    start("Range");
    w = window("Range");
    ASSERT_TRUE(w);
  }
  void TearDown() override {
    // This runs even when the assertion in SetUp failed, and w is then null.
    if (w) renderer_->widget(*w)->close();
    settle();
    fiber::unregisterProcedure("Range");
    QtUi::TearDown();
  }
  QAbstractSpinBox* typeInto(std::string_view id, const QString& text) {
    auto* spin = focusIn<QAbstractSpinBox>(*w, id);
    if (!spin) return nullptr;
    // Selecting everything first makes the typed keys replace the old value instead of adding to
    // it.
    spin->selectAll();
    QTest::keyClicks(spin, text);
    settle();
    return spin;
  }
  void wheel(QWidget* on, int notches) {
    const QPointF at(on->width() / 2.0, on->height() / 2.0);
    // Qt counts wheel turns in eighths of a degree, so 120 is one notch of 15 degrees; positive
    // notches step up.
    QWheelEvent e(at, on->mapToGlobal(at), QPoint(), QPoint(0, 120 * notches), Qt::NoButton, Qt::NoModifier,
                  Qt::NoScrollPhase, false);
    QApplication::sendEvent(on, &e);
    settle();
  }

  int first = 2;
  int day = base::makeDate(3, 14, 2026);
  Window* w = nullptr;
};

TEST_F(Spin, UpDownAndTheWheelStepFromTheNumberTyped) {
  auto* spin = typeInto("?First", "8");
  ASSERT_TRUE(spin);
  EXPECT_EQ(first, 2) << "typing alone changes only the screen";
  QTest::keyClick(spin, Qt::Key_Up);
  settle();
  EXPECT_EQ(spin->text().trimmed(), "9");
  EXPECT_EQ(first, 9);
  typeInto("?First", "40");
  QTest::keyClick(spin, Qt::Key_Down);
  settle();
  EXPECT_EQ(first, 39);
  typeInto("?First", "70");
  wheel(spin, 1);
  EXPECT_EQ(spin->text().trimmed(), "71");
  EXPECT_EQ(first, 71);
  // A date spin steps a day from the date typed.
  auto* date = typeInto("?Day", "01/02/2027");
  ASSERT_TRUE(date);
  QTest::keyClick(date, Qt::Key_Up);
  settle();
  // The entry is read day first: 01/02/2027 is 1 February, and one step up gives 2 February.
  // makeDate takes the month first.
  EXPECT_EQ(day, base::makeDate(2, 2, 2027)) << date->text().toStdString();
}

TEST_F(Spin, AStepAfterTextTheSpinRefusesSaysSoAndDoesNotStep) {
  auto* spin = typeInto("?First", "3.7");
  ASSERT_TRUE(spin);
  QTest::keyClick(spin, Qt::Key_Up);
  settle();
  // Stops the test here if there is no question, since front() needs one.
  ASSERT_EQ(desktop_->questions().size(), 1u);
  const ui::Question& q = *desktop_->questions().front();
  EXPECT_EQ(q.text, "First number must be a whole number from 1 to 9999");
  click(button(box(q), "OK"));
  EXPECT_EQ(first, 2);
  EXPECT_EQ(spin->text(), "3.7") << "the text refused stays to be corrected";
  EXPECT_EQ(w->focus(), "?First");
  // A number outside the range beeps and shows the value before.
  typeInto("?First", "10000");
  QTest::keyClick(spin, Qt::Key_Down);
  settle();
  EXPECT_TRUE(desktop_->questions().empty());
  // A step from 10000 would have given 9999, so 2 shows that none was taken.
  EXPECT_EQ(first, 2);
  EXPECT_EQ(spin->text().trimmed(), "2");
}

}  // namespace
}  // namespace qv::qtuitest
