#include "runtime/db/changes.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <chrono>
#include <thread>

#include "fixture.h"
#include "runtime/base/cooperative.h"
#include "records.h"
#include "runtime/db/transaction.h"

namespace qv::dbtest {
namespace {

class ChangeCount : public DbTest {
 protected:
  void otherStation(const std::string& sql) {
    sqlite3* c = nullptr;
    ASSERT_EQ(sqlite3_open(path("members2.tps").c_str(), &c), SQLITE_OK);
    EXPECT_EQ(sqlite3_exec(c, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(c);
  }
};

TEST_F(ChangeCount, MovesOnEveryChangeFromAnywhereAndOnlyThen) {
  db::File<Members> a, b;  // two instances of this process (two logical threads)
  createOpen(a);
  ASSERT_EQ(db::open(b), 0);
  db::File<Members> closed;
  EXPECT_EQ(db::changeCount(closed), 0u) << "a closed file";

  std::uint64_t c = db::changeCount(a);
  EXPECT_EQ(db::changeCount(a), c) << "reading it changes nothing";
  a.MemberID = 1;
  a.LastName = "Smith";
  ASSERT_EQ(db::add(a), 0);
  EXPECT_NE(db::changeCount(b), c) << "a write through another instance";

  c = db::changeCount(b);
  db::set(b, Members::NameKey);
  ASSERT_EQ(db::next(b), 0);
  EXPECT_EQ(db::changeCount(a), c) << "a read is no change";

  otherStation("UPDATE records SET FirstName = 'John'");
  EXPECT_NE(db::changeCount(a), c) << "another station's commit";

  c = db::changeCount(a);
  {
    db::Transaction tx({&a});
    ASSERT_EQ(tx.begun(), 0);
    a.MemberID = 2;
    a.LastName = "Jones";
    ASSERT_EQ(db::add(a), 0);
    ASSERT_EQ(tx.commit(), 0);
  }
  EXPECT_NE(db::changeCount(b), c) << "a transaction of this process";
}

TEST_F(ChangeCount, ABusyFileAnswersTheLastValueWithoutWaiting) {
  db::File<Members> a;
  createOpen(a);
  std::uint64_t c = db::changeCount(a);
  sqlite3* other = nullptr;
  ASSERT_EQ(sqlite3_open(path("members2.tps").c_str(), &other), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(other, "BEGIN EXCLUSIVE; UPDATE records SET FirstName = 'x'", nullptr, nullptr, nullptr),
            SQLITE_OK);
  EXPECT_EQ(db::changeCount(a), c);
  ASSERT_EQ(sqlite3_exec(other, "INSERT INTO records (MemberID) VALUES (9); COMMIT", nullptr, nullptr, nullptr),
            SQLITE_OK);
  sqlite3_close(other);
  EXPECT_NE(db::changeCount(a), c) << "seen once the commit is through";
}

// A read span holds the file's lock, so no other connection can commit
// while it lasts: the counter is read once per span, and afresh by the next.
TEST_F(ChangeCount, AReadSpanReadsTheCounterOnceAndTheNextSpanAfresh) {
  db::File<Members> a;
  createOpen(a);
  std::uint64_t c = 0;
  {
    db::ReadSpan span(a);
    ASSERT_TRUE(span.holding());
    c = db::changeCount(a);
    EXPECT_EQ(db::changeCount(a), c);
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(path("members2.tps").c_str(), &other), SQLITE_OK);
    EXPECT_EQ(sqlite3_exec(other, "UPDATE records SET FirstName = 'x'", nullptr, nullptr, nullptr), SQLITE_BUSY)
        << "no commit gets past the span's lock";
    sqlite3_close(other);
    EXPECT_EQ(db::changeCount(a), c);
  }
  otherStation("INSERT INTO records (MemberID) VALUES (9)");
  EXPECT_NE(db::changeCount(a), c) << "seen once the span is over";
  c = db::changeCount(a);
  {
    db::ReadSpan span(a);
    EXPECT_EQ(db::changeCount(a), c);
  }
  otherStation("INSERT INTO records (MemberID) VALUES (10)");
  db::ReadSpan span(a);
  EXPECT_NE(db::changeCount(a), c) << "the next span reads the counter again";
}

// The lists and panels of a window look at a file as they handle one event:
// the first look of the event's turn reads the counter and the others take
// that reading; the next event, or a switch of logical thread, reads it again.
TEST_F(ChangeCount, ATurnReadsTheCounterOnceAndTheNextEventAfresh) {
  db::File<Members> a;
  createOpen(a);
  base::endTurn();
  std::uint64_t c = db::changeCountThisTurn(a);
  otherStation("INSERT INTO records (MemberID) VALUES (9)");
  EXPECT_NE(db::changeCountThisTurn(a), c) << "outside an event's turn every look reads the file";

  base::beginEventTurn();
  c = db::changeCountThisTurn(a);
  otherStation("INSERT INTO records (MemberID) VALUES (10)");
  EXPECT_EQ(db::changeCountThisTurn(a), c) << "the turn's reading";
  base::beginEventTurn();
  EXPECT_NE(db::changeCountThisTurn(a), c) << "another station's save made between two events";

  c = db::changeCountThisTurn(a);
  a.MemberID = 11;
  ASSERT_EQ(db::add(a), 0);
  const std::uint64_t afterWrite = db::changeCountThisTurn(a);
  EXPECT_NE(afterWrite, c) << "this process's own write, at once";
  base::beginEventTurn();
  EXPECT_EQ(db::changeCountThisTurn(a), afterWrite)
      << "read again after the write: the next event finds the file as the turn left it";

  c = db::changeCountThisTurn(a);
  otherStation("INSERT INTO records (MemberID) VALUES (12)");
  base::endTurn();  // the logical thread waits; others run
  EXPECT_NE(db::changeCountThisTurn(a), c) << "a switch of logical thread ends the turn";
  base::endTurn();
}

// A record kept as read inside a read span stands in for a second read
// while that span holds the file (no other connection can commit); once the
// span is over, or in the next one, it is refused.
TEST_F(ChangeCount, ARecordKeptInsideASpanServesThatSpanOnly) {
  db::File<Members> a;
  createOpen(a);
  a.MemberID = 1;
  a.LastName = "Smith";
  ASSERT_EQ(db::add(a), 0);
  const db::Position at = db::position(a);
  db::ReadCopy copy;
  {
    db::ReadSpan span(a);
    ASSERT_TRUE(span.holding());
    ASSERT_EQ(db::reget(a, at), 0);
    copy.take(a);
    db::clear(a);
    EXPECT_TRUE(copy.restore(a, at));
    EXPECT_EQ(a.LastName.str(), "Smith");
    ASSERT_EQ(db::reget(a, at), 0);
    copy.take(a);
  }
  otherStation("UPDATE records SET LastName = 'Jones'");
  EXPECT_FALSE(copy.restore(a, at)) << "the span is over";
  {
    db::ReadSpan span(a);
    ASSERT_EQ(db::reget(a, at), 0);
    copy.take(a);
  }
  db::ReadSpan next(a);
  EXPECT_FALSE(copy.restore(a, at)) << "taken in another span";
}

// A copy taken inside a span stands in a later one while nothing was
// committed to the file since, by this process or another station; it is
// put back in the position a read in the later span gave, and stays.
TEST_F(ChangeCount, ARecordKeptStandsInALaterSpanUntilTheFileChanges) {
  db::File<Members> a, b;  // b: another logical thread of this process
  createOpen(a);
  ASSERT_EQ(db::open(b), 0);
  a.MemberID = 1;
  a.LastName = "Smith";
  ASSERT_EQ(db::add(a), 0);
  const db::Position at = db::position(a);
  const int byName = a.layout().keyIndex(Members::NameKey);
  db::ReadCopy copy;
  auto takeCopy = [&] {
    db::ReadSpan span(a);
    ASSERT_EQ(db::reget(a, at), 0);
    copy.take(a);
  };
  // The record's position by name, as a read gives it.
  db::Position named;
  {
    db::ReadSpan span(a);
    ASSERT_EQ(db::reget(a, db::Position{at.pos, byName, {}}), 0);
    named = db::position(a);
  }
  takeCopy();
  EXPECT_FALSE(copy.restoreInSpan(a, at)) << "outside a span";
  {
    db::ReadSpan span(a);
    db::clear(a);
    ASSERT_TRUE(copy.restoreInSpan(a, named));
    EXPECT_EQ(a.LastName.str(), "Smith");
    EXPECT_EQ(db::position(a), named) << "the position the read in this span gave";
    db::clear(a);
    EXPECT_TRUE(copy.restoreInSpan(a, at)) << "the copy stays";
    EXPECT_FALSE(copy.restoreInSpan(a, db::Position{at.pos + 1, -1, {}})) << "another record";
  }
  {
    db::ReadSpan span(a);
    EXPECT_TRUE(copy.restoreInSpan(a, at)) << "a later span, the file unchanged";
  }

  otherStation("UPDATE records SET LastName = 'Jones'");
  {
    db::ReadSpan span(a);
    EXPECT_FALSE(copy.restoreInSpan(a, at)) << "another station's commit";
  }
  takeCopy();
  EXPECT_EQ(a.LastName.str(), "Jones");
  b.MemberID = 2;
  ASSERT_EQ(db::add(b), 0);
  {
    db::ReadSpan span(a);
    EXPECT_FALSE(copy.restoreInSpan(a, at)) << "a write of this process";
  }
}

// A file system that keeps whole seconds gives two commits within one
// second one time stamp: a look of the first event after the second commit
// must still find it, though the file's times show no change since the
// first was seen.
TEST_F(ChangeCount, TwoCommitsInOneSecondOnWholeSecondTimesAreBothSeen) {
  db::setWholeSecondTimes(true);
  struct Back {
    ~Back() { db::setWholeSecondTimes(false); }
  } back;
  db::File<Members> a;
  createOpen(a);
  using namespace std::chrono;
  // Just after a second begins, so that both commits fall within it.
  const auto now = system_clock::now().time_since_epoch();
  std::this_thread::sleep_for(seconds(1) - (now - duration_cast<seconds>(now)) + milliseconds(20));
  otherStation("INSERT INTO records (MemberID) VALUES (9)");
  std::this_thread::sleep_for(milliseconds(200));
  base::beginEventTurn();
  const std::uint64_t c = db::changeCountThisTurn(a);
  otherStation("INSERT INTO records (MemberID) VALUES (10)");
  base::beginEventTurn();
  EXPECT_NE(db::changeCountThisTurn(a), c) << "the second commit of the second";
  base::endTurn();
}

}  // namespace
}  // namespace qv::dbtest
