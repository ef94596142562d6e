// The headless backend and its test driver: the window model in memory,
// no renderer. The driver runs the logical threads until every one waits,
// then lets a test look at every window and act as the user would.
#pragma once
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "runtime/fiber/scheduler.h"
#include "runtime/ui/desktop.h"
#include "runtime/ui/window.h"

namespace qv::ui {

class Driver {
 public:
  Driver();
  ~Driver();

  fiber::Scheduler& scheduler() { return *scheduler_; }
  Desktop& desktop() { return *desktop_; }
  // Passes what the model tells on to a renderer that shows the run (null:
  // none). The driver keeps observing the desktop itself; call this after
  // making the renderer, and with null before ending it.
  void show(Observer* renderer);

  // Starts a registered procedure (or a procedure of the test) and runs.
  int start(std::string_view procedure);
  int start(fiber::Procedure p, std::string name);
  // Runs fibers until all wait, firing due pass timers (shorter than a
  // second) until the windows owning them close or are held. Questions
  // with answers scripted in advance are answered on the way.
  void run();

  // Windows by procedure name (the newest when there are several).
  std::vector<Window*> windows() const;
  Window* find(std::string_view procedure) const;
  Window& window(std::string_view procedure);  // throws when it is not open
  Window& window(std::string_view procedure, int n);  // the n-th open one, in opening order
  // The window later calls act on (set by window(), else the newest).
  Window& current();
  // The procedure of the window window() chose, once that window has
  // closed (blank while it is open, or when none was chosen since).
  const std::string& closedCurrent() const { return closedCurrent_; }
  // Windows opened so far (for a step that must open something).
  int opened() const { return opened_; }
  // The end of the process a program brought about (a "Halt"), once: its
  // threads were unwound, and a later start begins afresh.
  std::optional<fiber::Scheduler::Exit> takeExit() { return std::exchange(exit_, std::nullopt); }

  // Acting as the user on the current window; each runs the fibers after.
  // False when the input was refused (beep) or the control is unknown.
  bool set(std::string_view id, std::string_view text);
  bool press(std::string_view id);
  bool key(std::string_view id, Key k);
  // Typing into the control with the focus (input::typeKeys).
  bool typeKeys(std::string_view text);
  bool tab(std::string_view sheet, int n);
  bool row(std::string_view list, int n);
  // A click on a row of a multi-mark list: chooses the row and marks (or
  // unmarks) it.
  bool mark(std::string_view list, int n, bool on);
  // A left click on row n of a list, in its column (1-based), x dialog
  // units from the cell's left edge.
  bool click(std::string_view list, int n, int column, int x);
  bool focus(std::string_view id);
  bool close();
  // Fires n timer ticks of the current window (held or not).
  int timer(int n = 1);
  // Keeps the timers of a procedure's windows from firing by themselves
  // ("" holds or releases every window's, whatever a procedure holds).
  void holdTimers(std::string_view procedure, bool hold = true);

  // Questions. The one the current window's thread waits in, else the
  // oldest one waiting (null when none).
  Question* question() const;
  // Answers it by button text ("Yes", "&Yes"), number, item text or, for
  // dialogs, the chosen value ("" cancels); false when nothing waits.
  bool answer(std::string_view button);
  bool dialog(std::string_view value, bool chosen = true);
  // Answers given in advance, taken in order as questions come.
  void script(std::string answer) { scripted_.push_back(std::move(answer)); }
  // Every question seen so far, as "caption: text" (for assertions).
  const std::vector<std::string>& asked() const { return asked_; }
  int beeps() const { return beeps_; }

  // The window as text: title, controls with their state, list rows.
  std::string dump(const Window& w) const;
  std::string dump(const Question& q) const;

 private:
  class Recorder;
  bool act(bool ok);
  std::unique_ptr<fiber::Scheduler> scheduler_;
  std::unique_ptr<Desktop> desktop_;
  std::unique_ptr<Recorder> recorder_;
  Window* current_ = nullptr;
  std::deque<std::string> scripted_;
  std::vector<std::string> asked_;
  std::vector<std::string> held_;
  bool holdAll_ = false;
  std::string closedCurrent_;
  std::optional<fiber::Scheduler::Exit> exit_;
  int beeps_ = 0;
  int opened_ = 0;
  friend class Recorder;
};

}  // namespace qv::ui
