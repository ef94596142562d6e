// The pass runner over 10,000 members:
// - one field changed in every member, every write watched, behind the
//   progress window on the headless desktop, beside the same updates written
//   straight on SQLite's C API in one transaction (one SELECT stepping in id
//   order, one UPDATE per member guarded by its row version, both prepared
//   once); "lock ms" is the longest the pass held the file's write lock;
// - the runner's own cost: a pass over the members that reads every record
//   and does nothing with it, beside the same view read alone.
//
// Data: 10,000 members made once in a folder of their own (QV_BENCH_DIR,
// default /tmp) with the rollback journal and full sync the program uses.
// Every iteration flips the tag of every member, so every record is
// written in both.
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <string>

#include "benchdata.h"
#include "writelocks.h"
#include "common/passrun.h"
#include "common/runtime_setup.h"
#include "data/members.h"
#include "runtime/db/file.h"
#include "runtime/db/internal.h"
#include "runtime/db/view.h"
#include "runtime/ui/driver.h"
#include "rawsqlite.h"

namespace {

using namespace qv;

constexpr int kMembers = 10000;

void makeData() {
  static bool done = false;
  if (done) return;
  done = true;
  bench::watchWriteLocks();
  bench::benchFolder("pass");
  InstallRuntimeHooks();
  bench::makeMembers(kMembers, [](Members2& m, const bench::SampleMember& s) {
    m.DOB = s.birthDate;
    m.EmailAddress = s.firstName + "@example.org";
  });
}

void BM_PassRunTagEveryMember(benchmark::State& state) {
  makeData();
  ui::Driver d;
  std::int64_t written = 0;
  bench::takeLongestWriteLockMs();
  for (auto _ : state) {
    d.start(
        [&](fiber::Thread& t) {
          auto& MBR = t.local<db::File<Members2>>();
          PassRun pass(t, "ProcessSwapTagging", MBR);
          pass.cancel = CancelButton::Hidden;
          pass.transaction = {&MBR};
          pass.order = {.key = &Members2::PRIMARYKEY};
          pass.record = [&] {
            MBR.TagMember = MBR.TagMember ? 0 : 1;
            return PassStep::save();
          };
          pass.end = [&](const PassCounts& c) { written = c.written; };
          pass.run();
        },
        "Pass");
  }
  if (written != kMembers) state.SkipWithError("not every member was written");
  state.counters["lock ms"] = bench::takeLongestWriteLockMs();
  state.counters["records/s"] =
      benchmark::Counter(double(kMembers) * double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_PassRunTagEveryMember)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

// The same: a connection opened as the layer opens its own, one transaction
// that steps through the members in id order and updates each one's tag,
// guarded by its row version as a watched write is.
void BM_RawSqliteTagEveryMember(benchmark::State& state) {
  makeData();
  const db::Layout& l = db::layoutOf<Members2>();
  const auto& t = db::tableSql(l, "main");
  sqlite3* conn = nullptr;
  sqlite3_open_v2(db::findInFolder(l.diskName).c_str(), &conn, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, bench::kPlainVfs);
  sqlite3_exec(conn, "PRAGMA journal_mode=DELETE; PRAGMA synchronous=FULL;", nullptr, nullptr, nullptr);
  bench::cacheForBulkWrite(conn);
  sqlite3_stmt* select = nullptr;
  sqlite3_stmt* update = nullptr;
  std::string s = "SELECT pos, rowver, TagMember FROM " + t.table + " WHERE " +
                  bench::keyCondition<Members2>(Members2::PRIMARYKEY) + " ORDER BY MemberID";
  std::string u = "UPDATE " + t.table + " SET TagMember = ?1, rowver = rowver + 1 WHERE pos = ?2 AND rowver = ?3";
  if (sqlite3_prepare_v2(conn, s.c_str(), -1, &select, nullptr) != SQLITE_OK ||
      sqlite3_prepare_v2(conn, u.c_str(), -1, &update, nullptr) != SQLITE_OK)
    state.SkipWithError(sqlite3_errmsg(conn));
  std::int64_t written = 0;
  for (auto _ : state) {
    written = 0;
    sqlite3_exec(conn, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
    while (sqlite3_step(select) == SQLITE_ROW) {
      sqlite3_bind_int(update, 1, sqlite3_column_int(select, 2) ? 0 : 1);
      sqlite3_bind_int64(update, 2, sqlite3_column_int64(select, 0));
      sqlite3_bind_int64(update, 3, sqlite3_column_int64(select, 1));
      if (sqlite3_step(update) == SQLITE_DONE && sqlite3_changes(conn) == 1) ++written;
      sqlite3_reset(update);
    }
    sqlite3_reset(select);
    sqlite3_exec(conn, "COMMIT", nullptr, nullptr, nullptr);
  }
  if (written != kMembers) state.SkipWithError("not every member was written");
  state.counters["records/s"] =
      benchmark::Counter(double(kMembers) * double(state.iterations()), benchmark::Counter::kIsRate);
  sqlite3_finalize(select);
  sqlite3_finalize(update);
  sqlite3_close(conn);
}
BENCHMARK(BM_RawSqliteTagEveryMember)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

// A pass that reads every member by id and does nothing with it: what the
// runner costs over the reading.
void BM_PassRunReadsOnly(benchmark::State& state) {
  makeData();
  ui::Driver d;
  std::int64_t read = 0;
  for (auto _ : state) {
    d.start(
        [&](fiber::Thread& t) {
          auto& MBR = t.local<db::File<Members2>>();
          PassRun pass(t, "ProcessReadMembers", MBR);
          pass.cancel = CancelButton::Hidden;
          pass.order = {.key = &Members2::PRIMARYKEY};
          pass.end = [&](const PassCounts& c) { read = c.read; };
          pass.run();
        },
        "Pass");
  }
  if (read != kMembers) state.SkipWithError("not every member was read");
  state.counters["records/s"] =
      benchmark::Counter(double(kMembers) * double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_PassRunReadsOnly)->Unit(benchmark::kMillisecond)->Iterations(10)->UseRealTime();

// The same view read alone: opened, every member read into the buffer.
void BM_ViewReadAlone(benchmark::State& state) {
  makeData();
  std::int64_t read = 0;
  for (auto _ : state) {
    db::File<Members2> MBR;
    db::open(MBR);
    db::send(MBR, "QUICKSCAN=on");
    db::View v(MBR);
    v.order(Members2::PRIMARYKEY);
    v.open();
    read = 0;
    while (v.next() == 0) ++read;
    db::close(MBR);
  }
  if (read != kMembers) state.SkipWithError("not every member was read");
  state.counters["records/s"] =
      benchmark::Counter(double(kMembers) * double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_ViewReadAlone)->Unit(benchmark::kMillisecond)->Iterations(10)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
