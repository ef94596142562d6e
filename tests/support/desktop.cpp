/*
 * Drives the program's procedures from a test through driver_. run and callWith start a body on a
 * program thread, and while it waits at a window or message box the test looks at it with box,
 * isOpen and shown and moves it on with answer or expectBox. DataFolderTest adds a temporary data
 * folder and direct SQL on its files.
 */
#include "support/desktop.h"

#include <sqlite3.h>

#include "common/halt.h"
#include "common/passticks.h"
#include "common/runtime_setup.h"
#include "runtime/db/errors.h"
#include "runtime/db/file.h"
#include "runtime/fiber/scheduler.h"
#include "runtime/ui/list.h"
#include "runtime/ui/window.h"

namespace qv::test {

void DesktopTest::SetUp() {
  InstallRuntimeHooks();
  // Procedure tests follow their passes tick by tick.
  setStepTicks(true);
  driver_.scheduler().log = [this](const std::string& text) { logged.push_back(text); };
  // Ending the program is turned into an exception, which unwinds the running procedure instead of
  // ending the test process; the text is kept for the test to check.
  setProgramEnd([this](std::string_view text) {
    halted = std::string(text);
    throw Halted{std::string(text)};
  });
  db::clearFaults();
}

// The handler captures this fixture, so it must not outlive it.
void DesktopTest::TearDown() { setProgramEnd(nullptr); }

void DesktopTest::run(std::function<void()> body) {
  driver_.start([body = std::move(body)](fiber::Thread&) { body(); }, "Test");
}

std::optional<Box> DesktopTest::box() const {
  ui::Question* q = driver_.question();
  if (!q) return std::nullopt;
  return Box{q->caption, q->text, q->icon, q->buttons, q->defaultButton};
}

bool DesktopTest::answer(std::string_view button) { return driver_.answer(button); }

// Without a box the assertion leaves only this helper, and the test goes on. A wrong caption or
// text is reported but the box is still answered.
void DesktopTest::expectBox(std::string_view caption, std::string_view text, std::string_view button) {
  const std::optional<Box> b = box();
  ASSERT_TRUE(b) << "no message box waits; expected \"" << caption << "\": " << text;
  EXPECT_EQ(b->caption, caption);
  EXPECT_EQ(b->text, text);
  EXPECT_TRUE(answer(button)) << "the box has no button " << button;
}

bool DesktopTest::isOpen(std::string_view procedure) const { return driver_.find(procedure) != nullptr; }

std::vector<std::string> DesktopTest::shown(std::string_view procedure, std::string_view list) {
  std::vector<std::string> out;
  ui::List& l = driver_.window(procedure).list(list);
  for (int i = 1; i <= l.count(); ++i) {
    std::string row;
    for (int c = 1; c <= int(l.columns().size()); ++c) row += (c > 1 ? "|" : "") + l.shown(i, c);
    out.push_back(row);
  }
  return out;
}

void DesktopTest::callWith(std::string procedure, int request, std::function<void(fiber::Thread&)> prepare,
                           std::function<void(fiber::Thread&)> done) {
  driver_.start(
      [procedure = std::move(procedure), request, prepare = std::move(prepare),
       done = std::move(done)](fiber::Thread& t) {
        // prepare runs on the procedure's own thread, so it can fill the buffers the procedure
        // reads; the request is set after it and wins.
        if (prepare) prepare(t);
        t.CallRequest = request;
        t.CallNavRequest = 0;
        fiber::call(procedure, t);
        if (done) done(t);
      },
      "Test");
}

void DataFolderTest::SetUp() {
  DesktopTest::SetUp();
  folder_.emplace();
  dir_ = folder_->path();
}

void DataFolderTest::TearDown() {
  // The folder goes first, the reverse of the order in SetUp.
  folder_.reset();
  DesktopTest::TearDown();
}

void DataFolderTest::sql(const std::string& file, const std::string& statements) const {
  sqlite3* c = nullptr;
  ASSERT_EQ(sqlite3_open((dir_ + "/" + file).c_str(), &c), SQLITE_OK);
  char* err = nullptr;
  // A failed statement is reported without returning, so the message is still freed and the
  // connection closed.
  EXPECT_EQ(sqlite3_exec(c, statements.c_str(), nullptr, nullptr, &err), SQLITE_OK) << (err ? err : "");
  sqlite3_free(err);
  sqlite3_close(c);
}

}  // namespace qv::test
