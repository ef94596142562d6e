// The step run: steps a few a tick behind the one progress window, the
// percentage the procedure moves, and how a run ends.
#include "common/steprun.h"

#include <gtest/gtest.h>

#include "common/runtime_setup.h"
#include "runtime/ui/driver.h"
#include "runtime/ui/window.h"

namespace qv {
namespace {

// What a run leaves behind for the test to read. NotStarted remains until a run has ended, so a
// run still waiting on its window can be told from a finished one.
struct Outcome {
  int steps = 0;
  StepRun::End end = StepRun::End::NotStarted;
  bool endHookRan = false;
};

class StepRunTest : public ::testing::Test {
 protected:
  void SetUp() override { InstallRuntimeHooks(); }
  // A run of `total` steps, 3 a tick, each moving the bar by 10 of 100.
  void start(int total, std::function<void(StepRun&)> configure = {}) {
    // With the timers held, no step is made until the test calls d.timer(), which makes step
    // counts exact.
    d.holdTimers("Steps");
    d.start(
        [this, total, configure](fiber::Thread& t) {
          StepRun run(t, "Steps");
          run.title = "Stepping";
          run.stepsPerTick = 3;
          run.base = 100;
          run.step = [&] {
            ++out.steps;
            run.advance(10);
            return out.steps == total ? StepRun::Step::Done : StepRun::Step::More;
          };
          run.end = [&](StepRun::End how) {
            // The value run() returns is assigned to the same field afterwards, so the tests
            // compare the returned end; endHookRan alone shows that this hook was called.
            out.end = how;
            out.endHookRan = true;
          };
          // Called after the defaults and before run(), so a test can replace a hook or setting.
          if (configure) configure(run);
          out.end = run.run();
        },
        "Thread");
  }
  std::string pct() { return d.window("Steps")["?PROGRESS:PCTTEXT"].screen(); }

  ui::Driver d;
  Outcome out;
};

TEST_F(StepRunTest, StepsGoThreeATickWithTheirPercentageUntilDone) {
  start(7);
  EXPECT_EQ(d.window("Steps").title(), "Stepping");
  EXPECT_EQ(out.steps, 0);
  d.timer();
  EXPECT_EQ(out.steps, 3);
  EXPECT_EQ(pct(), " 30% Completed");
  // Seven steps at three a tick give 3, 6 and 7: the third tick makes one step, which returns Done
  // and closes the window.
  d.timer();
  d.timer();
  EXPECT_EQ(out.steps, 7);
  EXPECT_EQ(d.find("Steps"), nullptr);
  EXPECT_EQ(out.end, StepRun::End::Completed);
  EXPECT_TRUE(out.endHookRan);
}

TEST_F(StepRunTest, TheOpenedHookOrAStepMayStopTheRun) {
  start(5, [](StepRun& r) { r.opened = [] { return false; }; });
  EXPECT_EQ(d.find("Steps"), nullptr);
  EXPECT_EQ(out.steps, 0);
  EXPECT_EQ(out.end, StepRun::End::Stopped);
  // The first run left Stopped, the value expected again below, so the outcome is reset to keep it
  // from passing for the second run.
  Outcome fresh;
  out = fresh;
  start(5, [this](StepRun& r) {
    // Stops on the second step, so the third step of that tick is not made and the count stays at
    // 2.
    r.step = [this] { return ++out.steps == 2 ? StepRun::Step::Stopped : StepRun::Step::More; };
  });
  d.window("Steps");
  d.timer();
  EXPECT_EQ(out.steps, 2);
  EXPECT_EQ(out.end, StepRun::End::Stopped);
}

TEST_F(StepRunTest, AClosedWindowEndsTheRunOnlyWhenTheProcedureLetsIt) {
  start(50, [](StepRun& r) { r.cancel = CancelButton::Absent; });
  d.window("Steps");
  d.timer();
  ASSERT_TRUE(d.close());
  EXPECT_NE(d.find("Steps"), nullptr) << "without Cancel the window stays";
  Outcome fresh;
  out = fresh;
  start(50, [](StepRun& r) {
    r.cancel = CancelButton::Absent;
    // Returning true lets the closed window end the run, which then counts as Cancelled just as
    // with the button.
    r.closeRequested = [] { return true; };
  });
  d.window("Steps");
  d.timer();
  ASSERT_TRUE(d.close());
  EXPECT_EQ(out.steps, 3);
  EXPECT_EQ(out.end, StepRun::End::Cancelled);
  EXPECT_TRUE(out.endHookRan);
}

TEST_F(StepRunTest, CancelStopsBetweenTicks) {
  start(50);
  d.window("Steps");
  d.timer();
  ASSERT_TRUE(d.press("?PROGRESS:CANCEL"));
  EXPECT_EQ(out.steps, 3);
  EXPECT_EQ(out.end, StepRun::End::Cancelled);
}

// A run that asks before it stops: a refusal goes on with the steps.
TEST_F(StepRunTest, CancelMayAskFirst) {
  // Captured by reference, so changing it between two presses changes the answer of the same
  // running procedure.
  bool stop = false;
  int asked = 0;
  start(9, [&](StepRun& r) {
    r.cancelPressed = [&] {
      ++asked;
      return stop;
    };
  });
  d.window("Steps");
  d.press("?PROGRESS:CANCEL");
  EXPECT_EQ(asked, 1);
  ASSERT_NE(d.find("Steps"), nullptr);
  // The tick after the refusal still makes its three steps, which shows the run was not left half
  // stopped.
  d.timer();
  EXPECT_EQ(out.steps, 3);
  stop = true;
  d.press("?PROGRESS:CANCEL");
  EXPECT_EQ(d.find("Steps"), nullptr);
  EXPECT_EQ(out.end, StepRun::End::Cancelled);
}

}  // namespace
}  // namespace qv
