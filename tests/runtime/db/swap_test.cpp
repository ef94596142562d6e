// A restore's files moved in place as one set: a process killed after any
// rename leaves a folder that the next open turns into the whole old set or
// the whole new one, and a move that fails is undone, leaving nothing new.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "fixture.h"
#include "records.h"
#include "runtime/db/file.h"

namespace qv::dbtest {
namespace {

using db::File;
namespace fs = std::filesystem;

class Swap : public DbTest {
 protected:
  void SetUp() override {
    DbTest::SetUp();
    fs::create_directory(path("BKP236X7"));
  }
  void TearDown() override {
    db::setSwapSeam({});
    DbTest::TearDown();
  }
  // A members file of n records named `last`, at `name` in the data folder.
  void make(const std::string& name, int n, const char* last) {
    File<Members> m;
    m.setName(name);
    createOpen(m);
    ASSERT_EQ(db::begin({&m}), 0);
    for (int i = 1; i <= n; ++i) {
      db::clear(m);
      m.MemberID = i;
      m.MemberNumber = i;
      m.LastName = last;
      ASSERT_EQ(db::add(m), 0);
    }
    ASSERT_EQ(db::commit(), 0);
    db::close(m);
  }
  // The old set (C.TPS absent) and the new one staged.
  std::vector<db::SwapPair> prepare() {
    make("A.TPS", 3, "Old");
    make("B.TPS", 4, "Old");
    std::vector<db::SwapPair> pairs;
    for (const char* n : {"A.TPS", "B.TPS", "C.TPS"}) {
      make(std::string("BKP236X7/") + n, 5, "New");
      pairs.push_back({n, path(std::string("BKP236X7/") + n)});
    }
    db::releaseIdleConnections();
    return pairs;
  }
  // What a file holds, read through the layer: "Old", "New" or "absent";
  // every file present must pass the integrity check.
  std::string state(const std::string& name) {
    if (!fs::exists(path(name))) return "absent";
    EXPECT_EQ(db::checkDatabase(path(name), name), 0) << name << ": " << db::lastError().systemText;
    File<Members> m;
    m.setName(name);
    if (db::open(m) != 0) return "unreadable: " + db::lastError().text;
    db::set(m);
    std::set<std::string> names;
    while (db::next(m) == 0) names.insert(std::string(m.LastName.str()));
    db::close(m);
    return names.size() == 1 ? *names.begin() : "mixed";
  }
  std::vector<std::string> states() {
    // The first open of the folder finishes or undoes the move.
    File<Members> probe;
    probe.setName("A.TPS");
    if (db::open(probe) == 0) db::close(probe);
    return {state("A.TPS"), state("B.TPS"), state("C.TPS")};
  }
  std::set<std::string> folder() {
    std::set<std::string> out;
    for (auto& e : fs::directory_iterator(dir_)) out.insert(e.path().filename().string());
    return out;
  }
  const std::vector<std::string> allOld{"Old", "Old", "absent"}, allNew{"New", "New", "New"};
};

// A process killed right after each rename of a three-file move (0: after
// its record was written, before the first).
TEST_F(Swap, AKillAfterAnyRenameEndsAllOldOrAllNewAtTheNextOpen) {
  for (int after = 0; after <= 3; ++after) {
    SCOPED_TRACE("killed after rename " + std::to_string(after));
    fs::remove_all(path("BKP236X7"));
    fs::create_directory(path("BKP236X7"));
    for (const char* n : {"A.TPS", "B.TPS", "C.TPS"}) db::remove(n);
    const auto pairs = prepare();
    const pid_t pid = fork();
    if (pid == 0) {
      db::setSwapSeam({.stopAfter = after, .exitProcess = true});
      db::swapIn(pairs);
      _exit(0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 137);
    EXPECT_TRUE(fs::exists(path(".swap-intent")));
    // The staged files were whole and are still there: the move is finished.
    EXPECT_EQ(states(), allNew);
    EXPECT_FALSE(fs::exists(path(".swap-intent")));
    for (auto& e : fs::directory_iterator(path("BKP236X7")))
      EXPECT_EQ(e.path().string().find(".old"), std::string::npos) << e.path();  // no old copy left behind
  }
}

TEST_F(Swap, AMoveThatCannotBeFinishedIsUndone) {
  const auto pairs = prepare();
  db::setSwapSeam({.stopAfter = 2});
  EXPECT_NE(db::swapIn(pairs), 0);
  db::setSwapSeam({});
  // The staged file still to come is gone (a disk cleaned up meanwhile).
  fs::remove(pairs[2].source);
  EXPECT_EQ(states(), allOld);
  EXPECT_FALSE(fs::exists(path(".swap-intent")));
  EXPECT_FALSE(fs::exists(path("C.TPS-lock")));
}

TEST_F(Swap, AFailedRenameUndoesTheOthersAndLeavesNothingNew) {
  for (int failing = 1; failing <= 3; ++failing) {
    SCOPED_TRACE("rename " + std::to_string(failing) + " fails");
    const auto pairs = prepare();
    const auto before = folder();
    db::setSwapSeam({.failRename = failing});
    EXPECT_EQ(db::swapIn(pairs), db::FileSystemError);
    EXPECT_EQ(db::lastError().file, pairs[std::size_t(failing - 1)].target);
    EXPECT_NE(db::lastError().systemText.find("cannot be replaced"), std::string::npos);
    db::setSwapSeam({});
    EXPECT_EQ(folder(), before);
    EXPECT_EQ(states(), allOld);
  }
}

TEST_F(Swap, EveryTargetIsCheckedBeforeTheFirstRename) {
  auto pairs = prepare();
  fs::create_directory(path("E"));
  fs::create_directory(path("BKP236X7/E"));
  make("BKP236X7/E.new", 1, "New");
  pairs.push_back({"E", path("BKP236X7/E.new")});
  const auto before = folder();
  EXPECT_EQ(db::swapIn(pairs), db::AccessDenied);
  EXPECT_EQ(db::lastError().file, "E");
  EXPECT_EQ(db::lastError().systemText, "a folder of this name is in the way");
  EXPECT_EQ(folder(), before);  // not even a side lock file
  EXPECT_EQ(states(), allOld);
}

TEST_F(Swap, AJournalOfAnOldFileIsNeverPlayedIntoTheNewOne) {
  const auto pairs = prepare();
  // A journal left at A.TPS's name: it must go with the old file.
  { std::ofstream(path("A.TPS-journal")) << std::string(4096, 'j'); }
  ASSERT_EQ(db::swapIn(pairs), 0) << db::lastError().systemText;
  EXPECT_FALSE(fs::exists(path("A.TPS-journal")));
  EXPECT_EQ(states(), allNew);
}

}  // namespace
}  // namespace qv::dbtest
