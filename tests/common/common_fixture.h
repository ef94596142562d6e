// A headless desktop for the shared services' tests: procedures run on
// logical threads under the driver, message boxes are answered by the test,
// and the end of the program is recorded instead of ending the test run.
#pragma once
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "common/halt.h"
#include "common/runtime_setup.h"
#include "runtime/db/errors.h"
#include "runtime/db/file.h"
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

// A desktop over a fresh data folder of its own, removed afterwards.
class DataFolderTest : public DesktopTest {
 protected:
  void SetUp() override {
    DesktopTest::SetUp();
    char tmpl[] = "/tmp/qvdataXXXXXX";
    ASSERT_NE(::mkdtemp(tmpl), nullptr);
    dir_ = tmpl;
    db::setDataFolder(dir_);
  }
  void TearDown() override {
    db::clearFaults();
    db::releaseIdleConnections();
    db::setDataFolder("");
    std::filesystem::remove_all(dir_);
    DesktopTest::TearDown();
  }
  // Runs SQL on a data file through a connection of its own, as another
  // station would.
  void sql(const std::string& file, const std::string& statements) const {
    sqlite3* c = nullptr;
    ASSERT_EQ(sqlite3_open((dir_ + "/" + file).c_str(), &c), SQLITE_OK);
    char* err = nullptr;
    EXPECT_EQ(sqlite3_exec(c, statements.c_str(), nullptr, nullptr, &err), SQLITE_OK) << (err ? err : "");
    sqlite3_free(err);
    sqlite3_close(c);
  }

  std::string dir_;
};

}  // namespace qv::commontest
