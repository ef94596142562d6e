// The phone directory over 10,000 members with 15,000 phone records: the
// procedure itself on the headless desktop, its view joining every member
// to its phones in name order, 25 rows a tick, the pages laid out with
// fixed metrics and handed to a printer that keeps nothing.
//
// Data: made once in a folder of its own (QV_BENCH_DIR, default /tmp).
#include <benchmark/benchmark.h>

#include <string>

#include "benchdata.h"
#include "common/printing.h"
#include "common/reportrun.h"
#include "common/runtime_setup.h"
#include "data/control.h"
#include "data/members.h"
#include "data/use.h"
#include "members/memberslists.h"
#include "runtime/db/file.h"
#include "runtime/report/metrics.h"
#include "runtime/report/pages.h"
#include "runtime/ui/driver.h"

namespace {

using namespace qv;

constexpr int kMembers = 10000;

// Every member has a home number, every second one a mobile as well.
void makeData() {
  static bool done = false;
  if (done) return;
  done = true;
  bench::benchFolder("phonebook");
  InstallRuntimeHooks();
  bench::makeMembersWithPhones(
      kMembers, [](const bench::SampleMember& s) { return s.memberId % 2 ? 2 : 1; },
      [](Members2& m, const bench::SampleMember&) { m.ZIPCODE = "4001"; });
}

void BM_PhoneBook(benchmark::State& state) {
  makeData();
  static report::FixedMetrics metrics;
  setReportMetrics(&metrics);
  defaults().USERNOTWANTPREVIEW = 1;
  int pages = 0;
  setPrinterOutput([&](const report::PageQueue& q, const std::string&, const report::BetweenPages&) {
    pages = q.size();
    return true;
  });
  ui::Driver d;
  for (auto _ : state) {
    d.start([](fiber::Thread& t) { Rpt_PhoneBook(t); }, "Report");
    d.dialog("Bench");
  }
  setPrinterOutput(nullptr);
  setReportMetrics(nullptr);
  if (pages == 0) state.SkipWithError("nothing was printed");
  state.counters["pages"] = pages;
  state.counters["members/s"] =
      benchmark::Counter(double(kMembers) * double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_PhoneBook)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
