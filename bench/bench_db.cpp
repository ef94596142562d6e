// Record layer: full passes through views against the same pass written
// straight on SQLite's C API, a filtered count against the same count
// walked on SQLite, a browse page against a seeking query, watched
// puts against a plain update of the changed field, and the cold figures of
// a fresh process: the first browse page and the first preview page of the
// member list (read, laid out, painted).
//
// The raw sides are fair: their connection has no mutex, as the layer's
// has not, and the page cache the layer reads these files through (SQLite's
// own: none of the views, counts, pages or puts they are set against
// sweeps a file); they
// decode a row with SQLite's own column calls, and a filtered pass decodes
// the filter's fields first and the rest only for rows that pass, as the
// view does. The "ratio" benchmarks
// take both sides in turns within one run, so that the load of the machine
// weighs on both alike.
//
// Data: 10,000 members and 100,000 receipts, made once in a folder of their
// own (QV_BENCH_DIR, default /tmp) with the rollback journal and full sync
// the program uses, in the program's own layouts (Members2, SubsRC). The
// folder is removed at exit.
#include <benchmark/benchmark.h>
#include <spawn.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QGuiApplication>
#include <QImage>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <map>
#include <string>
#include <vector>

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
#include "runtime/report/engine.h"
#include "runtime/report/paint.h"
#include "rawsqlite.h"

extern char** environ;

namespace {

using namespace qv;

const char* kSelectAndSort = "MBR:Active=1 AND (MBR:MemberType='A' OR MBR:MemberType='B' OR MBR:MemberType='C')";
constexpr int kMembers = 10000, kReceipts = 100000;

using Clock = std::chrono::steady_clock;

// The raw sides open their connection plainly: no mutex, SQLite's own page
// cache, the layer's journal and sync (the same syncs on both sides).
sqlite3* rawOpen(const db::Layout& l) {
  sqlite3* conn = nullptr;
  sqlite3_open_v2(db::findInFolder(l.diskName).c_str(), &conn, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, bench::kPlainVfs);
  sqlite3_exec(conn, "PRAGMA journal_mode=DELETE; PRAGMA synchronous=FULL", nullptr, nullptr, nullptr);
  return conn;
}

// `count` receipts numbered 1.., paid by the sample members in turn.
void addReceipts(db::File<SubsRC>& r, int count, const std::vector<bench::SampleMember>& sample) {
  for (int i = 1; i <= count; ++i) {
    const auto& s = sample[std::size_t(i) % sample.size()];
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
}

void makeData() {
  static bool done = false;
  if (done) return;
  done = true;
  bench::benchFolder("db");
  db::File<Members2> m;
  db::File<SubsRC> r;
  db::create(m);
  db::create(r);
  db::open(m);
  db::open(r);
  auto sample = bench::sampleMembers(kMembers);
  db::begin({&m, &r});
  for (auto& s : sample) {
    bench::fillMember(m, s);
    m.DOB = s.birthDate;
    m.EmailAddress = s.firstName + "@example.org";
    m.Notes = "Some notes about the member.";
    db::add(m);
  }
  addReceipts(r, kReceipts, sample);
  if (db::commit() != 0) std::abort();
  db::close(m);
  db::close(r);
}

// ---- member pass in name order with a Select & Sort filter ----------------------

std::int64_t viewPass(db::View& v) {
  db::open(v);
  std::int64_t n = 0;
  while (db::next(v) == 0) ++n;
  return n;
}

void BM_MemberPassView(benchmark::State& state) {
  makeData();
  db::File<Members2> MBR;
  db::open(MBR);
  db::View v(MBR);
  v.order(Members2::NameKey);
  if (v.filter(kSelectAndSort)) state.SkipWithError("filter");
  std::int64_t n = 0;
  for (auto _ : state) n = viewPass(v);
  state.counters["rows"] = double(n);
}
BENCHMARK(BM_MemberPassView)->Unit(benchmark::kMillisecond);

// The statement a hand-written pass in key order runs: every column, the
// key's optional-entry predicate, the key's order.
std::string keyOrderedSelect(const db::Layout& l, const db::KeyDecl& key, const std::string& from = {}) {
  const auto& t = db::tableSql(l, "main");
  const auto& k = l.keys[std::size_t(l.keyIndex(key))];
  return "SELECT " + t.columns + " FROM " + t.table + " WHERE " + k.predicate + from + " ORDER BY " +
         db::keyOrder(l, k, false);
}

// A pass written straight on SQLite: the filter's fields decoded first, the
// rest of the record only for rows that pass.
struct RawPass {
  const db::Layout& l;
  void* record;
  const expr::Filter* filter = nullptr;
  std::vector<int> early;  // the filter's fields
  sqlite3* conn = nullptr;
  sqlite3_stmt* st = nullptr;
  std::vector<char> isEarly;

  RawPass(const db::Layout& layout, void* rec, const std::string& sql, const expr::Filter* f = nullptr,
          std::vector<int> filterFields = {})
      : l(layout), record(rec), filter(f), early(std::move(filterFields)) {
    conn = rawOpen(l);
    sqlite3_prepare_v3(conn, sql.c_str(), -1, SQLITE_PREPARE_PERSISTENT, &st, nullptr);
    isEarly.assign(l.fields.size(), 0);
    for (int fi : early) isEarly[std::size_t(fi)] = 1;
  }
  ~RawPass() {
    sqlite3_finalize(st);
    sqlite3_close(conn);
  }
  bool ok() const { return st != nullptr; }
  // The next row that passes; false at the end.
  bool next() {
    while (sqlite3_step(st) == SQLITE_ROW) {
      if (filter) {
        for (int fi : early) bench::columnInto(st, 2 + fi, l.fields[std::size_t(fi)], record);
        if (!filter->matches()) continue;
      }
      for (std::size_t i = 0; i < l.fields.size(); ++i)
        if (!filter || !isEarly[i]) bench::columnInto(st, 2 + int(i), l.fields[i], record);
      return true;
    }
    return false;
  }
  std::int64_t pass() {
    std::int64_t n = 0;
    while (next()) ++n;
    sqlite3_reset(st);
    return n;
  }
};

// The member record's fields bound by name for a filter compiled outside
// any view.
struct RawMemberFilter {
  Members2 rec;
  expr::Bindings names;
  expr::Filter filter;
  std::vector<int> fields;
  explicit RawMemberFilter(const char* text) {
    const db::Layout& l = db::layoutOf<Members2>();
    for (std::size_t i = 0; i < l.fields.size(); ++i) {
      const db::FieldInfo& f = l.fields[i];
      const void* p = reinterpret_cast<const char*>(&rec) + f.offset;
      expr::Ref ref = f.kind == db::FieldKind::UInt8     ? expr::Ref::of(static_cast<const std::uint8_t*>(p))
                      : f.kind == db::FieldKind::Int16   ? expr::Ref::of(static_cast<const std::int16_t*>(p))
                      : f.kind == db::FieldKind::Int32   ? expr::Ref::of(static_cast<const std::int32_t*>(p))
                      : f.kind == db::FieldKind::Decimal ? expr::Ref::of(f.decimal(p))
                                                         : expr::Ref::of(f.text(p));
      names.bind("MBR:" + f.name, ref);
    }
    filter.compile(text, names);
    for (const char* n : {"Active", "MemberType"}) fields.push_back(l.fieldIndex(n));
  }
};

void BM_MemberPassRawSqlite(benchmark::State& state) {
  makeData();
  const db::Layout& l = db::layoutOf<Members2>();
  RawMemberFilter f(kSelectAndSort);
  RawPass raw(l, &f.rec, keyOrderedSelect(l, Members2::NameKey), &f.filter, f.fields);
  if (!raw.ok()) state.SkipWithError("prepare");
  std::int64_t n = 0;
  for (auto _ : state) n = raw.pass();
  state.counters["rows"] = double(n);
}
BENCHMARK(BM_MemberPassRawSqlite)->Unit(benchmark::kMillisecond);

// Both member passes in turns: "ratio" is the view's time over the raw one's
// (the target is at most 1.2).
void BM_MemberPassOverRaw(benchmark::State& state) {
  makeData();
  db::File<Members2> MBR;
  db::open(MBR);
  db::View v(MBR);
  v.order(Members2::NameKey);
  v.filter(kSelectAndSort);
  const db::Layout& l = db::layoutOf<Members2>();
  RawMemberFilter f(kSelectAndSort);
  RawPass raw(l, &f.rec, keyOrderedSelect(l, Members2::NameKey), &f.filter, f.fields);
  raw.pass();  // untimed: the layer's connection to the file was opened and read before
  double layer = 0, plain = 0;
  for (auto _ : state) {
    auto t0 = Clock::now();
    const auto a = viewPass(v);
    auto t1 = Clock::now();
    const auto b = raw.pass();
    auto t2 = Clock::now();
    if (a != b) state.SkipWithError("different rows");
    layer += std::chrono::duration<double>(t1 - t0).count();
    plain += std::chrono::duration<double>(t2 - t1).count();
  }
  state.counters["ratio"] = plain > 0 ? layer / plain : 0;
}
BENCHMARK(BM_MemberPassOverRaw)->Unit(benchmark::kMillisecond);

// ---- counting the members of a filtered order ---------------------------------------

// What a browse does on every new order: the count of the view's rows, the
// filter evaluated in C++ on each member.
void BM_MemberCountView(benchmark::State& state) {
  makeData();
  db::File<Members2> MBR;
  db::open(MBR);
  db::View v(MBR);
  v.order(Members2::NameKey);
  if (v.filter(kSelectAndSort)) state.SkipWithError("filter");
  db::open(v);
  std::int64_t n = 0;
  for (auto _ : state) n = v.count();
  state.counters["rows"] = double(n);
}
BENCHMARK(BM_MemberCountView)->Unit(benchmark::kMillisecond);

// The same count written straight on SQLite: the table walked for the
// filter's fields, the same compiled filter on each row.
void BM_MemberCountRawWalk(benchmark::State& state) {
  makeData();
  const db::Layout& l = db::layoutOf<Members2>();
  const auto& k = l.keys[std::size_t(l.keyIndex(Members2::NameKey))];
  RawMemberFilter f(kSelectAndSort);
  sqlite3* conn = rawOpen(l);
  sqlite3_stmt* st = nullptr;
  std::string sql = "SELECT pos";
  for (int fi : f.fields) sql += ", \"" + l.fields[std::size_t(fi)].name + "\"";
  // In table order: left to itself SQLite walks the name index and looks up
  // every row, which takes longer.
  sql += " FROM " + db::tableSql(l, "main").table + " WHERE " + k.predicate + " ORDER BY pos";
  if (sqlite3_prepare_v2(conn, sql.c_str(), -1, &st, nullptr) != SQLITE_OK) state.SkipWithError("prepare");
  std::int64_t n = 0;
  for (auto _ : state) {
    n = 0;
    while (sqlite3_step(st) == SQLITE_ROW) {
      for (std::size_t c = 0; c < f.fields.size(); ++c)
        bench::columnInto(st, int(c + 1), l.fields[std::size_t(f.fields[c])], &f.rec);
      n += f.filter.matches();
    }
    sqlite3_reset(st);
  }
  sqlite3_finalize(st);
  sqlite3_close(conn);
  state.counters["rows"] = double(n);
}
BENCHMARK(BM_MemberCountRawWalk)->Unit(benchmark::kMillisecond);

// For comparison: the count as one SQL aggregate with the filter written
// into the statement (which the layer never does with a filter's text).
void BM_MemberCountRawAggregate(benchmark::State& state) {
  makeData();
  const db::Layout& l = db::layoutOf<Members2>();
  const auto& k = l.keys[std::size_t(l.keyIndex(Members2::NameKey))];
  sqlite3* conn = rawOpen(l);
  sqlite3_stmt* st = nullptr;
  const std::string sql = "SELECT count(*) FROM " + db::tableSql(l, "main").table + " WHERE " + k.predicate +
                          " AND Active=1 AND MemberType IN ('A','B','C')";
  if (sqlite3_prepare_v2(conn, sql.c_str(), -1, &st, nullptr) != SQLITE_OK) state.SkipWithError("prepare");
  std::int64_t n = 0;
  for (auto _ : state) {
    if (sqlite3_step(st) == SQLITE_ROW) n = sqlite3_column_int64(st, 0);
    sqlite3_reset(st);
  }
  sqlite3_finalize(st);
  sqlite3_close(conn);
  state.counters["rows"] = double(n);
}
BENCHMARK(BM_MemberCountRawAggregate)->Unit(benchmark::kMillisecond);

// ---- receipts in number order ----------------------------------------------------------

void BM_ReceiptPassView(benchmark::State& state) {
  makeData();
  db::File<SubsRC> REC;
  db::open(REC);
  db::View v(REC);
  v.order(SubsRC::ReceiptNumberKey);
  std::int64_t n = 0;
  for (auto _ : state) n = viewPass(v);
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
  RawPass raw(l, &rec, keyOrderedSelect(l, SubsRC::ReceiptNumberKey));
  std::int64_t n = 0;
  for (auto _ : state) n = raw.pass();
  state.counters["rows"] = double(n);
}
BENCHMARK(BM_ReceiptPassRawSqlite)->Unit(benchmark::kMillisecond);

// Both receipt passes in turns at 100,000 and 1,000,000 receipts (a file of
// each size, made on first use): "ratio" is the view's processor time over
// the raw pass's (the target is at most 1.2).
const std::string& receiptFile(int count) {
  static std::map<int, std::string> made;
  auto it = made.find(count);
  if (it != made.end()) return it->second;
  makeData();
  const std::string name = "receipts" + std::to_string(count) + ".tps";
  db::File<SubsRC> r;
  r.setName(name);
  db::create(r);
  db::open(r);
  db::begin({&r});
  addReceipts(r, count, bench::sampleMembers(kMembers));
  if (db::commit() != 0) std::abort();
  db::close(r);
  return made.emplace(count, name).first->second;
}

// The processor time of this thread: on a loaded machine the wall clock
// weighs in the time the pass waited for a processor.
double cpuSeconds() {
  timespec ts;
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
  return double(ts.tv_sec) + double(ts.tv_nsec) / 1e9;
}

void BM_ReceiptPassOverRaw(benchmark::State& state) {
  const std::string& name = receiptFile(int(state.range(0)));
  db::File<SubsRC> REC;
  REC.setName(name);
  db::open(REC);
  db::View v(REC);
  v.order(SubsRC::ReceiptNumberKey);
  db::Layout l = db::layoutOf<SubsRC>();
  l.diskName = name;
  SubsRC rec;
  RawPass raw(l, &rec, keyOrderedSelect(l, SubsRC::ReceiptNumberKey));
  viewPass(v);  // both files in the page cache before timing
  raw.pass();
  double layer = 0, plain = 0;
  for (auto _ : state) {
    const double t0 = cpuSeconds();
    const auto a = viewPass(v);
    const double t1 = cpuSeconds();
    const auto b = raw.pass();
    const double t2 = cpuSeconds();
    if (a != b || a != state.range(0)) state.SkipWithError("different rows");
    layer += t1 - t0;
    plain += t2 - t1;
  }
  state.counters["ratio"] = plain > 0 ? layer / plain : 0;
}
BENCHMARK(BM_ReceiptPassOverRaw)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond)->MinTime(2);

// ---- the member browse's page in name order from the middle of the file -------------

constexpr int kPageRows = 30;

// A browse page as the browse reads it: one statement of the page's rows.
int browsePage(db::File<Members2>& MBR, db::View& v) {
  db::open(v);
  db::clear(MBR);
  MBR.LastName = "M";
  v.setFromBuffer();
  int rows = 0;
  while (rows < kPageRows && db::next(v) == 0) ++rows;
  v.close();
  return rows;
}

void setUpBrowse(db::View& v) {
  v.order(Members2::NameKey);
  v.filter("MBR:Active=1");
  v.pageSize(kPageRows);
}

void BM_BrowsePageFromMiddle(benchmark::State& state) {
  makeData();
  db::File<Members2> MBR;
  db::open(MBR);
  db::View v(MBR);
  setUpBrowse(v);
  for (auto _ : state)
    if (browsePage(MBR, v) != kPageRows) state.SkipWithError("short page");
}
BENCHMARK(BM_BrowsePageFromMiddle)->Unit(benchmark::kMicrosecond);

// The same page by a query that seeks on the name index from "M".
struct RawBrowse {
  RawMemberFilter f{"MBR:Active=1"};
  RawPass raw;
  RawBrowse()
      : raw(db::layoutOf<Members2>(), &f.rec,
            keyOrderedSelect(db::layoutOf<Members2>(), Members2::NameKey, " AND \"LastName\" COLLATE NOCASE >= ?1"),
            &f.filter, {db::layoutOf<Members2>().fieldIndex("Active")}) {}
  int page() {
    sqlite3_bind_text(raw.st, 1, "M", 1, SQLITE_STATIC);
    int rows = 0;
    while (rows < kPageRows && raw.next()) ++rows;
    sqlite3_reset(raw.st);
    return rows;
  }
};

void BM_BrowsePageRawSeek(benchmark::State& state) {
  makeData();
  RawBrowse b;
  for (auto _ : state)
    if (b.page() != kPageRows) state.SkipWithError("short page");
}
BENCHMARK(BM_BrowsePageRawSeek)->Unit(benchmark::kMicrosecond);

// Both in turns: "ratio" is the view's page time over the seeking query's
// (the target is at most 1.5).
void BM_BrowsePageOverRawSeek(benchmark::State& state) {
  makeData();
  db::File<Members2> MBR;
  db::open(MBR);
  db::View v(MBR);
  setUpBrowse(v);
  RawBrowse b;
  double layer = 0, plain = 0;
  for (auto _ : state) {
    auto t0 = Clock::now();
    const int a = browsePage(MBR, v);
    auto t1 = Clock::now();
    const int c = b.page();
    auto t2 = Clock::now();
    if (a != kPageRows || c != kPageRows) state.SkipWithError("short page");
    layer += std::chrono::duration<double>(t1 - t0).count();
    plain += std::chrono::duration<double>(t2 - t1).count();
  }
  state.counters["ratio"] = plain > 0 ? layer / plain : 0;
}
BENCHMARK(BM_BrowsePageOverRawSeek)->Unit(benchmark::kMicrosecond);

// ---- watched puts, each its own transaction, against a plain update ---------------

constexpr int kPuts = 300;

void layerPuts(db::File<Members2>& MBR, int round, benchmark::State& state) {
  for (int i = 1; i <= kPuts; ++i) {
    db::clear(MBR);
    MBR.MemberID = i;
    db::watch(MBR);
    if (db::get(MBR, Members2::PRIMARYKEY)) state.SkipWithError("get");
    MBR.HandicapNumber = round;
    if (db::begin({&MBR}) || db::put(MBR) || db::commit()) state.SkipWithError("put");
  }
}

// The same: the record read by its id, then the changed field written under
// the version check, in a transaction of its own.
struct RawPuts {
  sqlite3* conn = rawOpen(db::layoutOf<Members2>());
  sqlite3_stmt* get = nullptr;
  sqlite3_stmt* put = nullptr;
  RawPuts() {
    const auto& t = db::tableSql(db::layoutOf<Members2>(), "main");
    sqlite3_prepare_v3(conn, ("SELECT " + t.columns + " FROM " + t.table + " WHERE MemberID = ?1").c_str(), -1,
                       SQLITE_PREPARE_PERSISTENT, &get, nullptr);
    sqlite3_prepare_v3(conn,
                       ("UPDATE " + t.table +
                        " SET HandicapNumber = ?1, rowver = rowver + 1 WHERE pos = ?2 AND rowver = ?3")
                           .c_str(),
                       -1, SQLITE_PREPARE_PERSISTENT, &put, nullptr);
  }
  ~RawPuts() {
    sqlite3_finalize(get);
    sqlite3_finalize(put);
    sqlite3_close(conn);
  }
  void run(int round, benchmark::State& state) {
    Members2 rec;
    const db::Layout& l = db::layoutOf<Members2>();
    for (int i = 1; i <= kPuts; ++i) {
      sqlite3_bind_int(get, 1, i);
      if (sqlite3_step(get) != SQLITE_ROW) state.SkipWithError("get");
      for (std::size_t f = 0; f < l.fields.size(); ++f) bench::columnInto(get, 2 + int(f), l.fields[f], &rec);
      const auto pos = sqlite3_column_int64(get, 0), rowver = sqlite3_column_int64(get, 1);
      sqlite3_reset(get);
      sqlite3_exec(conn, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
      sqlite3_bind_int(put, 1, round);
      sqlite3_bind_int64(put, 2, pos);
      sqlite3_bind_int64(put, 3, rowver);
      if (sqlite3_step(put) != SQLITE_DONE) state.SkipWithError("update");
      sqlite3_reset(put);
      if (sqlite3_exec(conn, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK) state.SkipWithError("commit");
    }
  }
};

void BM_WatchedPuts(benchmark::State& state) {
  makeData();
  db::File<Members2> MBR;
  db::open(MBR);
  int round = 0;
  for (auto _ : state) layerPuts(MBR, ++round, state);
  state.counters["puts/s"] = benchmark::Counter(double(kPuts) * double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_WatchedPuts)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();  // syncs take wall time

void BM_RawUpdates(benchmark::State& state) {
  makeData();
  RawPuts raw;
  int round = 1000;
  for (auto _ : state) raw.run(++round, state);
  state.counters["puts/s"] = benchmark::Counter(double(kPuts) * double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_RawUpdates)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

// Both in turns: "ratio" is the layer's time over the plain update's (the
// target is at most 1.2).
void BM_PutsOverRawUpdates(benchmark::State& state) {
  makeData();
  db::File<Members2> MBR;
  db::open(MBR);
  RawPuts raw;
  double layer = 0, plain = 0;
  int round = 2000;
  for (auto _ : state) {
    auto t0 = Clock::now();
    layerPuts(MBR, ++round, state);
    auto t1 = Clock::now();
    raw.run(++round, state);
    auto t2 = Clock::now();
    layer += std::chrono::duration<double>(t1 - t0).count();
    plain += std::chrono::duration<double>(t2 - t1).count();
  }
  state.counters["ratio"] = plain > 0 ? layer / plain : 0;
}
BENCHMARK(BM_PutsOverRawUpdates)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

// ---- cold figures: a fresh process each time ----------------------------------------------

// In the fresh process: the first browse page from the data folder made by
// the parent. Nanoseconds from the file's open to the page read.
long long coldBrowse() {
  auto t0 = Clock::now();
  db::File<Members2> MBR;
  if (db::open(MBR)) return -1;
  db::View v(MBR);
  setUpBrowse(v);
  if (browsePage(MBR, v) != kPageRows) return -1;
  return std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now() - t0).count();
}

// In the fresh process: the member list's first preview page along its
// whole path: the members read in name order, laid out into the report's
// bands until the first page is complete, that page painted at 96 dpi.
long long coldPreview() {
  using namespace qv::report;
  auto t0 = Clock::now();
  db::File<Members2> MBR;
  if (db::open(MBR)) return -1;
  db::View v(MBR);
  v.order(Members2::NameKey);
  std::string name, type;
  std::int32_t joined = 0, number = 0;
  std::uint8_t active = 0;
  ReportLayout l;
  l.addBand("header", BandKind::PageHeader, {0, 0, 0, 600})
      .add(fixedText({0, 0, 4000, 300}, "Member list"))
      .add(fixedText({0, 350, 2500, 180}, "Name"))
      .add(fixedText({2600, 350, 1200, 180}, "Type"))
      .add(fixedText({3900, 350, 1000, 180}, "Joined"))
      .add(fixedText({5000, 350, 600, 180}, "No."))
      .add(lineControl({0, 580, 7200, 0}));
  l.addBand("detail", BandKind::Detail, {0, 0, 0, 180})
      .add(textField({0, 0, 2500, 180}, bound(name), "@s55"))
      .add(textField({2600, 0, 1200, 180}, bound(type), "@s15"))
      .add(textField({3900, 0, 1000, 180}, bound(joined), "@D017B"))
      .add(textField({5000, 0, 600, 180}, bound(number), "@N04"))
      .add(checkBox({5900, 20, 130, 130}, bound(active)));
  l.addBand("footer", BandKind::PageFooter, {0, 0, 0, 300}).add(pageNumberField({6200, 80, 1000, 180}, "@pPage <<<#p"));
  l.setMargins(534, 500, 534, 500);
  QtMetrics metrics;
  Report r(std::move(l), metrics);
  db::open(v);
  while (r.pageNumber() < 2 && db::next(v) == 0) {
    name = MBR.LastName.str() + ", " + MBR.FirstName.str();
    type = MBR.MemberType.str();
    joined = MBR.DateJoin;
    number = MBR.MemberNumber;
    active = MBR.Active;
    r.print("detail");
  }
  PagePainter painter(r.pages());
  QImage img = painter.image(0, 96);
  if (img.isNull()) return -1;
  return std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now() - t0).count();
}

// Runs this program again as a fresh process doing `what`; its own figure.
double freshProcess(const char* what, benchmark::State& state) {
  int out[2];
  if (pipe(out) != 0) return 0;
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  posix_spawn_file_actions_adddup2(&fa, out[1], 1);
  posix_spawn_file_actions_addclose(&fa, out[0]);
  std::string arg = std::string("--cold=") + what, folder = "--folder=" + bench::benchFolder("db");
  char* argv[] = {const_cast<char*>("bench_db"), arg.data(), folder.data(), nullptr};
  pid_t pid = 0;
  if (posix_spawn(&pid, "/proc/self/exe", &fa, nullptr, argv, environ) != 0) state.SkipWithError("spawn");
  posix_spawn_file_actions_destroy(&fa);
  ::close(out[1]);
  char buf[64] = {};
  ssize_t n = read(out[0], buf, sizeof buf - 1);
  ::close(out[0]);
  waitpid(pid, nullptr, 0);
  long long ns = n > 0 ? std::atoll(buf) : -1;
  if (ns <= 0) state.SkipWithError("the fresh process failed");
  return double(ns) / 1e9;
}

void BM_ColdFirstBrowsePage(benchmark::State& state) {
  makeData();
  db::releaseIdleConnections();
  for (auto _ : state) state.SetIterationTime(freshProcess("browse", state));
}
BENCHMARK(BM_ColdFirstBrowsePage)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);

void BM_ColdFirstPreviewPage(benchmark::State& state) {
  makeData();
  db::releaseIdleConnections();
  for (auto _ : state) state.SetIterationTime(freshProcess("preview", state));
}
BENCHMARK(BM_ColdFirstPreviewPage)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);

}  // namespace

int main(int argc, char** argv) {
  if (argc == 3 && std::strncmp(argv[1], "--cold=", 7) == 0 && std::strncmp(argv[2], "--folder=", 9) == 0) {
    // A fresh process for a cold figure: the parent's folder, left in place.
    db::setDataFolder(argv[2] + 9);
    if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
    long long ns = -1;
    if (std::strcmp(argv[1] + 7, "browse") == 0) {
      ns = coldBrowse();
    } else {
      QGuiApplication app(argc, argv);
      ns = coldPreview();
    }
    std::printf("%lld\n", ns);
    return ns > 0 ? 0 : 1;
  }
  if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
  QGuiApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
