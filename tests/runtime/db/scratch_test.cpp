// Files built from nothing: the build is one transaction that its thread may
// hold while it waits, nobody else reads a file half built, and a build that
// is not kept (dropped, closed, failed, or cut off by a kill) is never seen.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "fixture.h"
#include "records.h"
#include "runtime/db/file.h"
#include "runtime/db/scratch.h"
#include "runtime/db/transaction.h"
#include "station.h"

namespace qv::dbtest {
namespace {

using db::File;

class Scratch : public DbTest {
 protected:
  static void addMembers(File<Members>& m, int from, int to) {
    for (int i = from; i <= to; ++i) {
      db::clear(m);
      m.MemberID = i;
      m.MemberNumber = i;
      m.LastName = "Built";
      ASSERT_EQ(db::add(m), 0) << db::lastError().text;
    }
  }
  bool onDisk() const { return std::filesystem::exists(path("members2.tps")); }
  bool marked() const { return std::filesystem::exists(path("members2.tps-unfinished")); }
};

TEST_F(Scratch, NobodyElseReadsABuildUntilItIsKept) {
  File<Members> built, before;
  createOpen(built);
  ASSERT_EQ(db::open(before), 0);  // another thread's handle, open before the build
  ASSERT_EQ(db::beginScratch(built), 0);
  addMembers(built, 1, 40);
  EXPECT_EQ(db::records(built), 40) << "the builder reads its own writes";
  EXPECT_TRUE(db::quiescent()) << "its thread may wait with the build open";
  EXPECT_TRUE(db::building(built));

  EXPECT_FALSE(db::exists("members2.tps"));
  File<Members> later;
  EXPECT_EQ(db::open(later), db::FileNotFound);
  EXPECT_EQ(db::records(before), -1);
  EXPECT_EQ(db::errorCode(), db::IsLocked) << "the file is locked against every other reader";
  EXPECT_EQ(db::begin({&built}), db::TransactionActive) << "the build is a transaction already";
  EXPECT_TRUE(marked());

  ASSERT_EQ(db::keepScratch(built), 0) << db::lastError().text;
  EXPECT_FALSE(db::building(built));
  EXPECT_FALSE(marked());
  EXPECT_TRUE(db::exists("members2.tps"));
  EXPECT_EQ(db::records(before), 40);
  ASSERT_EQ(db::open(later), 0);
  EXPECT_EQ(db::records(later), 40);
  addMembers(built, 41, 41);
  EXPECT_EQ(db::records(later), 41) << "a kept file is written as any other";
}

TEST_F(Scratch, ABuildNotKeptIsNeverSeen) {
  enum class End { Drop, Close, FailedCommit };
  for (End end : {End::Drop, End::Close, End::FailedCommit}) {
    SCOPED_TRACE(int(end));
    {
      File<Members> built;
      createOpen(built);
      addMembers(built, 1, 3);  // what the file held before does not count either
      ASSERT_EQ(db::beginScratch(built), 0);
      addMembers(built, 4, 20);
      if (end == End::Drop) {
        EXPECT_EQ(db::dropScratch(built), 0);
      }
      if (end == End::FailedCommit) {
        db::failNext(db::FaultOp::Commit, db::FileSystemError, "members2.tps");
        EXPECT_EQ(db::keepScratch(built), db::FileSystemError);
        EXPECT_FALSE(db::building(built));
      }
      EXPECT_FALSE(db::exists("members2.tps")) << "not while its builder still has it open";
      EXPECT_TRUE(onDisk());
    }
    EXPECT_FALSE(db::exists("members2.tps"));
    EXPECT_FALSE(onDisk()) << "cleared away once nobody uses it";
    EXPECT_FALSE(marked());
    File<Members> again;
    createOpen(again);
    EXPECT_TRUE(db::exists("members2.tps")) << "a file made afresh under the name is nobody's build";
    EXPECT_EQ(db::records(again), 0);
    db::close(again);
    ASSERT_EQ(db::remove("members2.tps"), 0);
  }
}

TEST_F(Scratch, ABuildCutOffByAKillLeavesNoFile) {
  Station builder([](Station& s) {
    File<Members> m;
    if (db::create(m) || db::open(m) || db::beginScratch(m)) return 1;
    // Enough that some of it may reach the file before the end.
    for (int i = 1; i <= 3000; ++i) {
      db::clear(m);
      m.MemberID = i;
      m.MemberNumber = i;
      m.Notes = std::string(900, 'n');
      if (db::add(m)) return 2;
    }
    s.signal();
    s.await();  // killed here
    return 0;
  });
  ASSERT_TRUE(builder.await());
  EXPECT_FALSE(db::exists("members2.tps")) << "being built";
  EXPECT_TRUE(onDisk());
  builder.killNow();
  EXPECT_FALSE(db::exists("members2.tps"));
  EXPECT_FALSE(onDisk());
  File<Members> m;
  EXPECT_EQ(db::open(m), db::FileNotFound);
}

// A file made for its build is marked before it takes its name: the
// builder opens it, every other station takes it for unfinished, and a kill
// before the build begins leaves nothing.
TEST_F(Scratch, AFileMadeForItsBuildNeverLooksFinished) {
  Station builder([](Station& s) {
    File<Members> m;
    if (db::createForBuild(m) || !db::exists("members2.tps") || db::open(m)) return 1;
    s.signal();
    s.await();  // killed here
    return 0;
  });
  ASSERT_TRUE(builder.await());
  EXPECT_TRUE(onDisk());
  EXPECT_TRUE(marked());
  EXPECT_FALSE(db::exists("members2.tps")) << "not built yet";
  builder.killNow();
  EXPECT_FALSE(db::exists("members2.tps"));
  EXPECT_FALSE(onDisk());
  EXPECT_FALSE(marked());
}

}  // namespace
}  // namespace qv::dbtest
