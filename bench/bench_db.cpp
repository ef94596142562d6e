// Record layer: full passes through views against the same pass written
// straight on SQLite's C API, the first page of a browse, and watched puts.
//
// Data: 10,000 members and 100,000 receipts, made once in a folder of their
// own (QV_BENCH_DIR, default /tmp) with the rollback journal and full sync
// the program uses, in the program's own layouts (Members2, SubsRC).
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "benchdata.h"
#include "data/members.h"
#include "data/receipts.h"
#include "runtime/base/date.h"
#include "runtime/base/decimal.h"
#include "runtime/base/text.h"
#include "runtime/db/file.h"
#include "runtime/db/internal.h"
#include "runtime/db/view.h"
#include "runtime/expr/bindings.h"

namespace {

using namespace qv;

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
  db::File<Members2> m;
  db::File<SubsRC> r;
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
  db::File<Members2> MBR;
  db::open(MBR);
  db::View v(MBR);
  v.order(Members2::NameKey);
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
// The statement a hand-written pass in key order runs: every column, the
// key's optional-entry predicate, the key's order.
std::string keyOrderedSelect(const db::Layout& l, const db::KeyDecl& key) {
  const auto& t = db::tableSql(l, "main");
  const auto& k = l.keys[std::size_t(l.keyIndex(key))];
  return "SELECT " + t.columns + " FROM " + t.table + " WHERE " + k.predicate + " ORDER BY " +
         db::keyOrder(l, k, false);
}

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
  const db::Layout& l = db::layoutOf<Members2>();
  Members2 rec;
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
  rawPass(state, l, &rec, keyOrderedSelect(l, Members2::NameKey), &filter);
}
BENCHMARK(BM_MemberPassRawSqlite)->Unit(benchmark::kMillisecond);

// ---- receipts in number order ----------------------------------------------------------

void BM_ReceiptPassView(benchmark::State& state) {
  makeData();
  db::File<SubsRC> REC;
  db::open(REC);
  db::View v(REC);
  v.order(SubsRC::ReceiptNumberKey);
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
  db::File<SubsRC> REC;
  db::open(REC);
  db::send(REC, "QUICKSCAN=on");
  std::int64_t n = 0;
  for (auto _ : state) {
    db::set(REC, SubsRC::ReceiptNumberKey);
    n = 0;
    while (db::next(REC) == 0) ++n;
  }
  state.counters["rows"] = double(n);
}
BENCHMARK(BM_ReceiptPassFileNext)->Unit(benchmark::kMillisecond);

void BM_ReceiptPassRawSqlite(benchmark::State& state) {
  makeData();
  const db::Layout& l = db::layoutOf<SubsRC>();
  SubsRC rec;
  rawPass(state, l, &rec, keyOrderedSelect(l, SubsRC::ReceiptNumberKey), nullptr);
}
BENCHMARK(BM_ReceiptPassRawSqlite)->Unit(benchmark::kMillisecond);

// ---- the member browse's first page in name order from the middle of the file --------

void BM_BrowseFirstPageFromMiddle(benchmark::State& state) {
  makeData();
  db::File<Members2> MBR;
  db::open(MBR);
  db::View v(MBR);
  v.order(Members2::NameKey);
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
  db::File<Members2> MBR;
  db::open(MBR);
  int round = 0;
  for (auto _ : state) {
    ++round;
    for (int i = 1; i <= 1000; ++i) {
      db::clear(MBR);
      MBR.MemberID = i;
      db::watch(MBR);
      if (db::get(MBR, Members2::PRIMARYKEY)) state.SkipWithError("get");
      MBR.HandicapNumber = round;
      if (db::begin({&MBR}) || db::put(MBR) || db::commit()) state.SkipWithError("put");
    }
  }
  state.counters["puts/s"] = benchmark::Counter(1000.0 * double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_ThousandWatchedPuts)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();  // the syncs take wall time, not CPU

}  // namespace

BENCHMARK_MAIN();
