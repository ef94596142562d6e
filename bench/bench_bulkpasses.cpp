// The bulk member passes as the menu runs them (their questions answered in
// advance): make every member active, the mass type update of every
// inactive member (with its safety copy of the member file), and the
// removal of every fee override; beside each, the same updates written
// straight on SQLite's C API in the same ticks of 25 records, each tick one
// transaction, each write guarded by the row version as a watched write is.
// The audit record the passes add at their end is left out of the raw side:
// one record against hundreds of ticks.
//
// Data: 10,000 members made once in a folder of their own (QV_BENCH_DIR,
// default /tmp), a quarter of them inactive and a third with an override.
// Before every iteration the members are put back as they were made,
// outside the timing.
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <functional>
#include <string>

#include "benchdata.h"
#include "common/globals.h"
#include "common/runtime_setup.h"
#include "data/control.h"
#include "data/members.h"
#include "runtime/db/file.h"
#include "runtime/db/internal.h"
#include "runtime/ui/driver.h"
#include "subscriptions/bulkpasses.h"
#include "subscriptions/masstype.h"

namespace {

using namespace qv;

constexpr int kMembers = 10000, kPerTick = 25;
// The state every iteration starts from.
constexpr const char* kReset =
    "UPDATE {t} SET Active = (MemberID % 4 <> 0), MemberType = 'A', "
    "SubOverride = CASE WHEN MemberID % 3 = 0 THEN 1250 ELSE 0 END";
constexpr int kInactive = kMembers / 4, kOverrides = kMembers / 3;

class Raw {
 public:
  Raw() {
    const db::Layout& l = db::layoutOf<Members2>();
    table_ = db::tableSql(l, "main").table;
    path_ = db::findInFolder(l.diskName);
    sqlite3_open_v2(path_.c_str(), &conn_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr);
    sqlite3_exec(conn_, "PRAGMA journal_mode=DELETE; PRAGMA synchronous=FULL;", nullptr, nullptr, nullptr);
  }
  ~Raw() { sqlite3_close(conn_); }
  const std::string& table() const { return table_; }
  const std::string& path() const { return path_; }
  sqlite3* conn() { return conn_; }

  void reset() {
    std::string s = kReset;
    s.replace(s.find("{t}"), 3, table_);
    sqlite3_exec(conn_, s.c_str(), nullptr, nullptr, nullptr);
  }

  // Reads `where` rows 25 at a time in member id order, each tick in one
  // transaction, and for each row `change` binds the update (from the
  // third parameter on) or says to leave it. The count of rows updated.
  std::int64_t ticks(const std::string& columns, const std::string& where, const std::string& set,
                     const std::function<bool(sqlite3_stmt* row, sqlite3_stmt* update)>& change) {
    sqlite3_stmt* select = nullptr;
    sqlite3_stmt* update = nullptr;
    const std::string s = "SELECT pos, rowver, MemberID, " + columns + " FROM " + table_ + " WHERE MemberID > ?1" +
                          where + " ORDER BY MemberID LIMIT " + std::to_string(kPerTick);
    const std::string u = "UPDATE " + table_ + " SET " + set + ", rowver = rowver + 1 WHERE pos = ?1 AND rowver = ?2";
    sqlite3_prepare_v2(conn_, s.c_str(), -1, &select, nullptr);
    sqlite3_prepare_v2(conn_, u.c_str(), -1, &update, nullptr);
    std::int64_t written = 0, last = -1;
    for (bool more = true; more;) {
      sqlite3_exec(conn_, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
      sqlite3_bind_int64(select, 1, last);
      int n = 0;
      while (sqlite3_step(select) == SQLITE_ROW) {
        ++n;
        last = sqlite3_column_int64(select, 2);
        if (!change(select, update)) continue;
        sqlite3_bind_int64(update, 1, sqlite3_column_int64(select, 0));
        sqlite3_bind_int64(update, 2, sqlite3_column_int64(select, 1));
        if (sqlite3_step(update) == SQLITE_DONE && sqlite3_changes(conn_) == 1) ++written;
        sqlite3_reset(update);
      }
      sqlite3_reset(select);
      sqlite3_exec(conn_, "COMMIT", nullptr, nullptr, nullptr);
      more = n == kPerTick;
    }
    sqlite3_finalize(select);
    sqlite3_finalize(update);
    return written;
  }

  // The safety copy through SQLite's backup API, as the layer takes it.
  void copyTo(const std::string& target) {
    sqlite3* dst = nullptr;
    sqlite3_open_v2(target.c_str(), &dst, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    sqlite3_backup* b = sqlite3_backup_init(dst, "main", conn_, "main");
    sqlite3_backup_step(b, -1);
    sqlite3_backup_finish(b);
    sqlite3_close(dst);
  }

 private:
  sqlite3* conn_ = nullptr;
  std::string table_, path_;
};

void makeData() {
  static bool done = false;
  if (done) return;
  done = true;
  bench::benchFolder("bulkpasses");
  InstallRuntimeHooks();
  bench::makeMembers(kMembers);
  db::File<LOG> log;
  db::create(log);
  GLO.UserID = "BENCH";
}

// Every iteration starts from the members as they were made; only `work` is
// timed.
void iterate(benchmark::State& state, Raw& raw, const std::function<void()>& work) {
  for (auto _ : state) {
    state.PauseTiming();
    raw.reset();
    state.ResumeTiming();
    work();
  }
}

// Runs a pass on the headless desktop with its answers given in advance.
void runPass(ui::Driver& d, fiber::Procedure pass, std::initializer_list<const char*> answers) {
  for (const char* a : answers) d.script(a);
  d.start(std::move(pass), "Pass");
}

void count(benchmark::State& state, std::int64_t written, std::int64_t want) {
  if (written != want) state.SkipWithError(("wrote " + std::to_string(written)).c_str());
  state.counters["records/s"] =
      benchmark::Counter(double(kMembers) * double(state.iterations()), benchmark::Counter::kIsRate);
}

std::int64_t inFile(Raw& raw, const std::string& where) {
  sqlite3_stmt* st = nullptr;
  const std::string s = "SELECT count(*) FROM " + raw.table() + " WHERE " + where;
  sqlite3_prepare_v2(raw.conn(), s.c_str(), -1, &st, nullptr);
  std::int64_t n = sqlite3_step(st) == SQLITE_ROW ? sqlite3_column_int64(st, 0) : -1;
  sqlite3_finalize(st);
  return n;
}

// ---- make every member active ------------------------------------------------

void BM_InactiveToActive(benchmark::State& state) {
  makeData();
  Raw raw;
  ui::Driver d;
  iterate(state, raw, [&] { runPass(d, ProcessInactiveToActive, {"OK"}); });
  count(state, kInactive - inFile(raw, "Active = 0"), kInactive);
}
BENCHMARK(BM_InactiveToActive)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

void BM_RawInactiveToActive(benchmark::State& state) {
  makeData();
  Raw raw;
  std::int64_t written = 0;
  iterate(state, raw, [&] {
    written = raw.ticks("Active", "", "Active = 1",
                        [](sqlite3_stmt* row, sqlite3_stmt*) { return sqlite3_column_int(row, 3) == 0; });
  });
  count(state, written, kInactive);
}
BENCHMARK(BM_RawInactiveToActive)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

// ---- every inactive member to another type --------------------------------------

void BM_MassTypeConversion(benchmark::State& state) {
  makeData();
  Raw raw;
  ui::Driver d;
  iterate(state, raw, [&] {
    runPass(d,
            [](fiber::Thread& t) {
              MassTypeChoice& c = t.local<MassTypeChoice>();
              c.method = "3";
              c.to = "B";
              c.given = true;
              ProcessMassTypeConversion(t);
            },
            {"OK"});
  });
  count(state, inFile(raw, "MemberType = 'B'"), kInactive);
}
BENCHMARK(BM_MassTypeConversion)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

void BM_RawMassTypeConversion(benchmark::State& state) {
  makeData();
  Raw raw;
  const std::string copy = bench::benchFolder("bulkpasses") + "/b4massud.tps";
  std::int64_t written = 0;
  iterate(state, raw, [&] {
    raw.copyTo(copy);
    written = raw.ticks("MemberType", " AND Active = 0", "MemberType = ?3", [](sqlite3_stmt*, sqlite3_stmt* update) {
      sqlite3_bind_text(update, 3, "B", 1, SQLITE_STATIC);
      return true;
    });
  });
  count(state, written, kInactive);
}
BENCHMARK(BM_RawMassTypeConversion)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

// ---- every fee override removed -----------------------------------------------

void BM_ZeroOverrides(benchmark::State& state) {
  makeData();
  Raw raw;
  ui::Driver d;
  iterate(state, raw, [&] { runPass(d, ProcessZeroOverrides, {"Yes", "Remove", "OK", "OK"}); });
  count(state, kOverrides - inFile(raw, "SubOverride <> 0"), kOverrides);
}
BENCHMARK(BM_ZeroOverrides)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

// Every member is written back, with an override or without, as the pass does.
void BM_RawZeroOverrides(benchmark::State& state) {
  makeData();
  Raw raw;
  std::int64_t written = 0;
  iterate(state, raw, [&] {
    written = raw.ticks("SubOverride", "", "SubOverride = 0", [](sqlite3_stmt*, sqlite3_stmt*) { return true; });
  });
  count(state, written, kMembers);
}
BENCHMARK(BM_RawZeroOverrides)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
