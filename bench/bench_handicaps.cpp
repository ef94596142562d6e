// The handicaps over 10,000 members, headless.
//
// A tab change of the handicap browse to its name tab (the member count
// over the tab's key and filter, the thumb's stops and the first page), the
// first time the tab is shown in that window, against a raw side on SQLite's own API that walks the same
// index with its predicate, tests the filter in C (filters never reach
// SQL), takes the first and last values for the stops and seeks the first
// page. And the list by name, the whole report to a printer that keeps
// nothing, against a raw side on SQLite's own API that reads the same rows
// by name, tests the filter in C and writes the line's fields as text. Each
// pair is timed in turns in one run; "ratio" is the kit's time over the raw
// one.
//
// Data: made once in a folder of its own (QV_BENCH_DIR, default /tmp).
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "benchdata.h"
#include "rawprocess.h"
#include "turns.h"
#include "rawsqlite.h"
#include "club/club.h"
#include "club/register.h"
#include "common/printing.h"
#include "common/reportrun.h"
#include "common/runtime_setup.h"
#include "data/control.h"
#include "data/members.h"
#include "data/use.h"
#include "runtime/base/picture.h"
#include "runtime/db/file.h"
#include "runtime/db/view.h"
#include "runtime/report/metrics.h"
#include "runtime/report/pages.h"
#include "runtime/ui/driver.h"
#include "runtime/ui/list.h"

namespace {

using namespace qv;
using Clock = std::chrono::steady_clock;

constexpr int kMembers = 10000;

// Seven in ten validated; scores from -4 to 35, every twentieth 0 without a
// date, every third with a text.
void makeData() {
  static bool done = false;
  if (done) return;
  done = true;
  bench::benchFolder("handicaps");
  int i = 0;
  bench::makeMembers(kMembers, [&i](Members2& m, const bench::SampleMember& s) {
    ++i;
    m.HCap_Active = i % 10 < 7 ? 1 : 0;
    m.HandicapNumber = i % 20 == 0 ? 0 : i % 40 - 4;
    m.HandicapDate = i % 20 == 0 ? 0 : s.dateJoined + i % 300;
    if (i % 3 == 0) m.HandicapString = std::to_string(i % 36) + "A";
  });
}

struct Desk {
  Desk() {
    makeData();
    InstallRuntimeHooks();
    registerClub();
  }
  ui::Driver driver;
  ui::Window& win() { return driver.window("BrowseHandicaps"); }
  void open() {
    driver.start("BrowseHandicaps");
    if (!driver.find("BrowseHandicaps")) std::abort();
  }
  void close() {
    driver.window("BrowseHandicaps");
    driver.press("?Close");
  }
};

// The name tab as a raw reader would fill it: the members of the name
// key's index (its predicate) in its order, validated ones counted, the
// first and last names for the stops, then the first page sought again.
struct RawNameTab {
  sqlite3* c = nullptr;
  sqlite3_stmt *walk = nullptr, *page = nullptr;
  int rows = 0;
  explicit RawNameTab(int pageRows) : rows(pageRows) {
    const std::string table = db::layoutOf<Members2>().table;
    const std::string file = bench::benchFolder("handicaps") + "/members2.tps";
    if (sqlite3_open_v2(file.c_str(), &c, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX, bench::kPlainVfs) != SQLITE_OK)
      std::abort();
    const std::string where = " FROM \"" + table + "\" WHERE (LastName<>'' OR FirstName<>'') ";
    const std::string order = " ORDER BY LastName COLLATE NOCASE, FirstName COLLATE NOCASE, pos";
    std::string sql = "SELECT HCap_Active, LastName" + where + order;
    if (sqlite3_prepare_v3(c, sql.c_str(), -1, SQLITE_PREPARE_PERSISTENT, &walk, nullptr) != SQLITE_OK) std::abort();
    sql =
        "SELECT pos, HCap_Active, HandicapNumber, HandicapString, HandicapDate, MemberNumber, LastName, FirstName, "
        "SALUTATION" +
        where + order;
    if (sqlite3_prepare_v3(c, sql.c_str(), -1, SQLITE_PREPARE_PERSISTENT, &page, nullptr) != SQLITE_OK) std::abort();
  }
  ~RawNameTab() {
    sqlite3_finalize(walk);
    sqlite3_finalize(page);
    sqlite3_close(c);
  }
  std::int64_t read() {
    std::int64_t count = 0;
    std::string first, last;
    while (sqlite3_step(walk) == SQLITE_ROW) {
      if (sqlite3_column_int(walk, 0) != 1) continue;
      last = reinterpret_cast<const char*>(sqlite3_column_text(walk, 1));
      if (count++ == 0) first = last;
    }
    sqlite3_reset(walk);
    benchmark::DoNotOptimize(first.size() + last.size());
    int n = 0;
    while (n < rows && sqlite3_step(page) == SQLITE_ROW) {
      if (sqlite3_column_int(page, 1) != 1) continue;
      for (int col : {0, 2, 4, 5}) benchmark::DoNotOptimize(sqlite3_column_int64(page, col));
      for (int col : {3, 6, 7, 8}) benchmark::DoNotOptimize(sqlite3_column_text(page, col));
      ++n;
    }
    sqlite3_reset(page);
    return count;
  }
};

void BM_HandicapTabChangeOverRaw(benchmark::State& state) {
  Desk d;
  d.open();
  const int rows = d.win().list("?Browse:1").count();
  d.close();
  RawNameTab raw(rows);
  raw.read();  // once untimed first
  double layer = 0, plain = 0;
  std::int64_t counted = 0;
  for (auto _ : state) {
    state.PauseTiming();
    d.open();  // on the score tab
    state.ResumeTiming();
    auto t0 = Clock::now();
    d.driver.tab("?CurrentTab", 4);  // counted, stops and first page, never shown before
    auto t1 = Clock::now();
    counted = raw.read();
    auto t2 = Clock::now();
    layer += std::chrono::duration<double>(t1 - t0).count();
    plain += std::chrono::duration<double>(t2 - t1).count();
    state.PauseTiming();
    const std::string shown = d.win()["?LOC:MEMBERSDISPLAYED"].screen();
    std::string digits;
    for (char ch : shown)
      if (ch >= '0' && ch <= '9') digits += ch;
    const bool same = !digits.empty() && std::stoll(digits) == counted;
    d.close();
    state.ResumeTiming();
    if (!same) {
      static std::string why;
      why = "the browse and the raw side count differently: " + shown + " " + std::to_string(counted);
      state.SkipWithError(why.c_str());
      break;
    }
  }
  state.counters["members"] = double(counted);
  state.counters["browse_ms"] = layer * 1000 / double(state.iterations());
  state.counters["raw_ms"] = plain * 1000 / double(state.iterations());
  state.counters["ratio"] = plain > 0 ? layer / plain : 0;
}
BENCHMARK(BM_HandicapTabChangeOverRaw)->Unit(benchmark::kMillisecond)->Iterations(20)->UseRealTime();

// The list by name's work on SQLite's own API: the members by name (the
// key's condition in SQL), the validated ones kept by a test on each row
// read (filters never reach SQL), each line's fields written as text.
struct RawByName {
  bench::RawFile mbr{bench::benchFolder("handicaps") + "/members2.tps"};
  sqlite3_stmt* st = mbr.prepare(
      "SELECT HCap_Active, HandicapNumber, HandicapString, HandicapDate, LastName, FirstName, MIDDLENAME, SALUTATION, "
      "MemberNumber, Active, DateJoin FROM \"" + db::layoutOf<Members2>().table + "\" WHERE " +
      bench::keyCondition<Members2>(Members2::NameKey) + " ORDER BY LastName COLLATE NOCASE, FirstName COLLATE NOCASE, pos");
  std::int64_t run() {
    std::int64_t n = 0;
    std::size_t chars = 0;
    char line[320];
    while (sqlite3_step(st) == SQLITE_ROW) {
      if (sqlite3_column_int(st, 0) != 1) continue;
      const int active = sqlite3_column_int(st, 9);
      chars += std::size_t(std::snprintf(line, sizeof line, "%5d %s %d %.50s, %s %s %s %04d %s %d\n",
                                         sqlite3_column_int(st, 1), sqlite3_column_text(st, 2), sqlite3_column_int(st, 3),
                                         sqlite3_column_text(st, 4), sqlite3_column_text(st, 5),
                                         sqlite3_column_text(st, 6), sqlite3_column_text(st, 7),
                                         sqlite3_column_int(st, 8), active == 1 ? "Active" : active == 0 ? "Inactive" : "",
                                         sqlite3_column_int(st, 10)));
      ++n;
    }
    sqlite3_reset(st);
    benchmark::DoNotOptimize(chars);
    return n;
  }
};

void BM_HandicapListByNameOverRaw(benchmark::State& state) {
  makeData();
  InstallRuntimeHooks();
  registerClub();
  static report::FixedMetrics metrics;
  setReportMetrics(&metrics);
  defaults().USERNOTWANTPREVIEW = 1;
  int pages = 0;
  setPrinterOutput([&](const report::PageQueue& q, const std::string&, const report::BetweenPages&) {
    pages = q.size();
    return true;
  });
  ui::Driver d;
  // The raw side in a process of its own.
  bench::RawProcess raw(bench::rawSide<RawByName>([](RawByName& r, std::string& out) {
    out = std::to_string(r.run());
  }));
  bench::Turns turns;
  std::int64_t listed = 0;
  for (auto _ : state) {
    pages = 0;
    turns.time(0, [&] {
      d.start("Rpt_HC_ByName");
      d.dialog("Bench");
    });
    const bench::RawProcess::Result r = raw.run();
    turns.add(1, r.ms, r.cpuMs);
    listed = std::stoll(r.out);
  }
  setPrinterOutput(nullptr);
  setReportMetrics(nullptr);
  if (pages == 0 || listed == 0) state.SkipWithError("nothing was printed");
  state.counters["pages"] = pages;
  state.counters["members"] = double(listed);
  turns.report(state, "report", "raw");
}
BENCHMARK(BM_HandicapListByNameOverRaw)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
