// The one progress window of the program and the percentage it shows.
//
// Every pass over a file (a report run, a bulk change of the members, a
// check, a build) shows the same small window: a bar from 0 to 100, a line
// of the caller's own text, the percentage line ("0% Completed", then
// " 43% Completed", finally "Process Completed") and a Cancel button that a
// pass may show, hide or leave out. The window is found by the procedure's
// name; its controls keep their ids (?PROGRESS:THERMOMETER ...), and a pass
// may declare more controls of its own on it before it opens.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

#include "runtime/ui/window.h"

namespace qv {

// What 100 percent of the progress stands for.
enum class ProgressBase {
  Records,  // the primary file's record count when the run starts
  Bytes,    // its records times its declared record size
  Fixed,    // a number the caller names
  FixedBytes,  // records read counted by their size, against a number the caller names
};

// The Cancel button of a progress window.
enum class CancelButton {
  Shown,   // the user may stop the pass
  Hidden,  // declared but never shown: the pass cannot be interrupted
  Absent,  // not on the window at all
};

// "  7% Completed": the percentage three wide.
std::string percentCompleted(int percent);

class ProgressWindow {
 public:
  // procedure: the name the window is found by.
  explicit ProgressWindow(std::string procedure, CancelButton cancel = CancelButton::Shown,
                          std::string_view cancelTip = {});
  ProgressWindow(const ProgressWindow&) = delete;
  ProgressWindow& operator=(const ProgressWindow&) = delete;

  ui::Window& window() { return window_; }
  CancelButton cancel() const { return cancel_; }

  // The starting state once the window is open: bar at 0, "0% Completed",
  // the caller's line.
  void start(std::string_view userText);
  // The bar and the percentage line.
  void show(int percent);
  // Another text on the percentage line ("Process Completed").
  void text(std::string_view t);
  const std::string& text() const { return pctText_; }

 private:
  ui::Window window_;
  CancelButton cancel_;
  std::string userString_, pctText_;
};

// The percentage of a pass: how far `processed` has come towards `base`,
// as a whole number up to 100. It is recomputed after every record but
// reported as changed only when the whole number moves, and not at all once
// it has reached 100, so the window is redrawn at most a hundred times.
class ProgressCount {
 public:
  void start(std::int64_t base);
  // Adds `n` processed units; true when the percentage to show changed.
  // Called for every record: it divides only once the next whole number
  // has been reached.
  bool add(std::int64_t n = 1) {
    processed_ += n;
    return processed_ >= next_ && moved();
  }
  int percent() const { return percent_; }
  std::int64_t base() const { return base_; }

 private:
  bool moved();
  void aim();  // next_ from percent_
  std::int64_t base_ = 0, processed_ = 0;
  std::int64_t next_ = 0;  // the least `processed_` that shows more than percent_
  int percent_ = 0;
};

}  // namespace qv
