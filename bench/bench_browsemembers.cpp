// The member browse over 10,000 members, headless: opening it, changing tab
// (name order to category 3 and back, and category 3 the first time) and a
// page down; beside them the first page of the name order read by a
// seeking query on SQLite's own API, the floor the browse is measured
// against.
//
// Data: 10,000 generated members (every tenth in category 3) in a folder of
// their own (QV_BENCH_DIR, default /tmp).
#include <benchmark/benchmark.h>
#include <sqlite3.h>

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
// SQLite's own API would read it: one seeking query on the name index.
void BM_MembersFirstPageSqlite(benchmark::State& state) {
  Desk d;
  d.open();
  const int rows = d.win().list("?MEMBERSLIST").count();
  d.close();
  db::releaseIdleConnections();
  sqlite3* c = nullptr;
  const std::string file = bench::benchFolder("members") + "/members2.tps";
  if (sqlite3_open_v2(file.c_str(), &c, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK)
    std::abort();
  std::string table;
  sqlite3_stmt* t = nullptr;
  sqlite3_prepare_v2(c, "SELECT name FROM sqlite_master WHERE type='table' AND name NOT LIKE 'sqlite%' AND name <> 'qv_meta'", -1, &t,
                     nullptr);
  if (sqlite3_step(t) == SQLITE_ROW) table = reinterpret_cast<const char*>(sqlite3_column_text(t, 0));
  sqlite3_finalize(t);
  std::string sql = "SELECT * FROM \"" + table +
                    "\" WHERE Active=1 AND (LastName<>'' OR FirstName<>'') ORDER BY LastName COLLATE NOCASE, "
                    "FirstName COLLATE NOCASE, pos LIMIT ?";
  for (auto _ : state) {
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(c, sql.c_str(), -1, &st, nullptr) != SQLITE_OK) {
      state.SkipWithError(sqlite3_errmsg(c));
      break;
    }
    sqlite3_bind_int(st, 1, rows);
    int n = 0;
    while (sqlite3_step(st) == SQLITE_ROW) {
      for (int col = 0; col < sqlite3_column_count(st); ++col) benchmark::DoNotOptimize(sqlite3_column_text(st, col));
      ++n;
    }
    sqlite3_finalize(st);
    benchmark::DoNotOptimize(n);
  }
  sqlite3_close(c);
}
BENCHMARK(BM_MembersFirstPageSqlite)->Unit(benchmark::kMillisecond);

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
