// The one-line phone list over 10,000 members with 20,000 phone records,
// side by side with a plain pass over the same members and phones that
// looks each member's numbers up and makes the line's fields with no page
// layout; and in turns with a raw side on SQLite's own API doing the same
// work, for the ratio. Then the list as the user meets it: from the menu's
// start to its preview, laid out with the installed fonts and its first
// page painted as the preview shows it (target: under 0.5 s).
//
// Data: made once in a folder of its own (QV_BENCH_DIR, default /tmp).
#include <benchmark/benchmark.h>

#include <QGuiApplication>
#include <QImage>
#include <cstdlib>

#include <cstdio>
#include <string>
#include <unordered_map>

#include "benchdata.h"
#include "benchreport.h"
#include "rawsqlite.h"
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
#include "runtime/report/paint.h"
#include "runtime/report/pageref.h"
#include "runtime/ui/window.h"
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

// The same work on SQLite's own API: the phones read once in member key
// order into a table by member number (home, work, mobile), then the
// members by name (the key's condition in SQL), each line's name, number,
// phones and e-mail address written as text.
struct RawPhoneList {
  struct Kinds {
    std::string home, work, mobile;
  };
  bench::RawFile mph = bench::RawFile::of<MPhones>(), mbr = bench::RawFile::of<Members2>();
  sqlite3_stmt* phones = mph.prepare("SELECT MEMBERNUMBER, DESCRIPTION, PhoneNumber FROM records WHERE " +
                                     bench::keyCondition<MPhones>(MPhones::MEMBERIDKEY) + " ORDER BY MemberID, pos");
  sqlite3_stmt* members = mbr.prepare("SELECT LastName, FirstName, MemberNumber, EmailAddress FROM records WHERE " +
                                      bench::keyCondition<Members2>(Members2::NameKey) +
                                      " ORDER BY LastName COLLATE NOCASE, FirstName COLLATE NOCASE, pos");
  std::int64_t run() {
    std::unordered_map<std::int32_t, Kinds> table;
    while (sqlite3_step(phones) == SQLITE_ROW) {
      const std::string_view kind = bench::columnText(phones, 1);
      Kinds& k = table[sqlite3_column_int(phones, 0)];
      std::string* column = kind == "Home" ? &k.home : kind == "Work" ? &k.work : kind == "Mobile" ? &k.mobile : nullptr;
      if (column) *column = bench::columnText(phones, 2).substr(0, 15);
    }
    sqlite3_reset(phones);
    std::int64_t lines = 0;
    std::size_t bytes = 0;
    char line[320];
    static const Kinds none;
    while (sqlite3_step(members) == SQLITE_ROW) {
      auto it = table.find(sqlite3_column_int(members, 2));
      const Kinds& k = it == table.end() ? none : it->second;
      bytes += std::size_t(std::snprintf(line, sizeof line, "%s, %s %04d %s %s %s %s\n", sqlite3_column_text(members, 0),
                                         sqlite3_column_text(members, 1), sqlite3_column_int(members, 2),
                                         k.home.c_str(), k.work.c_str(), k.mobile.c_str(),
                                         sqlite3_column_text(members, 3)));
      ++lines;
    }
    sqlite3_reset(members);
    benchmark::DoNotOptimize(bytes);
    return lines;
  }
};

// The report and its raw side (in a process of its own) in turns; the raw
// side run once untimed first.
void BM_PhoneListSingleLineOverRaw(benchmark::State& state) {
  makeData();
  defaults().REPORTKEY = "MBR:NameKey";
  defaults().REPORTFILTER = "";
  bench::RawProcess raw(bench::rawSide<RawPhoneList>([](RawPhoneList& r, std::string& out) {
    out = std::to_string(r.run());
  }));
  bench::runReportOverRaw(state, [](fiber::Thread& t) { Rpt_PhoneListSingleLine(t); }, kMembers, raw, "Yes");
}
BENCHMARK(BM_PhoneListSingleLineOverRaw)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

// From the start to the preview: the run with the installed fonts (the
// program's), the preview window open on its first page, that page
// painted at the preview's 96 dpi. Leaving the preview is not timed.
void BM_PhoneListToPreview(benchmark::State& state) {
  makeData();
  setReportMetrics(nullptr);
  defaults().USERNOTWANTPREVIEW = 0;
  defaults().REPORTKEY = "MBR:NameKey";
  defaults().REPORTFILTER = "";
  ui::Driver d;
  int pages = 0;
  for (auto _ : state) {
    d.start([](fiber::Thread& t) { Rpt_PhoneListSingleLine(t); }, "Report");
    d.answer("Yes");
    ui::Window* w = d.find("PreviewReport");
    const report::ResolvedPage shown = w ? report::resolvePageRef((*w)["?PageImage"].icon()) : report::ResolvedPage{};
    if (!shown) {
      state.SkipWithError("the preview did not show a page");
      break;
    }
    report::PagePainter painter(*shown.queue);
    QImage image = painter.image(shown.index, 96);
    benchmark::DoNotOptimize(image.constBits());
    pages = shown.queue->size();
    state.PauseTiming();
    d.window("PreviewReport");
    d.press("?ExitButton");
    state.ResumeTiming();
  }
  state.counters["pages"] = pages;
}
BENCHMARK(BM_PhoneListToPreview)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  // The preview's fonts and painting need the application object.
  if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
  QGuiApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
