// Record layer: full passes through views against the same pass written
// straight on SQLite's C API, the first page of a browse, and watched puts.
//
// Data: 10,000 members and 100,000 receipts, made once in a folder of their
// own (QV_BENCH_DIR, default /tmp) with the rollback journal and full sync
// the program uses.
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <unistd.h>

#include <array>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "benchdata.h"
#include "runtime/base/date.h"
#include "runtime/base/decimal.h"
#include "runtime/base/text.h"
#include "runtime/db/file.h"
#include "runtime/db/internal.h"
#include "runtime/db/view.h"
#include "runtime/expr/bindings.h"

namespace {

using namespace qv;
using base::Dec;
using base::FixedText;

// About the shape of the member file: ~90 stored values, three memos.
struct BenchMembers {
  QV_DB_RECORD(BenchMembers, "MBR", "members2.tps");
  QV_FIELD(MemberID, std::int32_t);
  QV_FIELD(MemberNumber, std::int32_t);
  QV_FIELD(NZGOLFMEMBERNUMBER, FixedText<10>);
  QV_FIELD(MEMNUMIDCHECKCODE, std::int32_t);
  QV_FIELD(LastName, FixedText<25>);
  QV_FIELD(FirstName, FixedText<20>);
  QV_FIELD(AltAddressName, FixedText<45>);
  QV_FIELD(SALUTATION, FixedText<4>);
  QV_FIELD(MIDDLENAME, FixedText<5>);
  QV_FIELD(ADDRESS, FixedText<35>);
  QV_FIELD(ADDRESS2, FixedText<35>);
  QV_FIELD(STATECODE, FixedText<3>);
  QV_FIELD(ZIPCODE, FixedText<10>);
  QV_FIELD(CITY, FixedText<25>);
  QV_FIELD(STREETCODE, std::int32_t);
  QV_FIELD(EmailAddress, FixedText<60>);
  QV_FIELD(OCCUPATION, FixedText<20>);
  QV_FIELD(DateJoin, base::Date);
  QV_FIELD(Active, std::uint8_t);
  QV_FIELD(MemberType, FixedText<15>);
  QV_FIELD(SubOverride, Dec<7, 2>);
  QV_FIELD(Cat, std::array<std::uint8_t, 12>);
  QV_FIELD(HL, std::uint8_t);
  QV_FIELD(TagMember, std::uint8_t);
  QV_FIELD(HandicapNumber, std::int32_t);
  QV_FIELD(HandicapString, FixedText<10>);
  QV_FIELD(HandicapDate, base::Date);
  QV_FIELD(SpareDate1, base::Date);
  QV_FIELD_FROM(SPAREDATE, 2, std::array<base::Date, 4>);
  QV_FIELD(DOB, base::Date);
  QV_FIELD(DAYOFBIRTH, std::uint8_t);
  QV_FIELD(SPARELONG, std::array<std::int32_t, 7>);
  QV_FIELD(SPARELONG8, FixedText<20>);
  QV_FIELD(SPAREDECIMAL, std::array<Dec<9, 2>, 7>);
  QV_FIELD(SpareStrg3, FixedText<50>);
  QV_FIELD(SPARESTRG6, FixedText<80>);
  QV_FIELD(PHOTOIMAGEPATH, FixedText<50>);
  QV_FIELD(SPAREBYTE, std::array<std::uint8_t, 8>);
  QV_FIELD(SPARESHORT, std::array<std::int16_t, 3>);
  QV_MEMO(Notes, 1000);
  QV_MEMO(MEMO, 500);
  QV_MEMO(HONOURSAWARDS, 1000);
  QV_KEY(PRIMARYKEY, db::Primary, "MemberID");
  QV_KEY(NameKey, db::Dup, "LastName, FirstName");
  QV_KEY(MEMBERNUMBERKEY, db::Unique, "MemberNumber");
  QV_KEY(TypeKey, db::Dup, "MemberType, LastName");
  QV_KEY(DATEJOINEDKEY, db::Dup, "DateJoin");
  QV_KEY(BIRTHDAYKEY, db::Dup, "DOB, -DAYOFBIRTH");
  QV_KEY(ACTIVEMBRKEY, db::Dup, "Active");
};

struct BenchReceipts {
  QV_DB_RECORD(BenchReceipts, "REC", "subsrc.tps");
  QV_FIELD(MemberID, std::int32_t);
  QV_FIELD(ReceiptNumber, std::int32_t);
  QV_FIELD(DatePaid, base::Date);
  QV_FIELD(TimePaid, base::Time);
  QV_FIELD(MemberNumber, std::int32_t);
  QV_FIELD(MemberType, FixedText<15>);
  QV_FIELD(MemberName, FixedText<40>);
  QV_FIELD(ADDRESSNAME, FixedText<45>);
  QV_FIELD(ADD1, FixedText<35>);
  QV_FIELD(ADD2, FixedText<35>);
  QV_FIELD(CITYTOWN, FixedText<35>);
  QV_FIELD(DESCRIPTION, FixedText<25>);
  QV_FIELD(CashCheque, FixedText<8>);
  QV_FIELD(Amount, Dec<11, 2>);
  QV_FIELD(SPARESTRG1, FixedText<30>);
  QV_FIELD(SPARESTRG2, FixedText<15>);
  QV_FIELD(SPAREPRICE, Dec<11, 2>);
  QV_FIELD(SPAREBYTE1, std::uint8_t);
  QV_FIELD(SPAREBYTE2, std::uint8_t);
  QV_FIELD(SPARELONG, std::int32_t);
  QV_KEY(Foreign_TransSUBKey, db::Primary, "MemberID, DatePaid, TimePaid");
  QV_KEY(DATEPAIDSUB, db::Dup, "DatePaid");
  QV_KEY(ReceiptNumberKey, db::Unique, "ReceiptNumber");
  QV_KEY(MEMBERNUMBERKEY, db::Dup, "MemberNumber");
  QV_KEY(CASHORCHEQUEKEY, db::Dup, "CashCheque");
  QV_KEY(BYMEMNAMEKEY, db::Dup, "MemberName");
};

const char* kSelectAndSort = "MBR:Active=1 AND (MBR:MemberType='A' OR MBR:MemberType='B' OR MBR:MemberType='C')";
constexpr int kMembers = 10000, kReceipts = 100000;

std::string& benchFolder() {
  static std::string dir = [] {
    const char* env = std::getenv("QV_BENCH_DIR");
    std::string base = env && *env ? env : "/tmp";
    std::string d = base + "/qv_bench_db_" + std::to_string(getpid());
    std::filesystem::create_directories(d);
    db::setDataFolder(d);
    std::atexit([] { std::filesystem::remove_all(benchFolder()); });
    return d;
  }();
  return dir;
}

void makeData() {
  static bool done = false;
  if (done) return;
  done = true;
  benchFolder();
  db::File<BenchMembers> m;
  db::File<BenchReceipts> r;
  db::create(m);
  db::create(r);
  db::open(m);
  db::open(r);
  auto sample = bench::sampleMembers(kMembers);
  db::begin({&m, &r});
  for (auto& s : sample) {
    db::clear(m);
    m.MemberID = s.memberId;
    m.MemberNumber = s.memberNumber;
    m.LastName = s.lastName;
    m.FirstName = s.firstName;
    m.MemberType = s.memberType;
    m.Active = s.active;
    m.DateJoin = s.dateJoined;
    m.DOB = s.birthDate;
    m.ADDRESS = "12 Long Street";
    m.CITY = "Springfield";
    m.EmailAddress = s.firstName + "@example.org";
    m.Notes = "Some notes about the member.";
    db::add(m);
  }
  for (int i = 1; i <= kReceipts; ++i) {
    const auto& s = sample[std::size_t(i % kMembers)];
    db::clear(r);
    r.MemberID = s.memberId;
    r.ReceiptNumber = i;
    r.DatePaid = 80000 + i / 100;
    r.TimePaid = 1 + i % 8640000;
    r.MemberNumber = s.memberNumber;
    r.MemberType = s.memberType;
    r.MemberName = s.lastName + ", " + s.firstName;
    r.DESCRIPTION = "Subscription";
    r.CashCheque = i % 3 ? "Cash" : "Cheque";
    r.Amount = base::Decimal::fromUnits(10000 + i % 5000, 2);
    db::add(r);
  }
  if (db::commit() != 0) std::abort();
  db::close(m);
  db::close(r);
}

// ---- member pass in name order with a Select & Sort filter ----------------------

void BM_MemberPassView(benchmark::State& state) {
  makeData();
  db::File<BenchMembers> MBR;
  db::open(MBR);
  db::View v(MBR);
  v.order(BenchMembers::NameKey);
  if (v.filter(kSelectAndSort)) state.SkipWithError("filter");
  std::int64_t n = 0;
  for (auto _ : state) {
    db::open(v);
    n = 0;
    while (db::next(v) == 0) ++n;
  }
  state.counters["rows"] = double(n);
}
BENCHMARK(BM_MemberPassView)->Unit(benchmark::kMillisecond);

// The same pass: one statement on SQLite, every column into the record, the
// same compiled filter on it.
void rawPass(benchmark::State& state, const db::Layout& l, void* record, const std::string& sql,
             const expr::Filter* filter) {
  sqlite3* conn = nullptr;
  sqlite3_open_v2(db::findInFolder(l.diskName).c_str(), &conn, SQLITE_OPEN_READWRITE, nullptr);
  sqlite3_stmt* st = nullptr;
  if (sqlite3_prepare_v2(conn, sql.c_str(), -1, &st, nullptr) != SQLITE_OK) state.SkipWithError(sqlite3_errmsg(conn));
  std::int64_t n = 0;
  for (auto _ : state) {
    n = 0;
    while (sqlite3_step(st) == SQLITE_ROW) {
      for (std::size_t i = 0; i < l.fields.size(); ++i) db::readField(st, 2 + int(i), l.fields[i], record);
      if (!filter || filter->matches()) ++n;
    }
    sqlite3_reset(st);
  }
  state.counters["rows"] = double(n);
  sqlite3_finalize(st);
  sqlite3_close(conn);
}

void BM_MemberPassRawSqlite(benchmark::State& state) {
  makeData();
  const db::Layout& l = db::layoutOf<BenchMembers>();
  BenchMembers rec;
  expr::Bindings names;
  for (std::size_t i = 0; i < l.fields.size(); ++i) {
    const db::FieldInfo& f = l.fields[i];
    const void* p = reinterpret_cast<const char*>(&rec) + f.offset;
    expr::Ref ref = f.kind == db::FieldKind::UInt8   ? expr::Ref::of(static_cast<const std::uint8_t*>(p))
                    : f.kind == db::FieldKind::Int16 ? expr::Ref::of(static_cast<const std::int16_t*>(p))
                    : f.kind == db::FieldKind::Int32 ? expr::Ref::of(static_cast<const std::int32_t*>(p))
                    : f.kind == db::FieldKind::Decimal ? expr::Ref::of(f.decimal(p))
                                                       : expr::Ref::of(f.text(p));
    names.bind("MBR:" + f.name, ref);
  }
  expr::Filter filter;
  filter.compile(kSelectAndSort, names);
  const auto& t = db::tableSql(l, "main");
  std::string sql = "SELECT " + t.columns + " FROM " + t.table + " WHERE " + l.keys[1].predicate + " ORDER BY " +
                    db::keyOrder(l, l.keys[1], false);
  rawPass(state, l, &rec, sql, &filter);
}
BENCHMARK(BM_MemberPassRawSqlite)->Unit(benchmark::kMillisecond);

// ---- receipts in number order ----------------------------------------------------------

void BM_ReceiptPassView(benchmark::State& state) {
  makeData();
  db::File<BenchReceipts> REC;
  db::open(REC);
  db::View v(REC);
  v.order(BenchReceipts::ReceiptNumberKey);
  std::int64_t n = 0;
  for (auto _ : state) {
    db::open(v);
    n = 0;
    while (db::next(v) == 0) ++n;
  }
  state.counters["rows"] = double(n);
}
BENCHMARK(BM_ReceiptPassView)->Unit(benchmark::kMillisecond);

// The same pass with the file's own verbs (set and next), no view.
void BM_ReceiptPassFileNext(benchmark::State& state) {
  makeData();
  db::File<BenchReceipts> REC;
  db::open(REC);
  db::send(REC, "QUICKSCAN=on");
  std::int64_t n = 0;
  for (auto _ : state) {
    db::set(REC, BenchReceipts::ReceiptNumberKey);
    n = 0;
    while (db::next(REC) == 0) ++n;
  }
  state.counters["rows"] = double(n);
}
BENCHMARK(BM_ReceiptPassFileNext)->Unit(benchmark::kMillisecond);

void BM_ReceiptPassRawSqlite(benchmark::State& state) {
  makeData();
  const db::Layout& l = db::layoutOf<BenchReceipts>();
  BenchReceipts rec;
  const auto& t = db::tableSql(l, "main");
  const auto& k = l.keys[2];
  std::string sql = "SELECT " + t.columns + " FROM " + t.table + " WHERE " + k.predicate + " ORDER BY " +
                    db::keyOrder(l, k, false);
  rawPass(state, l, &rec, sql, nullptr);
}
BENCHMARK(BM_ReceiptPassRawSqlite)->Unit(benchmark::kMillisecond);

// ---- the member browse's first page in name order from the middle of the file --------

void BM_BrowseFirstPageFromMiddle(benchmark::State& state) {
  makeData();
  db::File<BenchMembers> MBR;
  db::open(MBR);
  db::View v(MBR);
  v.order(BenchMembers::NameKey);
  v.filter("MBR:Active=1");
  for (auto _ : state) {
    db::open(v);
    db::clear(MBR);
    MBR.LastName = "M";
    v.setFromBuffer();
    int rows = 0;
    while (rows < 30 && db::next(v) == 0) ++rows;
    if (rows != 30) state.SkipWithError("short page");
    v.close();
  }
}
BENCHMARK(BM_BrowseFirstPageFromMiddle)->Unit(benchmark::kMicrosecond);

// ---- 1,000 single-record puts with watch, each its own transaction --------------------

void BM_ThousandWatchedPuts(benchmark::State& state) {
  makeData();
  db::File<BenchMembers> MBR;
  db::open(MBR);
  int round = 0;
  for (auto _ : state) {
    ++round;
    for (int i = 1; i <= 1000; ++i) {
      db::clear(MBR);
      MBR.MemberID = i;
      db::watch(MBR);
      if (db::get(MBR, BenchMembers::PRIMARYKEY)) state.SkipWithError("get");
      MBR.HandicapNumber = round;
      if (db::begin({&MBR}) || db::put(MBR) || db::commit()) state.SkipWithError("put");
    }
  }
  state.counters["puts/s"] = benchmark::Counter(1000.0 * double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_ThousandWatchedPuts)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
