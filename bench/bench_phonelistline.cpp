// The one-line phone list over 10,000 members with 20,000 phone records,
// side by side with a plain pass over the same members and phones that
// looks each member's numbers up and makes the line's fields with no page
// layout: the report should stay within 5x of the plain pass.
//
// Data: made once in a folder of its own (QV_BENCH_DIR, default /tmp).
#include <benchmark/benchmark.h>

#include <string>
#include <unordered_map>

#include "benchdata.h"
#include "common/printing.h"
#include "common/reportrun.h"
#include "common/runtime_setup.h"
#include "data/control.h"
#include "data/members.h"
#include "data/use.h"
#include "reports/members/listings.h"
#include "reports/members/phonetable.h"
#include "runtime/base/text.h"
#include "runtime/db/file.h"
#include "runtime/report/metrics.h"
#include "runtime/report/pages.h"
#include "runtime/ui/driver.h"

namespace {

using namespace qv;

constexpr int kMembers = 10000;

// Every member has a home and a mobile number.
void makeData() {
  static bool done = false;
  if (done) return;
  done = true;
  bench::benchFolder("phonelistline");
  InstallRuntimeHooks();
  bench::makeMembersWithPhones(kMembers, [](const bench::SampleMember&) { return 2; });
}

void BM_PhoneListSingleLine(benchmark::State& state) {
  makeData();
  static report::FixedMetrics metrics;
  setReportMetrics(&metrics);
  defaults().USERNOTWANTPREVIEW = 1;
  defaults().REPORTKEY = "MBR:NameKey";
  defaults().REPORTFILTER = "";
  int pages = 0;
  setPrinterOutput([&](const report::PageQueue& q, const std::string&, const report::BetweenPages&) {
    pages = q.size();
    return true;
  });
  ui::Driver d;
  for (auto _ : state) {
    d.start([](fiber::Thread& t) { Rpt_PhoneListSingleLine(t); }, "Report");
    d.answer("Yes");
    d.dialog("Bench");
  }
  setPrinterOutput(nullptr);
  setReportMetrics(nullptr);
  if (pages == 0) state.SkipWithError("nothing was printed");
  state.counters["pages"] = pages;
}
BENCHMARK(BM_PhoneListSingleLine)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

// The same members and phones read and the same fields made, no report.
void BM_PlainPassSameFields(benchmark::State& state) {
  makeData();
  std::size_t chars = 0;
  for (auto _ : state) {
    db::File<Members2> m;
    db::File<MPhones> p;
    db::open(m);
    db::open(p);
    db::send(m, "QUICKSCAN=on");
    db::send(p, "QUICKSCAN=on");
    auto table = memberreports::readPhoneTable(p);
    db::set(m, Members2::NameKey);
    while (db::next(m) == 0) {
      std::string name = std::string(base::clip(base::leftTrim(m.LastName.str()))) + ", " +
                         std::string(base::clip(m.FirstName.str()));
      auto it = table->find(m.MemberNumber);
      std::string line = name + ' ' + std::to_string(m.MemberNumber);
      if (it != table->end()) line += ' ' + it->second.home + ' ' + it->second.work + ' ' + it->second.mobile;
      line += ' ' + m.EmailAddress.str();
      chars += line.size();
    }
    db::close(p);
    db::close(m);
  }
  benchmark::DoNotOptimize(chars);
}
BENCHMARK(BM_PlainPassSameFields)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
