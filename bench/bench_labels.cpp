// Mailing labels for 10,000 members against a plain pass over the same
// members, side by side in one run: the label run itself on the headless
// desktop (layout pick, name format and reminder answered, 1000 members a
// tick, two labels across and seven down, fixed metrics, the pages written
// out by the text renderer) and a PassRun that reads the same view and
// does nothing with each member. The figure to watch is the ratio.
//
// Data: made once in a folder of its own (QV_BENCH_DIR, default /tmp).
#include <benchmark/benchmark.h>

#include <chrono>
#include <string>

#include "benchdata.h"
#include "common/callargument.h"
#include "common/passrun.h"
#include "common/printing.h"
#include "common/reportrun.h"
#include "common/runtime_setup.h"
#include "data/control.h"
#include "data/letters.h"
#include "data/members.h"
#include "data/use.h"
#include "letters/labelgeometry.h"
#include "letters/register.h"
#include "runtime/db/file.h"
#include "runtime/report/metrics.h"
#include "runtime/report/pages.h"
#include "runtime/report/text_render.h"
#include "runtime/ui/driver.h"

namespace {

using namespace qv;
using Clock = std::chrono::steady_clock;

constexpr int kMembers = 10000;

void makeData() {
  static bool done = false;
  if (done) return;
  done = true;
  bench::benchFolder("labels");
  InstallRuntimeHooks();
  bench::makeMembers(kMembers, [](Members2& m, const bench::SampleMember& s) {
    m.CITY = "Tessmere";
    m.ZIPCODE = "4001";
    if (s.memberId % 3 == 0) m.ADDRESS2 = "RD 2";
  });
  db::File<Labels> l;
  db::create(l);
  db::open(l);
  l.LabelType = "Avery L7163";
  primeLabelDefaults(l);
  db::add(l);
  db::close(l);
}

double millisecondsSince(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

void BM_MailingLabelsAgainstAPlainPass(benchmark::State& state) {
  makeData();
  registerTemplatesAndLabels();
  static report::FixedMetrics metrics;
  setReportMetrics(&metrics);
  defaults().USERNOTWANTPREVIEW = 1;
  defaults().REPORTKEY = "MBR:NameKey";
  std::size_t rendered = 0;
  int pages = 0;
  setPrinterOutput([&](const report::PageQueue& q, const std::string&, const report::BetweenPages&) {
    pages = q.size();
    rendered = report::renderText(q).size();
    return true;
  });
  ui::Driver d;
  double labelsMs = 0, passMs = 0;
  for (auto _ : state) {
    Clock::time_point start = Clock::now();
    d.start([](fiber::Thread& t) { CallWithArgument("Rpt_LabelsMailing", t, 0); }, "Labels");
    d.press("?SELECT:2");
    d.answer("&3.");
    d.answer("&Print");
    d.dialog("Bench");
    labelsMs += millisecondsSince(start);

    start = Clock::now();
    d.start(
        [](fiber::Thread& t) {
          auto& MBR = use<Members2>(t);
          PassRun pass(t, "PlainPass", MBR);
          pass.recordsPerTick = 1000;
          pass.order = {.key = &Members2::NameKey};
          pass.record = [] { return PassStep::skip(); };
          pass.run();
        },
        "Pass");
    passMs += millisecondsSince(start);
  }
  setPrinterOutput(nullptr);
  setReportMetrics(nullptr);
  if (pages == 0) state.SkipWithError("nothing was printed");
  const double n = double(state.iterations());
  state.counters["pages"] = pages;
  state.counters["text_bytes"] = double(rendered);
  state.counters["labels_ms"] = labelsMs / n;
  state.counters["pass_ms"] = passMs / n;
  state.counters["ratio"] = passMs > 0 ? labelsMs / passMs : 0;
}
BENCHMARK(BM_MailingLabelsAgainstAPlainPass)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
