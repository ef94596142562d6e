/*
 * Drives a progress window and the count behind it: ProgressWindow shows a bar and two lines of
 * text, while ProgressCount turns units processed into a whole percentage and reports when it
 * moves.
 */
#include "common/progress.h"

#include <algorithm>
#include <cstdint>

namespace qv {

std::string percentCompleted(int percent) {
  std::string n = std::to_string(percent);
  return std::string(n.size() < 3 ? 3 - n.size() : 0, ' ') + n + "% Completed";
}

ProgressWindow::ProgressWindow(std::string procedure, CancelButton cancel, std::string_view cancelTip)
    : window_(std::move(procedure), "Progress..."), cancel_(cancel) {
  window_.progress("?PROGRESS:THERMOMETER");
  // The controls show these two members, so a new text is assigned first and displayed afterwards.
  window_.string("?PROGRESS:USERSTRING", userString_);
  window_.string("?PROGRESS:PCTTEXT", pctText_);
  if (cancel_ != CancelButton::Absent) {
    ui::Control& c = window_.button("?PROGRESS:CANCEL", "Cancel");
    if (!cancelTip.empty()) c.tip(cancelTip);
    if (cancel_ == CancelButton::Hidden) c.hide();
  }
}

void ProgressWindow::start(std::string_view userText) {
  window_["?PROGRESS:THERMOMETER"].progress(0);
  pctText_ = "0% Completed";
  userString_ = std::string(userText);
  window_.display();
}

void ProgressWindow::show(int percent) {
  window_["?PROGRESS:THERMOMETER"].progress(percent);
  text(percentCompleted(percent));
}

void ProgressWindow::text(std::string_view t) {
  pctText_ = std::string(t);
  window_.display("?PROGRESS:PCTTEXT");
}

void ProgressCount::start(std::int64_t base) {
  base_ = std::max<std::int64_t>(base, 0);
  processed_ = 0;
  percent_ = 0;
  aim();
}

// Rounds up to the first count that shows the next percent: with base 250 at 0 percent, (250 + 99)
// / 100 = 3, and 3 * 100 / 250 is 1 where 2 still gives 0.
void ProgressCount::aim() {
  // processed * 100 / base reaches percent + 1 from this many on; no base
  // or 100 reached: never again.
  next_ = base_ > 0 && percent_ < 100 ? ((percent_ + 1) * base_ + 99) / 100 : INT64_MAX;
}

bool ProgressCount::moved() {
  if (percent_ >= 100) return false;
  std::int64_t p = base_ > 0 ? processed_ * 100 / base_ : 0;
  // More units than the base still show 100.
  int now = static_cast<int>(std::min<std::int64_t>(p, 100));
  if (now == percent_) return false;
  percent_ = now;
  aim();
  return true;
}

}  // namespace qv
