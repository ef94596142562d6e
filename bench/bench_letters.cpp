// A letter run over 10,000 members with a body of a full page against the
// same run with a body of one line, side by side in one run: the body is
// laid out once per run and shared by every page, so the long body should
// cost little more than the short one. The whole run on the headless
// desktop (template pick, name format, 1000 members a tick, fixed metrics,
// the pages handed to the printer), with the page queue's size.
//
// Then the run with the one-line body against a program on SQLite's own
// API writing the same name and address lines: the same members in the
// same order, read by one statement prepared once (the columns the lines
// take only). The lines the run's pages hold are compared with the raw
// side's byte for byte before a time is reported.
//
// Data: made once in a folder of its own (QV_BENCH_DIR, default /tmp).
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <string>

#include "benchdata.h"
#include "benchreport.h"
#include "rawprocess.h"
#include "rawsqlite.h"
#include "turns.h"
#include "common/globals.h"
#include "runtime/base/date.h"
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
#include "runtime/report/layout.h"
#include "runtime/report/metrics.h"
#include "runtime/report/pages.h"
#include "runtime/report/text_render.h"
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
  bool answered = false;
};

// The name and address lines of each page (the header's texts in the
// name's column, from the name down to the last address line), one a line.
std::string addressLines(const report::PageQueue& q) {
  std::string out;
  const int x = report::mm(20), top = report::mm(47), bottom = report::mm(61);  // four lines 4.5 mm apart
  for (int i = 0; i < q.size(); ++i) {
    const report::PageView p = q.page(i);
    for (const report::Op& op : p.ops)
      if (op.kind == report::OpKind::Text && op.x == x && op.y >= top && op.y <= bottom &&
          q.bandName(op.band) == "header") {
        out += q.text(p, op);
        out += '\n';
      }
  }
  return out;
}

// lines: the pages' name and address lines, taken outside the run's time.
Outcome letterRun(ui::Driver& d, const char* templ, std::string* lines = nullptr) {
  Outcome o;
  double taking = 0;
  setPrinterOutput([&](const report::PageQueue& q, const std::string&, const report::BetweenPages&) {
    if (lines) {
      const Clock::time_point start = Clock::now();
      *lines = addressLines(q);
      taking = millisecondsSince(start);
    }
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
  o.answered = d.answer("&4");
  o.ms = millisecondsSince(start) - taking;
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
  if (!page.answered || !line.answered || page.pages < kMembers || line.pages != kMembers) {
    state.SkipWithError("not every letter was printed");
    return;
  }
  const double n = double(state.iterations());
  state.counters["pages"] = page.pages;
  state.counters["page_body_ms"] = pageMs / n;
  state.counters["line_body_ms"] = lineMs / n;
  state.counters["ratio"] = lineMs > 0 ? pageMs / lineMs : 0;
  state.counters["page_queue_MB"] = double(page.bytes) / (1024.0 * 1024.0);
  state.counters["line_queue_MB"] = double(line.bytes) / (1024.0 * 1024.0);
}
BENCHMARK(BM_LetterRunPageBodyAgainstLineBody)->Unit(benchmark::kMillisecond)->Iterations(2)->UseRealTime();

// The letters' name and address lines (name format 4, titles off: "J.
// Jones") from the member file on SQLite's own API: one statement on the
// name index (members with a name, letter case folded), prepared once.
class RawLines {
 public:
  RawLines() : raw_("FirstName, LastName, AltAddressName, ADDRESS, ADDRESS2, CITY, ZIPCODE, EXCLUFROMLETTERS") {}

  // Into out, whose room is kept from run to run as the program keeps its
  // page buffers.
  void write(std::string& out) {
    out.clear();
    out.reserve(1 << 20);
    std::string town;
    sqlite3_stmt* st = raw_.statement();
    while (sqlite3_step(st) == SQLITE_ROW) {
      if (sqlite3_column_int(st, 7) == 1) continue;  // left out of letter runs
      const std::string_view alt = trimmed(textOf(2));
      if (!alt.empty()) {
        out += cut(alt, 45);
      } else {
        const std::string_view first = textOf(0), last = trimmed(textOf(1));
        const std::size_t start = out.size();
        out += first.substr(0, 1);
        out += ". ";
        out += last;
        if (out.size() - start > 45) out.resize(start + 45);
      }
      out += '\n';
      town.assign(trimmed(textOf(5)));
      town += "  ";
      town += trimmed(textOf(6));
      const std::string_view address2 = cut(trimmed(textOf(4)), 30);
      out += cut(trimmed(textOf(3)), 30);
      out += '\n';
      out += address2.empty() ? cut(town, 30) : address2;
      out += '\n';
      if (!address2.empty()) out += cut(town, 30);
      out += '\n';
    }
    sqlite3_reset(st);
  }

 private:
  std::string_view textOf(int col) const { return raw_.text(col); }
  static std::string_view trimmed(std::string_view s) {
    while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
    return s;
  }
  static std::string_view cut(std::string_view s, std::size_t n) { return bench::cut(s, n); }
  bench::RawMembersByName raw_;
};

void BM_LetterRunLineBodyAgainstRaw(benchmark::State& state) {
  makeData();
  registerLetters();
  static report::FixedMetrics metrics;
  setReportMetrics(&metrics);
  defaults().USERNOTWANTPREVIEW = 1;
  defaults().SALUTATIONONOFF = 0;
  defaults().REPORTKEY = "MBR:NameKey";
  defaults().REPORTFILTER = "";
  // The raw side in a process of its own.
  bench::RawProcess raw(bench::rawSide<RawLines>([](RawLines& r, std::string& out) { r.write(out); }));
  ui::Driver d;
  Outcome line;
  std::string printed, written;
  bench::Turns turns;
  std::vector<double> viewMs;
  bool answered = true;
  for (auto _ : state) {
    line = letterRun(d, "Line", &printed);
    answered = answered && line.answered;
    turns.add(0, line.ms);
    bench::RawProcess::Result r = raw.run();
    turns.add(1, r.ms, r.cpuMs);
    written = std::move(r.out);
    const Clock::time_point view = Clock::now();
    bench::readMembersByName();
    viewMs.push_back(millisecondsSince(view));
  }
  setReportMetrics(nullptr);
  if (!answered || line.pages != kMembers) {
    state.SkipWithError("not every letter was printed");
    return;
  }
  if (printed != written) {
    // The first line that differs, to see which side is wrong.
    std::size_t at = 0;
    while (at < printed.size() && at < written.size() && printed[at] == written[at]) ++at;
    const std::size_t from = printed.rfind('\n', at == 0 ? 0 : at - 1);
    const std::size_t start = from == std::string::npos ? 0 : from + 1;
    auto lineAt = [start](const std::string& s) { return s.substr(start, s.find('\n', start) - start); };
    const std::string why = "the raw side wrote other lines than the letters hold: \"" + lineAt(printed) +
                            "\" against \"" + lineAt(written) + "\"";
    state.SkipWithError(why.c_str());
    return;
  }
  state.counters["pages"] = line.pages;
  state.counters["line_bytes"] = double(written.size());
  turns.report(state, "line_body", "raw");
  state.counters["view_ms"] = bench::Turns::median(viewMs);
}
BENCHMARK(BM_LetterRunLineBodyAgainstRaw)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

// The letters' whole text ("page band x y text" a line, as the printed
// pages hold it) written straight from SQLite's rows, as a program without
// the record layer and the report engine would write it: the date, the
// member's number, name and address lines and "Dear member" at their
// places, the one-line body under them and the letter's number in the
// footer, a page a member (one left out of letter runs takes no page).
class RawLetters {
 public:
  RawLetters()
      : raw_("FirstName, LastName, AltAddressName, ADDRESS, ADDRESS2, CITY, ZIPCODE, EXCLUFROMLETTERS, MemberNumber") {
    bench::RawFile ltr = bench::RawFile::of<Letters>();
    sqlite3_stmt* st = ltr.prepare("SELECT LetterBody FROM records WHERE LetterType = 'Line'");
    if (sqlite3_step(st) == SQLITE_ROW) {
      // The body's one paragraph, its tags left out.
      bool inTag = false;
      for (char c : bench::columnText(st, 0)) {
        if (c == '<') inTag = true;
        else if (c == '>') inTag = false;
        else if (!inTag) body_ += c;
      }
    }
  }

  void write(std::string& out) {
    out.clear();
    out.reserve(8 << 20);
    const base::Date today = base::Clock::today();
    char date[16];
    std::snprintf(date, sizeof date, "%02d/%02d/%04d", base::dayOf(today), base::monthOf(today), base::yearOf(today));
    std::string name, town;
    int page = 0;
    sqlite3_stmt* st = raw_.statement();
    while (sqlite3_step(st) == SQLITE_ROW) {
      if (sqlite3_column_int(st, 7) == 1) continue;  // left out of letter runs
      ++page;
      const std::string_view alt = trimmed(textOf(2));
      if (!alt.empty()) {
        name.assign(cut(alt, 45));
      } else {
        name.assign(textOf(0).substr(0, 1)).append(". ").append(trimmed(textOf(1)));
        if (name.size() > 45) name.resize(45);
      }
      town.assign(trimmed(textOf(5))).append("  ").append(trimmed(textOf(6)));
      const std::string_view address2 = cut(trimmed(textOf(4)), 30);
      line(out, page, "header", 787, 1496, date);
      char number[16];
      line(out, page, "header", 6417, 1850,
           std::string_view(number, std::size_t(std::snprintf(number, sizeof number, "%d", sqlite3_column_int(st, 8)))));
      line(out, page, "header", 787, 1850, name);
      line(out, page, "header", 787, 2028, cut(trimmed(textOf(3)), 30));
      line(out, page, "header", 787, 2205, address2.empty() ? cut(town, 30) : address2);
      line(out, page, "header", 787, 2382, address2.empty() ? std::string_view() : cut(town, 30));
      line(out, page, "header", 787, 2638, "Dear member");
      line(out, page, "detail", 787, 3071, body_);
      line(out, page, "footer", 6614, 10354, sequence(page));
    }
    sqlite3_reset(st);
  }

 private:
  // Five places, thousands separated ("1,000") while the separator fits
  // ("10000" once it does not).
  static std::string_view sequence(int n) {
    static char buf[16];
    int len = n < 1000 ? std::snprintf(buf, sizeof buf, "%5d", n)
                       : std::snprintf(buf, sizeof buf, "%d,%03d", n / 1000, n % 1000);
    if (len > 5) len = std::snprintf(buf, sizeof buf, "%5d", n);
    return std::string_view(buf, std::size_t(len));
  }
  static void line(std::string& out, int page, std::string_view band, int x, int y, std::string_view text) {
    char buf[48];
    out.append(buf, std::size_t(std::snprintf(buf, sizeof buf, "%d ", page)));
    out += band;
    out.append(buf, std::size_t(std::snprintf(buf, sizeof buf, " %d %d ", x, y)));
    out += text;
    out += '\n';
  }
  std::string_view textOf(int col) const { return raw_.text(col); }
  static std::string_view trimmed(std::string_view s) {
    while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
    return s;
  }
  static std::string_view cut(std::string_view s, std::size_t n) { return bench::cut(s, n); }
  bench::RawMembersByName raw_;
  std::string body_;
};

// The letter run with the one-line body, its pages rendered as text, in
// turns with the raw program above: the texts must be the same, byte for
// byte. "ratio" is the median run over the median raw program.
void BM_LetterRunTextAgainstRaw(benchmark::State& state) {
  makeData();
  registerLetters();
  static report::FixedMetrics metrics;
  setReportMetrics(&metrics);
  defaults().USERNOTWANTPREVIEW = 1;
  defaults().SALUTATIONONOFF = 0;
  defaults().REPORTKEY = "MBR:NameKey";
  defaults().REPORTFILTER = "";
  base::Clock::set(base::makeDate(3, 15, 2027), 3780001);
  bench::RawProcess raw(bench::rawSide<RawLetters>([](RawLetters& r, std::string& out) { r.write(out); }));
  ui::Driver d;
  bench::Turns turns;
  std::string text, written;
  for (auto _ : state) {
    text.clear();
    setPrinterOutput([&](const report::PageQueue& q, const std::string&, const report::BetweenPages&) {
      text = report::renderText(q);
      return true;
    });
    turns.time(0, [&] {
      d.start(
          [](fiber::Thread& t) {
            use<Letters>(t).LetterType = "Line";  // the template browse opens on it
            GLO.RunFlag = 1;
            fiber::call("Rpt_LettersNormal", t);
          },
          "Letters");
      d.press("?PRTLETTERBUT");
      d.answer("&4");
    });
    d.answer("&No");
    d.answer("&No");
    setPrinterOutput(nullptr);
    bench::RawProcess::Result r = raw.run();
    turns.add(1, r.ms, r.cpuMs);
    written = std::move(r.out);
    if (text.empty() || text != written) {
      std::size_t at = 0;
      while (at < text.size() && at < written.size() && text[at] == written[at]) ++at;
      const std::size_t from = text.rfind('\n', at == 0 ? 0 : at - 1) + 1;
      static std::string why;
      why = "the texts part at \"" + text.substr(from, text.find('\n', from) - from) + "\" / \"" +
            written.substr(from, written.find('\n', from) - from) + "\"";
      state.SkipWithError(why.c_str());
      break;
    }
  }
  setReportMetrics(nullptr);
  base::Clock::reset();
  turns.report(state, "letters", "raw");
  state.counters["text_bytes"] = double(written.size());
}
BENCHMARK(BM_LetterRunTextAgainstRaw)->Unit(benchmark::kMillisecond)->Iterations(7)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
