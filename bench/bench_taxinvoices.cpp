// Large tax invoices for 10,000 members against a plain pass over the same
// members, side by side in one run: the invoice run itself on the headless
// desktop (its questions answered, the template and Select & Sort as
// doubles, 1000 members a tick, fixed metrics, the pages rendered to text a
// page at a time, InvEmail.csv written) and a PassRun that reads the same
// view, works out each member's invoice figures and writes the same
// InvEmail.csv lines. The figure to watch is the ratio (target: within 5).
//
// The second benchmark takes the peak memory of one run over 1,000 and over
// 10,000 members, each in a fresh process of its own started from this
// program (a forked child would carry the benchmark's own memory into both
// figures and hide the run's growth).
//
// Data: made once in a folder of its own (QV_BENCH_DIR, default /tmp).
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <string>

#include "benchdata.h"
#include "common/codes.h"
#include "common/fileuses.h"
#include "common/globals.h"
#include "common/passrun.h"
#include "common/printing.h"
#include "common/reportrun.h"
#include "common/runtime_setup.h"
#include "data/club.h"
#include "data/control.h"
#include "data/csvfiles.h"
#include "data/letters.h"
#include "data/lookups.h"
#include "data/members.h"
#include "data/use.h"
#include "runtime/db/csvfile.h"
#include "runtime/db/file.h"
#include "runtime/fiber/scheduler.h"
#include "runtime/fiber/thread.h"
#include "runtime/report/metrics.h"
#include "runtime/report/pages.h"
#include "runtime/report/text_render.h"
#include "runtime/ui/driver.h"
#include "subscriptions/register.h"
#include "subscriptions/taxinvoicerules.h"
#include "subscriptions/taxinvoices.h"

namespace {

using namespace qv;
using Clock = std::chrono::steady_clock;

constexpr int kMembers = 10000;

template <class R>
void addOne(const std::function<void(R&)>& fill) {
  db::File<R> f;
  db::create(f);
  db::open(f);
  db::clear(f);
  fill(f);
  db::add(f);
  db::close(f);
}

void makeData() {
  static bool done = false;
  if (done) return;
  done = true;
  bench::benchFolder("taxinvoices");
  InstallRuntimeHooks();
  bench::makeMembers(kMembers, [](Members2& m, const bench::SampleMember& s) {
    m.ZIPCODE = "4001";
    if (s.memberId % 3 == 0) m.ADDRESS2 = "RD 2";
    if (s.memberId % 4 == 0) m.EmailAddress = "member@example.org";
  });
  db::File<MTypes> TYP;
  db::create(TYP);
  db::open(TYP);
  for (char type = 'A'; type <= 'F'; ++type) {
    db::clear(TYP);
    TYP.MemberType = std::string(1, type);
    TYP.SUBSCRIPTIONFEE = base::Decimal(50 + 10 * (type - 'A'));
    db::add(TYP);
  }
  db::close(TYP);
  addOne<ClubData>([](ClubData& c) {
    c.RecordNumber = base::Decimal(1);
    c.POSTALADD1 = "PO Box 12";
    c.POSTTOWN = "Tessmere";
    c.GST = "123-456-789";
  });
  addOne<Letters>([](Letters& l) {
    l.LetterType = "Subscription";
    l.LetterBody = "<p>Annual subscription for the year <b>2027/28</b>, due on 1 April.</p><p>Thank you.</p>";
  });
}

double millisecondsSince(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// The last N members by number are chosen in Select & Sort.
int chosen = kMembers;

void PickTemplate(fiber::Thread& t) {
  TakeRequest(t);
  auto& LTR = use<Letters>(t);
  FileUses uses(LTR);
  db::set(LTR);
  db::next(LTR);
  GLO.PrintRunAborted = 0;
  GLO.RunFlag = 0;
  t.CallResponse = RequestCompleted;
}

void Choose(fiber::Thread& t) {
  TakeRequest(t);
  defaults().REPORTKEY = "MBR:MemberKey";
  defaults().REPORTFILTER = "MBR:MemberNumber <= " + std::to_string(chosen);
  t.CallResponse = RequestCompleted;
}

void Nothing(fiber::Thread& t) { TakeRequest(t); }

std::size_t rendered = 0;
int pages = 0;
int pagesWithText = 0;
double renderMs = 0;

// What a run needs besides its data: the procedures, the doubles, the
// metrics and the printer that renders the pages to text.
void prepareRun() {
  registerSubscriptions();
  fiber::registerProcedure("BrowseLetters", PickTemplate);
  fiber::registerProcedure("Win_SelectNSort", Choose);
  // The summary is a run of its own, not part of the invoices' figure.
  fiber::registerProcedure("Rpt_Tax_InvoiceBatchSummary", Nothing);
  static report::FixedMetrics metrics;
  setReportMetrics(&metrics);
  defaults().USERNOTWANTPREVIEW = 1;
  GLO.GST = base::Decimal::fromUnits(150, 1);
  setPrinterOutput([](const report::PageQueue& q, const std::string&, const report::BetweenPages&) {
    const Clock::time_point start = Clock::now();
    // As a printer takes them: a page at a time, the job never held whole.
    pages = q.size();
    rendered = 0;
    pagesWithText = 0;
    report::renderText(q, [](std::string_view page) {
      rendered += page.size();
      pagesWithText += page.empty() ? 0 : 1;
    });
    renderMs += millisecondsSince(start);
    return true;
  });
}

void setUp() {
  makeData();
  prepareRun();
}

void invoiceRun(ui::Driver& d) {
  for (const char* answer : {"&Default", "&Original", "OK", "OK", "No"}) d.script(answer);
  d.start("Rpt_Tax_InvoicesPlus");
}

// What the run does for each member without its pages: the same view, the
// same figures and the same e-mail list lines.
void plainPass(fiber::Thread& t) {
  auto& MBR = use<Members2>(t);
  auto& TYP = use<MTypes>(t);
  auto& CLB = use<ClubData>(t);
  db::CsvFile<INV> INVF;
  db::remove(INVF);
  db::create(INVF);
  db::open(INVF);
  InvoiceValues v;
  invoiceClubDetails(CLB, v);
  TypeFees fees;
  {
    FileUses types(TYP);
    fees.read(TYP);
  }
  PassRun pass(t, "PlainPass", MBR);
  pass.recordsPerTick = 1000;
  pass.order = {.key = &Members2::MEMBERNUMBERKEY};
  pass.record = [&] {
    const base::Decimal fee = fees.fee(MBR, false);
    v.member(MBR, fee, fees.exempt(MBR));
    fillInvoiceLine(INVF, MBR, v.INVOICENUMBER.str(), v.PRINTDATE, v.SUBSCRIPTIONFEE);
    db::add(INVF);
    return PassStep::skip();
  };
  pass.run();
  db::close(INVF);
}

void BM_LargeInvoicesAgainstAPlainPass(benchmark::State& state) {
  setUp();
  renderMs = 0;
  chosen = kMembers;
  ui::Driver d;
  double invoicesMs = 0, passMs = 0;
  for (auto _ : state) {
    Clock::time_point start = Clock::now();
    invoiceRun(d);
    invoicesMs += millisecondsSince(start);
    start = Clock::now();
    d.start(plainPass, "Pass");
    passMs += millisecondsSince(start);
  }
  if (pages != kMembers || pagesWithText != pages) state.SkipWithError("not every invoice was printed");
  const double n = double(state.iterations());
  state.counters["pages"] = pages;
  state.counters["text_bytes"] = double(rendered);
  state.counters["invoices_ms"] = invoicesMs / n;
  state.counters["pass_ms"] = passMs / n;
  state.counters["render_ms"] = renderMs / n;
  state.counters["ratio"] = passMs > 0 ? invoicesMs / passMs : 0;
}
BENCHMARK(BM_LargeInvoicesAgainstAPlainPass)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

// The peak resident memory (kB) of a fresh process running one invoice run
// over `members` members of the benchmark's data folder.
constexpr const char* kChildRun = "QV_BENCH_INVOICE_RUN";

long peakOfOneRun(int members) {
  const pid_t child = fork();
  if (child == 0) {
    ::setenv(kChildRun, (std::to_string(members) + ":" + bench::benchFolder("taxinvoices")).c_str(), 1);
    ::execl("/proc/self/exe", "bench_taxinvoices", static_cast<char*>(nullptr));
    _exit(127);
  }
  int status = 0;
  rusage usage{};
  if (child < 0 || wait4(child, &status, 0, &usage) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
    return -1;
  return usage.ru_maxrss;
}

// The child's side: "<members>:<folder>". It leaves the folder as it found it.
int childRun(const std::string& what) {
  const std::size_t colon = what.find(':');
  if (colon == std::string::npos) return 2;
  chosen = std::stoi(what.substr(0, colon));
  db::setDataFolder(what.substr(colon + 1));
  InstallRuntimeHooks();
  prepareRun();
  {
    ui::Driver d;
    invoiceRun(d);
  }
  db::releaseIdleConnections();
  return pages == chosen && pagesWithText == pages ? 0 : 1;
}

void BM_PeakMemoryAtOneAndTenThousand(benchmark::State& state) {
  setUp();
  long small = 0, large = 0;
  for (auto _ : state) {
    small = peakOfOneRun(1000);
    large = peakOfOneRun(kMembers);
  }
  if (small <= 0 || large <= 0) state.SkipWithError("a run did not print every invoice");
  state.counters["peak_kB_1000"] = double(small);
  state.counters["peak_kB_10000"] = double(large);
  state.counters["ratio"] = small > 0 ? double(large) / double(small) : 0;
}
BENCHMARK(BM_PeakMemoryAtOneAndTenThousand)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  if (const char* what = std::getenv(kChildRun)) return childRun(what);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
