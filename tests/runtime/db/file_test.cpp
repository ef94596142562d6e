#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cerrno>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "fixture.h"
#include "records.h"
#include "runtime/db/file.h"
#include "runtime/db/files.h"
#include "runtime/db/internal.h"
#include "runtime/db/transaction.h"
#include "runtime/db/view.h"

namespace qv::dbtest {
namespace {

using db::File;

void addMember(File<Members>& m, int id, int number, const char* last, const char* first, int active = 1) {
  db::clear(m);
  m.MemberID = id;
  m.MemberNumber = number;
  m.LastName = last;
  m.FirstName = first;
  m.Active = std::uint8_t(active);
  ASSERT_EQ(db::add(m), 0) << db::lastError().text << " " << db::lastError().key;
}

std::vector<std::string> lastNames(File<Members>& m, bool forward = true) {
  std::vector<std::string> out;
  while ((forward ? db::next(m) : db::previous(m)) == 0) out.push_back(m.LastName.str() + "," + m.FirstName.str());
  EXPECT_EQ(db::errorCode(), db::NoRecord);
  return out;
}

using Files = DbTest;

TEST_F(Files, OpenErrors) {
  File<Members> m;
  EXPECT_EQ(db::open(m), db::FileNotFound);
  EXPECT_EQ(db::lastError().text, "File Not Found");
  EXPECT_EQ(db::errorFile(), "members2.tps");
  createOpen(m);
  EXPECT_EQ(db::open(m), db::AlreadyOpen);
  EXPECT_TRUE(m.isOpen());
  EXPECT_EQ(db::close(m), 0);

  // Another layout under the same name.
  File<Phones> p;
  p.setName("members2.tps");
  EXPECT_EQ(db::open(p), db::BadDeclaration);
  File<Types> t;
  t.setName("MEMBERS2.TPS");                   // found without regard to case
  EXPECT_EQ(db::open(t), db::BadDeclaration);

  // A file that is no database at all.
  std::ofstream(path("junk.tps")) << "this is not a data file, not at all, really not";
  File<Members> j;
  j.setName("junk.tps");
  EXPECT_EQ(db::open(j), db::BadDeclaration);
  EXPECT_EQ(db::lastError().text, "Invalid Record Declaration");
}

// A layout whose fields differ from the file's.
struct MembersOther {
  QV_DB_RECORD(MembersOther, "MBR", "members2.tps");
  QV_FIELD(MemberID, std::int32_t);
  QV_FIELD(LastName, FixedText<30>);
};
// Same fields, another key.
struct MembersRekeyed {
  QV_DB_RECORD(MembersRekeyed, "MBR", "keyed.tps");
  QV_FIELD(MemberID, std::int32_t);
  QV_FIELD(LastName, FixedText<25>);
  QV_KEY(NameKey, db::Dup, "LastName");
};
struct MembersKeyed {
  QV_DB_RECORD(MembersKeyed, "MBR", "keyed.tps");
  QV_FIELD(MemberID, std::int32_t);
  QV_FIELD(LastName, FixedText<25>);
  QV_KEY(NameKey, db::Dup, "LastName, MemberID");
};

TEST_F(Files, LayoutChangedGives47AndKeysChangedGive46UntilRebuilt) {
  File<Members> m;
  createOpen(m);
  db::close(m);
  File<MembersOther> o;
  EXPECT_EQ(db::open(o), db::BadDeclaration);

  File<MembersRekeyed> a;
  createOpen(a);
  a.MemberID = 1;
  a.LastName = "x";
  db::add(a);
  db::close(a);
  File<MembersKeyed> b;
  EXPECT_EQ(db::open(b), db::BadKeyFile);
  EXPECT_EQ(db::lastError().text, "Key File Must Be Rebuilt");
  EXPECT_EQ(db::build(b), 0) << db::lastError().text;
  ASSERT_EQ(db::open(b), 0);
  db::set(b, MembersKeyed::NameKey);
  EXPECT_EQ(db::next(b), 0);
  EXPECT_EQ(b.LastName.str(), "x");
}

TEST_F(Files, KeysOrderWithoutCaseSkipBlankRecordsAndRunBothWays) {
  File<Members> m;
  createOpen(m);
  addMember(m, 1, 1, "smith", "Anne");
  addMember(m, 2, 2, "Adams", "Zoe");
  addMember(m, 3, 0, "SMITH", "al");
  addMember(m, 4, 3, "", "");  // no entry in the name key
  addMember(m, 5, 4, "Brown", "Bob", 0);

  db::set(m, Members::NameKey);
  EXPECT_EQ(lastNames(m), (std::vector<std::string>{"Adams,Zoe", "Brown,Bob", "SMITH,al", "smith,Anne"}));
  db::set(m, Members::NameKey);
  EXPECT_EQ(lastNames(m, false), (std::vector<std::string>{"smith,Anne", "SMITH,al", "Brown,Bob", "Adams,Zoe"}));

  // Optional keys as subsets: number 0 and inactive members have no entry.
  db::set(m, Members::MEMBERNUMBERKEY);
  int n = 0;
  while (db::next(m) == 0) ++n;
  EXPECT_EQ(n, 4);
  db::set(m, Members::ACTIVEMBRKEY);
  n = 0;
  while (db::next(m) == 0) ++n;
  EXPECT_EQ(n, 4);

  // From key values in the buffer, both ways.
  db::clear(m);
  m.LastName = "b";
  db::set(m, Members::NameKey, db::At::Values);
  ASSERT_EQ(db::next(m), 0);
  EXPECT_EQ(m.LastName.str(), "Brown");
  db::clear(m);
  m.LastName = "b";
  db::set(m, Members::NameKey, db::At::Values);
  ASSERT_EQ(db::previous(m), 0);
  EXPECT_EQ(m.LastName.str(), "Adams");

  // File order: the order of adding.
  db::set(m);
  std::vector<int> ids;
  while (db::next(m) == 0) ids.push_back(m.MemberID);
  EXPECT_EQ(ids, (std::vector<int>{1, 2, 3, 4, 5}));
  // Reading past the end, then back.
  EXPECT_EQ(db::next(m), db::NoRecord);
  EXPECT_EQ(db::lastError().text, "Record Not Available");
}

TEST_F(Files, QuickScanReadsAheadAndStillSeesWritesOnTheWay) {
  File<Members> m;
  createOpen(m);
  for (int i = 1; i <= 200; ++i) addMember(m, i, i, ("N" + std::to_string(1000 + i)).c_str(), "x");
  db::send(m, "QUICKSCAN=on");
  db::set(m, Members::PRIMARYKEY);
  int n = 0;
  while (db::next(m) == 0) {
    EXPECT_EQ(m.MemberID, ++n <= 200 ? n : 500);
    if (n % 3 == 0) {  // a bulk pass writes some of what it reads
      m.Active = 0;
      ASSERT_EQ(db::put(m), 0);
    }
    if (n == 100) addMember(m, 500, 500, "Late", "x");  // added ahead of the reading
  }
  EXPECT_EQ(n, 201);  // the record added on the way is met too
  EXPECT_EQ(m.MemberID, 500);  // the buffer keeps the last record read
  db::set(m, Members::ACTIVEMBRKEY);
  n = 0;
  while (db::next(m) == 0) ++n;
  EXPECT_EQ(n, 201 - 67);
  // Backwards, and turning round.
  db::set(m, Members::PRIMARYKEY);
  ASSERT_EQ(db::previous(m), 0);
  EXPECT_EQ(m.MemberID, 500);
  ASSERT_EQ(db::previous(m), 0);
  EXPECT_EQ(m.MemberID, 200);
  ASSERT_EQ(db::next(m), 0);
  EXPECT_EQ(m.MemberID, 500);
  db::send(m, "QUICKSCAN=off");
}

// A sweep keeps the pages it reads (its count, its walk and its end check
// read the same ones) only while some handle of the file sweeps: the cache
// is as large as before once the last one ends or closes.
TEST_F(Files, ASweepKeepsItsPagesOnlyWhileSomeHandleSweeps) {
  File<Members> m, other;
  createOpen(m);
  ASSERT_EQ(db::open(other), 0);
  auto cacheSize = [&] {
    sqlite3_stmt* st = nullptr;
    std::int64_t size = 0;
    if (sqlite3_prepare_v2(db::databaseOf(m)->conn.db, "PRAGMA main.cache_size", -1, &st, nullptr) == SQLITE_OK &&
        sqlite3_step(st) == SQLITE_ROW)
      size = sqlite3_column_int64(st, 0);
    sqlite3_finalize(st);
    return size;
  };
  const std::int64_t usual = cacheSize();
  db::send(m, "QUICKSCAN=on");
  const std::int64_t sweeping = cacheSize();
  EXPECT_LT(sweeping, usual);  // more KiB, given as a negative number
  db::send(m, "QUICKSCAN=on");  // said twice, ended once
  db::send(other, "QUICKSCAN=on");
  db::send(m, "QUICKSCAN=off");
  EXPECT_EQ(cacheSize(), sweeping);  // the other handle still sweeps
  db::send(m, "QUICKSCAN=off");
  EXPECT_EQ(cacheSize(), sweeping);
  ASSERT_EQ(db::close(other), 0);  // closed while sweeping
  EXPECT_EQ(cacheSize(), usual);
  db::send(m, "QUICKSCAN=on");
  db::send(m, "QUICKSCAN=off");
  EXPECT_EQ(cacheSize(), usual);
}

TEST_F(Files, MixedDirectionKeyIsWalkedInOrderAcrossEqualLeadingParts) {
  File<Members> m;
  createOpen(m);
  int id = 0;
  for (int dob : {100, 200, 100, 200, 100})
    for (int day : {3, 1, 2}) {
      db::clear(m);
      m.MemberID = ++id;
      m.DOB = dob;
      m.DAYOFBIRTH = std::uint8_t(day);
      ASSERT_EQ(db::add(m), 0);
    }
  std::vector<std::pair<int, int>> seen;
  db::set(m, Members::BIRTHDAYKEY);
  while (db::next(m) == 0) seen.emplace_back(m.DOB, m.DAYOFBIRTH);
  ASSERT_EQ(seen.size(), 15u);
  for (std::size_t i = 1; i < seen.size(); ++i) {
    auto [d0, b0] = seen[i - 1];
    auto [d1, b1] = seen[i];
    EXPECT_TRUE(d0 < d1 || (d0 == d1 && b0 >= b1)) << i;
  }
  std::vector<std::pair<int, int>> back;
  db::set(m, Members::BIRTHDAYKEY);
  while (db::previous(m) == 0) back.emplace_back(m.DOB, m.DAYOFBIRTH);
  std::reverse(back.begin(), back.end());
  EXPECT_EQ(back, seen);
}

TEST_F(Files, GetDuplicateKeysAndWritesCarryEveryField) {
  File<Members> m;
  createOpen(m);
  addMember(m, 1, 10, "Smith", "Anne");
  m.SPARESHORT1 = -7;
  m.SubOverride = base::Decimal::parse("12.345").value();  // rounded on store: 12.35
  m.Notes = "  a memo keeps its blanks  ";
  m.Cat[11] = 1;
  ASSERT_EQ(db::put(m), 0);

  // Unique key: the second member with number 10 is refused, naming the key.
  db::clear(m);
  m.MemberID = 2;
  m.MemberNumber = 10;
  EXPECT_EQ(db::add(m), db::DuplicateKey);
  EXPECT_EQ(db::lastError().key, "MBR:MEMBERNUMBERKEY");
  EXPECT_EQ(db::lastError().text, "Creates Duplicate Key");
  // Primary key collides on the id.
  m.MemberID = 1;
  m.MemberNumber = 11;
  EXPECT_EQ(db::add(m), db::DuplicateKey);
  EXPECT_EQ(db::lastError().key, "MBR:PRIMARYKEY");
  // Blank values of an optional unique key never collide.
  addMember(m, 3, 0, "A", "a");
  addMember(m, 4, 0, "B", "b");

  db::clear(m);
  m.MemberID = 1;
  ASSERT_EQ(db::get(m, Members::PRIMARYKEY), 0);
  EXPECT_EQ(m.LastName.str(), "Smith");
  EXPECT_EQ(m.SPARESHORT1, -7);
  EXPECT_EQ(m.SubOverride.value().toString(), "12.35");
  EXPECT_EQ(m.Notes.str(), "  a memo keeps its blanks  ");
  EXPECT_EQ(m.Cat[11], 1);
  m.MemberID = 99;
  EXPECT_EQ(db::get(m, Members::PRIMARYKEY), db::RecordNotFound);

  // A put that would collide with another record's key is refused.
  m.MemberID = 3;
  ASSERT_EQ(db::get(m, Members::PRIMARYKEY), 0);
  m.MemberNumber = 10;
  EXPECT_EQ(db::put(m), db::DuplicateKey);
  m.MemberNumber = 12;
  EXPECT_EQ(db::put(m), 0);
  // Case-insensitive unique key.
  File<Types> t;
  createOpen(t);
  t.MemberType = "Senior";
  ASSERT_EQ(db::add(t), 0);
  t.MemberType = "SENIOR";
  EXPECT_EQ(db::add(t), db::DuplicateKey);
}

// The look-up a form makes before it writes: whether the buffer's value is
// held by another record, its own record left out, letter case ignored.
TEST_F(Files, DuplicateLooksUpAKeyLeavingTheOwnRecordOut) {
  File<Types> t;
  createOpen(t);
  t.MemberType = "Senior";
  ASSERT_EQ(db::add(t), 0);
  const db::Position senior = db::position(t);
  t.MemberType = "Junior";
  ASSERT_EQ(db::add(t), 0);

  db::clear(t);
  t.MemberType = "SENIOR";
  EXPECT_EQ(db::duplicate(t, Types::MEMBERTYPEKEY), db::DuplicateKey) << "a new record collides";
  EXPECT_EQ(db::duplicate(t, Types::MEMBERTYPEKEY, senior), 0) << "the record keeps its own name";
  t.MemberType = "Junior";
  EXPECT_EQ(db::duplicate(t, Types::MEMBERTYPEKEY, senior), db::DuplicateKey) << "another's name";
  t.MemberType = "Veteran";
  EXPECT_EQ(db::duplicate(t, Types::MEMBERTYPEKEY), 0);
  EXPECT_EQ(t.MemberType.str(), "Veteran") << "nothing is read into the buffer";
  t.MemberType = "";
  EXPECT_TRUE(db::blankKey(t, Types::MEMBERTYPEKEY));
  EXPECT_EQ(db::duplicate(t, Types::MEMBERTYPEKEY), 0) << "a blank value is in no optional key";
}

TEST_F(Files, EraseKeepsReadingInKeyOrderAndPositionsSurvive) {
  File<Members> m;
  createOpen(m);
  for (int i = 1; i <= 5; ++i) addMember(m, i, i, ("N" + std::to_string(i)).c_str(), "x");
  db::set(m, Members::NameKey);
  db::next(m);
  db::next(m);  // N2
  db::Position kept = db::position(m);
  EXPECT_EQ(db::erase(m), 0);
  ASSERT_EQ(db::next(m), 0);
  EXPECT_EQ(m.LastName.str(), "N3");
  EXPECT_EQ(db::reget(m, kept), db::RecordNotFound);

  // A position kept as text reads the same record again.
  db::next(m);  // N4
  db::Position p = db::Position::parse(db::position(m).str());
  EXPECT_EQ(p, db::position(m));
  db::set(m, Members::NameKey);
  db::next(m);
  ASSERT_EQ(db::reget(m, p), 0);
  EXPECT_EQ(m.LastName.str(), "N4");
  // Reading goes on from a position (inclusive or after it).
  ASSERT_EQ(db::reset(m, p), 0);
  db::next(m);
  EXPECT_EQ(m.LastName.str(), "N4");
  ASSERT_EQ(db::reset(m, kept, false), 0);  // from where the erased record was
  db::next(m);
  EXPECT_EQ(m.LastName.str(), "N3");
  EXPECT_EQ(db::records(m), 4);
  EXPECT_GT(db::bytes(m), 0);
  EXPECT_EQ(db::recordSize(m), db::layoutOf<Members>().recordSize);
}

// A record kept as read stands in for a second read of it: put back, the
// handle is on that record (a put writes it, watched when asked), and it is
// refused for another place or once the file changed.
TEST_F(Files, AReadCopyPutsBackTheRecordAsReadUntilTheFileChanges) {
  File<Members> m, other;
  createOpen(m);
  ASSERT_EQ(db::open(other), 0);
  for (int i = 1; i <= 3; ++i) addMember(m, i, i, ("N" + std::to_string(i)).c_str(), "x");
  const int nameKey = db::layoutOf<Members>().keyIndex(Members::NameKey);
  db::set(m, Members::NameKey);
  db::next(m);
  db::next(m);  // N2
  const db::Position n2 = db::position(m);
  ASSERT_EQ(db::reget(m, db::Position{n2.pos, nameKey, {}}), 0);
  db::ReadCopy copy;
  copy.take(m);
  db::next(m);  // N3 in the buffer
  EXPECT_FALSE(copy.restore(m, db::Position{n2.pos, -1, {}})) << "another place";
  EXPECT_EQ(m.LastName.str(), "N3");

  ASSERT_EQ(db::reget(m, n2), 0);
  copy.take(m);
  db::next(m);  // N3
  db::watch(m);
  ASSERT_TRUE(copy.restore(m, n2));
  EXPECT_EQ(m.LastName.str(), "N2");
  EXPECT_EQ(db::position(m), n2);
  EXPECT_TRUE(db::watched(m));
  EXPECT_FALSE(copy.restore(m, n2)) << "used up";
  // The put goes to the record put back, watched against another writer.
  m.FirstName = "y";
  ASSERT_EQ(db::put(m), 0);
  other.MemberID = 2;
  ASSERT_EQ(db::get(other, Members::PRIMARYKEY), 0);
  EXPECT_EQ(other.FirstName.str(), "y");
  ASSERT_EQ(db::reget(m, n2), 0);
  copy.take(m);
  other.FirstName = "z";
  ASSERT_EQ(db::put(other), 0);
  EXPECT_FALSE(copy.restore(m, n2)) << "the file changed";
}

TEST_F(Files, WatchedPutOfARecordChangedElsewhereFailsWith89) {
  File<Members> a, b;  // two logical threads
  createOpen(a);
  ASSERT_EQ(db::open(b), 0);
  addMember(a, 1, 1, "Smith", "Anne");

  db::clear(a);
  a.MemberID = 1;
  db::watch(a);
  ASSERT_EQ(db::get(a, Members::PRIMARYKEY), 0);
  b.MemberID = 1;
  ASSERT_EQ(db::get(b, Members::PRIMARYKEY), 0);
  b.FirstName = "Bea";
  ASSERT_EQ(db::put(b), 0);

  a.FirstName = "Ann";
  EXPECT_EQ(db::put(a), db::ChangedByOther);
  EXPECT_EQ(db::lastError().text, "Record Changed By Another Station");
  // Re-read under watch, then the put goes through.
  db::watch(a);
  ASSERT_EQ(db::reget(a, db::position(a)), 0);
  EXPECT_EQ(a.FirstName.str(), "Bea");
  a.FirstName = "Ann";
  EXPECT_EQ(db::put(a), 0);
  // Unwatched puts overwrite.
  EXPECT_EQ(db::put(b), 0);
  // A change made in a transaction over several files, on the connection
  // that has them attached, shows as well.
  File<Phones> p;
  createOpen(p);
  db::watch(a);
  ASSERT_EQ(db::reget(a, db::position(a)), 0);
  ASSERT_EQ(db::begin({&b, &p}), 0);
  b.FirstName = "Tx";
  ASSERT_EQ(db::put(b), 0);
  ASSERT_EQ(db::commit(), 0);
  a.FirstName = "Ann";
  EXPECT_EQ(db::put(a), db::ChangedByOther);
}

TEST_F(Files, TransactionsOverSeveralFilesAreAllOrNothing) {
  File<Members> m;
  File<Phones> p;
  createOpen(m);
  createOpen(p);
  ASSERT_EQ(db::begin({&m, &p}), 0);
  EXPECT_TRUE(db::inTransaction());
  EXPECT_FALSE(db::quiescent());
  EXPECT_EQ(db::begin({&m}), db::TransactionActive);
  addMember(m, 1, 1, "Smith", "Anne");
  p.MemberID = 1;
  p.PhoneNumber = "555";
  ASSERT_EQ(db::add(p), 0);
  EXPECT_EQ(db::records(p), 1);  // visible inside
  ASSERT_EQ(db::rollback(), 0);
  EXPECT_EQ(db::records(m), 0);
  EXPECT_EQ(db::records(p), 0);

  // The journals grow with the pages changed, in each file of the transaction.
  EXPECT_EQ(db::changedBytes(), 0);
  ASSERT_EQ(db::begin({&m, &p}), 0);
  EXPECT_EQ(db::changedBytes(), 0);
  addMember(m, 1, 1, "Smith", "Anne");
  const std::int64_t oneFile = db::changedBytes();
  EXPECT_GT(oneFile, 0);
  ASSERT_EQ(db::add(p), 0);
  EXPECT_GT(db::changedBytes(), oneFile);
  ASSERT_EQ(db::commit(), 0);
  EXPECT_EQ(db::changedBytes(), 0);
  EXPECT_EQ(db::records(m), 1);
  EXPECT_EQ(db::records(p), 1);

  // A commit that fails rolls everything back.
  db::failNext(db::FaultOp::Commit, db::FileSystemError, "Phones");
  ASSERT_EQ(db::begin({&m, &p}), 0);
  addMember(m, 2, 2, "Jones", "Al");
  ASSERT_EQ(db::add(p), 0);
  EXPECT_EQ(db::commit(), db::FileSystemError);
  EXPECT_FALSE(db::inTransaction());
  EXPECT_EQ(db::records(m), 1);
  EXPECT_EQ(db::records(p), 1);
  EXPECT_EQ(db::commit(), db::NoTransaction);
}

TEST_F(Files, WritesTakenBackLeaveTheHandleOnTheRecordAsRead) {
  File<Members> m, other;
  createOpen(m);
  ASSERT_EQ(db::open(other), 0);
  addMember(m, 1, 1, "Smith", "Anne");
  db::clear(m);
  m.MemberID = 1;
  db::watch(m);
  ASSERT_EQ(db::get(m, Members::PRIMARYKEY), 0);
  const db::Position read = db::position(m);

  // An add rolled back, a put rolled back, one whose commit fails: the
  // form's next save is checked against the version it read, not 89.
  for (int how : {0, 1, 2}) {
    SCOPED_TRACE(how);
    ASSERT_EQ(db::begin({&m}), 0);
    if (how == 0) {
      const Members keep = m;  // the buffer the form shows
      addMember(m, 2, 2, "Jones", "Al");
      static_cast<Members&>(m) = keep;
    } else {
      m.FirstName = "Ann";
      ASSERT_EQ(db::put(m), 0);
    }
    if (how == 2) {
      db::failNext(db::FaultOp::Commit, db::FileSystemError, "Members");
      EXPECT_EQ(db::commit(), db::FileSystemError);
    } else {
      ASSERT_EQ(db::rollback(), 0);
    }
    EXPECT_EQ(db::position(m), read);
  }
  EXPECT_EQ(db::records(m), 1);
  EXPECT_EQ(db::put(m), 0);
  // The watch survives a rollback: a change by another station still shows.
  ASSERT_EQ(db::begin({&m}), 0);
  ASSERT_EQ(db::put(m), 0);
  ASSERT_EQ(db::rollback(), 0);
  other.MemberID = 1;
  ASSERT_EQ(db::get(other, Members::PRIMARYKEY), 0);
  ASSERT_EQ(db::put(other), 0);
  EXPECT_EQ(db::put(m), db::ChangedByOther);

  // A delete whose commit fails can be tried again.
  db::watch(m);
  ASSERT_EQ(db::reget(m, read), 0);
  db::failNext(db::FaultOp::Commit, db::FileSystemError, "Members");
  ASSERT_EQ(db::begin({&m}), 0);
  ASSERT_EQ(db::erase(m), 0);
  EXPECT_EQ(db::commit(), db::FileSystemError);
  EXPECT_EQ(db::position(m), read);
  EXPECT_EQ(db::erase(m), 0);
  EXPECT_EQ(db::records(m), 0);
}

TEST_F(Files, FaultSeamFailsTheNamedOperationOnce) {
  File<Members> m;
  createOpen(m);
  db::failNext(db::FaultOp::Add, db::FileSystemError, "members2.tps");
  m.MemberID = 1;
  EXPECT_EQ(db::add(m), db::FileSystemError);
  EXPECT_EQ(db::records(m), 0);
  EXPECT_EQ(db::add(m), 0);
  db::failNext(db::FaultOp::Put, db::ChangedByOther, "Members");
  EXPECT_EQ(db::put(m), db::ChangedByOther);
  db::failNext(db::FaultOp::Delete, 5, "");
  EXPECT_EQ(db::erase(m), 5);
  EXPECT_EQ(db::records(m), 1);
  db::close(m);
  db::failNext(db::FaultOp::Open, db::IsLocked, "Members");
  EXPECT_EQ(db::open(m), db::IsLocked);
  EXPECT_EQ(db::open(m), 0);
}

TEST_F(Files, WholeFileVerbsNeedTheFileUnused) {
  File<Members> m, other;
  createOpen(m);
  addMember(m, 1, 1, "Smith", "Anne");
  addMember(m, 2, 2, "Jones", "Al");
  ASSERT_EQ(db::copy(m, "OldMem.tps"), 0);
  ASSERT_EQ(db::open(other), 0);
  EXPECT_EQ(db::empty(m), db::AccessDenied);  // another instance has it open
  db::close(other);
  EXPECT_EQ(db::empty(m), 0);
  EXPECT_EQ(db::records(m), 0);
  // Positions are never reused.
  addMember(m, 3, 3, "New", "One");
  EXPECT_GT(db::position(m).pos, 2);

  EXPECT_EQ(db::remove(m), db::AlreadyOpen);
  db::close(m);
  ASSERT_EQ(db::open(other), 0);
  EXPECT_EQ(db::remove("members2.tps"), db::AccessDenied);
  db::close(other);
  EXPECT_EQ(db::remove("MEMBERS2.TPS"), 0);
  EXPECT_FALSE(db::exists("members2.tps"));
  EXPECT_EQ(db::open(m), db::FileNotFound);

  // A file put back from elsewhere needs it unused too.
  EXPECT_FALSE(db::inUse("oldmem.tps"));
  ASSERT_EQ(db::create(m), 0);
  ASSERT_EQ(db::open(other), 0);
  EXPECT_TRUE(db::inUse("members2.tps"));
  EXPECT_EQ(db::replace("members2.tps", path("oldmem.tps")), db::AccessDenied);
  db::close(other);
  ASSERT_EQ(db::replace("members2.tps", path("oldmem.tps")), 0);
  ASSERT_EQ(db::open(m), 0);
  EXPECT_EQ(db::records(m), 2);
  db::close(m);

  // The copy is the file as it was, and opens under another label.
  File<TEMPMEM> copy;
  copy.setName("oldmem.tps");
  ASSERT_EQ(db::open(copy), 0);
  EXPECT_EQ(db::records(copy), 2);
  db::set(copy, TEMPMEM::NameKey);
  ASSERT_EQ(db::next(copy), 0);
  EXPECT_EQ(copy.LastName.str(), "Jones");
}

TEST_F(Files, ShareModesExcludeAsTheyDeclare) {
  File<Members> a, b, c;
  createOpen(a, db::ReadWrite | db::DenyWrite);
  EXPECT_EQ(db::open(b, db::ReadWrite | db::DenyWrite), db::AccessDenied);  // after the wait
  EXPECT_EQ(db::open(b, db::SharedReadWrite), db::AccessDenied);
  EXPECT_EQ(db::open(b, db::ReadOnly | db::DenyNone), 0);  // reading is allowed
  db::close(a);
  EXPECT_EQ(db::open(c, db::ReadWrite | db::DenyWrite), 0);  // b only reads
}

// Any per-thread store with local<T>() gives each thread its own instance.
struct Store {
  template <class T>
  T& local() {
    static T instance;
    return instance;
  }
};

TEST_F(Files, UseGivesTheThreadsInstance) {
  Store t;
  auto& MBR = t.local<File<Members>>();
  EXPECT_EQ(&MBR, &t.local<File<Members>>());
  createOpen(MBR);
  MBR.MemberID = 1;
  EXPECT_EQ(db::add(MBR), 0);
  // Left open: a process-wide instance closes when the program ends.
}

TEST_F(Files, ReadOnlyOpenRefusesWrites) {
  File<Members> m;
  createOpen(m, db::ReadOnly | db::DenyNone);
  m.MemberID = 1;
  EXPECT_EQ(db::add(m), db::AccessDenied);
}

TEST_F(Files, TwoTablesInOneFile) {
  File<SetLog> s;
  File<FileLog> f;
  createOpen(s);
  EXPECT_EQ(db::open(f), db::FileNotFound);
  createOpen(f);
  s.SetID = 7;
  ASSERT_EQ(db::add(s), 0);
  f.SetID = 7;
  f.ShortName = "MEMBERS2.TPS";
  ASSERT_EQ(db::add(f), 0);
  ASSERT_EQ(db::begin({&s, &f}), 0);
  ASSERT_EQ(db::add(f), 0);
  ASSERT_EQ(db::commit(), 0);
  EXPECT_EQ(db::records(s), 1);
  EXPECT_EQ(db::records(f), 2);
}

// Every error leaves its code, the code's text and the name of the file it
// happened on.
TEST_F(Files, EveryErrorCarriesItsTextAndTheFileName) {
  File<Members> m, other, readOnly;
  createOpen(m);
  addMember(m, 1, 1, "Smith", "Anne");
  ASSERT_EQ(db::open(other), 0);
  ASSERT_EQ(db::open(readOnly, db::ReadOnly | db::DenyNone), 0);
  File<MembersRekeyed> rekeyed;
  createOpen(rekeyed);
  db::close(rekeyed);
  File<MembersKeyed> keyed;
  File<Types> missing;
  File<Phones> otherLayout;
  otherLayout.setName("members2.tps");
  ASSERT_EQ(db::copy(m, "spare.tps"), 0);
  // Another connection holding the write lock.
  sqlite3* holder = nullptr;
  ASSERT_EQ(sqlite3_open_v2(db::findInFolder("members2.tps").c_str(), &holder, SQLITE_OPEN_READWRITE, nullptr),
            SQLITE_OK);

  struct Case {
    int code;
    const char* text;
    const char* file;
    std::function<int()> run;
  };
  const std::vector<Case> cases = {
      {db::FileNotFound, "File Not Found", "mtypes.tps", [&] { return db::open(missing); }},
      {db::AccessDenied, "Access Denied", "members2.tps", [&] { return db::add(readOnly); }},
      {db::IsLocked, "File Is Already Locked", "members2.tps",
       [&] {
         sqlite3_exec(holder, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
         int rc = db::begin({&m}, 0);
         sqlite3_exec(holder, "ROLLBACK", nullptr, nullptr, nullptr);
         return rc;
       }},
      {db::NoRecord, "Record Not Available", "members2.tps",
       [&] {
         db::set(m);
         db::next(m);
         return db::next(m);
       }},
      {db::RecordNotFound, "Record Not Found", "members2.tps",
       [&] {
         m.MemberID = 99;
         return db::get(m, Members::PRIMARYKEY);
       }},
      {db::DuplicateKey, "Creates Duplicate Key", "members2.tps",
       [&] {
         db::clear(other);
         other.MemberID = 2;
         other.MemberNumber = 1;
         return db::add(other);
       }},
      {db::BadKeyFile, "Key File Must Be Rebuilt", "keyed.tps", [&] { return db::open(keyed); }},
      {db::BadDeclaration, "Invalid Record Declaration", "members2.tps", [&] { return db::open(otherLayout); }},
      {db::AlreadyOpen, "File Already Open", "members2.tps", [&] { return db::open(m); }},
      {db::ChangedByOther, "Record Changed By Another Station", "members2.tps",
       [&] {
         m.MemberID = 1;
         db::watch(m);
         db::get(m, Members::PRIMARYKEY);
         other.MemberID = 1;
         db::get(other, Members::PRIMARYKEY);
         db::put(other);
         return db::put(m);
       }},
      {db::FileSystemError, "File System Error", "spare.tps",
       [&] { return db::rename("spare.tps", "no/such/folder/spare.tps"); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    db::succeed();
    EXPECT_EQ(c.run(), c.code);
    EXPECT_EQ(db::errorCode(), c.code);
    EXPECT_EQ(db::lastError().text, c.text);
    EXPECT_EQ(db::errorFile(), c.file);
  }
  EXPECT_EQ(db::lastError().systemCode, ENOENT);
  sqlite3_close(holder);
}

// Files are copied as bytes: a rollback journal, never WAL, and every commit
// synced, on the file's own connection and on a transaction's.
TEST_F(Files, RollbackJournalWithFullSyncOnEveryConnection) {
  File<Members> m;
  File<Phones> p;
  createOpen(m);
  createOpen(p);
  auto pragma = [](sqlite3* c, const std::string& sql) {
    sqlite3_stmt* st = nullptr;
    std::string out;
    if (sqlite3_prepare_v2(c, sql.c_str(), -1, &st, nullptr) == SQLITE_OK && sqlite3_step(st) == SQLITE_ROW)
      out = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
    sqlite3_finalize(st);
    return out;
  };
  sqlite3* own = db::databaseOf(m)->conn.db;
  EXPECT_EQ(pragma(own, "PRAGMA main.journal_mode"), "delete");
  EXPECT_EQ(pragma(own, "PRAGMA main.synchronous"), "2");
  ASSERT_EQ(db::begin({&m, &p}), 0);
  const db::Route r = db::routeOf(p);
  ASSERT_NE(r.schema, "main");  // attached to the first file's connection
  for (const std::string& schema : {std::string("main"), r.schema}) {
    SCOPED_TRACE(schema);
    EXPECT_EQ(pragma(r.conn->db, "PRAGMA \"" + schema + "\".journal_mode"), "delete");
    EXPECT_EQ(pragma(r.conn->db, "PRAGMA \"" + schema + "\".synchronous"), "2");
  }
  ASSERT_EQ(db::rollback(), 0);
}

// Reading by any key runs on its index. An optional key's index is partial,
// so a query that did not repeat its condition would sort the whole table.
TEST_F(Files, ReadsByEveryKeyRunOnTheKeysIndex) {
  File<Members> m;
  createOpen(m);
  for (int i = 1; i <= 20; ++i) {
    db::clear(m);
    m.MemberID = i;
    m.MemberNumber = i;
    m.LastName = "N" + std::to_string(i % 7);
    m.MemberType = i % 3 ? "Senior" : "Junior";
    m.DOB = 1000 + i % 4;
    m.DAYOFBIRTH = std::uint8_t(i % 5 + 1);
    m.Cat[2] = std::uint8_t(i % 2);
    m.Active = std::uint8_t(i % 2);
    ASSERT_EQ(db::add(m), 0);
  }
  const db::Layout& l = m.layout();
  for (int k = 0; k < int(l.keys.size()); ++k) {
    SCOPED_TRACE(l.keys[std::size_t(k)].name);
    db::set(m, k);
    ASSERT_EQ(db::next(m), 0);
    db::next(m);
    db::previous(m);
    db::set(m, k, db::At::Values);
    db::previous(m);
    db::get(m, *l.keys[std::size_t(k)].decl);
    db::View v(m);
    v.order(k);
    ASSERT_EQ(db::open(v), 0);
    ASSERT_EQ(db::next(v), 0);
    db::previous(v);
    v.setFromBuffer();
    db::next(v);
  }
  sqlite3* c = db::databaseOf(m)->conn.db;
  int checked = 0;
  for (const auto& entry : db::databaseOf(m)->conn.stmts) {
    const std::string& sql = entry.first;
    if (sql.find("ORDER BY") == std::string::npos || sql.find("ORDER BY pos") != std::string::npos) continue;
    ++checked;
    sqlite3_stmt* st = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(c, ("EXPLAIN QUERY PLAN " + sql).c_str(), -1, &st, nullptr), SQLITE_OK) << sql;
    std::string plan;
    while (sqlite3_step(st) == SQLITE_ROW) plan += std::string(reinterpret_cast<const char*>(sqlite3_column_text(st, 3))) + "\n";
    sqlite3_finalize(st);
    EXPECT_EQ(plan.find("TEMP B-TREE"), std::string::npos) << sql << "\n" << plan;
    EXPECT_NE(plan.find("INDEX"), std::string::npos) << sql << "\n" << plan;
  }
  EXPECT_GT(checked, 3 * int(l.keys.size()));
}

TEST_F(Files, FilesWithoutKeysReadInTheOrderOfAdding) {
  File<Log> g;
  createOpen(g);
  for (const char* who : {"c", "a", "b"}) {
    g.USERID = who;
    ASSERT_EQ(db::add(g), 0);
  }
  db::set(g);
  db::next(g);
  db::next(g);  // "a"
  ASSERT_EQ(db::erase(g), 0);
  g.USERID = "a";  // added again: it comes last
  ASSERT_EQ(db::add(g), 0);
  auto read = [&](bool forward) {
    std::string s;
    db::set(g);
    while ((forward ? db::next(g) : db::previous(g)) == 0) s += g.USERID.str();
    return s;
  };
  EXPECT_EQ(read(true), "cba");
  EXPECT_EQ(read(false), "abc");
}

// One connection takes its main file and at most ten attached.
TEST_F(Files, ATransactionTakesAtMostElevenFiles) {
  std::vector<std::unique_ptr<File<Log>>> files;
  std::vector<db::FileHandle*> handles;
  for (int i = 0; i < 12; ++i) {
    files.push_back(std::make_unique<File<Log>>());
    files.back()->setName("log" + std::to_string(i) + ".tps");
    createOpen(*files.back());
    handles.push_back(files.back().get());
  }
  EXPECT_EQ(db::begin(handles), db::TooManyFiles);
  EXPECT_EQ(db::lastError().text, "Too Many Files In Transaction");
  EXPECT_FALSE(db::inTransaction());
  handles.pop_back();
  ASSERT_EQ(db::begin(handles), 0) << db::lastError().text;
  for (auto* h : handles) ASSERT_EQ(db::add(*h), 0);
  ASSERT_EQ(db::commit(), 0);
  for (auto* h : handles) EXPECT_EQ(db::records(*h), 1);
  EXPECT_EQ(db::records(*files.back()), 0);
}

// A file renamed takes its records along; the new name must be free.
TEST_F(Files, RenameMovesAFileToAFreeName) {
  File<Members> m;
  createOpen(m);
  addMember(m, 1, 1, "Smith", "Anne");
  db::close(m);
  ASSERT_EQ(db::copy("members2.tps", "taken.tps"), 0);
  EXPECT_EQ(db::rename("MEMBERS2.TPS", "TAKEN.TPS"), db::AccessDenied);  // name taken
  ASSERT_EQ(db::rename("MEMBERS2.TPS", "OldMem.tps"), 0);
  EXPECT_FALSE(db::exists("members2.tps"));
  m.setName("oldmem.tps");
  ASSERT_EQ(db::open(m), 0);
  EXPECT_EQ(db::records(m), 1);
}

// An index lost from the file (a damaged key file) gives 46 until the keys
// are rebuilt.
TEST_F(Files, AMissingIndexGives46UntilRebuilt) {
  File<Members> m;
  createOpen(m);
  addMember(m, 1, 1, "Smith", "Anne");
  addMember(m, 2, 2, "Adams", "Al");
  db::close(m);
  db::releaseIdleConnections();
  sqlite3* raw = nullptr;
  ASSERT_EQ(sqlite3_open_v2(db::findInFolder("members2.tps").c_str(), &raw, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(raw, "DROP INDEX \"records_NameKey\"", nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(raw);
  sqlite3_close(raw);
  EXPECT_EQ(db::open(m), db::BadKeyFile);
  EXPECT_FALSE(m.isOpen());
  ASSERT_EQ(db::build(m), 0) << db::lastError().text;
  ASSERT_EQ(db::open(m), 0);
  db::set(m, Members::NameKey);
  EXPECT_EQ(lastNames(m), (std::vector<std::string>{"Adams,Al", "Smith,Anne"}));
}

// A put writes the fields that changed and no others, so that the keys over
// the others are left alone.
TEST_F(Files, APutWritesOnlyTheFieldsThatChanged) {
  File<Members> m;
  createOpen(m);
  addMember(m, 1, 1, "Smith", "Anne");
  static std::vector<std::string> updates;
  updates.clear();
  sqlite3* conn = db::databaseOf(m)->conn.db;
  db::watchStatements(
      conn, [](sqlite3_stmt* st) {
        std::string sql = sqlite3_sql(static_cast<sqlite3_stmt*>(st));
        if (sql.rfind("UPDATE", 0) == 0) updates.push_back(sql);
      });
  m.MemberID = 1;
  ASSERT_EQ(db::get(m, Members::PRIMARYKEY), 0);
  m.Active = 0;
  m.FirstName = "Anne  ";  // trailing blanks are no change
  ASSERT_EQ(db::put(m), 0);
  ASSERT_EQ(db::put(m), 0);  // nothing changed: the version still goes up
  db::watchStatements(conn, nullptr);
  ASSERT_EQ(updates.size(), 2u);
  EXPECT_NE(updates[0].find("SET \"Active\" = ?1, rowver"), std::string::npos) << updates[0];
  EXPECT_NE(updates[1].find("SET rowver"), std::string::npos) << updates[1];
  db::clear(m);
  m.MemberID = 1;
  ASSERT_EQ(db::get(m, Members::PRIMARYKEY), 0);
  EXPECT_EQ(m.Active, 0);
  EXPECT_EQ(m.LastName.str(), "Smith");
  // A changed unique key is still checked.
  addMember(m, 2, 2, "Jones", "Al");
  m.MemberNumber = 1;
  EXPECT_EQ(db::put(m), db::DuplicateKey);
}

// A read span takes the file's read lock once for its reads and lets it go
// at its end: another station's commit waits for it meanwhile, and the
// program counts as not at rest (it may not yield) while it is open.
TEST_F(Files, AReadSpanHoldsOneReadLockUntilItEnds) {
  File<Members> m;
  createOpen(m);
  addMember(m, 1, 1, "Smith", "Anne");
  sqlite3* other = nullptr;
  ASSERT_EQ(sqlite3_open_v2(path("members2.tps").c_str(), &other, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK);
  auto otherWrites = [&] {
    if (sqlite3_exec(other, "BEGIN IMMEDIATE; UPDATE records SET FirstName = 'Other'", nullptr, nullptr, nullptr))
      return false;
    const bool committed = sqlite3_exec(other, "COMMIT", nullptr, nullptr, nullptr) == SQLITE_OK;
    if (!committed) sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
    return committed;
  };
  {
    db::ReadSpan span(m);
    EXPECT_TRUE(span.holding());
    EXPECT_FALSE(db::quiescent());
    m.MemberID = 1;
    ASSERT_EQ(db::get(m, Members::PRIMARYKEY), 0);
    EXPECT_FALSE(otherWrites());
    ASSERT_EQ(db::get(m, Members::PRIMARYKEY), 0);
    EXPECT_EQ(m.FirstName.str(), "Anne");
  }
  EXPECT_TRUE(db::quiescent());
  EXPECT_TRUE(otherWrites());
  // Inside a transaction on the file its reads hold the locks already.
  ASSERT_EQ(db::begin({&m}), 0);
  EXPECT_FALSE(db::ReadSpan(m).holding());
  ASSERT_EQ(db::commit(), 0);
  sqlite3_close(other);
}

}  // namespace
}  // namespace qv::dbtest
