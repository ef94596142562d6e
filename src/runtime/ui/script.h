// Test scripts against the headless driver, one step a line; the steps
// and what makes one fail are in scriptSteps() (uiscript --help prints them).
#pragma once
#include <functional>
#include <iosfwd>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace qv::fiber {
class Thread;
}

namespace qv::ui {

// A program's entry, run on the first logical thread with its arguments.
using Program = std::function<void(fiber::Thread&, const std::vector<std::string>&)>;
void registerProgram(std::string name, Program program);

class Driver;
class Window;

// How a run shown on a screen hands `keys` to the real widgets and reads
// `expect field` and `expect focus` from them instead of from the model.
// Each answers in words what went wrong (blank when all is well).
struct ScreenKeys {
  // Delivers one key ("{Tab}", "{Alt+S}", "{Space}") or a run of typed
  // text to whatever holds the keyboard on the screen, which must lie in
  // `target`, and waits until the screen shows what it did. A key the
  // screen did nothing with answers with a reason that begins "refused".
  std::function<std::string(Window& target, const std::string& key)> key;
  // What control id of w shows on the screen (into `shown`).
  std::function<std::string(Window& w, const std::string& id, std::string& shown)> field;
  // The control of w that holds the keyboard on the screen (into `at`).
  std::function<std::string(Window& w, std::string& at)> focus;
  // Pastes text from the clipboard into what holds the keyboard.
  std::function<std::string(Window& target, const std::string& text)> paste;
};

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
  // Hands `keys`, `expect field` and `expect focus` to the screen.
  void onScreenKeys(ScreenKeys screen);

 private:
  struct Impl;
  std::unique_ptr<Impl> d_;
};

// How `expect page` reads a page of a report: given the text of an image
// control and a page number from 1, the page's text lines (each line the
// texts printed on one line of the page, left to right); returns the number
// of pages of the report the image shows, 0 when it shows none.
using PageReader = std::function<int(std::string_view image, int page, std::vector<std::string>& lines)>;
void registerPageReader(PageReader reader);

// The steps a script may take, as help text.
std::string_view scriptSteps();

// Runs the script on a fresh driver and writes a transcript. Returns 0
// when every step ran and every expect held, else the number of failures.
int runScript(std::istream& script, std::ostream& transcript);

}  // namespace qv::ui
