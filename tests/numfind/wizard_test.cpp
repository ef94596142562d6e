// The confirmation before a build and the three steps of the wizard.
#include "numfind_fixture.h"

namespace qv::numfind::testing {
namespace {

// Walks from the confirmation window through the three steps of the wizard, checking which buttons
// are open and which files exist at each point. confirm() ticks the box and continues, which
// clears the old files and opens Win_Make. A finished step closes its own button and opens the
// next, so the tests press them in order. Leaving early is tried with the Close button, the close
// box and a missing member file.
class WizardTest : public NumfindTest {
 protected:
  void confirm() {
    start("MakeConfirmation");
    d().window("MakeConfirmation");
    ASSERT_TRUE(d().press("?CONFIRMYN"));
    ASSERT_TRUE(d().press("?Continue"));
  }
  // Looks the window up on each call, so the answer reflects the step just taken.
  bool enabled(const char* id) { return d().window("Win_Make")[id].enabled(); }
};

TEST_F(WizardTest, TheConfirmationTellsOfAnOldRegisterAndWantsATick) {
  start("MakeConfirmation");
  ui::Window& w = d().window("MakeConfirmation");
  EXPECT_TRUE(w["?Exists1"].hidden()) << "no register yet";
  EXPECT_FALSE(w["?Note1"].hidden());
  EXPECT_FALSE(w["?Continue"].enabled());
  d().press("?CONFIRMYN");
  EXPECT_TRUE(w["?Continue"].enabled());
  // The tick is a toggle: a second press takes it back and has to disable Continue again.
  d().press("?CONFIRMYN");
  EXPECT_FALSE(w["?Continue"].enabled()) << "unticked again";
  GLO.ChildWindowOpen = 1;
  d().press("?Cancel");
  EXPECT_EQ(GLO.ChildWindowOpen, 0);
  EXPECT_FALSE(exists(kRegisterFile));

  // Now a register exists, so the same window has to show the warning it kept hidden above.
  registerOf({{1, "Free", 0}});
  start("MakeConfirmation");
  EXPECT_FALSE(d().window("MakeConfirmation")["?Exists1"].hidden());
}

TEST_F(WizardTest, ContinueClearsTheOldFilesAndTheStepsGoInOrder) {
  members({{2, "Brown", "Bob", "Mr", 1}, {5, "Smith", "Sue", "Mrs", 0}});
  fullDummy();
  // The old register and the copy are written just to show that Continue removes both.
  registerOf({{1, "Old", 0}});
  copyMembers();
  confirm();
  EXPECT_FALSE(exists(kRegisterFile)) << "the old register is removed";
  EXPECT_FALSE(exists(kCopyFile));
  EXPECT_TRUE(enabled("?Step1"));
  EXPECT_FALSE(enabled("?Step2"));
  EXPECT_FALSE(enabled("?Step3"));

  d().press("?Step1");
  ASSERT_TRUE(box());
  EXPECT_EQ(box()->caption, "Done...");
  answer("OK");
  EXPECT_TRUE(exists(kCopyFile));
  EXPECT_FALSE(enabled("?Step1"));
  EXPECT_TRUE(enabled("?Step2"));
  EXPECT_FALSE(enabled("?Step3"));
  EXPECT_FALSE(d().window("Win_Make")["?Tick1"].hidden());

  d().press("?Step2");
  d().window("SetConfirmStartEnd");
  // Cancel withdraws the range the pass had found, so the step does not count as done.
  d().press("?Cancel");
  EXPECT_TRUE(enabled("?Step2")) << "a cancelled range leaves step 2 to do";
  EXPECT_FALSE(enabled("?Step3"));

  d().window("Win_Make");
  d().press("?Step2");
  d().window("SetConfirmStartEnd");
  // The pass would offer 2 to 5, the lowest and highest member; typing 1 and 10 widens it to the
  // ten numbers expected below.
  d().set("?GLO:START", "1");
  d().set("?GLO:END", "10");
  d().press("?Continue");
  EXPECT_FALSE(enabled("?Step2"));
  EXPECT_TRUE(enabled("?Step3"));
  EXPECT_TRUE(d().window("Win_Make")["?DoneText"].hidden());

  d().window("Win_Make");
  d().press("?Step3");
  EXPECT_EQ(readRegister().size(), 10u);
  EXPECT_FALSE(enabled("?Step3"));
  EXPECT_FALSE(d().window("Win_Make")["?Tick3"].hidden());
  EXPECT_FALSE(d().window("Win_Make")["?DoneText"].hidden());
  d().window("Win_Make");
  d().press("?Close");
  EXPECT_FALSE(box()) << "nothing to say after all three steps";
  EXPECT_EQ(d().find("Win_Make"), nullptr);
  EXPECT_EQ(d().find("MakeConfirmation"), nullptr);
}

TEST_F(WizardTest, ClosingBeforeTheEndWarnsButTheCloseBoxDoesNot) {
  members({{2, "B", "", ""}});
  confirm();
  EXPECT_TRUE(exists(kRegisterFile)) << "without a register an empty one is made";
  EXPECT_TRUE(readRegister().empty());
  d().window("Win_Make");
  // No step has been done, so the Close button warns before the window goes.
  d().press("?Close");
  ASSERT_TRUE(box());
  EXPECT_EQ(box()->caption, "Important!");
  EXPECT_EQ(box()->text,
            "Process aborted by user.||To complete you must restart by selecting |the [Create Register File] button again.");
  answer("OK");
  EXPECT_EQ(d().find("Win_Make"), nullptr);

  confirm();
  d().window("Win_Make");
  // The same state as above, left by the close box this time: no message appears.
  d().close();
  EXPECT_FALSE(box());
  EXPECT_EQ(d().find("Win_Make"), nullptr);
}

TEST_F(WizardTest, AMissingMemberFileStopsTheProgramAtStepOne) {
  // No member file was written, and the confirmation passes all the same; the lack shows when step
  // 1 tries to copy it.
  confirm();
  d().window("Win_Make");
  d().press("?Step1");
  ASSERT_TRUE(box());
  EXPECT_EQ(box()->caption, "Stop");
  answer("OK");
  EXPECT_TRUE(halted.has_value());
}

}  // namespace
}  // namespace qv::numfind::testing
