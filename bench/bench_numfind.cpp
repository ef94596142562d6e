// The free-number utility, headless: a full build of the register (9,999
// candidate numbers over 10,000 members, the pass's ticks back to back) and
// opening a browse of the full register (first page, count and stops).
//
// Data: in a folder of its own (QV_BENCH_DIR, default /tmp): 10,000 members
// numbered 1 to 10,000 with every third one left out of the numbers up to
// 9,999 (so a third of the register is free), their copy, and the delivered
// candidate list.
#include <benchmark/benchmark.h>

#include <sqlite3.h>

#include <chrono>
#include <cstdlib>
#include <string>

#include "benchdata.h"
#include "common/globals.h"
#include "common/runtime_setup.h"
#include "data/members.h"
#include "numfind/files.h"
#include "numfind/numfind.h"
#include "runtime/base/date.h"
#include "runtime/db/file.h"
#include "runtime/db/internal.h"
#include "runtime/ui/driver.h"
#include "rawsqlite.h"

namespace {

using namespace qv;
using Clock = std::chrono::steady_clock;

void makeData() {
  static bool done = false;
  if (done) return;
  done = true;
  bench::benchFolder("numfind");
  InstallRuntimeHooks();
  numfind::registerNumfind();
  db::File<Members2> m;
  db::create(m);
  db::open(m);
  db::begin({&m});
  for (int i = 1; i <= 10000; ++i) {
    db::clear(m);
    m.MemberID = i;
    // A third of the numbers up to 9,999 are free: those members are numbered above.
    m.MemberNumber = i % 3 == 0 ? 10000 + i : i;
    m.LastName = "Member" + std::to_string(i);
    m.FirstName = "First";
    m.SALUTATION = "Mr";
    m.Active = i % 5 != 0;
    db::add(m);
  }
  db::commit();
  db::close(m);
  db::copy(numfind::kMembersFile, numfind::kCopyFile);
  numfind::WriteDummyFile();
}

void build(ui::Driver& d) {
  GLO.START = 1;
  GLO.END = 9999;
  GLO.RegisterDone = 0;
  d.start("ProcessBuildRegister");
  d.run();
}

void BM_BuildRegister(benchmark::State& state) {
  makeData();
  for (auto _ : state) {
    state.PauseTiming();
    db::remove(numfind::kRegisterFile);
    ui::Driver d;
    state.ResumeTiming();
    build(d);
    if (GLO.RegisterDone != 1) state.SkipWithError("the register was not completed");
  }
}
BENCHMARK(BM_BuildRegister)->Unit(benchmark::kMillisecond)->Iterations(3);

// The floor of the build: the register's 9,999 rows written by a program on
// SQLite's own API into the freshly made file, one prepared insert in one
// transaction, with the rollback journal and full sync the program uses.
void rawRegister() {
  db::File<numfind::UNUSED> unu;
  db::create(unu);
  const db::Layout& l = unu.layout();
  sqlite3* c = nullptr;
  sqlite3_open_v2(db::findInFolder(l.diskName).c_str(), &c, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, bench::kPlainVfs);
  sqlite3_exec(c, "PRAGMA journal_mode=DELETE; PRAGMA synchronous=FULL; BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
  sqlite3_stmt* st = nullptr;
  sqlite3_prepare_v2(c, db::tableSql(l, "main").insert.c_str(), -1, &st, nullptr);
  const base::Date today = base::Clock::today();
  for (int n = 1; n <= 9999; ++n) {
    db::clear(unu);
    unu.MemberNumber = n;
    const bool used = n % 3 != 0;
    unu.ClipName = used ? "Member" + std::to_string(n) + ", First Mr" : std::string("Free");
    unu.FILECREATED = today;
    unu.ACTIVEYN = used && n % 5 != 0;
    db::bindRecord(st, 1, l, unu.record());
    if (sqlite3_step(st) != SQLITE_DONE) std::abort();
    sqlite3_reset(st);
  }
  sqlite3_finalize(st);
  if (sqlite3_exec(c, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK) std::abort();
  sqlite3_close(c);
}

// Both builds in turns: "ratio" is the register build's time over the raw
// one-transaction build's (the target is at most 2).
void BM_BuildRegisterOverRaw(benchmark::State& state) {
  makeData();
  double layer = 0, plain = 0;
  for (auto _ : state) {
    db::remove(numfind::kRegisterFile);
    ui::Driver d;
    auto t0 = Clock::now();
    build(d);
    auto t1 = Clock::now();
    if (GLO.RegisterDone != 1) state.SkipWithError("the register was not completed");
    db::releaseIdleConnections();
    db::remove(numfind::kRegisterFile);
    auto t2 = Clock::now();
    rawRegister();
    auto t3 = Clock::now();
    layer += std::chrono::duration<double>(t1 - t0).count();
    plain += std::chrono::duration<double>(t3 - t2).count();
  }
  state.counters["ratio"] = plain > 0 ? layer / plain : 0;
  state.counters["build_ms"] = layer * 1000 / double(state.iterations());
  state.counters["raw_ms"] = plain * 1000 / double(state.iterations());
  db::remove(numfind::kRegisterFile);
}
BENCHMARK(BM_BuildRegisterOverRaw)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();

void BM_OpenBrowseOnFullRegister(benchmark::State& state) {
  makeData();
  {
    ui::Driver d;
    if (!db::exists(numfind::kRegisterFile)) build(d);
  }
  for (auto _ : state) {
    state.PauseTiming();
    ui::Driver d;
    state.ResumeTiming();
    d.start(numfind::kBrowseBoth);
    state.PauseTiming();
    if (!d.find("BrowseUsedUnused")) state.SkipWithError("the browse did not open");
    d.window("BrowseUsedUnused");
    d.close();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_OpenBrowseOnFullRegister)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
