// The pass runner: one field changed in every one of 10,000 members, 25
// records a tick, each tick's writes in one transaction, every write
// watched, behind the progress window on the headless desktop; beside it
// the same updates written straight on SQLite's C API in the same ticks.
//
// Data: 10,000 members made once in a folder of their own (QV_BENCH_DIR,
// default /tmp) with the rollback journal and full sync the program uses.
// Every iteration flips the tag of every member, so every record is
// written in both.
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <string>

#include "benchdata.h"
#include "common/passrun.h"
#include "common/runtime_setup.h"
#include "data/members.h"
#include "runtime/db/file.h"
#include "runtime/db/internal.h"
#include "runtime/db/view.h"
#include "runtime/ui/driver.h"

namespace {

using namespace qv;

constexpr int kMembers = 10000, kPerTick = 25;

void makeData() {
  static bool done = false;
  if (done) return;
  done = true;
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
  for (auto _ : state) {
    d.start(
        [&](fiber::Thread& t) {
          auto& MBR = t.local<db::File<Members2>>();
          PassRun pass(t, "ProcessSwapTagging", MBR);
          pass.cancel = CancelButton::Hidden;
          pass.transaction = {&MBR};
          pass.recordsPerTick = kPerTick;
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
  state.counters["records/s"] =
      benchmark::Counter(double(kMembers) * double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_PassRunTagEveryMember)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

// The same: a connection opened as the layer opens its own, each tick one
// transaction that reads the next 25 members in id order and updates each
// one's tag, guarded by its row version as a watched write is.
void BM_RawSqliteTagEveryMember(benchmark::State& state) {
  makeData();
  const db::Layout& l = db::layoutOf<Members2>();
  const auto& t = db::tableSql(l, "main");
  sqlite3* conn = nullptr;
  sqlite3_open_v2(db::findInFolder(l.diskName).c_str(), &conn, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr);
  sqlite3_exec(conn, "PRAGMA journal_mode=DELETE; PRAGMA synchronous=FULL;", nullptr, nullptr, nullptr);
  sqlite3_stmt* select = nullptr;
  sqlite3_stmt* update = nullptr;
  std::string s = "SELECT pos, rowver, MemberID, TagMember FROM " + t.table +
                  " WHERE MemberID > ?1 ORDER BY MemberID LIMIT " + std::to_string(kPerTick);
  std::string u = "UPDATE " + t.table + " SET TagMember = ?1, rowver = rowver + 1 WHERE pos = ?2 AND rowver = ?3";
  if (sqlite3_prepare_v2(conn, s.c_str(), -1, &select, nullptr) != SQLITE_OK ||
      sqlite3_prepare_v2(conn, u.c_str(), -1, &update, nullptr) != SQLITE_OK)
    state.SkipWithError(sqlite3_errmsg(conn));
  std::int64_t written = 0;
  for (auto _ : state) {
    written = 0;
    std::int64_t last = -1;
    for (bool more = true; more;) {
      sqlite3_exec(conn, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
      sqlite3_bind_int64(select, 1, last);
      int n = 0;
      while (sqlite3_step(select) == SQLITE_ROW) {
        ++n;
        last = sqlite3_column_int64(select, 2);
        sqlite3_bind_int(update, 1, sqlite3_column_int(select, 3) ? 0 : 1);
        sqlite3_bind_int64(update, 2, sqlite3_column_int64(select, 0));
        sqlite3_bind_int64(update, 3, sqlite3_column_int64(select, 1));
        if (sqlite3_step(update) == SQLITE_DONE && sqlite3_changes(conn) == 1) ++written;
        sqlite3_reset(update);
      }
      sqlite3_reset(select);
      sqlite3_exec(conn, "COMMIT", nullptr, nullptr, nullptr);
      more = n == kPerTick;
    }
  }
  if (written != kMembers) state.SkipWithError("not every member was written");
  state.counters["records/s"] =
      benchmark::Counter(double(kMembers) * double(state.iterations()), benchmark::Counter::kIsRate);
  sqlite3_finalize(select);
  sqlite3_finalize(update);
  sqlite3_close(conn);
}
BENCHMARK(BM_RawSqliteTagEveryMember)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
