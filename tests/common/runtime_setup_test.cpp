/*
 * Checks that the last file error belongs to one logical thread, and that a thread which waits in
 * a message box inside a transaction is ended there. Each run() body goes on until its message
 * waits, then control returns to the test, which answers the box to resume it.
 */
#include "common/runtime_setup.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <string>

#include "common_fixture.h"
#include "data/lookups.h"
#include "runtime/db/file.h"
#include "runtime/ui/dialogs.h"

namespace qv::commontest {
namespace {

using RuntimeHooks = DesktopTest;

TEST_F(RuntimeHooks, EachThreadKeepsItsOwnLastFileError) {
  db::succeed();
  int seenByA = -1, seenByB = -1;
  run([&] {
    db::File<MTypes> f;
    EXPECT_EQ(db::close(f), db::NotOpen);
    ui::message("A waits");
    seenByA = db::errorCode();
  });
  run([&] {
    db::File<MTypes> f;
    f.setName("no-such-folder/mtypes.tps");
    EXPECT_EQ(db::open(f), db::FileNotFound);
    ui::message("B waits");
    seenByB = db::errorCode();
  });
  // Both threads have set their errors before either resumes. With one shared error, A would read
  // FileNotFound, because B failed last.
  ASSERT_TRUE(answer("OK"));
  ASSERT_TRUE(answer("OK"));
  EXPECT_EQ(seenByA, db::NotOpen);
  EXPECT_EQ(seenByB, db::FileNotFound);
  EXPECT_EQ(db::errorCode(), 0);  // the main context's own
}

TEST_F(RuntimeHooks, AThreadThatWaitsInsideATransactionIsStopped) {
  char tmpl[] = "/tmp/qvhooksXXXXXX";
  ASSERT_NE(::mkdtemp(tmpl), nullptr);
  db::setDataFolder(tmpl);
  bool after = false;
  run([&] {
    db::File<MTypes> f;
    ASSERT_EQ(db::create(f), 0);
    ASSERT_EQ(db::open(f), 0);
    ASSERT_EQ(db::begin({&f}), 0);
    // Waiting here with the transaction open ends the thread, so the assignment below is never
    // reached.
    ui::message("waits");
    after = true;
  });
  EXPECT_FALSE(after);
  EXPECT_FALSE(box());
  ASSERT_EQ(logged.size(), 1u);
  EXPECT_NE(logged[0].find("inside a transaction"), std::string::npos) << logged[0];
  EXPECT_EQ(db::rollback(), 0);
  db::releaseIdleConnections();
  db::setDataFolder("");
  std::filesystem::remove_all(tmpl);
}

}  // namespace
}  // namespace qv::commontest
