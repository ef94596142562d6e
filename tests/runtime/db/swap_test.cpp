// A restore's files moved in place as one set: a process killed after any
// rename leaves a folder that the next open turns into the whole old set or
// the whole new one, and a move that fails is undone, leaving nothing new.
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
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
  // The old set (C.TPS absent) and the new one staged (in `staging`, by
  // default the folder's own BKP236X7).
  std::vector<db::SwapPair> prepare(std::string staging = {}) {
    if (staging.empty()) staging = path("BKP236X7");
    make("A.TPS", 3, "Old");
    make("B.TPS", 4, "Old");
    std::vector<db::SwapPair> pairs;
    for (const char* n : {"A.TPS", "B.TPS", "C.TPS"}) {
      // The record layer makes files in the data folder alone: one staged
      // elsewhere is made there and moved out.
      if (staging.rfind(dir_ + "/", 0) == 0) {
        make(staging + "/" + n, 5, "New");
      } else {
        make(std::string("staged-") + n, 5, "New");
        db::releaseIdleConnections();
        fs::rename(path(std::string("staged-") + n), staging + "/" + n);
      }
      pairs.push_back({n, staging + "/" + n});
    }
    db::releaseIdleConnections();
    return pairs;
  }
  // The move killed right after rename `after`, in a process of its own.
  void killedAfter(const std::vector<db::SwapPair>& pairs, int after) {
    const pid_t pid = fork();
    if (pid == 0) {
      db::setSwapSeam({.stopAfter = after, .exitProcess = true});
      db::swapIn(pairs);
      _exit(0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status));
    ASSERT_EQ(WEXITSTATUS(status), 137);
  }
  // The data folder as another station sees it: the same names and bytes
  // under another path, every file under another inode (a network share,
  // a disk mounted again). The test goes on there.
  void seenFromAnotherStation() {
    db::releaseIdleConnections();
    const std::string other = dir_ + "-there";
    fs::copy(dir_, other, fs::copy_options::recursive);
    fs::remove_all(dir_);
    dir_ = other;
    db::setDataFolder(dir_);
  }
  // Members of a file counted by its last names, bypassing the layer (which
  // refuses a folder whose restore is in doubt).
  std::string rawState(const std::string& name) {
    if (!fs::exists(path(name))) return "absent";
    sqlite3* raw = nullptr;
    sqlite3_open_v2(path(name).c_str(), &raw, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(raw, "SELECT DISTINCT LastName FROM records", -1, &st, nullptr);
    std::set<std::string> names;
    while (sqlite3_step(st) == SQLITE_ROW) names.insert(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
    sqlite3_finalize(st);
    sqlite3_close(raw);
    return names.size() == 1 ? *names.begin() : "mixed";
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
  // The file of the folder whose name starts so (a staged file taken into
  // the folder, "<name>-restored...", or an old one kept, "<name>-kept..."),
  // or "" when there is none.
  std::string named(const std::string& start) {
    for (const std::string& n : folder())
      if (n.rfind(start, 0) == 0) return path(n);
    return {};
  }
  // No staged or old copy left in the folder.
  void nothingLeftBeside() {
    for (const std::string& n : folder())
      EXPECT_TRUE(n.find("-kept") == std::string::npos && n.find("-restored") == std::string::npos) << n;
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
    killedAfter(prepare(), after);
    EXPECT_TRUE(fs::exists(path(".swap-intent")));
    // The staged files were whole and are still there: the move is finished.
    EXPECT_EQ(states(), allNew);
    EXPECT_FALSE(fs::exists(path(".swap-intent")));
    nothingLeftBeside();
  }
}

TEST_F(Swap, AMoveThatCannotBeFinishedIsUndone) {
  const auto pairs = prepare();
  db::setSwapSeam({.stopAfter = 2});
  EXPECT_NE(db::swapIn(pairs), 0);
  db::setSwapSeam({});
  // The staged file still to come is gone (a folder cleaned up meanwhile).
  ASSERT_FALSE(fs::exists(pairs[2].source)) << "taken into the folder";
  ASSERT_TRUE(fs::remove(named("C.TPS-restored")));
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

// Killed after each rename and finished by a station that sees the folder
// at another path with other inode numbers: the files are known by their
// names and contents, so the move is finished there and no copy is lost.
TEST_F(Swap, ACutOffMoveIsFinishedFromAStationThatSeesTheFolderElsewhere) {
  for (int after = 1; after <= 2; ++after) {
    SCOPED_TRACE("killed after rename " + std::to_string(after));
    const auto pairs = prepare();
    killedAfter(pairs, after);
    seenFromAnotherStation();
    EXPECT_EQ(states(), allNew);
    EXPECT_FALSE(fs::exists(path(".swap-intent")));
    nothingLeftBeside();
    for (const char* n : {"A.TPS", "B.TPS", "C.TPS"}) db::remove(n);
    fs::remove_all(path("BKP236X7"));
    fs::create_directory(path("BKP236X7"));
  }
}

// Neither the restored copy still to come nor the old file already replaced
// is there: nothing is touched, every open names the cut-off restore and
// says what to do, and a restore of the whole set again takes its place.
TEST_F(Swap, AMoveInDoubtIsLeftAsItStandsAndRefusedUntilRestoredAgain) {
  const auto pairs = prepare();
  killedAfter(pairs, 1);
  ASSERT_TRUE(fs::remove(named("B.TPS-restored")));
  ASSERT_TRUE(fs::remove(named("A.TPS-kept")));
  File<Members> m;
  m.setName("B.TPS");
  EXPECT_EQ(db::open(m), db::FileSystemError);
  EXPECT_EQ(db::lastError().systemCode, db::kSwapInDoubt);
  EXPECT_EQ(db::lastError().systemText,
            "A restore cut off in " + dir_ +
                " can be neither finished nor undone (the restored copy of B.TPS and the old A.TPS kept beside it "
                "are missing or changed): the files are left as they stand; restore the data from the backup again");
  EXPECT_EQ(db::finishSwap(dir_), db::FileSystemError);
  EXPECT_EQ((std::vector<std::string>{rawState("A.TPS"), rawState("B.TPS"), rawState("C.TPS")}),
            (std::vector<std::string>{"New", "Old", "absent"}));
  EXPECT_TRUE(fs::exists(path(".swap-intent")));
  EXPECT_NE(named("B.TPS-kept"), "");

  // A restore of only some of its files cannot settle it.
  make("BKP236X7/A.TPS", 5, "New");
  EXPECT_EQ(db::swapIn({pairs[0]}), db::FileSystemError);
  EXPECT_TRUE(fs::exists(path(".swap-intent")));
  for (const char* n : {"B.TPS", "C.TPS"}) make(std::string("BKP236X7/") + n, 5, "New");
  db::releaseIdleConnections();
  ASSERT_EQ(db::swapIn(pairs), 0) << db::lastError().systemText;
  EXPECT_EQ(states(), allNew);
  EXPECT_FALSE(fs::exists(path(".swap-intent")));
}

// Staged outside the data folder (on its disk), the files are taken into
// the folder before anything is replaced: a station that sees the folder
// elsewhere finishes a cut-off move without them.
TEST_F(Swap, AMoveStagedOutsideTheFolderIsFinishedFromAnotherStation) {
  const std::string staging = dir_ + "-staged";
  fs::create_directory(staging);
  const auto pairs = prepare(staging);
  killedAfter(pairs, 1);
  fs::remove_all(staging);
  seenFromAnotherStation();
  EXPECT_EQ(states(), allNew);
  nothingLeftBeside();
}

// A record another account wrote into the folder (its checksum proves only
// that it is whole) naming files outside it, in either format: the open is
// refused with a message and nothing outside is moved, opened or removed.
TEST_F(Swap, ARecordNamingAFileOutsideTheFolderIsRefusedAndTouchesNothing) {
  make("A.TPS", 3, "Old");
  const std::string outside = dir_ + "-outside";
  fs::create_directory(outside);
  auto fnv = [](const std::string& t) {
    std::uint64_t h = 1469598103934665603ULL;
    for (unsigned char c : t) h = (h ^ c) * 1099511628211ULL;
    return std::to_string(h);
  };
  struct stat notes {};
  struct Case {
    const char* what;
    std::function<std::string()> body;
  };
  const std::vector<Case> cases{
      {"by inode, full paths",
       [&] {
         return "qv-swap 1\n1\n1 0 " + std::to_string(notes.st_dev) + " " + std::to_string(notes.st_ino) + "\t" +
                path("A.TPS") + "\t" + outside + "/notes.txt\t" + outside + "/letter.txt\n";
       }},
      {"by content, a way up",
       [&] {
         const std::string up = "../" + fs::path(outside).filename().string();
         return "qv-swap 2\n" + dir_ + "\n1\n0 0 5 7 -1 0\tZ.TPS\t" + up + "/notes.txt\t" + up + "/letter.txt\n";
       }},
      {"by content, full paths",
       [&] {
         return "qv-swap 2\n" + dir_ + "\n1\n0 0 5 7 -1 0\tZ.TPS\t" + outside + "/notes.txt\t" + outside +
                "/letter.txt\n";
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    { std::ofstream(outside + "/notes.txt") << "private notes"; }
    { std::ofstream(outside + "/letter.txt") << "a letter"; }
    ASSERT_EQ(::stat((outside + "/notes.txt").c_str(), &notes), 0);
    const std::string body = c.body();
    { std::ofstream(path(".swap-intent")) << body << "end " << fnv(body) << "\n"; }
    db::releaseIdleConnections();
    File<Members> m;
    m.setName("A.TPS");
    EXPECT_EQ(db::open(m), db::FileSystemError);
    EXPECT_NE(db::lastError().systemText.find("no file of the data folder"), std::string::npos)
        << db::lastError().systemText;
    db::close(m);
    std::ifstream notesIn(outside + "/notes.txt"), letterIn(outside + "/letter.txt");
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(notesIn), {}), "private notes");
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(letterIn), {}), "a letter");
    EXPECT_EQ(rawState("A.TPS"), "Old");
    EXPECT_TRUE(fs::exists(path(".swap-intent"))) << "left for a person to look at";
    fs::remove(path(".swap-intent"));
  }
  fs::remove_all(outside);
}

}  // namespace
}  // namespace qv::dbtest
