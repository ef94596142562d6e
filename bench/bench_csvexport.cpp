// The CSV exports over 10,000 members and 100,000 receipts, each beside a
// pass of the kit over the same records that writes nothing (the ratio is
// what the exports add); the CSV viewer's loading of a 100,000-line file
// beside reading it with the text-line reader, and its search for a word on
// the last line beside a plain scan that folds case the same way.
//
// The viewer's pairs run as many times as the library asks, so that the
// first run's fresh memory (which ever side comes first pays for it) does
// not weigh on one side only.
//
// The exports run as procedures on the headless desktop, the viewer they
// call replaced by one that only closes. Data: made once in a folder of its
// own (QV_BENCH_DIR, default /tmp).
#include <benchmark/benchmark.h>

#include <fstream>
#include <string>
#include <vector>

#include "benchdata.h"
#include "common/globals.h"
#include "common/passrun.h"
#include "common/runtime_setup.h"
#include "common/textlines.h"
#include "data/control.h"
#include "data/lookups.h"
#include "data/members.h"
#include "data/receipts.h"
#include "data/use.h"
#include "letters/csvexports.h"
#include "letters/register.h"
#include "runtime/base/text.h"
#include "runtime/base/textfile.h"
#include "runtime/db/file.h"
#include "runtime/fiber/scheduler.h"
#include "runtime/ui/driver.h"
#include "runtime/ui/list.h"
#include "runtime/ui/window.h"

namespace {

using namespace qv;

constexpr int kMembers = 10000;
constexpr int kReceipts = 100000;
constexpr int kLines = 100000;

void makeData() {
  static bool done = false;
  if (done) return;
  done = true;
  bench::benchFolder("csvexport");
  InstallRuntimeHooks();
  registerCsvExports();
  fiber::registerProcedure("Win_ViewCSVFile", [](fiber::Thread&) {});
  bench::makeMembers(kMembers, [](Members2& m, const bench::SampleMember& s) {
    m.EmailAddress = s.firstName + "@example.nz";
    m.SALUTATION = "Mr";
  });
  db::File<MTypes> t;
  db::create(t);
  db::open(t);
  for (const char* type : {"A", "B", "C", "D", "E", "F"}) {
    db::clear(t);
    t.MemberType = type;
    t.SUBSCRIPTIONFEE = base::Decimal(120);
    db::add(t);
  }
  db::close(t);
  db::File<SubsRC> r;
  db::create(r);
  db::open(r);
  db::begin({&r});
  for (int n = 1; n <= kReceipts; ++n) {
    db::clear(r);
    r.MemberID = n % kMembers + 1;
    r.MemberNumber = n % kMembers + 1;
    r.ReceiptNumber = n;
    r.DatePaid = 80000 + n % 365;
    r.TimePaid = n;
    r.MemberName = "Member, Number " + std::to_string(n);
    r.MemberType = "A";
    r.CashCheque = "Cash";
    r.DESCRIPTION = "Subscription";
    r.Amount = base::Decimal::fromUnits(4550, 2);
    db::add(r);
  }
  db::commit();
  db::close(r);
  defaults().REPORTKEY = "MBR:NameKey";
}

// Runs an export to its (empty) viewer, answering its questions.
void runExport(benchmark::State& state, CsvKind kind, const char* procedure) {
  makeData();
  ui::Driver d;
  for (auto _ : state) {
    GLO.CSVKind = kind;
    GLO.SelectionAccepted = 1;
    GLO.MEMBERNUMBERCSV = GLO.LASTNAMECSV = GLO.FIRSTNAMECSV = 1;
    d.start(procedure);
    while (d.question()) d.answer("1");
  }
  state.counters["written"] = GLO.COUNT;
}

void BM_ExportData(benchmark::State& s) { runExport(s, CsvKind::Export, "ProcessCreateMembersCSV"); }
void BM_MailMerge(benchmark::State& s) { runExport(s, CsvKind::MailMerge, "ProcessCreateMembersCSV"); }
void BM_ReceiptsCSV(benchmark::State& s) { runExport(s, CsvKind::SubsReceipts, "ProcessSubReceiptsCSV"); }
BENCHMARK(BM_ExportData)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(BM_MailMerge)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(BM_ReceiptsCSV)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

// The kit's pass over the same records in the same order, writing nothing.
template <class R>
void plainPass(benchmark::State& state, ViewOrder order) {
  makeData();
  ui::Driver d;
  std::int64_t read = 0;
  for (auto _ : state) {
    d.start(
        [&](fiber::Thread& t) {
          auto& f = use<R>(t);
          PassRun pass(t, "PlainPass", f);
          pass.order = order;
          pass.watchWrites = false;
          pass.record = [] { return PassStep::skip(); };
          pass.run();
          read = pass.counts().read;
        },
        "PlainPass");
  }
  state.counters["read"] = double(read);
}

void BM_PlainPassMembers(benchmark::State& s) { plainPass<Members2>(s, {.key = &Members2::NameKey}); }
void BM_PlainPassReceipts(benchmark::State& s) { plainPass<SubsRC>(s, {.key = &SubsRC::ReceiptNumberKey}); }
BENCHMARK(BM_PlainPassMembers)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(BM_PlainPassReceipts)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

const std::string& lineFile() {
  static std::string path;
  if (!path.empty()) return path;
  makeData();
  path = bench::benchFolder("csvexport") + "/lines.csv";
  std::ofstream out(path, std::ios::binary);
  for (int n = 1; n <= kLines; ++n)
    out << "\"Member " << n << "\",\"member" << n << "@example.nz\"\r\n";
  out << "\"Last Needle\",\"end\"\r\n";
  return path;
}

void BM_ViewerLoad(benchmark::State& state) {
  const std::string& path = lineFile();
  ui::Driver d;
  std::size_t lines = 0;
  for (auto _ : state) {
    std::vector<std::string> got;
    d.start([&](fiber::Thread& t) { LoadTextLines(t, path, got); }, "Load");
    lines = got.size();
  }
  state.counters["lines"] = double(lines);
}
BENCHMARK(BM_ViewerLoad)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_PlainRead(benchmark::State& state) {
  const std::string& path = lineFile();
  std::size_t lines = 0;
  for (auto _ : state) {
    base::TextReader in;
    in.open(path);
    std::vector<std::string> got;
    std::string line;
    while (in.readLine(line)) got.push_back(line);
    lines = got.size();
  }
  state.counters["lines"] = double(lines);
}
BENCHMARK(BM_PlainRead)->Unit(benchmark::kMillisecond)->UseRealTime();

std::vector<std::string> loaded() {
  std::vector<std::string> lines;
  base::TextReader in;
  in.open(lineFile());
  std::string line;
  while (in.readLine(line)) lines.push_back(line);
  return lines;
}

// The window and its list are made outside the timing: the search alone,
// from the first line, as Find does it.
void BM_ViewerSearch(benchmark::State& state) {
  const std::vector<std::string> lines = loaded();
  ui::Driver d;
  int found = 0;
  for (auto _ : state) {
    state.PauseTiming();
    d.start(
        [&](fiber::Thread&) {
          ui::Window w("Search", "Search", ui::WindowKind::Window);
          ui::List& list = w.list("?List", "100L|M@s255@");
          if (!w.open()) return;
          FillTextList(list, lines);
          state.ResumeTiming();
          SearchTextLines(w, list, lines, {.text = "needle"});
          found = list.selected();
          state.PauseTiming();
        },
        "Search");
    state.ResumeTiming();
  }
  state.counters["found at"] = found;
}
BENCHMARK(BM_ViewerSearch)->Unit(benchmark::kMillisecond)->UseRealTime();

// The same scan: both sides folded to capitals, line by line.
void BM_PlainSearch(benchmark::State& state) {
  const std::vector<std::string> lines = loaded();
  std::size_t found = 0;
  for (auto _ : state) {
    const std::string needle = base::upper("needle");
    for (std::size_t i = 0; i < lines.size(); ++i)
      if (base::upper(lines[i]).find(needle) != std::string::npos) {
        found = i + 1;
        break;
      }
    benchmark::DoNotOptimize(found);
  }
  state.counters["found at"] = double(found);
}
BENCHMARK(BM_PlainSearch)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
