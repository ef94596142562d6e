#include "runtime/db/changes.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include "fixture.h"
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

}  // namespace
}  // namespace qv::dbtest
