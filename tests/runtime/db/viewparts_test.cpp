// The two parts of a view, each without the view: the SQL its set-up asks
// and the rows it keeps across commits.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "fixture.h"
#include "records.h"
#include "runtime/db/files.h"
#include "runtime/db/transaction.h"
#include "runtime/db/viewrows.h"
#include "runtime/db/viewsql.h"

namespace qv::dbtest {
namespace {

using db::File;

class ViewParts : public DbTest {
 protected:
  void SetUp() override {
    DbTest::SetUp();
    createOpen(MBR);
    const char* names[][2] = {{"Smith", "Anne"}, {"Adams", "Zoe"}, {"Brown", "Bob"}, {"Clark", "Cy"}, {"Adams", "Al"}};
    for (int id = 1; id <= 5; ++id) {
      db::clear(MBR);
      MBR.MemberID = id;
      MBR.MemberNumber = id;
      MBR.LastName = names[id - 1][0];
      MBR.FirstName = names[id - 1][1];
      ASSERT_EQ(db::add(MBR), 0);
    }
  }
  // A query over MBR in the order of key `key`.
  db::ViewQuery query(const db::KeyDecl& key) {
    const db::Layout& l = MBR.layout();
    db::ViewQuery q;
    q.primary = &MBR;
    q.keyIndex = l.keyIndex(key);
    q.order = l.keys[std::size_t(q.keyIndex)];
    q.orderTag = std::uint64_t(q.keyIndex) + 1;
    q.fileOrder = false;
    return q;
  }
  // The member ids of the rows a scan statement of q gives.
  std::vector<int> ids(db::ViewQuery& q, bool forward, db::ViewAnchor anchor, const std::vector<db::KeyValue>& values,
                       std::int64_t pos) {
    db::Route r = db::routeOf(MBR);
    std::vector<db::KeyValue> params;
    sqlite3_stmt* st = q.scanStatement(*r.conn, r.schema, forward, 10, anchor, values, pos, false, params);
    EXPECT_NE(st, nullptr);
    if (!st) return {};
    for (std::size_t i = 0; i < params.size(); ++i) db::bindValue(st, int(i + 1), params[i]);
    const int idColumn = 2 + MBR.layout().fieldIndex("MemberID");
    std::vector<int> out;
    while (sqlite3_step(st) == SQLITE_ROW) out.push_back(sqlite3_column_int(st, idColumn));
    sqlite3_reset(st);
    return out;
  }
  File<Members> MBR;
};

// A scan's statement is asked of the query alone: from the start, past a
// row's order values and place, at the buffer's values, either way, and
// inside a range that the query reads by reference at every statement.
TEST_F(ViewParts, AQueryAsksForTheRowsFromAPlaceOnward) {
  db::ViewQuery q = query(Members::NameKey);
  using A = db::ViewAnchor;
  const std::vector<db::KeyValue> brownBob{std::string("Brown"), std::string("Bob")};
  struct Case {
    const char* name;
    bool forward;
    A anchor;
    std::vector<db::KeyValue> values;
    std::int64_t pos;
    std::vector<int> want;
  } cases[] = {
      {"from the start", true, A::Start, {}, 0, {5, 2, 3, 4, 1}},
      {"backward from the end", false, A::Start, {}, 0, {1, 4, 3, 2, 5}},
      {"after Brown", true, A::After, brownBob, 3, {4, 1}},
      {"at or after Brown", true, A::AtOrAfter, brownBob, 3, {3, 4, 1}},
      {"before Brown", false, A::After, brownBob, 3, {2, 5}},
      {"at the values Brown, Bob", true, A::Values, brownBob, 0, {3, 4, 1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(ids(q, c.forward, c.anchor, c.values, c.pos), c.want);
  }
  // A range of the order's first part, read from its reference each time.
  std::string last = "Adams";
  q.range = db::ViewQuery::Range::Equals;
  q.from = {expr::Ref::of(&last)};
  EXPECT_EQ(ids(q, true, A::Start, {}, 0), (std::vector<int>{5, 2}));
  last = "Clark";
  EXPECT_EQ(ids(q, true, A::Start, {}, 0), (std::vector<int>{4}));
  std::string where;
  std::vector<db::KeyValue> params;
  q.conditions(true, A::Start, {}, 0, &where, params);
  EXPECT_EQ(params, (std::vector<db::KeyValue>{std::string("Clark")}));
}

// A row's order values are packed before its record and come back as they
// went in, numbers and texts (an empty one among them), past them the record.
TEST_F(ViewParts, KeptOrderValuesComeBackAsTheyWent) {
  db::KeptRows kept;
  const std::vector<db::KeyValue> values{std::int64_t(7), std::string("Smith"), std::string(), std::int64_t(-1)};
  db::keepValues(kept, values);
  const std::size_t recordAt = kept.size();
  std::memcpy(kept.extend(3), "rec", 3);
  db::keepValues(kept, {std::string("next")});
  std::vector<db::KeyValue> back{std::string("held"), std::int64_t(1)};  // slots of other kinds, reused
  EXPECT_EQ(db::loadValues(kept.data(), back), kept.data() + recordAt);
  EXPECT_EQ(back, values);
  EXPECT_EQ(db::skipValues(kept.data()), kept.data() + recordAt);
  EXPECT_EQ(db::loadValues(kept.data() + recordAt + 3, back), kept.data() + kept.size());
  EXPECT_EQ(back, (std::vector<db::KeyValue>{std::string("next")}));
}

// Rows kept through a commit stand in the next transaction of the same
// connection while no other station has committed since; after another
// station's commit, or outside a transaction, they are read anew, and
// after another station's commit the batches stay small.
TEST_F(ViewParts, RowsKeptThroughACommitStandOnlyWhileNobodyElseCommitted) {
  sqlite3* station = nullptr;
  ASSERT_EQ(sqlite3_open_v2(db::findInFolder(MBR.name()).c_str(), &station, SQLITE_OPEN_READWRITE, nullptr),
            SQLITE_OK);
  const std::string change =
      "UPDATE \"" + MBR.layout().table + "\" SET FirstName = 'Cyrus', rowver = rowver + 1 WHERE MemberID = 4";
  struct Case {
    const char* name;
    bool otherWrites, inTransaction, stands;
  } cases[] = {
      {"nobody else wrote", false, true, true},
      {"another station wrote", true, true, false},
      {"outside a transaction", false, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    db::ViewRows rows;
    rows.batchValid = true;
    {
      db::Transaction tx({&MBR});
      ASSERT_EQ(tx.begun(), 0);
      db::clear(MBR);
      MBR.MemberID = 1;
      ASSERT_EQ(db::get(MBR, Members::PRIMARYKEY), 0);
      ASSERT_EQ(db::put(MBR), 0);
      ASSERT_EQ(tx.commit(), 0);
      rows.keepThroughCommit(MBR);
    }
    EXPECT_TRUE(rows.held);
    EXPECT_TRUE(rows.inStep(MBR));
    if (c.otherWrites) {
      ASSERT_EQ(sqlite3_exec(station, change.c_str(), nullptr, nullptr, nullptr), SQLITE_OK);
    }
    std::optional<db::Transaction> tx;
    if (c.inTransaction) {
      ASSERT_EQ(tx.emplace(std::initializer_list<db::FileHandle*>{&MBR}).begun(), 0);
    }
    EXPECT_EQ(rows.confirm(MBR), c.stands);
    EXPECT_FALSE(rows.held);
    EXPECT_EQ(rows.maxBatch, c.otherWrites ? db::kTurnsBatch : db::kMaxBatch);
  }
  sqlite3_close(station);
}

}  // namespace
}  // namespace qv::dbtest
