// A headless desktop for tests of procedures: they run on logical threads
// under the driver, message boxes are answered by the test, and the end of
// the program is recorded instead of ending the test run.
#pragma once
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/ui/dialogs.h"
#include "runtime/ui/driver.h"
#include "support/datafolder.h"

namespace qv::test {

// Thrown by the test's program end so the halted procedure stops there.
struct Halted {
  std::string text;
};

// What a message box showed.
struct Box {
  std::string caption, text;
  ui::Icon icon = ui::Icon::None;
  std::vector<std::string> buttons;
  int defaultButton = 0;
};

class DesktopTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Runs `body` on a new logical thread until it waits or ends.
  void run(std::function<void()> body);
  // The box now waiting, taken for assertions (nothing when none waits).
  std::optional<Box> box() const;
  // Answers the waiting box; false when none waits.
  bool answer(std::string_view button);
  // Expects a box with this caption and text to wait, and answers it with
  // `button` (its text, "&" optional). A test failure when none waits or it
  // says something else; the box is answered all the same, so the
  // procedure goes on.
  void expectBox(std::string_view caption, std::string_view text, std::string_view button);

  // ---- what the desktop shows -------------------------------------------------
  // Whether a window of `procedure` is open.
  bool isOpen(std::string_view procedure) const;
  // The rows the list `list` of the procedure's window shows, each one's
  // cells as shown, joined by "|".
  std::vector<std::string> shown(std::string_view procedure, std::string_view list);
  // Calls `procedure` on a new logical thread with `request`, as a browse
  // calls its form: `prepare` runs first on that thread (loads the record
  // under watch), `done` once the procedure has returned, with the thread's
  // CallResponse still as it left it.
  void callWith(std::string procedure, int request, std::function<void(fiber::Thread&)> prepare = {},
                std::function<void(fiber::Thread&)> done = {});

  ui::Driver driver_;
  std::optional<std::string> halted;  // the "Halt" text when the program ended
  std::vector<std::string> logged;    // procedures ended by an error
};

// A desktop over a fresh data folder of its own (with the set clock),
// removed afterwards.
class DataFolderTest : public DesktopTest {
 protected:
  void SetUp() override;
  void TearDown() override;
  // Runs SQL on a data file through a connection of its own, as another
  // station would.
  void sql(const std::string& file, const std::string& statements) const;

  std::optional<TempDataFolder> folder_;
  std::string dir_;
};

}  // namespace qv::test
