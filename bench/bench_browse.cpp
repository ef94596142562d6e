// The browse over 10,000 members, headless: opening it (first page, count
// and key stops), a page down, a drag of the thumb to the middle and a
// change of order. Each also reports the rows the browse read from its view
// (rows_read), which stays within two pages of 20 rows without a filter.
//
// Data: 10,000 generated members in a folder of their own (QV_BENCH_DIR,
// default /tmp), in the program's Members2 layout.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>

#include "benchdata.h"
#include "common/browse.h"
#include "common/fileuses.h"
#include "common/runtime_setup.h"
#include "data/members.h"
#include "data/use.h"
#include "runtime/db/file.h"
#include "runtime/fiber/scheduler.h"
#include "runtime/ui/driver.h"
#include "runtime/ui/input.h"

namespace {

using namespace qv;

constexpr int kMembers = 10000, kPageRows = 20;

void makeData() {
  static bool done = false;
  if (done) return;
  done = true;
  bench::benchFolder("browse");
  bench::makeMembers(kMembers,
                     [](Members2& m, const bench::SampleMember&) { m.Notes = "Some notes about the member."; });
}

const ViewOrder kByName{.key = &Members2::NameKey, .thumb = ThumbStops::Keys};
const ViewOrder kByNumber{.key = &Members2::MEMBERNUMBERKEY, .thumb = ThumbStops::Numbers};

BrowseCore* theBrowse = nullptr;

// A member list as the member browse shows it: seven columns, a page of 20.
void BenchBrowse(fiber::Thread& t) {
  auto& MBR = use<Members2>(t);
  FileUses uses(MBR);
  ui::Window w("BenchBrowse", "Browse Members", ui::WindowKind::MdiChild);
  ui::List& list = w.list("?List", "12L|I60L|M80L|M25L|M20L|M20C|M60L|M");
  list.pageRows(kPageRows);
  w.button("?Order", "&Order");
  w.button("?Close", "Cl&ose");
  Browse<Members2> browse(t, w, "?List", MBR);
  browse.row = [&](ui::Row& r) {
    for (ui::Value v : {ui::Value(std::int64_t(MBR.TagMember)), ui::Value(MBR.LastName.str()),
                        ui::Value(MBR.FirstName.str()), ui::Value(MBR.MIDDLENAME.str()),
                        ui::Value(MBR.SALUTATION.str()), ui::Value(std::int64_t(MBR.MemberNumber)),
                        ui::Value(MBR.MemberType.str())})
      r.cells.emplace_back().value = std::move(v);
    if (!MBR.Active) r.cells[1].colours.text = 8421504;
  };
  browse.setOrder(kByName);
  if (!w.open()) return;
  browse.start();
  theBrowse = &browse;
  bool byName = true;
  while (auto e = w.accept()) {
    if (browse.take(e)) continue;
    if (e.accepted("?Order")) {
      byName = !byName;
      browse.setOrder(byName ? kByName : kByNumber);
    } else if (e.accepted("?Close")) {
      w.close();
    }
  }
  theBrowse = nullptr;
}

struct Desk {
  Desk() {
    makeData();
    InstallRuntimeHooks();
    fiber::registerProcedure("BenchBrowse", BenchBrowse);
  }
  ui::Driver driver;
  void open() {
    driver.start("BenchBrowse");
    if (!theBrowse) std::abort();
  }
  void close() {
    driver.window("BenchBrowse");
    driver.press("?Close");
  }
  void scroll(ui::Scroll how, int thumb = 0) {
    ui::input::scroll(driver.window("BenchBrowse"), "?List", how, thumb);
    driver.run();
  }
};

void report(benchmark::State& state, std::uint64_t rows, std::int64_t ops) {
  state.counters["rows_read"] = benchmark::Counter(double(rows) / double(ops ? ops : 1));
}

void BM_BrowseOpen(benchmark::State& state) {
  Desk d;
  std::uint64_t rows = 0;
  for (auto _ : state) {
    d.open();
    rows += theBrowse->rowsRead();
    benchmark::DoNotOptimize(theBrowse->records());
    state.PauseTiming();
    d.close();
    state.ResumeTiming();
  }
  report(state, rows, state.iterations());
}
BENCHMARK(BM_BrowseOpen)->Unit(benchmark::kMillisecond);

void BM_BrowsePageDown(benchmark::State& state) {
  Desk d;
  d.open();
  std::uint64_t rows = 0;
  int pages = 0;
  for (auto _ : state) {
    if (++pages == 400) {  // nearly at the bottom: back to the top
      state.PauseTiming();
      d.scroll(ui::Scroll::Top);
      pages = 0;
      state.ResumeTiming();
    }
    std::uint64_t before = theBrowse->rowsRead();
    d.scroll(ui::Scroll::PageDown);
    rows += theBrowse->rowsRead() - before;
  }
  report(state, rows, state.iterations());
  d.close();
}
BENCHMARK(BM_BrowsePageDown)->Unit(benchmark::kMillisecond);

void BM_BrowseThumbToMiddle(benchmark::State& state) {
  Desk d;
  d.open();
  std::uint64_t rows = 0;
  for (auto _ : state) {
    state.PauseTiming();
    d.scroll(ui::Scroll::Top);
    std::uint64_t before = theBrowse->rowsRead();
    state.ResumeTiming();
    d.scroll(ui::Scroll::Drag, 50);
    rows += theBrowse->rowsRead() - before;
  }
  report(state, rows, state.iterations());
  d.close();
}
BENCHMARK(BM_BrowseThumbToMiddle)->Unit(benchmark::kMillisecond);

// Name order to number order and back: the view reset, count and stops
// rebuilt, the first page read.
void BM_BrowseChangeOrder(benchmark::State& state) {
  Desk d;
  d.open();
  std::uint64_t rows = 0;
  for (auto _ : state) {
    std::uint64_t before = theBrowse->rowsRead();
    d.driver.press("?Order");
    benchmark::DoNotOptimize(theBrowse->records());
    rows += theBrowse->rowsRead() - before;
  }
  report(state, rows, state.iterations());
  d.close();
}
BENCHMARK(BM_BrowseChangeOrder)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
