// A letter run over 10,000 members with a body of a full page against the
// same run with a body of one line, side by side in one run: the body is
// laid out once per run and shared by every page, so the long body should
// cost little more than the short one. The whole run on the headless
// desktop (template pick, name format, 1000 members a tick, fixed metrics,
// the pages handed to the printer), with the page queue's size.
//
// Data: made once in a folder of its own (QV_BENCH_DIR, default /tmp).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <string>

#include "benchdata.h"
#include "common/globals.h"
#include "common/printing.h"
#include "common/reportrun.h"
#include "common/runtime_setup.h"
#include "data/control.h"
#include "data/letters.h"
#include "data/members.h"
#include "data/use.h"
#include "letters/register.h"
#include "runtime/db/file.h"
#include "runtime/fiber/scheduler.h"
#include "runtime/fiber/thread.h"
#include "runtime/report/metrics.h"
#include "runtime/report/pages.h"
#include "runtime/ui/driver.h"

namespace {

using namespace qv;
using Clock = std::chrono::steady_clock;

constexpr int kMembers = 10000;

std::string pageBody() {
  std::string body;
  for (int i = 1; i <= 30; ++i)
    body += "<p>Paragraph " + std::to_string(i) +
            " of the club's letter, long enough to wrap over the width of the body once or twice.</p>";
  return body;
}

void makeData() {
  static bool done = false;
  if (done) return;
  done = true;
  bench::benchFolder("letters");
  InstallRuntimeHooks();
  bench::makeMembers(kMembers, [](Members2& m, const bench::SampleMember& s) {
    m.CITY = "Tessmere";
    m.ZIPCODE = "4001";
    if (s.memberId % 3 == 0) m.ADDRESS2 = "RD 2";
  });
  db::File<Letters> l;
  db::create(l);
  db::open(l);
  l.LetterType = "Line";
  l.LetterBody = "<p>Your subscription is now due.</p>";
  db::add(l);
  l.LetterType = "Page";
  l.LetterBody = pageBody();
  db::add(l);
  db::close(l);
}

double millisecondsSince(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// What the pages of the queue hold: their operations and texts, and the
// laid-out body lines the queue keeps once.
std::size_t queueBytes(const report::PageQueue& q, int blocks) {
  std::size_t bytes = 0;
  for (int i = 0; i < q.size(); ++i) bytes += q.page(i).ops.size() * sizeof(report::Op) + q.page(i).strings.size();
  for (int b = 0; b < blocks; ++b)
    for (const report::RichLine& line : q.block(b).lines) bytes += sizeof line + line.runs.size() * sizeof(report::RichRun);
  return bytes;
}

struct Outcome {
  double ms = 0;
  int pages = 0;
  std::size_t bytes = 0;
};

Outcome letterRun(ui::Driver& d, const char* templ) {
  Outcome o;
  setPrinterOutput([&](const report::PageQueue& q, const std::string&, const report::BetweenPages&) {
    o.pages = q.size();
    int blocks = 0;
    for (int i = 0; i < q.size() && blocks == 0; ++i)
      for (const report::Op& op : q.page(i).ops)
        if (op.kind == report::OpKind::Block) blocks = std::max<int>(blocks, static_cast<int>(op.a) + 1);
    o.bytes = queueBytes(q, blocks);
    return true;
  });
  Clock::time_point start = Clock::now();
  d.start(
      [templ](fiber::Thread& t) {
        use<Letters>(t).LetterType = templ;  // the template browse opens on it
        GLO.RunFlag = 1;
        fiber::call("Rpt_LettersNormal", t);
      },
      "Letters");
  d.press("?PRTLETTERBUT");
  d.answer("&4");
  o.ms = millisecondsSince(start);
  d.answer("&No");
  d.answer("&No");
  setPrinterOutput(nullptr);
  return o;
}

void BM_LetterRunPageBodyAgainstLineBody(benchmark::State& state) {
  makeData();
  registerLetters();
  static report::FixedMetrics metrics;
  setReportMetrics(&metrics);
  defaults().USERNOTWANTPREVIEW = 1;
  defaults().REPORTKEY = "MBR:NameKey";
  defaults().REPORTFILTER = "";
  ui::Driver d;
  Outcome page, line;
  double pageMs = 0, lineMs = 0;
  for (auto _ : state) {
    page = letterRun(d, "Page");
    line = letterRun(d, "Line");
    pageMs += page.ms;
    lineMs += line.ms;
  }
  setReportMetrics(nullptr);
  if (page.pages < kMembers || line.pages < kMembers) state.SkipWithError("not every letter was printed");
  const double n = double(state.iterations());
  state.counters["pages"] = page.pages;
  state.counters["page_body_ms"] = pageMs / n;
  state.counters["line_body_ms"] = lineMs / n;
  state.counters["ratio"] = lineMs > 0 ? pageMs / lineMs : 0;
  state.counters["page_queue_MB"] = double(page.bytes) / (1024.0 * 1024.0);
  state.counters["line_queue_MB"] = double(line.bytes) / (1024.0 * 1024.0);
}
BENCHMARK(BM_LetterRunPageBodyAgainstLineBody)->Unit(benchmark::kMillisecond)->Iterations(2)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
