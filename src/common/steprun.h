// A run whose steps the procedure supplies, behind the one progress window:
// the records of a backup set, the bytes of files. It is the pass of
// passrun.h without a view: each timer tick takes up to stepsPerTick steps,
// and the procedure moves the percentage itself (advance) towards the base
// it names.
//
//   StepRun run(t, "RestProc");
//   run.title = "Restoring Data";
//   run.cancel = CancelButton::Absent;
//   run.stepsPerTick = 3;
//   run.opened = [&] { return checksPass(); };       // false: the run ends now
//   run.step = [&] { return oneRecord(); };           // More, Done or Stopped
//   run.end = [&](StepRun::End how) { closingStep(how); };
//   run.run();
//
// A step may show boxes and call windows (the run's thread waits there
// while the progress window waits too); it holds no transaction across them.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "common/progress.h"

namespace qv::fiber {
class Thread;
}

namespace qv {

class StepRun {
 public:
  enum class Step {
    More,     // go on with the next step
    Done,     // the work is complete
    Stopped,  // the procedure ended the run (after its own message)
  };
  enum class End {
    Completed,   // a step said Done
    Stopped,     // a step or the opened hook said so
    Cancelled,   // Cancel, a close request the run let through, or closing down
    NotStarted,  // the window did not open
  };

  StepRun(fiber::Thread& t, std::string procedure);
  ~StepRun();
  StepRun(const StepRun&) = delete;
  StepRun& operator=(const StepRun&) = delete;

  // ---- the window --------------------------------------------------------
  std::string title = "Please wait...";
  std::string userText;
  std::string completedText;  // shown on the percentage line at Done ("" leaves it)
  CancelButton cancel = CancelButton::Shown;
  std::string cancelTip;
  bool keepPlacement = false;
  // The progress window, to declare further controls on it before run().
  ui::Window& window();
  ProgressWindow& progress();

  // ---- the steps ---------------------------------------------------------
  int stepsPerTick = 1;
  std::int64_t base = 0;  // what 100 percent stands for; 0 keeps the bar at 0
  // The window has opened: false ends the run (Stopped) before any step.
  std::function<bool()> opened;
  std::function<Step()> step;
  // Cancel pressed while steps remain: true lets the run end (Cancelled),
  // false goes on (a run that asks first). Default: it ends at once.
  std::function<bool()> cancelPressed;
  // A close request to the window while steps remain: true lets it close
  // (the run ends Cancelled). Default: only a window with Cancel shown
  // may be closed.
  std::function<bool()> closeRequested;
  // After the window has closed, whatever ended the run.
  std::function<void(End)> end;

  // Moves the percentage by n units of the base.
  void advance(std::int64_t n);
  End run();
  fiber::Thread& thread() { return t_; }

 private:
  void finish(End how);
  fiber::Thread& t_;
  std::string procedure_;
  std::unique_ptr<ProgressWindow> progress_;
  ProgressCount count_;
  End end_ = End::NotStarted;
  bool ended_ = false;
};

}  // namespace qv
