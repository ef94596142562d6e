// Report engine: a one-line-per-member list of 10,000 members, read in name
// order through the record layer's view, laid out into pages (rendered as
// text) against a plain pass reading the same view that formats the same
// values, and painting the first page of the list as the preview does.
// The product's own member list (the low detail list, run as the procedure)
// also runs in turns with a program on SQLite's own API that writes the
// list's very text, page by page, byte for byte (checked before a time
// counts): BM_ListOverRaw's "ratio", the median list over the median raw
// program, is the figure to watch (target: 2).
//
// Data: 10,000 generated members in a folder of their own (QV_BENCH_DIR,
// default /tmp).
#include <benchmark/benchmark.h>

#include <malloc.h>

#include <QGuiApplication>
#include <QImage>
#include <algorithm>
#include <chrono>
#include <cstdlib>

#include "benchdata.h"
#include "rawlists.h"
#include "common/runtime_setup.h"
#include "data/members.h"
#include "reports/members/memberreports.h"
#include "runtime/db/file.h"
#include "runtime/db/view.h"
#include "runtime/report/engine.h"
#include "runtime/report/paint.h"
#include "runtime/report/text_render.h"

namespace {

using namespace qv::report;
using qv::Members2;
using qv::bench::SampleMember;

constexpr int kMembers = 10000;

const std::vector<SampleMember>& members() {
  static const auto m = qv::bench::sampleMembers(kMembers);
  return m;
}

void makeData() {
  static bool done = false;
  if (done) return;
  done = true;
  qv::bench::benchFolder("report");
  qv::InstallRuntimeHooks();
  qv::bench::makeMembers(kMembers);
}

// Every member in name order through the view, as a member list reads
// them; `each` sees the record buffer. Returns the members read.
template <class Each>
int eachMember(Each each) {
  makeData();
  qv::db::File<Members2> m;
  if (qv::db::open(m) != 0) std::abort();
  int n = 0;
  {
    qv::db::View v(m);
    v.order(Members2::NameKey);
    if (v.open() != 0) std::abort();
    for (; v.next() == 0; ++n) each(static_cast<const Members2&>(m));
  }
  qv::db::close(m);
  return n;
}

// The values of one detail line, as the run computes them.
struct Line {
  std::string clipMember;
  std::string type;
  std::int32_t joined = 0;
  std::int32_t number = 0;
  std::uint8_t active = 0;
  std::string grandTotal;
  void set(const Members2& m) {
    clipMember.assign(m.LastName.str()).append(", ").append(m.FirstName.str());
    type.assign(m.MemberType.str());
    joined = m.DateJoin;
    number = m.MemberNumber;
    active = m.Active;
  }
};

ReportLayout lowDetail(Line& v) {
  static const std::string club = "Tessmere Bowling Club";
  static const std::int32_t date = 82000, time = 3600001;
  Font title;
  title.size = 14;
  title.bold = true;
  ReportLayout l;
  l.addBand("header", BandKind::PageHeader, {0, 0, 0, 900})
      .add(fixedText({0, 0, 1300, 180}, "Report Created:"))
      .add(textField({1300, 0, 1000, 180}, bound(date), "@D017B"))
      .add(textField({2300, 0, 800, 180}, bound(time), "@T7"))
      .add(textField({3500, 0, 3700, 180}, bound(club), "@s60"))
      .add(fixedText({0, 300, 4000, 300}, "Member list").withFont(title))
      .add(fixedText({0, 650, 2500, 180}, "Name"))
      .add(fixedText({2600, 650, 1200, 180}, "Type"))
      .add(fixedText({3900, 650, 1000, 180}, "Joined"))
      .add(fixedText({5000, 650, 600, 180}, "No."))
      .add(fixedText({5700, 650, 700, 180}, "Status"))
      .add(lineControl({0, 880, 7200, 0}));
  l.addBand("detail", BandKind::Detail, {0, 0, 0, 180})
      .add(textField({0, 0, 2500, 180}, bound(v.clipMember), "@s55"))
      .add(textField({2600, 0, 1200, 180}, bound(v.type), "@s15"))
      .add(textField({3900, 0, 1000, 180}, bound(v.joined), "@D017B"))
      .add(textField({5000, 0, 600, 180}, bound(v.number), "@N04"))
      .add(checkBox({5900, 20, 130, 130}, bound(v.active)));
  l.addBand("DETAIL2", BandKind::Summary, {0, 0, 0, 400})
      .add(lineControl({0, 50, 7200, 0}))
      .add(textField({0, 120, 6000, 180}, bound(v.grandTotal), "@s60"));
  l.addBand("footer", BandKind::PageFooter, {0, 0, 0, 500})
      .add(lineControl({0, 0, 7200, 0}))
      .add(fixedText({0, 80, 1000, 180}, "Sorted by:"))
      .add(fixedText({0, 280, 1000, 180}, "Sort Status:"))
      .add(pageNumberField({6200, 80, 1000, 180}, "@pPage <<<#p"));
  l.setMargins(534, 500, 534, 500);
  return l;
}

std::unique_ptr<Report> runList(Line& v, const FontMetrics& metrics) {
  auto r = std::make_unique<Report>(lowDetail(v), metrics);
  const int listed = eachMember([&](const Members2& m) {
    v.set(m);
    r->print("detail");
  });
  v.grandTotal = std::to_string(listed) + " members listed from a total membership of " + std::to_string(listed);
  r->print("DETAIL2");
  r->finish();
  return r;
}

// The same view read and the same values formatted with the same pictures,
// one text line each.
std::string plainPass() {
  static const qv::base::Picture name("@s55"), type("@s15"), date("@D017B"), number("@N04");
  std::string out;
  Line v;
  eachMember([&](const Members2& m) {
    v.set(m);
    out += qv::base::format(std::string_view(v.clipMember), name);
    out += ' ';
    out += qv::base::format(std::string_view(v.type), type);
    out += ' ';
    out += qv::base::format(std::int64_t{v.joined}, date);
    out += ' ';
    out += qv::base::format(std::int64_t{v.number}, number);
    out += v.active ? " [X]\n" : " [ ]\n";
  });
  return out;
}

void BM_PlainPass(benchmark::State& state) {
  for (auto _ : state) {
    std::string out = plainPass();
    benchmark::DoNotOptimize(out);
  }
  state.SetItemsProcessed(state.iterations() * kMembers);
}
BENCHMARK(BM_PlainPass)->Unit(benchmark::kMillisecond);

void BM_LowDetailList(benchmark::State& state) {
  FixedMetrics metrics;
  int pages = 0;
  for (auto _ : state) {
    Line v;
    auto r = runList(v, metrics);
    std::string text = renderText(r->pages());
    pages = r->pages().size();
    benchmark::DoNotOptimize(text);
  }
  state.counters["pages"] = pages;
  state.SetItemsProcessed(state.iterations() * kMembers);
}
BENCHMARK(BM_LowDetailList)->Unit(benchmark::kMillisecond);

// The list and the plain pass taken in turns within one run, so that the
// load of the machine weighs on both alike; "ratio" is list time over plain
// time (the target is at most 3). Both must have listed every member.
void BM_ListOverPlainPass(benchmark::State& state) {
  FixedMetrics metrics;
  double list = 0, plain = 0;
  for (auto _ : state) {
    auto t0 = std::chrono::steady_clock::now();
    std::string p = plainPass();
    auto t1 = std::chrono::steady_clock::now();
    Line v;
    auto r = runList(v, metrics);
    std::string text = renderText(r->pages());
    auto t2 = std::chrono::steady_clock::now();
    if (std::count(p.begin(), p.end(), '\n') != kMembers || r->pages().size() < kMembers / 60)
      state.SkipWithError("a short list");
    benchmark::DoNotOptimize(p);
    benchmark::DoNotOptimize(text);
    plain += std::chrono::duration<double>(t1 - t0).count();
    list += std::chrono::duration<double>(t2 - t1).count();
  }
  state.counters["ratio"] = plain > 0 ? list / plain : 0;
}
BENCHMARK(BM_ListOverPlainPass)->Unit(benchmark::kMillisecond);

// The product's low detail member list (every member, in name order) laid
// out and rendered as text, in turns with a program on SQLite's own API
// that writes its very text (bench::RawLowDetail); the texts are compared
// byte for byte before a time counts.
void BM_ListOverRaw(benchmark::State& state) {
  makeData();
  qv::bench::listOverRaw<qv::bench::RawLowDetail>(
      state, [](qv::fiber::Thread& t) { qv::Rpt_MemLowDetail(t); }, "MBR:NameKey", "", "Member name", "All members");
}
BENCHMARK(BM_ListOverRaw)->Unit(benchmark::kMillisecond)->Iterations(9)->UseRealTime();

// Layout only, without the text rendering.
void BM_LowDetailLayoutOnly(benchmark::State& state) {
  FixedMetrics metrics;
  for (auto _ : state) {
    Line v;
    auto r = runList(v, metrics);
    benchmark::DoNotOptimize(r->pages().size());
  }
  state.SetItemsProcessed(state.iterations() * kMembers);
}
BENCHMARK(BM_LowDetailLayoutOnly)->Unit(benchmark::kMillisecond);

// Rendering the finished list as text.
void BM_LowDetailTextOnly(benchmark::State& state) {
  FixedMetrics metrics;
  Line v;
  auto r = runList(v, metrics);
  std::size_t size = 0;
  for (auto _ : state) {
    std::string text = renderText(r->pages());
    size = text.size();
    benchmark::DoNotOptimize(text);
  }
  state.counters["bytes"] = static_cast<double>(size);
}
BENCHMARK(BM_LowDetailTextOnly)->Unit(benchmark::kMillisecond);

// 10,000 one-page letters sharing a body of about 3,600 characters: the body
// is laid out once, each page holds its header, a reference to the body and
// its footer.
void BM_TenThousandLetters(benchmark::State& state) {
  std::string body = "<p style=\"margin-top:0px; margin-bottom:0px\">";
  while (body.size() < 3600) body += "The annual general meeting will be held in the clubhouse. ";
  body += "</p>";
  std::string name, address, salutation;
  std::int32_t number = 0, sequence = 0;
  ReportLayout l;
  l.addBand("header", BandKind::PageHeader, {0, 0, mm(206), mm(77)})
      .add(textField({mm(163), mm(47), mm(22), mm(4)}, bound(number), "@n_7"))
      .add(textField({mm(20), mm(47), mm(98), mm(4)}, bound(name), "@s45"))
      .add(textField({mm(20), mm(51), mm(98), mm(4)}, bound(address), "@s30"))
      .add(textField({mm(20), mm(67), mm(120), mm(4)}, bound(salutation), "@s40"));
  Band& letter = l.addBand("letter", BandKind::Detail, {0, 0, 0, mm(10)});
  letter.pageBreakAfter = true;
  letter.add(richTextField({mm(20), 0, mm(164), mm(10)}, bound(body)));
  l.addBand("footer", BandKind::PageFooter, {0, mm(262), mm(207), mm(29)})
      .add(textField({mm(168), mm(1), mm(16), mm(5)}, bound(sequence), "@n5"));
  l.body = {0, mm(78), mm(207), mm(184)};
  QtMetrics metrics;
  std::size_t bytes = 0;
  int pages = 0;
  for (auto _ : state) {
    Report r(l, metrics);
    for (const SampleMember& m : members()) {
      number = m.memberNumber;
      name = m.firstName + " " + m.lastName;
      address = "12 Harbour Road";
      salutation = "Dear " + m.firstName;
      ++sequence;
      r.print("letter");
    }
    r.finish();
    pages = r.pages().size();
    bytes = 0;
    for (int i = 0; i < pages; ++i) bytes += r.pages().page(i).ops.size() * sizeof(Op) + r.pages().page(i).strings.size();
  }
  state.counters["pages"] = pages;
  state.counters["pageBytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_TenThousandLetters)->Unit(benchmark::kMillisecond);

// The first page of the list with the installed fonts, painted at the
// preview's 96 dpi by a fresh painter (fonts loaded on the way).
void BM_FirstPagePainted(benchmark::State& state) {
  QtMetrics metrics;
  Line v;
  auto r = runList(v, metrics);
  for (auto _ : state) {
    PagePainter painter(r->pages());
    QImage img = painter.image(0, 96);
    benchmark::DoNotOptimize(img.constBits());
  }
}
BENCHMARK(BM_FirstPagePainted)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  // The allocator runs with its own settings: the engine keeps the buffers of
  // discarded pages for the next report, so a run does not fault its pages
  // in afresh. QV_BENCH_KEEP_FREED=1 keeps all freed memory in the process
  // instead (no trimming, no mmap), to compare.
  if (std::getenv("QV_BENCH_KEEP_FREED")) {
    mallopt(M_TRIM_THRESHOLD, 256 << 20);
    mallopt(M_MMAP_THRESHOLD, 256 << 20);
  }
  if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
  QGuiApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
