// Mailing labels for 10,000 members to text against a program on SQLite's
// own API that writes the same text, side by side in one run: the label
// run itself on the headless desktop (layout pick, name format and reminder
// answered, two labels across and seven down, fixed metrics, the pages
// written out by the text renderer) and a raw pass that reads the same
// members in the same order by one statement prepared once (the columns a
// label shows only) and writes each label's four lines as the renderer
// does. The two texts are compared byte for byte before a time is
// reported; the figure to watch is the ratio.
//
// Data: made once in a folder of its own (QV_BENCH_DIR, default /tmp).
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <chrono>
#include <cstdlib>
#include <string>

#include "benchdata.h"
#include "benchreport.h"
#include "common/callargument.h"
#include "common/printing.h"
#include "common/reportrun.h"
#include "common/runtime_setup.h"
#include "data/control.h"
#include "data/letters.h"
#include "data/members.h"
#include "data/use.h"
#include "letters/labelgeometry.h"
#include "letters/register.h"
#include "rawprocess.h"
#include "turns.h"
#include "rawsqlite.h"
#include "rawtext.h"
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

// The text a renderer writes for the mailing labels in name format 3
// ("Jim Jones"), from the member file on SQLite's own API: one statement on
// the name index (members with a name, letter case folded), prepared once.
class RawLabels {
 public:
  explicit RawLabels(const LabelGeometry& g)
      : g_(g),
        raw_("FirstName, LastName, AltAddressName, ADDRESS, ADDRESS2, CITY, ZIPCODE, EXCLUFROMMAILINGLABELS") {}

  std::string write() {
    std::string out;
    out.reserve(1 << 20);
    const int across = g_.across(), perPage = across * g_.down();
    int printed = 0;
    std::string name, town;
    sqlite3_stmt* st = raw_.statement();
    while (sqlite3_step(st) == SQLITE_ROW) {
      if (sqlite3_column_int(st, 7) != 0) continue;  // left out of label runs
      const std::string_view alt = trimmed(raw_.text(2));
      if (!alt.empty()) {
        name.assign(cut(alt, 40));
      } else {
        std::string_view first = trimmed(raw_.text(0));
        while (!first.empty() && first.front() == ' ') first.remove_prefix(1);
        name.assign(first);
        name += ' ';
        name += trimmed(raw_.text(1));
        name.assign(cut(name, 40));
      }
      town.assign(trimmed(raw_.text(5)));
      town += "  ";
      town += trimmed(raw_.text(6));
      town.assign(cut(town, 40));
      const std::string_view address2 = raw_.text(4);
      const bool second = !trimmed(address2).empty();
      const int page = printed / perPage + 1, at = printed % perPage;
      const int x = g_.left + (at % across) * g_.labelWidth + kLineX, y = g_.top + (at / across) * g_.labelHeight;
      const std::string_view lines[] = {name, cut(raw_.text(3), 40), cut(second ? address2 : town, 50),
                                        second ? cut(town, 50) : std::string_view()};
      for (int k = 0; k < 4; ++k) bench::detailLine(out, page, x, y + mailingLineTop(k + 1, g_.fontSize), lines[k]);
      ++printed;
    }
    sqlite3_reset(st);
    return out;
  }

 private:
  static constexpr int kLineX = 115;  // a mailing label's lines stand this far in
  static std::string_view trimmed(std::string_view s) {
    while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
    return s;
  }
  static std::string_view cut(std::string_view s, std::size_t n) { return bench::cut(s, n); }
  LabelGeometry g_;
  bench::RawMembersByName raw_;
};

void BM_MailingLabelsAgainstRaw(benchmark::State& state) {
  makeData();
  registerTemplatesAndLabels();
  static report::FixedMetrics metrics;
  setReportMetrics(&metrics);
  defaults().USERNOTWANTPREVIEW = 1;
  defaults().SALUTATIONONOFF = 0;  // titles off: the formats asked for are "Jim Jones" and "J. Jones"
  defaults().REPORTKEY = "MBR:NameKey";
  std::string rendered;
  int pages = 0;
  setPrinterOutput([&](const report::PageQueue& q, const std::string&, const report::BetweenPages&) {
    pages = q.size();
    rendered = report::renderText(q);
    return true;
  });
  LabelGeometry g;
  {
    db::File<Labels> l;
    db::open(l);
    db::set(l);
    if (db::next(l) != 0) std::abort();
    g = labelGeometry(l);
    db::close(l);
  }
  // The raw side in a process of its own, once untimed first.
  bench::RawProcess raw([g]() -> bench::RawProcess::Turn {
    auto r = std::make_shared<RawLabels>(g);
    return [r](std::string& out) { out = r->write(); };
  });
  std::string rawText = raw.run().out;
  ui::Driver d;
  bench::Turns turns;
  std::vector<double> viewMs;
  bool answered = true;
  for (auto _ : state) {
    pages = 0;
    rendered.clear();
    turns.time(0, [&] {
      d.start([](fiber::Thread& t) { CallWithArgument("Rpt_LabelsMailing", t, 0); }, "Labels");
      // Every step must land on its own question, or the run printed nothing.
      answered = answered && d.press("?SELECT:2") && d.answer("&1.") /* "Jim Jones" */ && d.answer("&Print") &&
                 d.dialog("Bench");
    });
    bench::RawProcess::Result r = raw.run();
    turns.add(1, r.ms, r.cpuMs);
    rawText = std::move(r.out);
    const Clock::time_point start = Clock::now();
    bench::readMembersByName();
    viewMs.push_back(millisecondsSince(start));
  }
  setPrinterOutput(nullptr);
  setReportMetrics(nullptr);
  const int expectedPages = (kMembers + g.across() * g.down() - 1) / (g.across() * g.down());
  if (!answered || pages != expectedPages) {
    state.SkipWithError("the label run did not print every label");
    return;
  }
  if (rendered != rawText) {
    state.SkipWithError("the raw side wrote other text than the label run");
    return;
  }
  state.counters["pages"] = pages;
  state.counters["text_bytes"] = double(rendered.size());
  turns.report(state, "labels", "raw");
  state.counters["view_ms"] = bench::Turns::median(viewMs);
}
BENCHMARK(BM_MailingLabelsAgainstRaw)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
