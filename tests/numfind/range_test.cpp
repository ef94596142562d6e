// Wizard step 2: the range of numbers in use, confirmed in the range form.
#include "numfind_fixture.h"
#include "runtime/base/text.h"

namespace qv::numfind::testing {
namespace {

using RangeTest = NumfindTest;

// Follows the range step from the pass over the members to the form that confirms its result. The
// pass puts the lowest and highest number into GLO.START and GLO.END and sets GLO.RangeDone to 2;
// the form then keeps or withdraws that mark, depending on how it is left. Starting the procedure
// runs the pass through to the open form, unless its timers are held.
TEST_F(RangeTest, TheFormOpensWithTheLowestAndHighestNumberInUse) {
  members({{17, "B", "", ""}, {0, "Nil", "", ""}, {1200, "C", "", ""}, {5, "A", "", ""}});
  start("ProcessNumberRange");
  ui::Window& w = d().window("SetConfirmStartEnd");
  // The member numbered 0 does not count, so the lowest is 5 although the file is unsorted.
  EXPECT_EQ(GLO.START, 5);
  EXPECT_EQ(GLO.END, 1200);
  EXPECT_EQ(GLO.RangeDone, 2) << "2 from the end of the pass, while the form is open";
  EXPECT_EQ(base::clip(w["?GLO:START"].screen()), "             5");
  EXPECT_EQ(base::clip(w["?GLO:END"].screen()), "         1,200");
  d().press("?Continue");
  EXPECT_EQ(d().find("SetConfirmStartEnd"), nullptr);
  EXPECT_EQ(GLO.RangeDone, 2);
}

TEST_F(RangeTest, ASingleMemberIsRefusedUntilTheRangeIsWidened) {
  members({{42, "Solo", "", ""}});
  start("ProcessNumberRange");
  d().window("SetConfirmStartEnd");
  EXPECT_EQ(GLO.START, 42);
  EXPECT_EQ(GLO.END, 42);
  // One member makes both ends 42, and an end equal to the start is refused just like a smaller
  // one.
  d().press("?Continue");
  ASSERT_TRUE(box());
  EXPECT_EQ(box()->caption, "Range Error");
  EXPECT_EQ(box()->text, "End value can not be less than or equal the Start value.");
  EXPECT_EQ(box()->icon, ui::Icon::Cross);
  answer("OK");
  EXPECT_NE(d().find("SetConfirmStartEnd"), nullptr) << "the press goes no further";
  EXPECT_EQ(d().current().focus(), "?GLO:START");

  // The driver's count keeps running, so the value before the entry is needed to see that this
  // entry beeped.
  const int beeps = d().beeps();
  EXPECT_FALSE(d().set("?GLO:END", "10000")) << "outside 1 to 9999";
  EXPECT_GT(d().beeps(), beeps);
  // A refused entry leaves the global at its old value.
  EXPECT_EQ(GLO.END, 42);
  EXPECT_FALSE(d().set("?GLO:START", "10000"));
  EXPECT_EQ(GLO.START, 42);

  ASSERT_TRUE(d().set("?GLO:END", "60"));
  d().press("?Continue");
  EXPECT_EQ(d().find("SetConfirmStartEnd"), nullptr);
  EXPECT_EQ(GLO.END, 60);
  EXPECT_EQ(GLO.RangeDone, 2);
}

TEST_F(RangeTest, CancelAndTheCloseBoxOverAnEmptyRangeLeaveStepTwoUndone) {
  members({});
  start("ProcessNumberRange");
  d().window("SetConfirmStartEnd");
  EXPECT_EQ(GLO.START, 0);
  EXPECT_EQ(GLO.END, 0);
  d().close();
  EXPECT_EQ(d().find("SetConfirmStartEnd"), nullptr);
  EXPECT_EQ(GLO.RangeDone, 0) << "0 to 0 cannot be built";

  members({{3, "A", "", ""}, {9, "B", "", ""}});
  start("ProcessNumberRange");
  d().window("SetConfirmStartEnd");
  // The range is now 3 to 9, whose end lies above its start, so closing the form this way still
  // completes the step.
  d().close();
  EXPECT_EQ(GLO.RangeDone, 2) << "the close box over a good range keeps it";

  // The new pass sets the mark to 2 again, so the zero below has to come from Cancel.
  start("ProcessNumberRange");
  d().window("SetConfirmStartEnd");
  d().press("?Cancel");
  EXPECT_EQ(GLO.RangeDone, 0);
}

TEST_F(RangeTest, CancellingThePassEndsTheProgram) {
  members({{1, "A", "", ""}});
  d().holdTimers("ProcessNumberRange");
  start("ProcessNumberRange");
  d().window("ProcessNumberRange");
  EXPECT_EQ(d().current().title(), "Processing Records");
  d().press("?PROGRESS:CANCEL");
  ASSERT_TRUE(box());
  EXPECT_EQ(box()->caption, "Cancel selected...");
  EXPECT_EQ(box()->text, "Process terminated - CLOSING program.||To repeat the program must be restarted.");
  // Two messages follow each other: this answers the notice of termination, the next one the halt
  // message that ends the program.
  answer("OK");
  answer("OK");
  EXPECT_EQ(halted, "Closing down.");
}

}  // namespace
}  // namespace qv::numfind::testing
