// What proving the folder's locks costs: a program's start taking its place
// in the presence file (alone, and beside live stations), and what a save
// pays for the check that its file was not emptied under its transaction
// (one statement before the commit) beside the save itself.
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <memory>
#include <string>
#include <vector>

#include "benchdata.h"
#include "data/members.h"
#include "runtime/base/presence.h"
#include "runtime/db/file.h"
#include "runtime/db/transaction.h"

namespace qv {
namespace {

std::string presenceFile() { return bench::benchFolder("presence") + "/running-lock"; }

void BM_StartAlone(benchmark::State& state) {
  const std::string file = presenceFile();
  for (auto _ : state) {
    base::Presence p(file);
    benchmark::DoNotOptimize(p.locksKept());
  }
}
BENCHMARK(BM_StartAlone)->Unit(benchmark::kMicrosecond)->UseRealTime();

// Seven other stations live: their places are refused, their records read.
void BM_StartBesideSevenStations(benchmark::State& state) {
  const std::string file = presenceFile();
  std::vector<std::unique_ptr<base::Presence>> others;
  for (int i = 0; i < 7; ++i) others.push_back(std::make_unique<base::Presence>(file));
  for (auto _ : state) {
    base::Presence p(file);
    if (!p.locksKept()) state.SkipWithError("locks taken for not kept");
  }
}
BENCHMARK(BM_StartBesideSevenStations)->Unit(benchmark::kMicrosecond)->UseRealTime();

// A save of one member in a transaction of its own, as a form saves: the
// whole of it, its disk sync included.
void BM_SaveInTransaction(benchmark::State& state) {
  db::setDataFolder(bench::benchFolder("presence"));
  db::File<Members2> m;
  if (!db::exists(m.name())) db::create(m);
  db::open(m);
  db::clear(m);
  m.MemberNumber = 1;
  if (db::records(m) == 0) db::add(m);
  if (db::get(m, Members2::MEMBERNUMBERKEY) != 0) state.SkipWithError("no member to save");
  int round = 0;
  for (auto _ : state) {
    db::Transaction tx({&m});
    m.HandicapNumber = ++round;
    if (db::put(m) != 0 || tx.commit() != 0) state.SkipWithError("save");
  }
  db::close(m);
}
BENCHMARK(BM_SaveInTransaction)->Unit(benchmark::kMicrosecond)->UseRealTime();

// The statement the commit adds, inside a write transaction as there.
void BM_EmptiedCheckBeforeCommit(benchmark::State& state) {
  const std::string path = bench::benchFolder("presence") + "/check.db";
  sqlite3* c = nullptr;
  sqlite3_open(path.c_str(), &c);
  sqlite3_exec(c, "CREATE TABLE IF NOT EXISTS t (x); INSERT INTO t VALUES (1)", nullptr, nullptr, nullptr);
  sqlite3_stmt* st = nullptr;
  sqlite3_prepare_v2(c, "PRAGMA main.page_count", -1, &st, nullptr);
  sqlite3_exec(c, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
  for (auto _ : state) {
    sqlite3_step(st);
    benchmark::DoNotOptimize(sqlite3_column_int64(st, 0));
    sqlite3_reset(st);
  }
  sqlite3_exec(c, "ROLLBACK", nullptr, nullptr, nullptr);
  sqlite3_finalize(st);
  sqlite3_close(c);
}
BENCHMARK(BM_EmptiedCheckBeforeCommit)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace qv

BENCHMARK_MAIN();
