// Journals left by crashes stay with their own file: never played into
// another one, never recovered one file at a time, and commit journals that
// nothing names any longer are removed.
#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include "hotjournal.h"
#include "fixture.h"
#include "records.h"
#include "station.h"
#include "runtime/db/file.h"

namespace qv::dbtest {
namespace {

using dbtest::crashMidTransaction;
using dbtest::nameCommitJournal;

// What a station killed mid-transaction was doing: every record changed.
constexpr const char* kTearEveryRecord = "UPDATE records SET LastName = 'Torn', Notes = ''";

using db::File;
using Journals = DbTest;
namespace fs = std::filesystem;

void addMembers(File<Members>& m, int from, int to, const char* last) {
  ASSERT_EQ(db::begin({&m}), 0);
  for (int i = from; i <= to; ++i) {
    db::clear(m);
    m.MemberID = i;
    m.MemberNumber = i;
    m.LastName = last;
    m.Notes = std::string(300, 'n');
    ASSERT_EQ(db::add(m), 0);
  }
  ASSERT_EQ(db::commit(), 0);
}

// The file made with members `from` to `to`, then closed with nothing of it
// kept open.
void madeWith(File<Members>& m, int from, int to, const char* last) {
  createOpen(m);
  addMembers(m, from, to, last);
  db::close(m);
  db::releaseIdleConnections();
}



std::vector<std::string> names(File<Members>& m) {
  std::vector<std::string> out;
  db::set(m, Members::PRIMARYKEY);
  while (db::next(m) == 0) out.push_back(m.LastName.str());
  return out;
}

TEST_F(Journals, AJournalLeftUnderANameIsNotPlayedIntoTheFileRenamedThere) {
  File<Members> m;
  m.setName("old.tps");
  madeWith(m, 1, 40, "Old");
  crashMidTransaction(path("old.tps"), kTearEveryRecord);
  // The old file goes, its journal stays (a crash between the two).
  fs::remove(path("old.tps"));

  m.setName("new.tps");
  madeWith(m, 1, 40, "New");
  ASSERT_EQ(db::rename("new.tps", "old.tps"), 0);
  m.setName("old.tps");
  ASSERT_EQ(db::open(m), 0) << db::lastError().text;
  EXPECT_EQ(names(m), std::vector<std::string>(40, "New"));
}

TEST_F(Journals, RemoveAndReplaceTakeTheJournalFirst) {
  File<Members> m;
  madeWith(m, 1, 40, "Kept");
  ASSERT_EQ(db::copy("members2.tps", "backup.tps"), 0);
  crashMidTransaction(path("members2.tps"), kTearEveryRecord);
  ASSERT_EQ(db::replace("members2.tps", path("backup.tps")), 0);
  EXPECT_FALSE(fs::exists(path("members2.tps-journal")));
  ASSERT_EQ(db::open(m), 0);
  EXPECT_EQ(names(m), std::vector<std::string>(40, "Kept"));
  db::close(m);
  db::releaseIdleConnections();
  crashMidTransaction(path("members2.tps"), kTearEveryRecord);
  ASSERT_EQ(db::remove("members2.tps"), 0);
  EXPECT_FALSE(fs::exists(path("members2.tps-journal")));
}

// A copy holds the source as last committed, and a journal left beside an
// old copy is not played into the new one that takes its place.
TEST_F(Journals, ACopyHoldsTheLastCommitAndLeavesNoJournalOfTheOldCopy) {
  File<Members> m, copy;
  copy.setName("backup.tps");
  madeWith(m, 1, 40, "First");
  ASSERT_EQ(db::copy("members2.tps", "backup.tps"), 0);
  crashMidTransaction(path("backup.tps"), kTearEveryRecord);
  ASSERT_TRUE(fs::exists(path("backup.tps-journal")));

  ASSERT_EQ(db::open(m), 0);
  addMembers(m, 41, 50, "Second");
  db::close(m);
  db::releaseIdleConnections();
  crashMidTransaction(path("members2.tps"), kTearEveryRecord);
  ASSERT_EQ(db::copy("members2.tps", "backup.tps"), 0);
  EXPECT_FALSE(fs::exists(path("backup.tps-journal")));
  EXPECT_FALSE(fs::exists(path("backup.tps-making")));
  ASSERT_EQ(db::open(copy), 0);
  std::vector<std::string> want(40, "First");
  want.insert(want.end(), 10, "Second");
  EXPECT_EQ(names(copy), want);
  db::close(copy);
  // The copy is not the source byte for byte (it is a change of the file).
  db::releaseIdleConnections();
  ASSERT_EQ(db::open(m), 0);
  db::close(m);
  db::releaseIdleConnections();
  ASSERT_EQ(db::copy("members2.tps", "again.tps"), 0);
  auto bytes = [&](const char* n) {
    std::ifstream in(path(n), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  };
  EXPECT_EQ(bytes("again.tps").size(), bytes("members2.tps").size());
  EXPECT_NE(bytes("again.tps"), bytes("members2.tps"));
}

// A copy taken while this process writes the source leaves its lock in
// place: another station still cannot start writing the file.
TEST_F(Journals, ACopyLeavesTheLocksThisProcessHoldsOnItsSource) {
  File<Members> m;
  madeWith(m, 1, 10, "Held");
  const std::string source = path("members2.tps");
  // The other station is started while nothing is open here.
  Station other([&source](Station& s) {
    if (!s.await()) return 2;
    sqlite3* c = nullptr;
    if (sqlite3_open_v2(source.c_str(), &c, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) return 3;
    const int rc = sqlite3_exec(c, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
    sqlite3_close(c);
    return rc == SQLITE_BUSY ? 0 : 1;
  });
  sqlite3* writer = nullptr;
  ASSERT_EQ(sqlite3_open_v2(source.c_str(), &writer, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(writer, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
  EXPECT_EQ(db::copy("members2.tps", "held.tps"), 0);
  other.signal();
  const int answer = other.wait();
  sqlite3_exec(writer, "ROLLBACK", nullptr, nullptr, nullptr);
  sqlite3_close(writer);
  EXPECT_EQ(answer, 0) << "another station could start writing the file this process holds";
}

TEST_F(Journals, AHotJournalOfATransactionUnderAnotherPathIsNotRecoveredAlone) {
  File<Members> m;
  madeWith(m, 1, 40, "Sound");
  crashMidTransaction(path("members2.tps"), kTearEveryRecord);
  nameCommitJournal(path("members2.tps-journal"), "/srv/clubdata/members2.tps-mj01234569AB");
  EXPECT_EQ(db::open(m), db::FileSystemError);
  EXPECT_NE(db::lastError().systemText.find("/srv/clubdata"), std::string::npos) << db::lastError().systemText;
  EXPECT_TRUE(fs::exists(path("members2.tps-journal")));
}

TEST_F(Journals, CommitJournalsNoJournalNamesAreRemovedWhenTheFileIsUnused) {
  File<Members> m;
  createOpen(m);
  db::close(m);
  db::releaseIdleConnections();
  const std::string stale = path("members2.tps-mj01234569AB"), named = path("members2.tps-mjABCDEF9CD"),
                    other = path("mphones.tps-mj111111911");
  for (auto& p : {stale, named, other}) std::ofstream(p) << "x";
  {
    std::ofstream(path("mtypes.tps-journal")) << std::string(600, 'j');
  }
  nameCommitJournal(path("mtypes.tps-journal"), named);
  ASSERT_EQ(db::open(m, db::ReadWrite | db::DenyAll), 0);
  EXPECT_FALSE(fs::exists(stale));
  EXPECT_TRUE(fs::exists(named));  // a hot journal still needs it
  // Another file's, whose file has no writer: nothing names it either (the
  // journal that last named it may have been any file's).
  EXPECT_FALSE(fs::exists(other));
  db::close(m);
  std::ofstream(other) << "x";
  std::ofstream(stale) << "x";
  fs::remove(path("mtypes.tps-journal"));
  ASSERT_EQ(db::remove("members2.tps"), 0);
  EXPECT_FALSE(fs::exists(stale));
  EXPECT_FALSE(fs::exists(named));
  EXPECT_FALSE(fs::exists(other));
}

}  // namespace
}  // namespace qv::dbtest
