#include <gtest/gtest.h>
#include <sqlite3.h>

#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "fixture.h"
#include "records.h"
#include "runtime/db/files.h"
#include "runtime/db/internal.h"
#include "runtime/db/transaction.h"
#include "runtime/db/view.h"
#include "runtime/expr/bindings.h"

namespace qv::dbtest {
namespace {

using db::File;

// A statement another program runs on the handle's file, with a connection
// of its own: the first column of its first row, -1 without one.
std::int64_t statementOnFile(const db::FileHandle& f, const std::string& sql) {
  sqlite3* c = nullptr;
  EXPECT_EQ(sqlite3_open_v2(db::findInFolder(f.name()).c_str(), &c, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK);
  std::int64_t n = -1;
  sqlite3_stmt* st = nullptr;
  EXPECT_EQ(sqlite3_prepare_v2(c, sql.c_str(), -1, &st, nullptr), SQLITE_OK);
  if (sqlite3_step(st) == SQLITE_ROW) n = sqlite3_column_int64(st, 0);
  sqlite3_finalize(st);
  sqlite3_close(c);
  return n;
}

class Views : public DbTest {
 protected:
  void SetUp() override {
    DbTest::SetUp();
    createOpen(MBR);
    createOpen(MPH);
    createOpen(TYP);
    // id, number, last, first, type, active
    member(1, 1, "Smith", "Anne", "Senior", 1);
    member(2, 2, "adams", "Zoe", "Junior", 0);
    member(3, 3, "Brown", "Bob", "Senior", 1);
    member(4, 4, "Clark", "Cy", "Nobody", 1);
    member(5, 5, "Adams", "Al", "Junior", 1);
    phone(1, "111");
    phone(3, "333a");
    phone(3, "333b");
    phone(1, "112");
    type("Senior", "100");
    type("Junior", "50.5");
  }
  void member(int id, int number, const char* last, const char* first, const char* type, int active) {
    db::clear(MBR);
    MBR.MemberID = id;
    MBR.MemberNumber = number;
    MBR.LastName = last;
    MBR.FirstName = first;
    MBR.MemberType = type;
    MBR.Active = std::uint8_t(active);
    ASSERT_EQ(db::add(MBR), 0);
  }
  void phone(int id, const char* number) {
    db::clear(MPH);
    MPH.MemberID = id;
    MPH.PhoneNumber = number;
    ASSERT_EQ(db::add(MPH), 0);
  }
  void type(const char* name, const char* fee) {
    db::clear(TYP);
    TYP.MemberType = name;
    TYP.SUBSCRIPTIONFEE = base::Decimal::parse(fee).value();
    ASSERT_EQ(db::add(TYP), 0);
  }
  std::vector<std::string> all(db::View& v, bool forward = true) {
    std::vector<std::string> out;
    while ((forward ? db::next(v) : db::previous(v)) == 0) out.push_back(MBR.LastName.str() + "," + MBR.FirstName.str());
    EXPECT_EQ(db::errorCode(), db::NoRecord);
    return out;
  }
  File<Members> MBR;
  File<Phones> MPH;
  File<Types> TYP;
};

TEST_F(Views, KeyOrderWithFilterBothWays) {
  db::View v(MBR);
  v.order(Members::NameKey);
  ASSERT_EQ(v.filter("MBR:Active=1"), 0);
  ASSERT_EQ(db::open(v), 0);
  EXPECT_EQ(all(v), (std::vector<std::string>{"Adams,Al", "Brown,Bob", "Clark,Cy", "Smith,Anne"}));
  db::set(v);
  EXPECT_EQ(all(v, false), (std::vector<std::string>{"Smith,Anne", "Clark,Cy", "Brown,Bob", "Adams,Al"}));
  EXPECT_EQ(v.count(), 4);
  // Between two reads nothing is stepping: the thread may be suspended.
  db::set(v);
  db::next(v);
  EXPECT_TRUE(db::quiescent());
  // Turning round in the middle.
  db::set(v);
  db::next(v);
  db::next(v);
  db::next(v);  // Clark
  ASSERT_EQ(db::previous(v), 0);
  EXPECT_EQ(MBR.LastName.str(), "Brown");
}

TEST_F(Views, FilterThatDoesNotCompileIsReportedWhenSet) {
  db::View v(MBR);
  EXPECT_EQ(v.filter("MBR:Nope = 1"), db::BadFilter);
  ASSERT_TRUE(v.compileError().has_value());
  EXPECT_EQ(db::lastError().text, "Invalid Filter Expression");
  // The view then has no filter.
  ASSERT_EQ(db::open(v), 0);
  EXPECT_EQ(all(v).size(), 5u);
}

TEST_F(Views, FilterSeesBoundGlobalsAndFileOrder) {
  std::int32_t wanted = 3;
  expr::Bindings globals;
  globals.bind("GLO:SelMemberID", expr::Ref::of(&wanted));
  db::View v(MBR);
  v.bind(globals);
  ASSERT_EQ(v.filter("MBR:MemberID >= GLO:SelMemberID"), 0);
  ASSERT_EQ(db::open(v), 0);
  EXPECT_EQ(all(v), (std::vector<std::string>{"Brown,Bob", "Clark,Cy", "Adams,Al"}));
  wanted = 5;  // re-read at every record
  db::set(v);
  EXPECT_EQ(all(v), (std::vector<std::string>{"Adams,Al"}));
}

TEST_F(Views, RangeBoundByReferenceReadsOnlyTheSelectedMembersPhones) {
  db::View v(MPH);
  v.order(Phones::MEMBERIDKEY);
  v.rangeEquals({expr::Ref::of(&MBR.MemberID)});
  MBR.MemberID = 3;
  ASSERT_EQ(db::open(v), 0);
  std::vector<std::string> got;
  while (db::next(v) == 0) got.push_back(MPH.PhoneNumber.str());
  EXPECT_EQ(got, (std::vector<std::string>{"333a", "333b"}));
  MBR.MemberID = 1;
  db::set(v);
  got.clear();
  while (db::next(v) == 0) got.push_back(MPH.PhoneNumber.str());
  EXPECT_EQ(got, (std::vector<std::string>{"111", "112"}));
  MBR.MemberID = 2;
  db::set(v);
  EXPECT_EQ(db::next(v), db::NoRecord);
}

// The phones of member 0, whom the key leaves out: read through the index
// while the file holds no phone the key leaves out, so none is found
// without a pass over the file; a phone of member 0 added since (here or at
// another station) is met, in a transaction too.
TEST_F(Views, ARangeOnTheBlankValueMeetsTheRecordsTheKeyLeavesOutWhenThereAreAny) {
  db::View v(MPH);
  v.order(Phones::MEMBERIDKEY);
  std::int32_t member = 0;
  v.rangeEquals({expr::Ref::of(&member)});
  ASSERT_EQ(db::open(v), 0);
  auto phones = [&] {
    std::vector<std::string> got;
    db::set(v);
    while (db::next(v) == 0) got.push_back(MPH.PhoneNumber.str());
    EXPECT_EQ(db::errorCode(), db::NoRecord);
    return got;
  };
  static int tableReads;
  sqlite3* conn = db::databaseOf(MPH)->conn.db;
  db::watchStatements(
      conn, [](sqlite3_stmt* st) {
        const std::string sql = sqlite3_sql(static_cast<sqlite3_stmt*>(st));
        if (sql.rfind("SELECT pos", 0) == 0 && sql.find("<> 0") == std::string::npos) ++tableReads;
      });
  tableReads = 0;
  EXPECT_EQ(phones(), std::vector<std::string>{});
  EXPECT_EQ(phones(), std::vector<std::string>{});
  EXPECT_EQ(tableReads, 0) << "read by the index";
  db::watchStatements(conn, nullptr);
  phone(0, "000");
  EXPECT_EQ(phones(), std::vector<std::string>{"000"});
  sqlite3* station = nullptr;
  ASSERT_EQ(sqlite3_open_v2(db::findInFolder(MPH.name()).c_str(), &station, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(station,
                         ("UPDATE \"" + db::layoutOf<Phones>().table + "\" SET MemberID = 0 WHERE PhoneNumber = '111'")
                             .c_str(),
                         nullptr, nullptr, nullptr),
            SQLITE_OK);
  sqlite3_close(station);
  EXPECT_EQ(phones(), (std::vector<std::string>{"111", "000"}));
  db::Transaction tx({&MPH});
  ASSERT_EQ(tx.begun(), 0);
  EXPECT_EQ(phones(), (std::vector<std::string>{"111", "000"}));
  member = 3;
  EXPECT_EQ(phones(), (std::vector<std::string>{"333a", "333b"}));
}

TEST_F(Views, RangeFromToOnTheLeadingPart) {
  db::View v(MBR);
  v.order(Members::MEMBERNUMBERKEY);
  std::int32_t lo = 2, hi = 4;
  v.rangeFromTo({expr::Ref::of(&lo)}, {expr::Ref::of(&hi)});
  ASSERT_EQ(db::open(v), 0);
  std::vector<int> got;
  while (db::next(v) == 0) got.push_back(MBR.MemberNumber);
  EXPECT_EQ(got, (std::vector<int>{2, 3, 4}));
  std::int64_t n = 0;
  base::Decimal sum;
  ASSERT_EQ(v.totals("MBR:MemberNumber", n, sum), 0);
  EXPECT_EQ(n, 3);
  EXPECT_EQ(sum.toInteger(), 9);
}

TEST_F(Views, OuterJoinToTypeGivesABlankPartnerWhenMissing) {
  db::View v(MBR);
  v.order(Members::NameKey);
  v.join(TYP, Types::MEMBERTYPEKEY, {expr::Ref::of(MBR.MemberType.ptr())});
  ASSERT_EQ(v.filter("TYP:SUBSCRIPTIONFEE > 0 OR MBR:MemberID = 4"), 0);
  ASSERT_EQ(db::open(v), 0);
  std::vector<std::string> got;
  while (db::next(v) == 0) got.push_back(MBR.LastName.str() + ":" + TYP.SUBSCRIPTIONFEE.value().toString());
  EXPECT_EQ(got, (std::vector<std::string>{"Adams:50.50", "adams:50.50", "Brown:100.00", "Clark:0.00", "Smith:100.00"}));
}

// A look-up's partner row serves the further rows of its statement with
// the same values (a name in another case finds the same type, a missing
// type a blank one), under a read span of the partner's file; a statement
// after the partner has changed looks it up again.
TEST_F(Views, AJoinsLookUpsUnderOneLockFindEachMembersTypeAndAChangeIsReadAgain) {
  const char* types[] = {"Senior", "Junior", "senior", "Nobody"};
  for (int i = 10; i < 300; ++i) member(i, i, "N", "x", types[i % 4], 1);
  db::View v(MBR);
  v.order(Members::PRIMARYKEY);
  v.join(TYP, Types::MEMBERTYPEKEY, {expr::Ref::of(MBR.MemberType.ptr())});
  ASSERT_EQ(db::open(v), 0);
  auto fees = [&] {
    std::map<std::string, std::set<std::string>> byType;
    db::ReadSpan span(TYP);
    EXPECT_TRUE(span.holding());
    while (db::next(v) == 0) byType[MBR.MemberType.str()].insert(TYP.SUBSCRIPTIONFEE.value().toString());
    return byType;
  };
  using Fees = std::map<std::string, std::set<std::string>>;
  EXPECT_EQ(fees(), (Fees{{"Junior", {"50.50"}}, {"Nobody", {"0.00"}}, {"Senior", {"100.00"}}, {"senior", {"100.00"}}}));
  TYP.MemberType = "Senior";
  ASSERT_EQ(db::get(TYP, Types::MEMBERTYPEKEY), 0);
  TYP.SUBSCRIPTIONFEE = base::Decimal(120);
  ASSERT_EQ(db::put(TYP), 0);
  ASSERT_EQ(db::set(v), 0);
  EXPECT_EQ(fees(), (Fees{{"Junior", {"50.50"}}, {"Nobody", {"0.00"}}, {"Senior", {"120.00"}}, {"senior", {"120.00"}}}));
}

TEST_F(Views, OneToManyJoinGivesARowPerPhoneInAForwardPass) {
  db::View v(MBR);
  v.order(Members::PRIMARYKEY);
  v.join(MPH, Phones::MEMBERIDKEY, {expr::Ref::of(&MBR.MemberID)}, true);
  ASSERT_EQ(v.filter("CLIP(MPH:PhoneNumber) > ''"), 0);
  ASSERT_EQ(db::open(v), 0);
  std::vector<std::string> got;
  while (db::next(v) == 0) got.push_back(std::to_string(MBR.MemberID) + ":" + MPH.PhoneNumber.str());
  EXPECT_EQ(got, (std::vector<std::string>{"1:111", "1:112", "3:333a", "3:333b"}));
}

// Rows read for a few fields fill those and the ones the order, filter and
// join go by; every other field reads blank, also after a whole record
// stood in the buffer.
TEST_F(Views, ReadingSomeFieldsLeavesTheOthersBlank) {
  MBR.MemberID = 1;
  ASSERT_EQ(db::get(MBR, Members::PRIMARYKEY), 0);  // a whole record in the buffer first
  db::View v(MBR);
  v.order(Members::NameKey);
  v.join(TYP, Types::MEMBERTYPEKEY, {expr::Ref::of(MBR.MemberType.ptr())});
  ASSERT_EQ(v.filter("MBR:Active=1"), 0);
  v.readFields({MBR.layout().fieldIndex("MemberNumber")});
  ASSERT_EQ(db::open(v), 0);
  std::vector<std::string> got;
  while (db::next(v) == 0)
    got.push_back(MBR.LastName.str() + "," + MBR.FirstName.str() + "," + std::to_string(MBR.MemberNumber) + "," +
                  MBR.MemberType.str() + "," + std::to_string(MBR.MemberID) + "," + TYP.SUBSCRIPTIONFEE.value().toString());
  EXPECT_EQ(got, (std::vector<std::string>{"Adams,Al,5,Junior,0,50.50", "Brown,Bob,3,Senior,0,100.00",
                                           "Clark,Cy,4,Nobody,0,0.00", "Smith,Anne,1,Senior,0,100.00"}));
  // Going back to every field reads whole records again.
  v.readFields({});
  ASSERT_EQ(db::set(v), 0);
  ASSERT_EQ(db::next(v), 0);
  EXPECT_EQ(MBR.MemberID, 5);
}

// A join that names the partner's fields it needs reads those, its key's
// and those the filter names; the partner's other fields read blank, also
// where a whole record stood in the buffer, and a partner record so read
// is never written back over the fields it did not read.
TEST_F(Views, AJoinReadingSomeOfThePartnersFieldsLeavesTheOthersBlank) {
  phone(2, "222");  // of an inactive member: the filter reads the partner's Active
  MBR.MemberID = 3;
  ASSERT_EQ(db::get(MBR, Members::PRIMARYKEY), 0);
  db::View v(MPH);
  v.order(Phones::MEMBERIDKEY);
  v.join(MBR, Members::PRIMARYKEY, {expr::Ref::of(&MPH.MemberID)}, false, db::fieldsOf(MBR, MBR.LastName));
  ASSERT_EQ(v.filter("MBR:Active = 1"), 0);
  ASSERT_EQ(db::open(v), 0);
  std::vector<std::string> got;
  while (db::next(v) == 0) {
    got.push_back(MPH.PhoneNumber.str() + ":" + std::to_string(MBR.MemberID) + "," + MBR.LastName.str() + "," +
                  MBR.FirstName.str() + "," + MBR.MemberType.str() + "," + std::to_string(MBR.Active));
    MBR.LastName = "Changed";
    EXPECT_EQ(db::put(MBR), db::NoRecord);
  }
  EXPECT_EQ(got, (std::vector<std::string>{"111:1,Smith,,,1", "112:1,Smith,,,1", "333a:3,Brown,,,1",
                                           "333b:3,Brown,,,1"}));
  db::clear(MBR);
  MBR.MemberID = 3;
  ASSERT_EQ(db::get(MBR, Members::PRIMARYKEY), 0);
  EXPECT_EQ(MBR.LastName.str() + "," + MBR.FirstName.str() + "," + MBR.MemberType.str(), "Brown,Bob,Senior");
}

// Rows read for a few fields through a filter on another one and no join:
// the filter sees its field, the rows hold the fields asked for and those
// the order goes by; a count over a range reads the same way.
TEST_F(Views, ReadingSomeFieldsThroughAFilterOnAnother) {
  db::View v(MBR);
  v.order(Members::NameKey);
  ASSERT_EQ(v.filter("MBR:Active=1"), 0);
  v.readFields(db::fieldsOf(MBR, MBR.MemberNumber));
  ASSERT_EQ(db::open(v), 0);
  std::vector<std::string> got;
  while (db::next(v) == 0)
    got.push_back(MBR.LastName.str() + "," + MBR.FirstName.str() + "," + std::to_string(MBR.MemberNumber) + "," +
                  std::to_string(MBR.Active) + "," + MBR.MemberType.str() + "," + std::to_string(MBR.MemberID));
  EXPECT_EQ(got, (std::vector<std::string>{"Adams,Al,5,1,,0", "Brown,Bob,3,1,,0", "Clark,Cy,4,1,,0",
                                           "Smith,Anne,1,1,,0"}));
  const std::string last = "ADAMS";
  v.rangeEquals({expr::Ref::of(&last)});
  ASSERT_EQ(db::open(v), 0);
  EXPECT_EQ(v.count(), 1);
  ASSERT_EQ(db::next(v), 0);
  EXPECT_EQ(MBR.FirstName.str(), "Al");
  EXPECT_EQ(MBR.MemberNumber, 5);
}

// A field the view does not read is blank at every row, whatever the
// program put into the buffer since the row before: each kind of field.
TEST_F(Views, FieldsNotReadAreBlankAgainAtEveryRow) {
  db::View v(MBR);
  v.order(Members::PRIMARYKEY);
  v.readFields(db::fieldsOf(MBR, MBR.LastName));
  ASSERT_EQ(db::open(v), 0);
  int rows = 0;
  while (db::next(v) == 0) {
    ++rows;
    SCOPED_TRACE(MBR.MemberID);
    EXPECT_FALSE(MBR.LastName.empty());
    EXPECT_TRUE(MBR.MemberType.empty());
    EXPECT_TRUE(MBR.SPARECSTRING1.empty());
    EXPECT_TRUE(MBR.Notes.empty());
    EXPECT_EQ(MBR.SubOverride.value().units(), 0);
    EXPECT_EQ(MBR.SubOverride.value().toString(), "0.00");
    EXPECT_EQ(MBR.DOB, 0);
    EXPECT_EQ(MBR.DAYOFBIRTH, 0);
    EXPECT_EQ(MBR.SPARESHORT1, 0);
    MBR.MemberType = "Set between rows";
    MBR.SPARECSTRING1 = "cstring";
    MBR.Notes = "a note";
    MBR.SubOverride = base::Decimal::fromUnits(1250, 2);
    MBR.DOB = 80000;
    MBR.DAYOFBIRTH = 7;
    MBR.SPARESHORT1 = -3;
  }
  EXPECT_GT(rows, 2);
}

// Rows that leave the fields not read alone find them blank as the row
// before left them; a change made after such rows is still found, also a
// text emptied in the room a long one took, and reads blank again.
TEST_F(Views, AFieldNotReadChangedAfterRowsThatLeftItAloneIsBlankAgain) {
  db::View v(MBR);
  v.order(Members::PRIMARYKEY);
  v.readFields(db::fieldsOf(MBR, MBR.LastName));
  ASSERT_EQ(db::open(v), 0);
  // What the program does to the buffer after each row (by its id).
  const std::map<int, std::function<void()>> after = {
      {2, [&] { MBR.Notes = std::string(300, 'x'); }},
      {3, [&] { MBR.Notes = ""; }},
      {4, [&] { MBR.DAYOFBIRTH = 7; }},
  };
  int rows = 0;
  while (db::next(v) == 0) {
    ++rows;
    SCOPED_TRACE(MBR.MemberID);
    EXPECT_FALSE(MBR.LastName.empty());
    EXPECT_TRUE(MBR.Notes.empty());
    EXPECT_TRUE(MBR.MemberType.empty());
    EXPECT_EQ(MBR.DAYOFBIRTH, 0);
    EXPECT_EQ(MBR.SubOverride.value().toString(), "0.00");
    if (auto it = after.find(rows); it != after.end()) it->second();
  }
  EXPECT_EQ(rows, 5);
}

// A pass reading a few fields of a wide record writes back only what it
// changed of them, against the row as it read it: the fields it did not
// read stay as stored (even when set in the buffer), and another station's
// change since the read is still found and kept.
TEST_F(Views, ARecordReadInPartWritesBackOnlyWhatItChanged) {
  File<Members> other;  // another logical thread
  ASSERT_EQ(db::open(other), 0);
  static int rowReads = 0;
  static bool counting = false;  // while a put runs
  rowReads = 0;
  db::watchStatements(
      db::databaseOf(MBR)->conn.db, [](sqlite3_stmt* st) {
        const std::string sql = sqlite3_sql(static_cast<sqlite3_stmt*>(st));
        if (counting && sql.find("WHERE pos = ?1") != std::string::npos && sql.rfind("SELECT", 0) == 0) ++rowReads;
      });
  db::View v(MBR);
  v.order(Members::PRIMARYKEY);
  v.readFields(db::fieldsOf(MBR, MBR.Active, MBR.FirstName));
  ASSERT_EQ(db::open(v), 0);
  std::vector<int> kept;
  for (;;) {
    db::watch(MBR);
    if (db::next(v) != 0) break;
    EXPECT_TRUE(MBR.LastName.empty());
    if (MBR.MemberID == 3) {
      // Changed elsewhere since this read.
      other.MemberID = 3;
      ASSERT_EQ(db::get(other, Members::PRIMARYKEY), 0);
      other.LastName = "Browne";
      ASSERT_EQ(db::put(other), 0);
    }
    MBR.Active = std::uint8_t(MBR.Active ? 0 : 1);
    if (MBR.MemberID == 4) MBR.FirstName = "Cyril";
    if (MBR.MemberID == 5) MBR.MemberType = "Senior";  // not read: never written
    counting = true;
    const int rc = db::put(MBR);
    counting = false;
    if (rc == db::ChangedByOther) kept.push_back(MBR.MemberID);
    else ASSERT_EQ(rc, 0) << MBR.MemberID;
  }
  db::watchStatements(db::databaseOf(MBR)->conn.db, nullptr);
  EXPECT_EQ(rowReads, 0) << "a put read its row again";
  EXPECT_EQ(kept, std::vector<int>{3});
  std::vector<std::string> got;
  db::View whole(MBR);
  whole.order(Members::PRIMARYKEY);
  ASSERT_EQ(db::open(whole), 0);
  while (db::next(whole) == 0)
    got.push_back(MBR.LastName.str() + "," + MBR.FirstName.str() + "," + MBR.MemberType.str() + "," +
                  std::to_string(MBR.MemberNumber) + "," + std::to_string(MBR.Active));
  EXPECT_EQ(got, (std::vector<std::string>{"Smith,Anne,Senior,1,0", "adams,Zoe,Junior,2,1", "Browne,Bob,Senior,3,1",
                                           "Clark,Cyril,Nobody,4,0", "Adams,Al,Junior,5,0"}));
}

// A record read in part whose write was taken back has no row as read to go
// by: putting it again is refused rather than blanking the fields it never
// read.
TEST_F(Views, ARecordReadInPartIsNotWrittenOnceItsWriteWasTakenBack) {
  db::View v(MBR);
  v.order(Members::PRIMARYKEY);
  v.readFields(db::fieldsOf(MBR, MBR.Active));
  ASSERT_EQ(db::open(v), 0);
  db::watch(MBR);
  ASSERT_EQ(db::next(v), 0);
  ASSERT_EQ(db::begin({&MBR}), 0);
  MBR.Active = 0;
  ASSERT_EQ(db::put(MBR), 0);
  ASSERT_EQ(db::put(MBR), 0);  // the row as written serves a second put
  ASSERT_EQ(db::rollback(), 0);
  EXPECT_EQ(db::put(MBR), db::NoRecord);
  db::clear(MBR);
  MBR.MemberID = 1;
  ASSERT_EQ(db::get(MBR, Members::PRIMARYKEY), 0);
  EXPECT_EQ(MBR.LastName.str(), "Smith");
  EXPECT_EQ(MBR.Active, 1);
}

// Rows read ahead for reads that are not watched carry no row versions; a
// watched read among them reads its row's version, so that its put goes
// through, and still finds another handle's change made since.
TEST_F(Views, AWatchedReadAfterUnwatchedOnesKnowsItsRowsVersion) {
  for (int id = 1; id <= 5; ++id) {  // each written once: no longer at its first version
    MBR.MemberID = id;
    ASSERT_EQ(db::get(MBR, Members::PRIMARYKEY), 0);
    ASSERT_EQ(db::put(MBR), 0);
  }
  File<Members> other;
  ASSERT_EQ(db::open(other), 0);
  db::View v(MBR);
  v.order(Members::PRIMARYKEY);
  ASSERT_EQ(db::open(v), 0);
  ASSERT_EQ(db::next(v), 0);
  ASSERT_EQ(db::next(v), 0);  // members 2 to 5 read ahead, unwatched
  db::watch(MBR);
  ASSERT_EQ(db::next(v), 0);
  ASSERT_EQ(MBR.MemberID, 3);
  MBR.FirstName = "Robert";
  EXPECT_EQ(db::put(MBR), 0);
  db::watch(MBR);
  ASSERT_EQ(db::next(v), 0);
  ASSERT_EQ(MBR.MemberID, 4);
  other.MemberID = 4;
  ASSERT_EQ(db::get(other, Members::PRIMARYKEY), 0);
  other.FirstName = "Cyrus";
  ASSERT_EQ(db::put(other), 0);
  MBR.FirstName = "Cyril";
  EXPECT_EQ(db::put(MBR), db::ChangedByOther);
  MBR.MemberID = 3;
  ASSERT_EQ(db::get(MBR, Members::PRIMARYKEY), 0);
  EXPECT_EQ(MBR.FirstName.str(), "Robert");
}

TEST_F(Views, CompositeOrderTextAndBadNames) {
  db::View v(MBR);
  ASSERT_EQ(v.order("+MBR:MemberType, -MBR:MemberNumber"), 0);
  ASSERT_EQ(db::open(v), 0);
  std::vector<int> got;
  while (db::next(v) == 0) got.push_back(MBR.MemberID);
  EXPECT_EQ(got, (std::vector<int>{5, 2, 4, 3, 1}));
  EXPECT_EQ(v.order("MBR:NoSuchField"), db::BadFilter);
  ASSERT_EQ(v.order("MBR:TypeKey"), 0);  // a key by name
  db::set(v);
  got.clear();
  while (db::next(v) == 0) got.push_back(MBR.MemberID);
  EXPECT_EQ(got, (std::vector<int>{2, 5, 4, 3, 1}));
}

// The key's order over every record: records the key leaves out (every
// part blank) come where their blank values sort, both ways, and are
// counted; while none is left out the key's own index is read.
TEST_F(Views, AKeysOrderOverEveryRecordTakesThoseItLeavesOut) {
  db::View v(MBR);
  v.orderAll(Members::NameKey);
  ASSERT_EQ(db::open(v), 0);
  ASSERT_EQ(db::next(v), 0);
  EXPECT_EQ(v.position().key, MBR.layout().keyIndex(Members::NameKey));  // none left out: by the key
  member(6, 6, "", "", "Senior", 1);
  member(7, 7, "", "", "Junior", 0);
  v.orderAll(Members::NameKey);
  db::set(v);
  EXPECT_EQ(all(v), (std::vector<std::string>{",", ",", "Adams,Al", "adams,Zoe", "Brown,Bob", "Clark,Cy",
                                              "Smith,Anne"}));
  db::set(v);
  EXPECT_EQ(all(v, false), (std::vector<std::string>{"Smith,Anne", "Clark,Cy", "Brown,Bob", "adams,Zoe", "Adams,Al",
                                                     ",", ","}));
  ASSERT_EQ(v.filter("MBR:Active=1"), 0);
  EXPECT_EQ(v.count(), 5);
  // The plain key still leaves them out.
  v.order(Members::NameKey);
  db::set(v);
  EXPECT_EQ(all(v).size(), 4u);
}

TEST_F(Views, ResetAtAKeptPositionAndPutsMoveTheRecord) {
  db::View v(MBR);
  v.order(Members::NameKey);
  ASSERT_EQ(db::open(v), 0);
  db::next(v);
  db::next(v);  // adams
  db::next(v);  // Brown
  db::Position kept = db::position(v);
  EXPECT_EQ(kept.pos, db::position(MBR).pos);  // the buffer's record is the view's
  db::set(v);
  ASSERT_EQ(db::reset(v, kept), 0);
  ASSERT_EQ(db::next(v), 0);
  EXPECT_EQ(MBR.LastName.str(), "Brown");
  // A put through the buffer renames Brown to Young: reading goes on from
  // the new place.
  MBR.LastName = "Young";
  ASSERT_EQ(db::put(MBR), 0);
  EXPECT_EQ(db::next(v), db::NoRecord);
  ASSERT_EQ(db::previous(v), 0);
  EXPECT_EQ(MBR.LastName.str(), "Smith");
  // Positioning from key values in the buffer (a locator).
  db::clear(MBR);
  MBR.LastName = "C";
  v.setFromBuffer();
  ASSERT_EQ(db::next(v), 0);
  EXPECT_EQ(MBR.LastName.str(), "Clark");
}

// A pass that writes back each record it reads keeps the rows the view read
// ahead, unless the write moved the record in the order or something else
// was written meanwhile: then reading goes on as after any write.
TEST_F(Views, AnOwnWriteKeepsTheRowsReadAheadUnlessTheRecordMovedOrMoreWasWritten) {
  struct Case {
    const char* name;
    std::function<void()> write;
    std::vector<std::string> rest;
  };
  for (const Case& c : {
           Case{"a field outside the order", [&] { MBR.Active = 0; }, {"Clark,Cy", "Smith,Anne"}},
           Case{"another record added meanwhile", [&] { member(9, 9, "Bz", "Al", "Senior", 1); },
                {"Bz,Al", "Clark,Cy", "Smith,Anne"}},
           Case{"moved past the rows read ahead", [&] { MBR.LastName = "Young"; }, {}},
       }) {
    SCOPED_TRACE(c.name);
    db::View v(MBR);
    v.order(Members::NameKey);
    ASSERT_EQ(db::open(v), 0);
    while (db::next(v) == 0 && MBR.LastName.str() != "Brown") {
    }
    ASSERT_EQ(MBR.LastName.str(), "Brown");
    const db::Position brown = db::position(v);
    c.write();
    if (db::position(MBR).pos != brown.pos) {
      ASSERT_EQ(db::reget(MBR, brown), 0);
    }
    ASSERT_EQ(db::put(MBR), 0);
    v.keepAfterOwnWrite();
    EXPECT_EQ(all(v), c.rest);
  }
}

// A pass commits every tick: the rows its view read ahead stand through the
// commit of its own writes, and are taken in the next transaction without
// being read again; but a change another station made in between is read,
// and so is anything read outside a transaction.
TEST_F(Views, RowsKeptThroughACommitAreReadAgainWhenAnotherStationMayHaveWritten) {
  struct Case {
    const char* name;
    bool otherWrites, inTransaction;
    const char* clark;
    bool readAgain;
  };
  static int scans = 0;
  db::watchStatements(
      db::databaseOf(MBR)->conn.db, [](sqlite3_stmt* st) {
        const std::string sql = sqlite3_sql(static_cast<sqlite3_stmt*>(st));
        if (sql.rfind("SELECT pos", 0) == 0 && sql.find(" ORDER BY ") != std::string::npos) ++scans;
      });
  sqlite3* station = nullptr;
  ASSERT_EQ(sqlite3_open_v2(db::findInFolder(MBR.name()).c_str(), &station, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK);
  const std::string table = "\"" + db::layoutOf<Members>().table + "\"";
  for (const Case& c : {
           Case{"nobody else wrote", false, true, "Cy", false},
           Case{"another station wrote", true, true, "Cyrus", true},
           Case{"read outside a transaction", false, false, "Cy", true},
       }) {
    SCOPED_TRACE(c.name);
    ASSERT_EQ(sqlite3_exec(station, ("UPDATE " + table + " SET FirstName = 'Cy' WHERE MemberID = 4").c_str(), nullptr,
                           nullptr, nullptr),
              SQLITE_OK);
    db::View v(MBR);
    v.order(Members::PRIMARYKEY);
    ASSERT_EQ(db::open(v), 0);
    {
      // Members 1 and 2, the second batch reading 3 to 5 ahead; member 2 written.
      db::Transaction tx({&MBR});
      ASSERT_EQ(tx.begun(), 0);
      for (int id = 1; id <= 2; ++id) {
        db::watch(MBR);
        ASSERT_EQ(db::next(v), 0);
        ASSERT_EQ(MBR.MemberID, id);
      }
      MBR.Active = std::uint8_t(MBR.Active ? 0 : 1);
      ASSERT_EQ(db::put(MBR), 0);
      v.keepAfterOwnWrite();
      ASSERT_TRUE(v.inStep());
      ASSERT_EQ(tx.commit(), 0);
      v.keepThroughCommit();
    }
    if (c.otherWrites) {
      const std::string change = "UPDATE " + table + " SET FirstName = 'Cyrus', rowver = rowver + 1 WHERE MemberID = 4";
      ASSERT_EQ(sqlite3_exec(station, change.c_str(), nullptr, nullptr, nullptr), SQLITE_OK);
    }
    std::optional<db::Transaction> tx;
    if (c.inTransaction) {
      ASSERT_EQ(tx.emplace(std::initializer_list<db::FileHandle*>{&MBR}).begun(), 0);
    }
    scans = 0;
    std::vector<std::string> rest;
    int scansForThem = 0;  // the statements that read 3 to 5
    while (db::next(v) == 0) {
      rest.push_back(std::to_string(MBR.MemberID) + "," + MBR.FirstName.str());
      if (MBR.MemberID == 5) scansForThem = scans;
    }
    EXPECT_EQ(rest, (std::vector<std::string>{"3,Bob", std::string("4,") + c.clark, "5,Al"}));
    EXPECT_EQ(scansForThem > 0, c.readAgain) << scansForThem;
  }
  sqlite3_close(station);
  db::watchStatements(db::databaseOf(MBR)->conn.db, nullptr);
}

// The position of the row last read stays that row's when the view reads
// its next batch over the row's slot, finding rows or none.
TEST_F(Views, ThePositionOfTheRowLastReadOutlivesItsBatch) {
  db::View v(MBR);
  v.order(Members::NameKey);
  ASSERT_EQ(db::open(v), 0);
  db::Position smith;
  while (db::next(v) == 0) smith = db::position(v);
  EXPECT_EQ(db::errorCode(), db::NoRecord);
  EXPECT_EQ(db::position(v).str(), smith.str());
  EXPECT_EQ(MBR.LastName.str(), "Smith");
  ASSERT_EQ(db::previous(v), 0);  // a turn reads a batch back from Smith
  EXPECT_EQ(MBR.LastName.str(), "Clark");
  const db::Position clark = db::position(v);
  EXPECT_EQ(clark.values, (std::vector<db::KeyValue>{std::string("Clark"), std::string("Cy")}));
  member(9, 9, "Bz", "Al", "Senior", 1);  // a write: the next read starts anew from Clark
  EXPECT_EQ(db::position(v).str(), clark.str());
  ASSERT_EQ(db::previous(v), 0);
  EXPECT_EQ(MBR.LastName.str(), "Bz");
  ASSERT_EQ(db::reset(v, clark), 0);
  ASSERT_EQ(db::next(v), 0);
  EXPECT_EQ(MBR.LastName.str(), "Clark");
}

// One view set up again and again, as a list does at every change of tab:
// each order, range, column choice and direction reads what a view set up
// that way from new reads.
TEST_F(Views, AViewSetUpAgainReadsAsANewOneWould) {
  db::View v(MBR);
  std::string type = "Senior", last = "Brown";
  auto names = [&](bool forward) {
    db::set(v);
    return all(v, forward);
  };
  auto numbers = [&] {
    std::vector<int> got;
    db::set(v);
    while (db::next(v) == 0) got.push_back(MBR.MemberNumber);
    return got;
  };
  ASSERT_EQ(v.filter("MBR:Active=1"), 0);
  ASSERT_EQ(db::open(v), 0);
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    v.order(Members::NameKey);
    v.noRange();
    ASSERT_EQ(v.filter("MBR:Active=1"), 0);
    EXPECT_EQ(names(true), (std::vector<std::string>{"Adams,Al", "Brown,Bob", "Clark,Cy", "Smith,Anne"}));
    EXPECT_EQ(names(false), (std::vector<std::string>{"Smith,Anne", "Clark,Cy", "Brown,Bob", "Adams,Al"}));
    v.order(Members::TypeKey);
    v.rangeEquals({expr::Ref::of(&type)});
    EXPECT_EQ(names(true), (std::vector<std::string>{"Brown,Bob", "Smith,Anne"}));
    v.rangeEquals({expr::Ref::of(&type), expr::Ref::of(&last)});
    EXPECT_EQ(names(true), (std::vector<std::string>{"Brown,Bob"}));
    ASSERT_EQ(v.order("-MBR:MemberNumber"), 0);
    v.noRange();
    ASSERT_EQ(v.filter(""), 0);
    EXPECT_EQ(numbers(), (std::vector<int>{5, 4, 3, 2, 1}));
    ASSERT_EQ(v.order("MBR:MemberType, -MBR:MemberNumber"), 0);
    EXPECT_EQ(numbers(), (std::vector<int>{5, 2, 4, 3, 1}));
    v.readFields(db::fieldsOf(MBR, MBR.MemberNumber));
    EXPECT_EQ(names(true), (std::vector<std::string>{",", ",", ",", ",", ","}));  // neither name is read
    v.fileOrder();
    v.readFields(db::fieldsOf(MBR, MBR.LastName));
    EXPECT_EQ(names(true), (std::vector<std::string>{"Smith,", "adams,", "Brown,", "Clark,", "Adams,"}));
    v.readFields({});
  }
}

// A filter set again with the same text keeps what its compiling gave,
// unless a name it could use came since: a bound name or a join.
TEST_F(Views, AFilterSetAgainAnswersAsItsFirstCompilingDid) {
  db::View v(MBR);
  for (int i = 0; i < 2; ++i) {
    EXPECT_EQ(v.filter("GLO:Wanted = MBR:MemberID"), db::BadFilter);
    EXPECT_TRUE(v.compileError().has_value());
    EXPECT_EQ(db::lastError().text, "Invalid Filter Expression");
  }
  std::int32_t wanted = 3;
  expr::Bindings globals;
  globals.bind("GLO:Wanted", expr::Ref::of(&wanted));
  v.bind(globals);
  ASSERT_EQ(v.filter("GLO:Wanted = MBR:MemberID"), 0);
  EXPECT_FALSE(v.compileError().has_value());
  EXPECT_FALSE(v.filterOnOwnFields());
  ASSERT_EQ(db::open(v), 0);
  EXPECT_EQ(all(v), (std::vector<std::string>{"Brown,Bob"}));
  // A partner's field is a name only once the join is there.
  EXPECT_EQ(v.filter("TYP:SUBSCRIPTIONFEE > 60"), db::BadFilter);
  v.join(TYP, Types::MEMBERTYPEKEY, {expr::Ref::of(MBR.MemberType.ptr())});
  ASSERT_EQ(v.filter("TYP:SUBSCRIPTIONFEE > 60"), 0);
  db::set(v);
  EXPECT_EQ(all(v), (std::vector<std::string>{"Smith,Anne", "Brown,Bob"}));
  ASSERT_EQ(v.filter("MBR:Active=0"), 0);
  EXPECT_TRUE(v.filterOnOwnFields());
  db::set(v);
  EXPECT_EQ(all(v), (std::vector<std::string>{"adams,Zoe"}));
}

// The filter reads its fields of every row into the buffer before it runs:
// a read that finds no row passing leaves the buffer as the program had it.
TEST_F(Views, ARowTheFilterTurnsDownLeavesTheBufferAsItWas) {
  db::View v(MBR);
  v.order(Members::NameKey);
  ASSERT_EQ(v.filter("MBR:MemberNumber > 100 AND MBR:Active = 1"), 0);
  ASSERT_EQ(db::open(v), 0);
  db::clear(MBR);
  MBR.MemberNumber = 42;
  MBR.LastName = "Mine";
  MBR.Notes = "kept";
  EXPECT_EQ(db::next(v), db::NoRecord);
  EXPECT_EQ(MBR.MemberNumber, 42);
  EXPECT_EQ(MBR.Active, 0);
  EXPECT_EQ(MBR.LastName.str(), "Mine");
  EXPECT_EQ(MBR.Notes.str(), "kept");
}

TEST_F(Views, ManyRecordsComeInOrderAcrossBatches) {
  for (int i = 10; i < 400; ++i)
    member(i, i, ("N" + std::to_string(1000 + (i * 7919) % 400)).c_str(), "x", "Senior", i % 3 ? 1 : 0);
  db::View v(MBR);
  v.order(Members::NameKey);
  ASSERT_EQ(v.filter("MBR:Active = 1"), 0);
  ASSERT_EQ(db::open(v), 0);
  std::string last;
  int n = 0;
  while (db::next(v) == 0) {
    EXPECT_EQ(MBR.Active, 1);
    EXPECT_LE(base::upper(last), base::upper(MBR.LastName.str()));
    last = MBR.LastName.str();
    ++n;
  }
  EXPECT_EQ(n, v.count());
  EXPECT_EQ(n, 4 + 260);
}

// A totals pass over a filtered view counts what the view reads, and leaves
// the buffer on the record it was on.
TEST_F(Views, TotalsFollowTheFilterAndARangeCanBeDropped) {
  db::View v(MBR);
  v.order(Members::MEMBERNUMBERKEY);
  std::int32_t lo = 2, hi = 4;
  v.rangeFromTo({expr::Ref::of(&lo)}, {expr::Ref::of(&hi)});
  ASSERT_EQ(v.filter("MBR:Active=1"), 0);
  ASSERT_EQ(db::open(v), 0);
  ASSERT_EQ(db::next(v), 0);
  EXPECT_EQ(MBR.MemberNumber, 3);
  std::int64_t n = 0;
  base::Decimal sum;
  ASSERT_EQ(v.totals("MBR:MemberNumber", n, sum), 0);
  EXPECT_EQ(n, 2);
  EXPECT_EQ(sum.toInteger(), 7);
  EXPECT_EQ(MBR.MemberNumber, 3);
  ASSERT_EQ(db::next(v), 0);
  EXPECT_EQ(MBR.MemberNumber, 4);
  EXPECT_EQ(v.totals("MBR:LastName", n, sum), db::BadFilter);  // a text has no sum
  v.noRange();
  db::set(v);
  ASSERT_EQ(v.totals("MBR:MemberNumber", n, sum), 0);
  EXPECT_EQ(n, 4);
  EXPECT_EQ(sum.toInteger(), 13);
}

// Statements started on the member file's connection while `body` runs.
int statements(db::FileHandle& f, const std::function<void()>& body) {
  static int count;
  count = 0;
  sqlite3* conn = db::databaseOf(f)->conn.db;
  db::watchStatements(conn, [](sqlite3_stmt*) { ++count; });
  body();
  db::watchStatements(conn, nullptr);
  return count;
}

TEST_F(Views, APageSizeReadsAPageInOneStatementFromEachNewAnchor) {
  for (int i = 10; i < 60; ++i) member(i, i, ("N" + std::to_string(i)).c_str(), "X", "Senior", 1);
  db::View v(MBR);
  v.order(Members::NameKey);
  ASSERT_EQ(v.open(), 0);
  auto page = [&](int rows) {
    for (int i = 0; i < rows; ++i) ASSERT_EQ(v.next(), 0);
  };
  ASSERT_EQ(v.keysWhole(), 0);  // the key found whole, once while the file stands
  EXPECT_EQ(statements(MBR, [&] { page(20); }), 3);  // batches of 1, 4 and 16
  v.pageSize(20);
  v.set();
  EXPECT_EQ(statements(MBR, [&] { page(20); }), 1);
  db::clear(MBR);
  MBR.LastName = "N3";
  v.setFromBuffer();
  EXPECT_EQ(statements(MBR, [&] { page(20); }), 1);
  EXPECT_EQ(MBR.LastName.str(), "N49");
  const db::Position at = v.position();
  EXPECT_EQ(statements(MBR, [&] {
              v.reset(at);
              page(10);
            }),
            2);  // the kept record's place, then the page
  v.pageSize(0);
  v.set();
  EXPECT_EQ(statements(MBR, [&] { page(20); }), 3);
}

// What a kept count may rely on: a filter over the file's own fields
// changes its result only when the file changes.
TEST_F(Views, AFilterTellsWhetherItReadsOnlyItsOwnFile) {
  expr::Bindings extra;
  std::int32_t least = 1;
  extra.bind("GLO:Least", expr::Ref::of(&least));
  db::View v(MBR);
  v.join(TYP, Types::MEMBERTYPEKEY, {expr::Ref::of(MBR.MemberType.ptr())});
  v.bind(extra);
  for (auto [filter, own] : {std::pair{"", true}, {"MBR:Active=1 AND CLIP(MBR:Notes) > ''", true},
                             {"TYP:SUBSCRIPTIONFEE > 0", false}, {"MBR:MemberNumber >= GLO:Least", false}}) {
    ASSERT_EQ(v.filter(filter), 0);
    EXPECT_EQ(v.filterOnOwnFields(), own) << filter;
  }
}

// Members 10 up to `end` in one transaction: every 11th without a name
// (the others named out of order, from `names`), a third inactive,
// overrides in seven steps; `more` adds to each.
void addManyMembers(File<Members>& mbr, int end, int names, const std::function<void(int)>& more) {
  ASSERT_EQ(db::begin({&mbr}), 0);
  for (int i = 10; i < end; ++i) {
    db::clear(mbr);
    mbr.MemberID = i;
    mbr.MemberNumber = i;
    if (i % 11) mbr.LastName = "N" + std::to_string((i * 7919) % names);
    mbr.Active = std::uint8_t(i % 3 ? 1 : 0);
    mbr.SubOverride = base::Decimal::fromUnits(i % 7 * 125, 2);
    more(i);
    ASSERT_EQ(db::add(mbr), 0);
  }
  ASSERT_EQ(db::commit(), 0);
}

// A count (and a sum) without a range walks the table in chunks, reading
// only what the filter needs: it must still give what reading the view
// gives, with the key's own predicate (no blank names on the name key),
// memos, bound names, and chunks that end inside a run of matches.
TEST_F(Views, CountsAndSumsAgreeWithReadingTheViewOverManyChunks) {
  addManyMembers(MBR, 9000, 9000, [&](int i) {
    if (i % 5 == 0) MBR.Notes = "paid";
  });
  expr::Bindings extra;
  std::int32_t least = 4000;
  extra.bind("GLO:Least", expr::Ref::of(&least));
  struct Case {
    const char* order;
    const char* filter;
  };
  for (const Case& c : {Case{"MBR:NameKey", "MBR:Active=1"}, Case{"MBR:NameKey", ""}, Case{"", "MBR:Active=0"},
                        Case{"MBR:TypeKey", "CLIP(MBR:Notes) > '' AND MBR:MemberNumber >= GLO:Least"},
                        Case{"MBR:MEMBERNUMBERKEY", "MBR:SubOverride > 0 OR MBR:Active=0"}}) {
    SCOPED_TRACE(std::string(c.order) + " / " + c.filter);
    db::View v(MBR);
    v.bind(extra);
    ASSERT_EQ(v.order(c.order), 0);
    ASSERT_EQ(v.filter(c.filter), 0);
    ASSERT_EQ(db::open(v), 0);
    std::int64_t read = 0;
    base::Decimal readSum;
    while (db::next(v) == 0) {
      ++read;
      readSum = readSum + MBR.SubOverride.value();
    }
    db::set(v);
    ASSERT_EQ(db::next(v), 0);
    const std::int32_t on = MBR.MemberID;
    std::int64_t n = -1;
    base::Decimal sum;
    // Three chunks, and the first count in a change of the file asks once
    // whether a key the filter needs set is short enough to walk instead.
    EXPECT_LE(statements(MBR, [&] { ASSERT_EQ(v.totals("MBR:SubOverride", n, sum), 0); }), 4);
    EXPECT_EQ(n, read);
    EXPECT_EQ(sum.toString(), readSum.toString());
    EXPECT_EQ(v.count(), read);
    EXPECT_EQ(MBR.MemberID, on) << "the buffer is left as it was";
    ASSERT_EQ(db::next(v), 0) << "and reading goes on where it was";
  }
}

// The records with one of some texts not blank, stated in SQL, are those
// whose buffer shows one, however the text is stored: a memo keeps its
// trailing blanks, a line break is no blank, and data from outside may
// hold blanks after a fixed text, or blanks up to the field's width
// and more after it. Read in key order, through a filter, and counted.
TEST_F(Views, AnyNonBlankTakesTheRecordsWhoseBufferShowsOneOfTheTexts) {
  struct Case {
    const char* column;
    std::string stored;
    bool taken;
  };
  const std::vector<Case> cases = {
      {"Notes", "", false},
      {"Notes", "   ", false},
      {"Notes", " x ", true},
      {"Notes", "\n", true},
      {"Notes", std::string(1000, ' ') + "x", false},
      {"Notes", std::string(999, ' ') + "x", true},
      {"SPARECSTRING1", "ab   ", true},
      {"SPARECSTRING1", "   ", false},
      {"SPARECSTRING1", std::string(19, ' ') + "x", false},
      {"SPARECSTRING1", std::string(18, ' ') + "x", true},
  };
  for (std::size_t i = 0; i < cases.size(); ++i)
    member(int(10 + i), int(10 + i), ("Case" + std::to_string(10 + i)).c_str(), "", "Senior", int(i % 2));
  sqlite3* station = nullptr;
  ASSERT_EQ(sqlite3_open_v2(db::findInFolder(MBR.name()).c_str(), &station, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK);
  const std::string table = "\"" + db::layoutOf<Members>().table + "\"";
  for (std::size_t i = 0; i < cases.size(); ++i) {
    const std::string sql = "UPDATE " + table + " SET " + cases[i].column + " = ? WHERE MemberID = ?";
    sqlite3_stmt* st = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(station, sql.c_str(), -1, &st, nullptr), SQLITE_OK);
    sqlite3_bind_text(st, 1, cases[i].stored.data(), int(cases[i].stored.size()), SQLITE_TRANSIENT);
    sqlite3_bind_int(st, 2, int(10 + i));
    EXPECT_EQ(sqlite3_step(st), SQLITE_DONE);
    sqlite3_finalize(st);
  }
  sqlite3_close(station);
  // What the buffer shows, read whole.
  std::vector<std::int32_t> shown, shownActive;
  std::int64_t records = 0, active = 0;
  {
    db::View v(MBR);
    v.order(Members::NameKey);
    ASSERT_EQ(db::open(v), 0);
    while (db::next(v) == 0) {
      ++records;
      active += MBR.Active == 1;
      if (base::clip(MBR.Notes.str()).empty() && base::clip(MBR.SPARECSTRING1.str()).empty()) continue;
      shown.push_back(MBR.MemberID);
      if (MBR.Active == 1) shownActive.push_back(MBR.MemberID);
    }
  }
  std::vector<std::int32_t> expected;
  for (std::size_t i = 0; i < cases.size(); ++i)
    if (cases[i].taken) expected.push_back(std::int32_t(10 + i));
  ASSERT_EQ(shown, expected);
  for (const char* filter : {"", "MBR:Active=1"}) {
    SCOPED_TRACE(filter);
    db::View v(MBR);
    v.order(Members::NameKey);
    ASSERT_EQ(v.filter(filter), 0);
    ASSERT_EQ(v.anyNonBlank(db::fieldsOf(MBR, MBR.Notes, MBR.SPARECSTRING1)), 0);
    ASSERT_EQ(db::open(v), 0);
    std::vector<std::int32_t> taken;
    while (db::next(v) == 0) taken.push_back(MBR.MemberID);
    EXPECT_EQ(taken, *filter ? shownActive : shown);
    EXPECT_EQ(v.count(), std::int64_t(taken.size()));
    // Cleared, the view reads every record again.
    ASSERT_EQ(v.anyNonBlank({}), 0);
    db::set(v);
    EXPECT_EQ(v.count(), *filter ? active : records);
  }
  db::View v(MBR);
  EXPECT_EQ(v.anyNonBlank(db::fieldsOf(MBR, MBR.Notes, MBR.Active)), db::BadFilter);  // a number is no text
}

// The layer's test of a text shown not blank answers as the SQL it stands
// for, rtrim(substr(value, 1, chars), ' ') <> '', whatever the value is
// stored as: characters beyond ASCII counted as one each, a NUL ending a
// text but not a blob, a number as its text, NULL and an empty blob NULL.
TEST(LayerFunctions, ShownTextAnswersAsTrimAndCutDo) {
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open_v2(":memory:", &db, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK);
  db::addLayerFunctions(db);
  const std::vector<std::string> values = {
      "''", "' '", "'   x'", "'x   '", "'   x  '", "char(10)", "'  ' || char(10)",
      "'\xC3\xA9  '", "'  \xC3\xA9'", "'\xC3\xA9\xC3\xA9 x'", "'  ' || char(0) || 'x'", "char(0)",
      "x''", "x'20'", "x'2020'", "x'202078'", "x'2000'", "x'782020'", "x'C3'", "0", "12", "-1", "1.5", "NULL"};
  for (const std::string& v : values) {
    for (int chars : {0, 1, 2, 3, 4, 1000}) {
      SCOPED_TRACE(v + " in " + std::to_string(chars));
      const std::string sql = "SELECT " + std::string(db::kShownText) + "(" + v + ", " + std::to_string(chars) +
                              ") IS (rtrim(substr(" + v + ", 1, " + std::to_string(chars) + "), ' ') <> '')";
      sqlite3_stmt* st = nullptr;
      ASSERT_EQ(sqlite3_prepare_v2(db, sql.c_str(), -1, &st, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
      ASSERT_EQ(sqlite3_step(st), SQLITE_ROW);
      EXPECT_EQ(sqlite3_column_int(st, 0), 1);
      sqlite3_finalize(st);
    }
  }
  sqlite3_close(db);
}

// A filter that passes only records a small key lists (a category's members:
// MBR:Cat3=1 and CatKey3) is counted by walking that key, in chunks that
// go on across its values; every other filter by walking the table. Both
// give what reading the view gives, and a row whose key value no key value
// keeps (a real number another program wrote) has the table walked instead.
TEST_F(Views, AFilterOnAFewRecordsASmallKeyListsIsCountedThroughThatKey) {
  addManyMembers(MBR, 20010, 20000, [&](int i) {
    if (i % 4 == 0) MBR.Cat[2] = i % 8 ? 1 : 2;  // a quarter of the file, more than a statement reads
  });
  static std::vector<std::string> sql;
  sqlite3* conn = db::databaseOf(MBR)->conn.db;
  db::watchStatements(
      conn, [](sqlite3_stmt* st) {
        sql.emplace_back(sqlite3_sql(static_cast<sqlite3_stmt*>(st)));
      });
  struct Case {
    const char* order;
    const char* filter;
    bool byKey;
  };
  auto check = [&](const Case& c) {
    SCOPED_TRACE(std::string(c.order) + " / " + c.filter);
    db::View v(MBR);
    ASSERT_EQ(v.order(c.order), 0);
    ASSERT_EQ(v.filter(c.filter), 0);
    ASSERT_EQ(db::open(v), 0);
    std::int64_t read = 0;
    base::Decimal readSum;
    while (db::next(v) == 0) {
      ++read;
      readSum = readSum + MBR.SubOverride.value();
    }
    sql.clear();
    std::int64_t n = -1;
    base::Decimal sum;
    ASSERT_EQ(v.totals("MBR:SubOverride", n, sum), 0);
    EXPECT_EQ(n, read);
    EXPECT_TRUE((sum - readSum).isZero()) << sum.toString() << " against " << readSum.toString();
    const bool byKey = std::any_of(sql.begin(), sql.end(), [](const std::string& s) {
      return s.find("INDEXED BY \"" + db::layoutOf<Members>().table + "_CatKey3\"") != std::string::npos && s.rfind("SELECT pos", 0) == 0;
    });
    EXPECT_EQ(byKey, c.byKey);
  };
  for (const Case& c : {Case{"MBR:NameKey", "MBR:Cat3=1", true}, Case{"", "MBR:Cat3=2", true},
                        Case{"MBR:MEMBERNUMBERKEY", "MBR:Cat3=1 OR MBR:Cat3=2", true},
                        Case{"MBR:NameKey", "MBR:Cat3>0 AND MBR:Active=0", true},
                        Case{"MBR:NameKey", "MBR:Cat3=7", true},
                        Case{"MBR:NameKey", "MBR:Cat3>0 OR MBR:Active=0", false},
                        Case{"MBR:NameKey", "MBR:Active=1", false}})
    check(c);
  // Every fourth member after the first put in category `value`, or out of it.
  auto setEveryFourth = [&](std::uint8_t value) {
    ASSERT_EQ(db::begin({&MBR}), 0);
    for (int i = 10; i < 20010; i += 4) {
      db::clear(MBR);
      MBR.MemberID = i + 1;
      ASSERT_EQ(db::get(MBR, Members::PRIMARYKEY), 0);
      MBR.Cat[2] = value;
      ASSERT_EQ(db::put(MBR), 0);
    }
    ASSERT_EQ(db::commit(), 0);
  };
  // Half the file in category 3: its key is no shorter a walk than the table.
  setEveryFourth(1);
  check({"MBR:NameKey", "MBR:Cat3=1", false});
  // A value no key value keeps.
  setEveryFourth(0);
  db::watchStatements(conn, nullptr);
  sqlite3* station = nullptr;
  ASSERT_EQ(sqlite3_open_v2(db::findInFolder(MBR.name()).c_str(), &station, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK);
  const std::string table = "\"" + db::layoutOf<Members>().table + "\"";
  ASSERT_EQ(sqlite3_exec(station, ("UPDATE " + table + " SET Cat3 = 1.5 WHERE MemberID = 16").c_str(), nullptr,
                         nullptr, nullptr),
            SQLITE_OK);
  sqlite3_close(station);
  db::watchStatements(
      conn, [](sqlite3_stmt* st) {
        sql.emplace_back(sqlite3_sql(static_cast<sqlite3_stmt*>(st)));
      });
  check({"MBR:NameKey", "MBR:Cat3>0", true});
  db::watchStatements(conn, nullptr);
}


// A file whose entry form adds records before they are saved.
struct Kept {
  QV_DB_RECORD(Kept, "KPT", "kept.tps");
  QV_FIELD(ID, std::int32_t);
  QV_FIELD(Name, FixedText<10>);
  QV_FIELD(Flag, std::uint8_t);
  QV_FIELD(Small, std::int16_t);
  QV_FIELD(Amount, Dec<7, 2>);
  QV_FIELD(Code, db::CText<6>);
  QV_KEEPS_UNSAVED();
  QV_KEY(IDKEY, db::Primary, "ID");
  QV_KEY(NameKey, db::Dup, "Name");
  QV_KEY(FlagKey, db::Dup, "Flag");
};

// A count without a range is made by the database where the filter can be
// stated in SQL: it must pass exactly the records the filter passes in
// C++, whatever a column holds (blanks, trailing blanks, a text past the
// field's width, negative amounts, values no field holds that another
// program wrote) and leave out the unsaved records. Each stored value is
// tried alone in one record among plain ones, under every filter and
// order, against reading the view.
TEST_F(Views, ACountInSqlPassesTheRecordsTheFilterPasses) {
  File<Kept> k;
  createOpen(k);
  auto add = [&](int id, const char* name, int flag, int small, const char* amount, const char* code, bool unsaved) {
    db::clear(k);
    k.ID = id;
    k.Name = name;
    k.Flag = std::uint8_t(flag);
    k.Small = std::int16_t(small);
    k.Amount = base::Decimal::parse(amount).value();
    k.Code = code;
    db::markUnsaved(k, unsaved);
    ASSERT_EQ(db::add(k), 0);
  };
  add(1, "Plain", 1, 5, "10.00", "ab", false);
  add(2, "", 0, -3, "-2.50", "", false);
  add(3, "Other", 2, 0, "0", " x", false);
  add(4, "Fourth", 0, 7, "0.01", "", false);
  add(9, "Primed", 1, 5, "10.00", "ab", true);  // unsaved: never counted
  add(10, "", 0, 0, "0", "", true);
  db::markUnsaved(k, false);
  struct Stored {
    const char* column;
    std::string sql;  // the value as another program writes it
  };
  const std::vector<Stored> stored = {
      {"Name", "'Plain'"}, {"Name", "''"}, {"Name", "'   '"}, {"Name", "'ab   '"}, {"Name", "'" + std::string(10, ' ') + "x'"},
      {"Name", "'" + std::string(9, ' ') + "x'"}, {"Name", "5"}, {"Code", "'   '"}, {"Code", "'" + std::string(5, ' ') + "x'"},
      {"Code", "'" + std::string(4, ' ') + "x'"}, {"Flag", "0"}, {"Flag", "255"}, {"Flag", "256"}, {"Flag", "-1"},
      {"Flag", "1.5"}, {"Flag", "'abc'"}, {"Small", "-32768"}, {"Small", "40000"}, {"Small", "-7"},
      {"Amount", "-1"}, {"Amount", "-250"}, {"Amount", "12345"}, {"Amount", "0.5"}, {"Amount", "'x'"},
      // Last: the blob stays in Name for what follows.
      {"Name", "x'506c61696e'"}, {"Code", "x''"}, {"Code", "x'00'"}, {"Name", "x'00'"}};
  const std::vector<const char*> filters = {
      "KPT:Flag=0", "KPT:Flag=1", "KPT:Flag<>0", "KPT:Flag>1", "KPT:Flag=0 AND KPT:Small<0", "KPT:Small >= -3",
      "KPT:Small < -5 OR KPT:Flag=2", "NOT KPT:Flag=1", "KPT:Amount > 0", "KPT:Amount < -2.5", "KPT:Amount = -0.01",
      "KPT:Amount >= 0.005", "KPT:Amount <= 123.45", "CLIP(KPT:Name) > ''", "CLIP(KPT:Name) = ''", "KPT:Name <> ''",
      "KPT:Name = ''", "CLIP(KPT:Code) > '' AND KPT:Flag <> 1", "KPT:Name = 'Plain'", "KPT:Flag = 1.0", ""};
  const std::string table = "\"" + db::layoutOf<Kept>().table + "\"";
  // While the columns hold what the fields would, such filters are counted
  // without a row handed over.
  static std::vector<std::string> sql;
  db::watchStatements(
      db::databaseOf(k)->conn.db, [](sqlite3_stmt* st) {
        sql.emplace_back(sqlite3_sql(static_cast<sqlite3_stmt*>(st)));
      });
  for (const char* order : {"", "KPT:NameKey", "KPT:FlagKey"})
    for (const char* filter : {"KPT:Flag=0", "CLIP(KPT:Name) > '' OR KPT:Amount < -2.5", "NOT KPT:Small > 0", ""}) {
      SCOPED_TRACE(std::string(order) + " / " + filter);
      db::View v(k);
      ASSERT_EQ(v.order(order), 0);
      ASSERT_EQ(v.filter(filter), 0);
      ASSERT_EQ(db::open(v), 0);
      sql.clear();
      EXPECT_GE(v.count(), 0);
      EXPECT_TRUE(std::none_of(sql.begin(), sql.end(), [](const std::string& s) { return s.rfind("SELECT pos", 0) == 0; }));
    }
  db::watchStatements(db::databaseOf(k)->conn.db, nullptr);
  for (const Stored& s : stored) {
    SCOPED_TRACE(std::string(s.column) + " = " + s.sql);
    sqlite3* station = nullptr;
    ASSERT_EQ(sqlite3_open_v2(db::findInFolder(k.name()).c_str(), &station, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK);
    const std::string update = "UPDATE " + table + " SET " + s.column + " = " + s.sql + " WHERE ID IN (3, 10)";
    EXPECT_EQ(sqlite3_exec(station, update.c_str(), nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(station);
    for (const char* order : {"", "KPT:NameKey", "KPT:FlagKey", "KPT:IDKEY"})
      for (const char* filter : filters) {
        SCOPED_TRACE(std::string(order) + " / " + filter);
        db::View v(k);
        ASSERT_EQ(v.order(order), 0);
        ASSERT_EQ(v.filter(filter), 0);
        ASSERT_EQ(db::open(v), 0);
        std::int64_t read = 0;
        int rc = 0;
        while ((rc = db::next(v)) == 0) ++read;
        // A real number or a blob in a key's column ends a reading by that key (46).
        if (rc == db::BadKeyFile && ((std::string(order) == "KPT:FlagKey" && s.sql == "1.5") ||
                                     (std::string(order) == "KPT:NameKey" && s.sql.rfind("x'", 0) == 0)))
          continue;
        EXPECT_EQ(rc, db::NoRecord);
        EXPECT_EQ(v.count(), read);
      }
  }
}

// Unsaved records are found through an index of their own, which a file
// made before it lacks (as it lacks the index that counts its rows): a
// view still leaves them out there, and the look for them makes both
// indexes and removes them; in a file holding them they are left out and
// removed alike, and the index lists nothing after.
TEST_F(Views, UnsavedRecordsAreFoundWithOrWithoutTheirIndex) {
  File<Kept> k;
  createOpen(k);
  const db::Layout& l = db::layoutOf<Kept>();
  auto add = [&](int id, bool unsaved) {
    db::clear(k);
    k.ID = id;
    k.Name = "N" + std::to_string(id);
    db::markUnsaved(k, unsaved);
    ASSERT_EQ(db::add(k), 0);
    db::markUnsaved(k, false);
  };
  auto station = [&](const std::string& sql) { return statementOnFile(k, sql); };
  const std::string indexed = "SELECT count(*) FROM sqlite_master WHERE type = 'index' AND name IN ('" +
                              l.unsavedIndex + "', '" + db::rowsIndexName(l) + "')";
  EXPECT_EQ(station(indexed), 2) << "a new file holds them";
  station("DROP INDEX \"" + l.unsavedIndex + "\"");
  station("DROP INDEX \"" + db::rowsIndexName(l) + "\"");
  ASSERT_EQ(station(indexed), 0);
  for (bool withIndex : {false, true}) {
    SCOPED_TRACE(withIndex ? "with the index" : "a file made before it");
    add(1, false);
    add(2, true);
    add(3, false);
    add(4, true);
    db::View v(k);
    v.order(Kept::NameKey);
    ASSERT_EQ(v.open(), 0);
    EXPECT_EQ(v.count(), 2);
    std::vector<int> shown;
    for (v.set(); v.next() == 0;) shown.push_back(k.ID);
    EXPECT_EQ(shown, (std::vector<int>{1, 3}));
    v.close();
    std::vector<int> erased;
    ASSERT_EQ(db::eraseUnsaved(k, [&] { erased.push_back(k.ID); }), 0);
    EXPECT_EQ(erased, (std::vector<int>{2, 4}));
    EXPECT_EQ(station(indexed), 2);
    EXPECT_EQ(station("SELECT count(*) FROM \"" + l.table + "\" INDEXED BY \"" + l.unsavedIndex + "\" WHERE " +
                      l.unsavedRows),
              0);
    EXPECT_EQ(station("SELECT count(*) FROM \"" + l.table + "\""), 2);
    ASSERT_EQ(db::empty(k), 0);
  }
}

// A file made before the layer's one-entry-a-row index is read and counted
// from the table's pages, as one made with it is from the index; a build
// of its keys gives it the index.
TEST_F(Views, AFileMadeBeforeTheRowsIndexReadsTheSameAndABuildGivesItOne) {
  const db::Layout& l = MPH.layout();
  auto station = [&](const std::string& sql) { return statementOnFile(MPH, sql); };
  const std::string indexed =
      "SELECT count(*) FROM sqlite_master WHERE type = 'index' AND name = '" + db::rowsIndexName(l) + "'";
  EXPECT_EQ(station(indexed), 1) << "a new file holds it";
  db::close(MPH);
  db::releaseIdleConnections();
  station("DROP INDEX \"" + db::rowsIndexName(l) + "\"");
  ASSERT_EQ(station(indexed), 0);
  for (const char* made : {"a file made before it", "the same built again"}) {
    SCOPED_TRACE(made);
    ASSERT_EQ(db::open(MPH), 0) << db::lastError().text;
    std::vector<std::string> inFileOrder, byMember;
    for (db::set(MPH); db::next(MPH) == 0;) inFileOrder.push_back(MPH.PhoneNumber.str());
    EXPECT_EQ(db::errorCode(), db::NoRecord);
    EXPECT_EQ(inFileOrder, (std::vector<std::string>{"111", "333a", "333b", "112"}));
    db::View v(MPH);
    v.order(Phones::MEMBERIDKEY);
    ASSERT_EQ(v.open(), 0);
    EXPECT_EQ(v.count(), 4);
    for (v.set(); v.next() == 0;) byMember.push_back(MPH.PhoneNumber.str());
    EXPECT_EQ(db::errorCode(), db::NoRecord);
    EXPECT_EQ(byMember, (std::vector<std::string>{"111", "112", "333a", "333b"}));
    v.close();
    if (std::string(made) == "a file made before it") {
      ASSERT_EQ(db::build(MPH), 0) << db::lastError().text;
      EXPECT_EQ(station(indexed), 1);
    }
    db::close(MPH);
  }
}

}  // namespace
}  // namespace qv::dbtest
