// Another program copying a file over an open data file in place (as cp
// does: the file emptied, then written again under the same inode).
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <random>
#include <vector>
#include <string>

#include "fixture.h"
#include "records.h"
#include "runtime/base/cooperative.h"
#include "runtime/db/changes.h"
#include "runtime/db/transaction.h"
#include "station.h"

namespace qv::dbtest {
namespace {

using db::File;
namespace fs = std::filesystem;

std::string bytesOf(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// What cp does to a file that exists: emptied, then written from the start.
void copyInPlace(const std::string& bytes, const std::string& to) {
  const int fd = ::open(to.c_str(), O_WRONLY | O_TRUNC);
  ASSERT_GE(fd, 0);
  for (std::size_t done = 0; done < bytes.size();) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    ASSERT_GT(n, 0);
    done += std::size_t(n);
  }
  ::close(fd);
}

// One statement through SQLite itself, as another program would run it;
// the first column of the first row, if any.
std::string rawSql(const std::string& path, const std::string& sql) {
  sqlite3* c = nullptr;
  std::string out;
  if (sqlite3_open_v2(path.c_str(), &c, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK) {
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(c, sql.c_str(), -1, &st, nullptr) == SQLITE_OK) {
      const int rc = sqlite3_step(st);
      if (rc == SQLITE_ROW && sqlite3_column_text(st, 0))
        out = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
      else if (rc != SQLITE_ROW && rc != SQLITE_DONE)
        out = sqlite3_errmsg(c);
    }
    sqlite3_finalize(st);
  }
  sqlite3_close(c);
  return out;
}

class CopyOver : public DbTest {
 protected:
  void SetUp() override {
    DbTest::SetUp();
    File<Members> m;
    createOpen(m);
    for (int i = 1; i <= 20; ++i) {
      db::clear(m);
      m.MemberID = i;
      m.MemberNumber = i;
      m.LastName = "Name" + std::string(i < 10 ? "0" : "") + std::to_string(i);
      m.FirstName = "First";
      ASSERT_EQ(db::add(m), 0);
    }
    db::close(m);
    db::releaseIdleConnections();
  }
  std::string table() const { return "\"" + db::layoutOf<Members>().table + "\""; }
  const std::string kReplaced =
      "members2.tps was replaced by another program while open; close this window and open it again";
};

// The copy and the open file went on from one file by one commit each, so
// their headers' bytes 24..39 (change counter, page count, free pages) are
// the same: SQLite alone would take its cached pages for the copy's.
TEST_F(CopyOver, AnOpenHandleReadsTheCopyAndItsNextWriteLeavesItWhole) {
  const std::string file = path("members2.tps"), copy = path("copy.tps");
  fs::copy_file(file, copy);
  EXPECT_EQ(rawSql(copy, "UPDATE " + table() + " SET LastName = 'Zzzz07' WHERE MemberID = 7"), "");

  File<Members> m;
  ASSERT_EQ(db::open(m), 0);
  db::set(m, Members::NameKey);
  while (db::next(m) == 0) {
  }
  m.MemberID = 3;
  ASSERT_EQ(db::get(m, Members::PRIMARYKEY), 0);
  m.FirstName = "Third";
  ASSERT_EQ(db::put(m), 0);
  const std::string copied = bytesOf(copy);
  ASSERT_EQ(copied.substr(24, 16), bytesOf(file).substr(24, 16));
  const std::uint64_t count = db::changeCount(m);

  copyInPlace(copied, file);
  base::endTurn();  // the event loop turned meanwhile

  EXPECT_NE(db::changeCount(m), count) << "a list showing the file reads it again";
  m.MemberID = 7;
  ASSERT_EQ(db::get(m, Members::PRIMARYKEY), 0);
  EXPECT_EQ(m.LastName.str(), "Zzzz07");
  m.MemberID = 8;
  ASSERT_EQ(db::get(m, Members::PRIMARYKEY), 0);
  m.FirstName = "Eighth";
  ASSERT_EQ(db::put(m), 0);
  db::close(m);
  EXPECT_EQ(rawSql(file, "PRAGMA integrity_check"), "ok");
  EXPECT_EQ(rawSql(file, "SELECT LastName FROM " + table() + " WHERE MemberID = 7"), "Zzzz07");
  EXPECT_EQ(rawSql(file, "SELECT FirstName FROM " + table() + " WHERE MemberID = 3"), "First");
}

// The counter of the header is looked at outside the file's lock, as often
// as a list looks whether to read again; a copy over the file empties it
// for a moment. The station polling must live through it.
TEST_F(CopyOver, AHandlePolledWhileTheFileIsEmptiedAndCopiedOverLives) {
  const std::string file = path("members2.tps"), other = path("other.tps");
  ASSERT_EQ(db::copy("members2.tps", "other.tps"), 0);
  EXPECT_EQ(rawSql(other, "UPDATE " + table() + " SET LastName = 'Other' WHERE MemberID < 5"), "");
  const std::string bytes[] = {bytesOf(file), bytesOf(other)};

  Station poller([](Station& s) {
    File<Members> m;
    if (db::open(m)) return 1;
    s.signal();
    // Until the copying ends (a byte on the pipe), at most 20 seconds.
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!s.ready() && std::chrono::steady_clock::now() < until)
      for (int i = 0; i < 200; ++i) {
        base::endTurn();
        db::changeCount(m);
        m.MemberID = 1 + i % 20;
        db::get(m, Members::PRIMARYKEY);  // may find the file damaged for a moment
      }
    return 0;
  });
  ASSERT_TRUE(poller.await());
  for (int i = 0; i < 3000; ++i) copyInPlace(bytes[i % 2], file);
  // A station that died has closed its end of the pipe.
  const auto oldPipe = std::signal(SIGPIPE, SIG_IGN);
  poller.signal();
  std::signal(SIGPIPE, oldPipe);
  EXPECT_EQ(poller.wait(), 0) << "the polling station died";
}

// Another file put under the name of an open file by another program, the
// old one renamed over or removed first; and the file written in place. A
// look at the next turn finds each, whatever else the folder saw meanwhile,
// and a turn with no change finds none.
TEST_F(CopyOver, AFilePutUnderTheNameMovesTheCountAtTheNextTurn) {
  const std::string file = path("members2.tps"), copy = path("copy.tps");
  struct Way {
    const char* name;
    void (*put)(const std::string& from, const std::string& to);
  };
  const Way ways[] = {
      {"renamed over it", [](const std::string& from, const std::string& to) { fs::rename(from, to); }},
      {"removed, then made anew",
       [](const std::string& from, const std::string& to) {
         fs::remove(to);
         fs::copy_file(from, to);
       }},
      {"written in place", [](const std::string& from, const std::string& to) { copyInPlace(bytesOf(from), to); }},
  };
  for (const Way& way : ways) {
    File<Members> m;
    ASSERT_EQ(db::open(m), 0) << way.name;
    m.MemberID = 7;
    ASSERT_EQ(db::get(m, Members::PRIMARYKEY), 0);
    fs::copy_file(file, copy, fs::copy_options::overwrite_existing);
    base::endTurn();
    const std::uint64_t count = db::changeCount(m);
    // Other files of the folder come and go.
    fs::copy_file(copy, path("other.tps"), fs::copy_options::overwrite_existing);
    fs::remove(path("other.tps"));
    base::endTurn();
    EXPECT_EQ(db::changeCount(m), count) << way.name << ": nothing changed";
    way.put(copy, file);
    base::endTurn();
    EXPECT_NE(db::changeCount(m), count) << way.name;
    db::close(m);
    db::releaseIdleConnections();
  }
}

// A station forked from this process (without a program of its own) looks
// at the files this one has open. This process still finds a change it did
// not make: here one only the file's look can tell, the header as it was.
TEST_F(CopyOver, AForkedStationLeavesThisProcessItsNoticesOfChanges) {
  const std::string file = path("members2.tps");
  File<Members> m;
  ASSERT_EQ(db::open(m), 0);
  m.MemberID = 7;
  ASSERT_EQ(db::get(m, Members::PRIMARYKEY), 0);
  base::endTurn();
  const std::uint64_t count = db::changeCount(m);
  copyInPlace(bytesOf(file) + std::string(4096, '\0'), file);
  Station other([&m](Station&) {
    base::endTurn();
    db::changeCount(m);
    return 0;
  });
  ASSERT_EQ(other.wait(), 0);
  base::endTurn();
  EXPECT_NE(db::changeCount(m), count);
}

// cp empties the file, then writes the copy. A transaction begun in between
// is begun by SQLite on an empty database; its commit, once the copy is
// written, must not put an empty database's first page over it.
TEST_F(CopyOver, ATransactionBegunOnTheEmptiedFileNeverWritesAnEmptyDatabase) {
  const std::string file = path("members2.tps");
  const std::string bytes = bytesOf(file);
  File<Members> m;
  ASSERT_EQ(db::open(m), 0);
  ASSERT_EQ(db::records(m), 20);
  ::close(::open(file.c_str(), O_WRONLY | O_TRUNC));
  base::endTurn();
  {
    db::Transaction tx({&m});
    ASSERT_EQ(tx.begun(), 0);
    const int fd = ::open(file.c_str(), O_WRONLY);
    ASSERT_EQ(::write(fd, bytes.data(), bytes.size()), ssize_t(bytes.size()));
    ::close(fd);
    EXPECT_EQ(tx.commit(), db::FileSystemError);
    EXPECT_EQ(db::lastError().systemText, kReplaced);
  }
  db::close(m);
  EXPECT_EQ(rawSql(file, "PRAGMA integrity_check"), "ok");
  EXPECT_EQ(rawSql(file, "SELECT count(*) FROM " + table()), "20");
}

// A file put in place of the open one says so, not SQLite's words: copied
// over in place by a file without the table, or renamed over (the handle
// still has the old file, which SQLite will not write).
TEST_F(CopyOver, AFileCopiedOverWithoutItsTableIsSaidToBeReplaced) {
  const std::string file = path("members2.tps"), other = path("other.tps");
  EXPECT_EQ(rawSql(other, "CREATE TABLE notes (x)"), "");
  File<Members> m;
  ASSERT_EQ(db::open(m), 0);
  copyInPlace(bytesOf(other), file);
  base::endTurn();
  db::set(m, Members::NameKey);
  EXPECT_NE(db::next(m), 0);
  EXPECT_EQ(db::lastError().systemText, kReplaced);
}

TEST_F(CopyOver, AFileRenamedOverIsSaidToBeReplaced) {
  const std::string file = path("members2.tps"), other = path("other.tps");
  ASSERT_EQ(db::copy("members2.tps", "other.tps"), 0);
  File<Members> m;
  ASSERT_EQ(db::open(m), 0);
  m.MemberID = 3;
  ASSERT_EQ(db::get(m, Members::PRIMARYKEY), 0);
  ASSERT_EQ(::rename(other.c_str(), file.c_str()), 0);
  base::endTurn();
  m.FirstName = "Third";
  EXPECT_NE(db::put(m), 0);
  EXPECT_EQ(db::lastError().systemText, kReplaced);
}

// Another program changes the file while a transaction is open on it: an
// older copy of it put over it in place (at random points of a bulk run of
// writes, and of a single save), the file emptied, cut short, or another
// file renamed over it. The commit finds it before it writes: the
// transaction is abandoned without a page written, and the file is left
// exactly as the other program made it.
TEST_F(CopyOver, AFileChangedUnderAnOpenTransactionIsNeverCommittedOver) {
  const std::string file = path("members2.tps"), other = path("other.tps");
  const std::string older = bytesOf(file);
  File<Members> m;
  ASSERT_EQ(db::open(m), 0);
  int next = 100;
  auto addOne = [&] {
    db::clear(m);
    m.MemberID = m.MemberNumber = ++next;
    m.LastName = "Later";
    return db::add(m);
  };
  // Moves the file on, so that the older copy is older than it.
  auto moveOn = [&] { ASSERT_EQ(addOne(), 0); };
  struct Case {
    std::string what;
    int writes;  // in the transaction
    int at;      // the change lands after this many of them
    std::function<void()> change;
  };
  std::vector<Case> cases;
  std::mt19937 random(79);
  for (int i = 0; i < 20; ++i) {
    const int bulk = int(random() % 300) + 1;
    cases.push_back({"an older copy in a bulk run", 300, bulk, [&] { copyInPlace(older, file); }});
  }
  cases.push_back({"an older copy in a single save", 1, 1, [&] { copyInPlace(older, file); }});
  cases.push_back({"emptied", 1, 1, [&] { ::close(::open(file.c_str(), O_WRONLY | O_TRUNC)); }});
  cases.push_back({"cut short", 1, 1, [&] { ASSERT_EQ(::truncate(file.c_str(), 4096), 0); }});
  cases.push_back({"renamed over", 1, 1, [&] {
                     std::ofstream(other, std::ios::binary) << older;
                     ASSERT_EQ(::rename(other.c_str(), file.c_str()), 0);
                   }});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what + " after write " + std::to_string(c.at));
    moveOn();
    db::Transaction tx({&m});
    ASSERT_EQ(tx.begun(), 0);
    std::string left;
    for (int w = 1; w <= c.writes; ++w) {
      const int rc = addOne();
      if (w <= c.at) {
        EXPECT_EQ(rc, 0);
      }
      if (w == c.at) {
        c.change();
        left = bytesOf(file);
      }
    }
    EXPECT_EQ(tx.commit(), db::FileSystemError);
    EXPECT_EQ(db::lastError().systemText,
              "members2.tps was replaced by another program during the run: the last step was not written");
    EXPECT_EQ(bytesOf(file), left) << "no page written";
    if (left == older) {
      EXPECT_EQ(rawSql(file, "PRAGMA integrity_check"), "ok");
    }
    copyInPlace(older, file);
    base::endTurn();
  }
  db::close(m);
}

}  // namespace
}  // namespace qv::dbtest

namespace qv::dbtest {
namespace {

// A save that meets the file part way through a copy over it (emptied, its
// header cut, half written) fails, naming what it met; the fault leaves
// nothing behind: once the copy is whole the next save looks at the file
// afresh and is written.
TEST_F(CopyOver, ASaveThatMetACopyPartWayLeavesNothingBehind) {
  const std::string file = path("members2.tps");
  const std::string whole = bytesOf(file);
  struct Moment {
    const char* what;
    std::size_t bytes;
  };
  const Moment moments[] = {{"emptied", 0}, {"its header cut", 60}, {"half written", whole.size() / 2}};
  int number = 100;
  // A form's save opens the file for itself; a list holds it open.
  for (const bool heldOpen : {true, false}) {
    File<Members> m;
    if (heldOpen) {
      ASSERT_EQ(db::open(m), 0);
    }
    auto save = [&] {
      if (!heldOpen && db::open(m) != 0) return db::lastError().code;
      db::clear(m);
      m.MemberID = ++number;
      m.MemberNumber = number;
      const int rc = db::add(m);
      if (!heldOpen) db::close(m);
      return rc;
    };
    for (const Moment& at : moments) {
      SCOPED_TRACE(std::string(at.what) + (heldOpen ? ", held open" : ", opened by the save"));
      copyInPlace(whole.substr(0, at.bytes), file);
      base::endTurn();
      if (save() != 0) {
        EXPECT_NE(db::lastError().systemText + db::lastError().text, "") << "the cause is named";
      }
      copyInPlace(whole, file);
      base::endTurn();
      for (int again = 0; again < 2; ++again)
        EXPECT_EQ(save(), 0) << db::lastError().code << " " << db::lastError().text << " "
                             << db::lastError().systemText;
    }
    if (heldOpen) db::close(m);
  }
  EXPECT_EQ(rawSql(file, "PRAGMA integrity_check"), "ok");
}

}  // namespace
}  // namespace qv::dbtest
