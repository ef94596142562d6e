// A headless desktop for the shared services' tests: procedures run on
// logical threads under the driver, message boxes are answered by the test,
// and the end of the program is recorded instead of ending the test run.
#pragma once
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "common/halt.h"
#include "common/runtime_setup.h"
#include "runtime/db/errors.h"
#include "runtime/ui/driver.h"

namespace qv::commontest {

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
  void SetUp() override {
    InstallRuntimeHooks();
    driver_.scheduler().log = [this](const std::string& text) { logged.push_back(text); };
    setProgramEnd([this](std::string_view text) {
      halted = std::string(text);
      throw Halted{std::string(text)};
    });
    db::clearFaults();
  }
  void TearDown() override { setProgramEnd(nullptr); }

  // Runs `body` on a new logical thread until it waits or ends.
  void run(std::function<void()> body) {
    driver_.start([body = std::move(body)](fiber::Thread&) { body(); }, "Test");
  }
  // The box now waiting, taken for assertions (nothing when none waits).
  std::optional<Box> box() const {
    ui::Question* q = driver_.question();
    if (!q) return std::nullopt;
    return Box{q->caption, q->text, q->icon, q->buttons, q->defaultButton};
  }
  // Answers the waiting box; false when none waits.
  bool answer(std::string_view button) { return driver_.answer(button); }

  ui::Driver driver_;
  std::optional<std::string> halted;  // the "Halt" text when the program ended
  std::vector<std::string> logged;    // procedures ended by an error
};

}  // namespace qv::commontest
