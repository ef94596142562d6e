// The member browse over 10,000 members, headless: opening it, changing tab
// (name order to category 3 and back, and category 3 the first time) and a
// page down; beside them the first page of the name order read by a
// seeking query on SQLite's own API (prepared once, the list's columns
// only), the floor the browse is measured against.
//
// Data: 10,000 generated members (every tenth in category 3) in a folder of
// their own (QV_BENCH_DIR, default /tmp).
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <chrono>
#include <cstdlib>
#include <string>

#include "benchdata.h"
#include "common/globals.h"
#include "common/runtime_setup.h"
#include "data/control.h"
#include "data/members.h"
#include "data/use.h"
#include "members/membersbrowse.h"
#include "runtime/db/file.h"
#include "runtime/fiber/scheduler.h"
#include "runtime/ui/driver.h"
#include "runtime/ui/input.h"

namespace {

using namespace qv;
using Clock = std::chrono::steady_clock;

constexpr int kMembers = 10000;

void makeData() {
  static bool done = false;
  if (done) return;
  done = true;
  bench::benchFolder("members");
  int i = 0;
  bench::makeMembers(kMembers, [&i](Members2& m, const bench::SampleMember&) {
    m.Cat[2] = ++i % 10 == 0 ? 1 : 0;
    m.Notes = "Some notes about the member.";
  });
}

struct Desk {
  Desk() {
    makeData();
    InstallRuntimeHooks();
    registerMembersbrowse();
    defaults().REPORTFILTER = "MBR:Active=1";
  }
  ui::Driver driver;
  ui::Window& win() { return driver.window("BrowseMembers"); }
  void open() {
    driver.start("BrowseMembers");
    if (!driver.find("BrowseMembers")) std::abort();
  }
  void close() {
    driver.window("BrowseMembers");
    driver.press("?Close");
  }
};

void BM_MembersOpen(benchmark::State& state) {
  Desk d;
  for (auto _ : state) {
    d.open();
    state.PauseTiming();
    d.close();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_MembersOpen)->Unit(benchmark::kMillisecond);

void BM_MembersChangeTab(benchmark::State& state) {
  Desk d;
  d.open();
  bool category = false;
  for (auto _ : state) {
    category = !category;
    d.driver.tab("?CURRENTTAB", category ? 6 : 1);
  }
  d.close();
}
BENCHMARK(BM_MembersChangeTab)->Unit(benchmark::kMillisecond);

// A tab shown for the first time in this browse: its category is counted
// over the whole file and its page read.
void BM_MembersFirstVisitToATab(benchmark::State& state) {
  Desk d;
  for (auto _ : state) {
    state.PauseTiming();
    d.open();
    state.ResumeTiming();
    d.driver.tab("?CURRENTTAB", 6);
    state.PauseTiming();
    d.close();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_MembersFirstVisitToATab)->Unit(benchmark::kMillisecond);

void BM_MembersPageDown(benchmark::State& state) {
  Desk d;
  d.open();
  int pages = 0;
  for (auto _ : state) {
    if (++pages == 400) {
      state.PauseTiming();
      ui::input::scroll(d.win(), "?MEMBERSLIST", ui::Scroll::Top);
      d.driver.run();
      pages = 0;
      state.ResumeTiming();
    }
    ui::input::scroll(d.win(), "?MEMBERSLIST", ui::Scroll::PageDown);
    d.driver.run();
  }
  d.close();
}
BENCHMARK(BM_MembersPageDown)->Unit(benchmark::kMillisecond);

// The first page of the name order of active members, as a program on
// SQLite's own API would read it for a list: one seeking query on the name
// index, prepared once, reading only the columns the list shows (and those
// its colours depend on) as their own types.
struct RawFirstPage {
  sqlite3* c = nullptr;
  sqlite3_stmt* st = nullptr;
  int rows = 0;
  explicit RawFirstPage(int pageRows) : rows(pageRows) {
    const db::Layout& l = db::layoutOf<Members2>();
    const std::string file = bench::benchFolder("members") + "/members2.tps";
    if (sqlite3_open_v2(file.c_str(), &c, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX, nullptr) != SQLITE_OK)
      std::abort();
    const std::string sql = "SELECT pos, TagMember, LastName, FirstName, MIDDLENAME, SALUTATION, MemberNumber, "
                            "MemberType, Active, HL, SpareDate1 FROM \"" + l.table +
                            "\" WHERE Active=1 AND (LastName<>'' OR FirstName<>'') ORDER BY LastName COLLATE NOCASE, "
                            "FirstName COLLATE NOCASE, pos LIMIT ?1";
    if (sqlite3_prepare_v3(c, sql.c_str(), -1, SQLITE_PREPARE_PERSISTENT, &st, nullptr) != SQLITE_OK) std::abort();
  }
  ~RawFirstPage() {
    sqlite3_finalize(st);
    sqlite3_close(c);
  }
  int read() {
    sqlite3_bind_int(st, 1, rows);
    int n = 0;
    while (sqlite3_step(st) == SQLITE_ROW) {
      for (int col : {0, 1, 6, 8, 9, 10}) benchmark::DoNotOptimize(sqlite3_column_int64(st, col));
      for (int col : {2, 3, 4, 5, 7}) benchmark::DoNotOptimize(sqlite3_column_text(st, col));
      ++n;
    }
    sqlite3_reset(st);
    return n;
  }
};

int pageRows() {
  Desk d;
  d.open();
  const int rows = d.win().list("?MEMBERSLIST").count();
  d.close();
  db::releaseIdleConnections();
  return rows;
}

void BM_MembersFirstPageSqlite(benchmark::State& state) {
  RawFirstPage raw(pageRows());
  for (auto _ : state) benchmark::DoNotOptimize(raw.read());
}
BENCHMARK(BM_MembersFirstPageSqlite)->Unit(benchmark::kMillisecond);

// Both first pages in turns: "ratio" is the browse's (a new tab and back,
// the view reset and read from the start) over the raw query's.
void BM_MembersFirstPageOverRaw(benchmark::State& state) {
  RawFirstPage raw(pageRows());
  Desk d;
  d.open();
  double layer = 0, plain = 0;
  for (auto _ : state) {
    d.driver.tab("?CURRENTTAB", 2);
    auto t0 = Clock::now();
    d.driver.tab("?CURRENTTAB", 1);
    auto t1 = Clock::now();
    if (raw.read() != raw.rows) state.SkipWithError("a short page");
    auto t2 = Clock::now();
    layer += std::chrono::duration<double>(t1 - t0).count();
    plain += std::chrono::duration<double>(t2 - t1).count();
  }
  d.close();
  state.counters["ratio"] = plain > 0 ? layer / plain : 0;
}
BENCHMARK(BM_MembersFirstPageOverRaw)->Unit(benchmark::kMillisecond);

// The same first page in the browse: a new tab and back, the view reset and
// read from the start.
void BM_MembersFirstPageBrowse(benchmark::State& state) {
  Desk d;
  d.open();
  for (auto _ : state) {
    state.PauseTiming();
    d.driver.tab("?CURRENTTAB", 2);
    state.ResumeTiming();
    d.driver.tab("?CURRENTTAB", 1);
  }
  d.close();
}
BENCHMARK(BM_MembersFirstPageBrowse)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
