// Several stations on one folder: a second process does what another
// workstation would.
#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "fixture.h"
#include "station.h"
#include "runtime/base/cooperative.h"
#include "records.h"
#include "runtime/db/files.h"
#include "runtime/db/view.h"

namespace qv::dbtest {
namespace {

using db::File;
using Clock = std::chrono::steady_clock;

class Stations : public DbTest {
 protected:
  void SetUp() override {
    DbTest::SetUp();
    File<Members> m;
    File<Phones> p;
    createOpen(m);
    createOpen(p);
    m.MemberID = 1;
    m.MemberNumber = 1;
    m.LastName = "Smith";
    ASSERT_EQ(db::add(m), 0);
    // Nothing may be open across a fork.
  }
};

// A station that, once signalled, runs `first` on `file` through SQLite
// alone, then holds the exclusive lock of a commit of `change` writing its
// pages for 300 ms, signalling as it takes it.
Station holdingACommit(const std::string& file, const std::string& first, const std::string& change) {
  return Station([file, first, change](Station& s) {
    sqlite3* raw = nullptr;
    if (sqlite3_open_v2(file.c_str(), &raw, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) return 1;
    s.await();
    if (!first.empty() && sqlite3_exec(raw, first.c_str(), nullptr, nullptr, nullptr)) return 2;
    if (sqlite3_exec(raw, ("BEGIN EXCLUSIVE; " + change).c_str(), nullptr, nullptr, nullptr)) return 3;
    s.signal();
    usleep(300 * 1000);
    int rc = sqlite3_exec(raw, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_close(raw);
    return rc;
  });
}

TEST_F(Stations, KilledMidTransactionLeavesEveryFileAsItWas) {
  Station other([](Station& s) {
    File<Members> m;
    File<Phones> p;
    if (db::open(m) || db::open(p)) return 1;
    if (db::begin({&m, &p})) return 2;
    // Enough to spill pages to both files before the commit.
    for (int i = 2; i < 1500; ++i) {
      db::clear(m);
      m.MemberID = i;
      m.LastName = "Station";
      m.Notes = std::string(900, 'n');
      if (db::add(m)) return 3;
      p.MemberID = i;
      p.PhoneNumber = "555";
      if (db::add(p)) return 4;
    }
    s.signal();
    s.await();  // killed here
    return 0;
  });
  ASSERT_TRUE(other.await());
  other.killNow();
  EXPECT_TRUE(db::exists("members2.tps-journal"));  // a hot journal is left behind

  File<Members> m;
  File<Phones> p;
  ASSERT_EQ(db::open(m), 0) << db::lastError().text;
  ASSERT_EQ(db::open(p), 0);
  EXPECT_EQ(db::records(m), 1);
  EXPECT_EQ(db::records(p), 0);
  db::set(m, Members::NameKey);
  ASSERT_EQ(db::next(m), 0);
  EXPECT_EQ(m.LastName.str(), "Smith");
}

TEST_F(Stations, WatchedPutDetectsTheOtherStationsChange) {
  Station other([](Station& s) {
    File<Members> m;
    if (db::open(m)) return 1;
    m.MemberID = 1;
    db::watch(m);
    if (db::get(m, Members::PRIMARYKEY)) return 2;
    s.signal();  // read and watched
    s.await();   // the other station has changed it
    m.FirstName = "Mine";
    return db::put(m) == db::ChangedByOther ? 0 : 3;
  });
  ASSERT_TRUE(other.await());
  File<Members> m;
  ASSERT_EQ(db::open(m), 0);
  m.MemberID = 1;
  ASSERT_EQ(db::get(m, Members::PRIMARYKEY), 0);
  m.FirstName = "Theirs";
  ASSERT_EQ(db::put(m), 0);
  other.signal();
  EXPECT_EQ(other.wait(), 0);
  ASSERT_EQ(db::get(m, Members::PRIMARYKEY), 0);
  EXPECT_EQ(m.FirstName.str(), "Theirs");
}

TEST_F(Stations, AnIdleReaderNeverHoldsUpAWriter) {
  Station other([](Station& s) {
    File<Members> m;
    if (db::open(m)) return 1;
    db::View v(m);
    v.order(Members::NameKey);
    if (db::open(v) || db::next(v)) return 2;
    s.signal();  // a browse showing its page
    s.await();
    db::set(v);
    return db::next(v) == 0 && m.LastName.str() == "Changed" ? 0 : 3;
  });
  ASSERT_TRUE(other.await());
  File<Members> m;
  ASSERT_EQ(db::open(m), 0);
  m.MemberID = 1;
  ASSERT_EQ(db::get(m, Members::PRIMARYKEY), 0);
  m.LastName = "Changed";
  auto t0 = Clock::now();
  EXPECT_EQ(db::put(m), 0);
  EXPECT_LT(Clock::now() - t0, std::chrono::milliseconds(500));
  other.signal();
  EXPECT_EQ(other.wait(), 0);
}

TEST_F(Stations, AnotherStationsTransactionMakesBeginWaitThenFailWith32) {
  Station other([](Station& s) {
    File<Members> m;
    if (db::open(m) || db::begin({&m})) return 1;
    s.signal();
    s.await();
    return db::rollback();
  });
  ASSERT_TRUE(other.await());
  File<Members> m;
  ASSERT_EQ(db::open(m), 0);
  EXPECT_EQ(db::records(m), 1);  // reading goes on
  // The wait is spent yielding to the other logical threads, each step
  // with no statement stepping and no transaction open.
  static int yields = 0, unquiet = 0;
  base::setCooperativeHooks({[](int ms) {
                               ++yields;
                               if (!db::quiescent()) ++unquiet;
                               usleep(useconds_t(ms) * 1000);
                             },
                             [] { return true; }});
  auto t0 = Clock::now();
  EXPECT_EQ(db::begin({&m}), db::IsLocked);
  base::setCooperativeHooks({});
  EXPECT_GT(yields, 50);
  EXPECT_EQ(unquiet, 0);
  EXPECT_EQ(db::lastError().text, "File Is Already Locked");
  EXPECT_GE(Clock::now() - t0, std::chrono::milliseconds(1900));
  m.MemberID = 1;
  ASSERT_EQ(db::get(m, Members::PRIMARYKEY), 0);
  EXPECT_EQ(db::put(m), db::IsLocked);  // a single write waits as long
  other.signal();
  EXPECT_EQ(other.wait(), 0);
  EXPECT_EQ(db::begin({&m}), 0);
  EXPECT_EQ(db::put(m), 0);
  EXPECT_EQ(db::commit(), 0);
}

// Another station's commit makes the connection read the schema again
// (the file changed on disk); the first statement prepared after it reads
// it while that station commits again, and waits as any read does.
TEST_F(Stations, AFirstReadAfterAnotherStationsCommitWaitsForItsNextCommit) {
  Station other = holdingACommit(path("members2.tps"), "UPDATE records SET MemberNumber = 2",
                                 "UPDATE records SET MemberNumber = 3");
  File<Members> m;
  ASSERT_EQ(db::open(m), 0);
  EXPECT_EQ(db::records(m), 1);
  other.signal();
  ASSERT_TRUE(other.await());
  base::endTurn();  // the event loop turned: the next statement looks at the file
  db::View v(m);
  v.order(Members::NameKey);
  ASSERT_EQ(db::open(v), 0);
  auto t0 = Clock::now();
  ASSERT_EQ(db::next(v), 0) << db::lastError().text;
  EXPECT_GE(Clock::now() - t0, std::chrono::milliseconds(200));
  EXPECT_EQ(m.MemberNumber, 3);
  EXPECT_EQ(other.wait(), 0);
}

// A station committing on one of the files holds it for a moment: a
// transaction over several files waits for it as one over one file does.
TEST_F(Stations, AMultiFileBeginWaitsForAnotherStationsCommit) {
  Station other = holdingACommit(path("mphones.tps"), "", "INSERT INTO records (MemberID) VALUES (7)");
  File<Members> m;
  File<Phones> p;
  ASSERT_EQ(db::open(m), 0);
  ASSERT_EQ(db::open(p), 0);
  other.signal();
  ASSERT_TRUE(other.await());
  auto t0 = Clock::now();
  ASSERT_EQ(db::begin({&m, &p}), 0) << db::lastError().text;
  EXPECT_GE(Clock::now() - t0, std::chrono::milliseconds(200));
  p.MemberID = 1;
  EXPECT_EQ(db::add(p), 0);
  EXPECT_EQ(db::commit(), 0);
  EXPECT_EQ(other.wait(), 0);
  EXPECT_EQ(db::records(p), 2);
}

// A station in the middle of its commit holds the file for a while: opening
// fails with 32 after the usual wait, and waits longer after "Recover=10".
TEST_F(Stations, AFileHeldByAStationOpensAfterRecover) {
  const std::string file = db::findInFolder("members2.tps");
  Station other([&](Station& s) {
    sqlite3* conn = nullptr;
    if (sqlite3_open_v2(file.c_str(), &conn, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) return 1;
    if (sqlite3_exec(conn, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr) != SQLITE_OK) return 2;
    s.signal();
    s.await();
    usleep(2600 * 1000);  // longer than the usual wait
    sqlite3_exec(conn, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(conn);
    return 0;
  });
  ASSERT_TRUE(other.await());
  File<Members> m;
  EXPECT_EQ(db::open(m), db::IsLocked);
  EXPECT_EQ(db::errorFile(), "members2.tps");
  EXPECT_FALSE(m.isOpen());
  db::send(m, "Recover=10");
  other.signal();
  auto t0 = Clock::now();
  EXPECT_EQ(db::open(m), 0) << db::lastError().text;
  EXPECT_GE(Clock::now() - t0, std::chrono::milliseconds(2100));
  EXPECT_EQ(other.wait(), 0);
}

TEST_F(Stations, ADenyWriteOpenExcludesASecondOneOnAnotherStation) {
  Station other([](Station& s) {
    File<Members> m;
    if (db::open(m, db::ReadWrite | db::DenyWrite)) return 1;
    s.signal();
    s.await();
    return 0;
  });
  ASSERT_TRUE(other.await());
  File<Members> m;
  EXPECT_EQ(db::open(m, db::ReadWrite | db::DenyWrite), db::AccessDenied);
  EXPECT_EQ(db::lastError().text, "Access Denied");
  other.signal();
  EXPECT_EQ(other.wait(), 0);
  EXPECT_EQ(db::open(m, db::ReadWrite | db::DenyWrite), 0);
  // Driver requests are accepted.
  EXPECT_EQ(db::send(m, "QUICKSCAN=on"), "");
  EXPECT_EQ(db::send(m, "Recover=10"), "");
}

// A station reading slowly through the whole file (a report) holds the file
// only while it reads a batch: the other station's writes go through
// between two reads.
TEST_F(Stations, AReaderHoldsUpAWriterForOneReadAtMost) {
  {
    File<Members> m;
    ASSERT_EQ(db::open(m), 0);
    ASSERT_EQ(db::begin({&m}), 0);
    for (int i = 2; i <= 400; ++i) {
      db::clear(m);
      m.MemberID = i;
      m.LastName = "Reader";
      ASSERT_EQ(db::add(m), 0);
    }
    ASSERT_EQ(db::commit(), 0);
  }
  Station other([](Station& s) {
    File<Members> m;
    if (db::open(m)) return 1;
    db::View v(m);
    v.order(Members::NameKey);
    if (db::open(v)) return 2;
    int n = 0;
    while (db::next(v) == 0) {
      if (++n == 1) s.signal();
      usleep(5000);  // each record takes a while to print
    }
    return n == 400 ? 0 : 3;
  });
  ASSERT_TRUE(other.await());
  File<Members> m;
  ASSERT_EQ(db::open(m), 0);
  m.MemberID = 1;
  ASSERT_EQ(db::get(m, Members::PRIMARYKEY), 0);
  auto longest = Clock::duration::zero();
  for (int i = 1; i <= 20; ++i) {
    m.DateJoin = i;
    auto t0 = Clock::now();
    ASSERT_EQ(db::put(m), 0) << db::lastError().text;
    longest = std::max(longest, Clock::now() - t0);
    usleep(50000);
  }
  EXPECT_LT(longest, std::chrono::milliseconds(500));
  EXPECT_EQ(other.wait(), 0);
}

// Stations killed over and over in the middle of commits over two files,
// each time while the others have the files open shared: the commit journals
// the kills leave behind do not pile up; only one a hot journal still names
// may stay.
TEST_F(Stations, CommitJournalsLeftByKilledStationsGoAtTheNextSharedOpen) {
  auto inFolder = [&](const std::string& tail) {
    std::vector<std::string> out;
    for (auto& e : std::filesystem::directory_iterator(dir_)) {
      const std::string n = e.path().filename().string();
      if (n.find(tail) != std::string::npos) out.push_back(n);
    }
    return out;
  };
  unsigned seed = 7;
  int left = 0;
  for (int kill = 0; kill < 150; ++kill) {
    const int first = 1000 + kill * 100000;
    Station other([first](Station& s) {
      File<Members> m;
      File<Phones> p;
      if (db::open(m) || db::open(p)) return 1;
      for (int i = first;; ++i) {
        if (db::begin({&m, &p})) return 2;
        db::clear(m);
        m.MemberID = i;
        m.LastName = "Station";
        p.MemberID = i;
        p.PhoneNumber = "555";
        if (db::add(m) || db::add(p) || db::commit()) return 3;
        if (i == first) s.signal();
      }
    });
    ASSERT_TRUE(other.await()) << "kill " << kill << ": station ended with " << other.wait();
    seed = seed * 1103515245 + 12345;
    std::this_thread::sleep_for(std::chrono::microseconds(seed >> 16 & 2047));
    other.killNow();
    left += int(inFolder("-mj").size());
    File<Members> m;
    ASSERT_EQ(db::open(m), 0) << db::lastError().text << db::lastError().systemText;  // shared, as every station opens it
    File<Phones> p;
    ASSERT_EQ(db::open(p), 0) << db::lastError().text;
    db::close(p);
    db::close(m);
    db::releaseIdleConnections();
  }
  EXPECT_GT(left, 0);  // the kills did leave commit journals behind
  const auto kept = inFolder("-mj");
  EXPECT_LE(kept.size(), 1u) << kept.size() << " commit journals left";
  for (auto& j : kept) {
    bool named = false;
    for (auto& hot : inFolder("-journal")) named = named || db::commitJournalOf(dir_ + "/" + hot).find(j) != std::string::npos;
    EXPECT_TRUE(named) << j;
  }
}

// A station that writes without a pause, each of its commits holding the
// file for a long moment (a slow disk): a first open here, which can read
// only in the gaps between those commits, still gets its turn within its
// usual wait, every time.
TEST_F(Stations, AFirstOpenGetsItsTurnUnderAStationThatWritesWithoutAPause) {
  Station other([this](Station& s) {
    File<Members> m;
    if (db::open(m)) return 1;
    sqlite3* slow = nullptr;
    if (sqlite3_open_v2(path("members2.tps").c_str(), &slow, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) return 2;
    sqlite3_busy_timeout(slow, 5000);
    s.signal();
    for (int i = 2;; ++i) {
      // The long part of a commit, then the write itself.
      if (sqlite3_exec(slow, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr) != SQLITE_OK) return 3;
      std::this_thread::sleep_for(std::chrono::milliseconds(150));
      sqlite3_exec(slow, "COMMIT", nullptr, nullptr, nullptr);
      db::clear(m);
      m.MemberID = i;
      m.LastName = "Station";
      if (db::add(m)) return 4;
    }
  });
  ASSERT_TRUE(other.await());
  for (int i = 0; i < 5; ++i) {
    SCOPED_TRACE(i);
    db::releaseIdleConnections();  // a first open: a connection of its own
    File<Members> m;
    EXPECT_EQ(db::open(m), 0) << db::lastError().text;
  }
}

// A station whose transactions follow one another without a pause (a pass,
// tick after tick, each holding the file a while): a write here, alone or
// in a transaction, gets its turn at that station's next begin, every time,
// well within its usual wait.
TEST_F(Stations, AWriteGetsItsTurnUnderAStationWhoseTransactionsFollowWithoutAPause) {
  Station other([](Station& s) {
    File<Members> m;
    if (db::open(m)) return 1;
    s.signal();
    for (int i = 100;; ++i) {
      if (db::begin({&m})) return 2;
      db::clear(m);
      m.MemberID = i;
      m.LastName = "Station";
      if (db::add(m)) return 3;
      std::this_thread::sleep_for(std::chrono::milliseconds(150));
      if (db::commit()) return 4;
    }
  });
  ASSERT_TRUE(other.await());
  File<Members> m;
  ASSERT_EQ(db::open(m), 0);
  for (const bool inTransaction : {false, true}) {
    for (int i = 0; i < 3; ++i) {
      SCOPED_TRACE(std::string(inTransaction ? "in a transaction " : "alone ") + std::to_string(i));
      // The other station is in one of its transactions again.
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
      const auto t0 = Clock::now();
      if (inTransaction) {
        ASSERT_EQ(db::begin({&m}), 0) << db::lastError().text;
      }
      db::clear(m);
      m.MemberID = 2 + i + (inTransaction ? 10 : 0);
      m.LastName = "Here";
      ASSERT_EQ(db::add(m), 0) << db::lastError().text;
      if (inTransaction) {
        ASSERT_EQ(db::commit(), 0) << db::lastError().text;
      }
      EXPECT_LT(Clock::now() - t0, std::chrono::milliseconds(1000));
    }
  }
  EXPECT_GE(db::records(m), 7 + 4) << "the other station went on writing meanwhile";
  other.killNow();
}

// A station that waited for the file keeps its turn until the transaction
// it waited for has ended; a writer about to begin lets it in until then
// (not only until its begin), and no longer than its limit when the
// station never ends it.
TEST_F(Stations, AWriterLetsAWaitingStationInUntilItsTransactionEnds) {
  const std::string file = path("members2.tps");
  struct Case {
    const char* name;
    int beginsAfterMs, endsAfterMs;  // -1: never
    int atLeastMs, belowMs;
  };
  const Case cases[] = {
      {"begins, writes, ends", 100, 300, 280, db::kTurnMs - 100},
      {"waits and never ends", -1, -1, db::kTurnMs - 20, 3 * db::kTurnMs},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Station waiter([&](Station& s) {
      const int fd = db::openLockFile(file);
      if (fd < 0) return 1;
      auto turn = std::make_unique<db::WaitingTurn>(std::vector<int>{fd});
      s.signal();
      if (c.beginsAfterMs < 0) {
        s.await();
        return 0;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(c.beginsAfterMs));
      turn->begun();
      std::this_thread::sleep_for(std::chrono::milliseconds(c.endsAfterMs - c.beginsAfterMs));
      turn.reset();
      s.await();
      return 0;
    });
    ASSERT_TRUE(waiter.await());
    const int fd = db::openLockFile(file);
    ASSERT_GE(fd, 0);
    EXPECT_FALSE(db::turnsEnded(fd, 20)) << "the waiter holds its turn";
    const auto t0 = Clock::now();
    db::giveWaitersTheirTurn(fd);
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - t0).count();
    EXPECT_GE(ms, c.atLeastMs);
    EXPECT_LT(ms, c.belowMs);
    EXPECT_EQ(db::turnsEnded(fd, 0), c.endsAfterMs >= 0);
    waiter.signal();
    EXPECT_EQ(waiter.wait(), 0);
    EXPECT_TRUE(db::turnsEnded(fd, 0)) << "a station's turns end with it";
    ::close(fd);
  }
}

// A station whose transactions follow one another without a pause changes
// the member in each; a watched write here waits for its turn, is refused
// because the member changed meanwhile, and reads it again and writes at
// once: that write gets in before the other station's next transaction,
// rather than waiting a whole turn anew.
TEST_F(Stations, AWriteRefusedAfterItsTurnGetsInAgainAtOnce) {
  Station other([](Station& s) {
    File<Members> m;
    if (db::open(m)) return 1;
    s.signal();
    for (int i = 0;; ++i) {
      if (db::begin({&m})) return 2;
      m.MemberID = 1;
      if (db::get(m, Members::PRIMARYKEY)) return 3;
      m.MemberType = "T" + std::to_string(i);
      if (db::put(m)) return 4;
      std::this_thread::sleep_for(std::chrono::milliseconds(300));
      if (db::commit()) return 5;
    }
  });
  ASSERT_TRUE(other.await());
  File<Members> m;
  ASSERT_EQ(db::open(m), 0);
  int refused = 0, quick = 0;
  // A loaded machine may start the other station's transaction late: a
  // round whose write found the member unchanged is not counted.
  for (int round = 0; round < 20 && refused < 5; ++round) {
    SCOPED_TRACE(round);
    std::this_thread::sleep_for(std::chrono::milliseconds(100));  // the other station holds the file again
    m.MemberID = 1;
    db::watch(m);
    ASSERT_EQ(db::get(m, Members::PRIMARYKEY), 0);
    m.FirstName = "Here" + std::to_string(round);
    const int first = db::put(m);
    if (first == 0) continue;  // the other station had not changed it yet
    ASSERT_EQ(first, db::ChangedByOther) << db::lastError().text;
    ++refused;
    const auto t0 = Clock::now();
    db::watch(m);
    ASSERT_EQ(db::get(m, Members::PRIMARYKEY), 0);
    m.FirstName = "Here" + std::to_string(round);
    // Refused again when the other station took the file first: its next
    // transaction changed the member again while this write waited.
    const int second = db::put(m);
    if (second == 0 && Clock::now() - t0 < std::chrono::milliseconds(200)) ++quick;
  }
  other.killNow();
  ASSERT_GE(refused, 3) << "the other station changes the member in each of its transactions";
  // A loaded machine may let the other station in first now and then.
  EXPECT_GE(quick, refused - 1) << quick << " of " << refused << " written again at once";
}

}  // namespace
}  // namespace qv::dbtest
