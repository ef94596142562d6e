// Test scripts against the headless driver, one step a line:
//
//   folder PATH            work in PATH (made when missing)
//   clock 2024-03-01 09:30 fix today and now
//   start PROGRAM [ARGS]   a registered program (or procedure) on a new thread
//   window PROCEDURE [N]   make its window (the N-th open one) the current one
//   set ?CONTROL VALUE     type, then leave the field
//   press ?CONTROL         key ?CONTROL KEY   tab ?SHEET N   row ?LIST N
//                          (KEY: Insert, Delete, CtrlEnter, MouseLeft, MouseLeft2,
//                          CtrlApostrophe, CtrlGrave, F2 ...;
//                          ?CONTROL "-" for the window itself)
//   answer BUTTON          the waiting message box or pop-up menu
//   dialog VALUE           the waiting common dialog ("dialog" alone cancels)
//   timer N                close
//   expect window PROC [closed] | message TEXT | field ?C TEXT | row ?L N TEXT
//        | hidden ?C [no] | enabled ?C [no]
//        | placement X Y WIDTH HEIGHT (the current window's, in dialog units)
//   dump                   the current window (and a waiting question) as text
//   shot NAME              a picture of the screen as NAME.png, when the run
//                          is shown on a screen (uiscript --screen); else nothing
//
// Lines starting with # are comments. A value may be written in quotes.
#pragma once
#include <functional>
#include <iosfwd>
#include <memory>
#include <string>
#include <vector>

namespace qv::fiber {
class Thread;
}

namespace qv::ui {

// A program's entry, run on the first logical thread with its arguments.
using Program = std::function<void(fiber::Thread&, const std::vector<std::string>&)>;
void registerProgram(std::string name, Program program);

class Driver;

// A script run a step at a time, for a caller that shows the windows
// between the steps (the steps and their transcript are those of runScript).
class ScriptRun {
 public:
  ScriptRun(std::istream& script, std::ostream& transcript);
  ~ScriptRun();
  ScriptRun(const ScriptRun&) = delete;
  ScriptRun& operator=(const ScriptRun&) = delete;
  Driver& driver();
  // Runs the next step; false when none is left.
  bool step();
  // Writes the summary line; returns the number of failures.
  int finish();
  // What a `shot NAME` step does.
  void onShot(std::function<void(const std::string&)> take);

 private:
  struct Impl;
  std::unique_ptr<Impl> d_;
};

// Runs the script on a fresh driver and writes a transcript. Returns 0
// when every step ran and every expect held, else the number of failures.
int runScript(std::istream& script, std::ostream& transcript);

}  // namespace qv::ui
