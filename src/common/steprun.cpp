/*
 * Drives a caller's steps from the progress window's timer. The run loop turns each hook's answer
 * into an end state, finish records it and closes the window, and the end hook receives it once
 * the loop is over.
 */
#include "common/steprun.h"

#include <algorithm>

#include "common/placement.h"
#include "runtime/ui/window.h"

namespace qv {

StepRun::StepRun(fiber::Thread& t, std::string procedure) : t_(t), procedure_(std::move(procedure)) {}

StepRun::~StepRun() = default;

ProgressWindow& StepRun::progress() {
  // Built on first use with cancel and cancelTip as they are then, so set both before calling
  // window() or progress().
  if (!progress_) progress_ = std::make_unique<ProgressWindow>(procedure_, cancel, cancelTip);
  return *progress_;
}

ui::Window& StepRun::window() { return progress().window(); }

void StepRun::advance(std::int64_t n) {
  if (count_.add(n)) progress_->show(count_.percent());
}

void StepRun::finish(End how) {
  end_ = how;
  ended_ = true;
  if (how == End::Completed && !completedText.empty()) progress_->text(completedText);
  progress_->window().close();
}

StepRun::End StepRun::run() {
  end_ = End::NotStarted;
  ended_ = false;
  progress();
  count_.start(base);
  ui::Window& w = progress_->window();
  if (!keepPlacement) KeepNoPlacement(procedure_);
  if (!w.open()) {
    if (end) end(end_);
    return end_;
  }
  w.title(title);
  progress_->start(userText);
  while (auto e = w.accept()) {
    if (e.is(ui::EventKind::OpenWindow)) {
      if (opened && !opened()) {
        if (!ended_) finish(End::Stopped);
      } else {
        if (cancel == CancelButton::Shown) w.select("?PROGRESS:CANCEL");
        w.timer(1);
      }
    } else if (e.timer()) {
      // With stepsPerTick 3, a second step that says Done sets ended_ and the third is not taken.
      // A value of 0 or less still takes one step a tick.
      for (int i = 0; i < std::max(stepsPerTick, 1) && !ended_; ++i) {
        const Step s = step ? step() : Step::Done;
        if (s == Step::Done)
          finish(End::Completed);
        else if (s == Step::Stopped)
          finish(End::Stopped);
      }
    } else if (e.accepted("?PROGRESS:CANCEL")) {
      if (!cancelPressed || cancelPressed()) finish(End::Cancelled);
    } else if (e.is(ui::EventKind::CloseWindow) && !ended_) {
      const bool allowed = closeRequested ? closeRequested() : cancel == CancelButton::Shown;
      if (!allowed) w.cancelClose();
    }
  }
  // A close request that was let through does not pass through finish, so the result is settled
  // here.
  if (!ended_) end_ = End::Cancelled;  // closed, or the program closes down
  if (end) end(end_);
  return end_;
}

}  // namespace qv
