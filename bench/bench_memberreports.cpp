// The high detail member list over 10,000 members with the "Active" filter
// of Select & Sort, run as the procedure on the headless desktop, its pages
// laid out with fixed metrics and rendered as text; beside it a plain pass
// that reads the same view and filter and computes and formats the detail
// band's fields without any page layout; and in turns with a raw side on
// SQLite's own API doing the same work, for the ratio.
//
// Then the low detail list (a line a member, in name order, every member)
// to text in turns with a program on SQLite's own API that writes the very
// same text, page by page, byte for byte (checked before a time counts):
// "ratio" is the median of the list's times over the raw program's
// (target: 3).
//
// Data: made once in a folder of its own (QV_BENCH_DIR, default /tmp).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

#include "benchdata.h"
#include "benchreport.h"
#include "rawsqlite.h"
#include "turns.h"
#include "common/globals.h"
#include "common/memberorder.h"
#include "common/printing.h"
#include "common/reportrun.h"
#include "common/runtime_setup.h"
#include "data/control.h"
#include "data/members.h"
#include "data/use.h"
#include "reports/members/composers.h"
#include "reports/members/memberreports.h"
#include "runtime/base/date.h"
#include "runtime/base/picture.h"
#include "runtime/base/text.h"
#include "runtime/db/file.h"
#include "runtime/db/view.h"
#include "runtime/report/metrics.h"
#include "runtime/report/pages.h"
#include "runtime/report/text_render.h"
#include "runtime/ui/driver.h"

namespace {

using namespace qv;

constexpr int kMembers = 10000;
constexpr const char* kActive = "MBR:Active=1";

void makeData() {
  static bool done = false;
  if (done) return;
  done = true;
  bench::benchFolder("memberreports");
  InstallRuntimeHooks();
  bench::makeMembers(kMembers, [](Members2& m, const bench::SampleMember& s) {
    m.ADDRESS2 = s.memberId % 3 == 0 ? "" : "Flat 4";
    m.STATECODE = "NSW";
    m.ZIPCODE = "2000";
    m.OCCUPATION = "Teacher";
    m.EmailAddress = "member" + std::to_string(s.memberId) + "@example.nz";
    m.Cat[s.memberId % 12] = 1;
    m.HandicapNumber = s.memberId % 30;
    m.HandicapDate = s.dateJoined;
  });
}

void BM_MemHighDetailActive(benchmark::State& state) {
  makeData();
  static report::FixedMetrics metrics;
  setReportMetrics(&metrics);
  defaults().USERNOTWANTPREVIEW = 1;
  std::size_t bytes = 0;
  int pages = 0;
  setPrinterOutput([&](const report::PageQueue& q, const std::string&, const report::BetweenPages&) {
    bytes = report::renderText(q).size();
    pages = q.size();
    return true;
  });
  ui::Driver d;
  for (auto _ : state) {
    defaults().REPORTKEY = "";
    defaults().REPORTFILTER = kActive;
    d.start([](fiber::Thread& t) { Rpt_MemHighDetail(t); }, "Report");
    d.dialog("Bench");
  }
  setPrinterOutput(nullptr);
  setReportMetrics(nullptr);
  if (bytes == 0) state.SkipWithError("nothing was printed");
  state.counters["text bytes"] = double(bytes);
  state.counters["pages"] = pages;
}
BENCHMARK(BM_MemHighDetailActive)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

// The same view and filter, the band's fields computed and formatted by
// their pictures, and nothing laid out.
void BM_PlainHighDetailPass(benchmark::State& state) {
  makeData();
  const base::Picture s25("@s25"), s35("@s35"), s15("@s15"), n04("@N04"), s30("@s30"), s20("@s20"), date("@D017B"),
      s40("@s40"), s60("@s60"), n5("@N(5)B"), s10("@s10");
  int rows = 0;
  std::size_t chars = 0;
  for (auto _ : state) {
    db::File<Members2> m;
    db::open(m);
    {
      defaults().REPORTKEY = "";
      defaults().REPORTFILTER = kActive;
      db::View v(m);
      MemberOrderAndFilter(v);
      v.open();
      rows = 0;
      chars = 0;
      while (v.next() == 0) {
        ++rows;
        using namespace memberreports;
        std::string city = cityLine(m), address2(m.ADDRESS2.str());
        if (base::clip(address2).empty()) {
          address2 = std::string(base::firstChars(city, 35));
          city.clear();
        }
        const std::string fields[] = {base::format(base::clip(m.LastName.str()), s25),
                                      base::format(firstNames(m), s35),
                                      base::format(m.MemberType.str(), s15),
                                      base::format(m.MemberNumber, n04),
                                      base::format(m.ADDRESS.str(), s35),
                                      base::format(categoryMarks(m), s30),
                                      base::format(address2, s35),
                                      base::format(m.OCCUPATION.str(), s20),
                                      base::format(m.DateJoin, date),
                                      base::format(city, s40),
                                      base::format(m.EmailAddress.str(), s60),
                                      base::format(m.HandicapNumber, n5),
                                      base::format(m.HandicapString.str(), s10),
                                      base::format(m.HandicapDate, date)};
        for (const std::string& f : fields) chars += f.size();
      }
    }
    db::close(m);
  }
  state.counters["rows"] = rows;
  state.counters["chars"] = double(chars);
}
BENCHMARK(BM_PlainHighDetailPass)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

// The same work on SQLite's own API: the members in member number order
// (the key's condition in SQL), the "Active" filter tested on each row read
// (filters never reach SQL), and for each member that passes the band's
// fields made and written as a line of text.
struct RawHighDetail {
  bench::RawFile mbr = bench::RawFile::of<Members2>();
  sqlite3_stmt* st;
  RawHighDetail() {
    std::string cats;
    for (int i = 1; i <= 12; ++i) cats += ", Cat" + std::to_string(i);
    st = mbr.prepare("SELECT Active, LastName, FirstName, MIDDLENAME, SALUTATION, MemberType, MemberNumber, ADDRESS, "
                     "ADDRESS2, OCCUPATION, DateJoin, CITY, STATECODE, ZIPCODE, EmailAddress, HandicapNumber, "
                     "HandicapString, HandicapDate" + cats + " FROM records WHERE " +
                     bench::keyCondition<Members2>(Members2::MEMBERNUMBERKEY) + " ORDER BY MemberNumber, pos");
  }
  std::int64_t run() {
    std::int64_t lines = 0;
    std::size_t bytes = 0;
    char line[640], marks[13] = {};
    auto text = [&](int col) { return reinterpret_cast<const char*>(sqlite3_column_text(st, col)); };
    while (sqlite3_step(st) == SQLITE_ROW) {
      if (sqlite3_column_int(st, 0) != 1) continue;
      for (int i = 0; i < 12; ++i) marks[i] = sqlite3_column_int(st, 18 + i) == 1 ? char('1' + i % 9) : '-';
      bytes += std::size_t(std::snprintf(line, sizeof line,
                                         "%s %s %s  %s %s %04d %s %s %s %s %d %s, %s %s %s %d %s %d\n", text(1), text(2),
                                         text(3), text(4), text(5), sqlite3_column_int(st, 6), text(7), marks, text(8),
                                         text(9), sqlite3_column_int(st, 10), text(11), text(12), text(13), text(14),
                                         sqlite3_column_int(st, 15), text(16), sqlite3_column_int(st, 17)));
      ++lines;
    }
    sqlite3_reset(st);
    benchmark::DoNotOptimize(bytes);
    return lines;
  }
};

// The report and its raw side in turns.
void BM_MemHighDetailActiveOverRaw(benchmark::State& state) {
  makeData();
  RawHighDetail raw;
  const std::int64_t lines = raw.run();
  bench::runReportOverRaw(
      state,
      [](fiber::Thread& t) {
        defaults().REPORTKEY = "";
        defaults().REPORTFILTER = kActive;
        Rpt_MemHighDetail(t);
      },
      lines, [&] { return raw.run(); });
}
BENCHMARK(BM_MemHighDetailActiveOverRaw)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

// ---- the low detail list, byte for byte ----------------------------------------

// The low detail list's text as the program writes it ("page band x y
// text" a line), written straight from SQLite's rows: the page frame's
// texts at their places, the member's line at the next 220 down the body,
// a new page when the next band would run into the footer at 10643, the
// members-listed line at the end.
class RawLowDetail {
 public:
  RawLowDetail() {
    std::string cats;
    for (int i = 1; i <= 12; ++i) cats += ", Cat" + std::to_string(i);
    st_ = mbr_.prepare("SELECT LastName, FirstName, MIDDLENAME, SALUTATION, MemberType, DateJoin, MemberNumber, Active, "
                       "EXCLUFROMLETTERS, EXCLUFROMMAILINGLABELS, EmailAddress" + cats + " FROM records WHERE " +
                       bench::keyCondition<Members2>(Members2::NameKey) +
                       " ORDER BY LastName COLLATE NOCASE, FirstName COLLATE NOCASE, pos");
    total_ = mbr_.prepare("SELECT count(*) FROM records");
  }

  std::string run() {
    out_.clear();
    out_.reserve(4 << 20);
    date_ = dateText(base::Clock::today());
    time_ = base::format(base::Clock::now(), base::Picture("@T7"));
    sqlite3_step(total_);
    const std::int64_t membership = sqlite3_column_int64(total_, 0);
    sqlite3_reset(total_);
    page_ = 0;
    newPage();
    std::int64_t listed = 0;
    std::string name;
    while (sqlite3_step(st_) == SQLITE_ROW) {
      if (y_ + 220 > kBottom) {
        footer();
        newPage();
      }
      name.clear();
      for (int col = 0; col < 4; ++col) {
        const std::string_view part = trimmed(bench::columnText(st_, col));
        if (col == 1) name += ", ";
        else if (col > 1) name += ' ';
        name += part;
      }
      // Held in a text of 55 characters: cut there, then without trailing blanks.
      if (name.size() > 55) name.resize(55);
      while (!name.empty() && name.back() == ' ') name.pop_back();
      line("detail", 500, y_, name);
      line("detail", 2850, y_, bench::cut(bench::columnText(st_, 4), 15));
      line("detail", 3800, y_, categoryMarks());
      line("detail", 5450, y_, dateText(sqlite3_column_int(st_, 5)));
      // Four places; a number that does not fit them shows as #### (the picture's rule).
      char number[16];
      const int n = sqlite3_column_int(st_, 6);
      line("detail", 6250, y_,
           n > 9999 ? std::string_view("####")
                    : std::string_view(number, std::size_t(std::snprintf(number, sizeof number, "%04d", n))));
      line("detail", 6700, y_ + 20, box(sqlite3_column_int(st_, 7) == 1));
      line("detail", 7000, y_ + 20, box(sqlite3_column_int(st_, 8) == 1));
      line("detail", 7200, y_ + 20, box(sqlite3_column_int(st_, 9) == 1));
      line("detail", 7490, y_ + 20, box(sqlite3_column_bytes(st_, 10) > 0));
      y_ += 220;
      ++listed;
    }
    sqlite3_reset(st_);
    if (y_ + 400 > kBottom) {
      footer();
      newPage();
    }
    line("DETAIL2", 500, y_ + 50, "line 7268x0");
    line("DETAIL2", 500, y_ + 150, membersListedLine(listed, membership));
    footer();
    return std::move(out_);
  }

 private:
  static constexpr int kBottom = 10643;

  static std::string_view trimmed(std::string_view s) {
    while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
    while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
    return s;
  }
  static std::string_view box(bool on) { return on ? "[X]" : "[ ]"; }
  static std::string dateText(std::int32_t d) {
    if (d <= 0) return {};
    char buf[16];
    std::snprintf(buf, sizeof buf, "%02d/%02d/%04d", base::dayOf(d), base::monthOf(d), base::yearOf(d));
    return buf;
  }
  // The twelve marks one blank apart, each as wide as its number: the
  // number for a set flag, "-" for a clear one; the whole trimmed.
  std::string_view categoryMarks() {
    marks_.clear();
    for (int i = 0; i < 12; ++i) {
      if (i > 0) marks_ += ' ';
      const int c = sqlite3_column_int(st_, 11 + i);
      if (c == 1) marks_ += std::to_string(i + 1);
      else marks_ += c == 0 ? (i < 9 ? "-" : "- ") : (i < 9 ? " " : "  ");
    }
    return trimmed(marks_);
  }
  void line(std::string_view band, int x, int y, std::string_view text) {
    char buf[48];
    const int n = std::snprintf(buf, sizeof buf, "%d ", page_);
    out_.append(buf, std::size_t(n));
    out_ += band;
    out_ += ' ';
    out_.append(buf, std::size_t(std::snprintf(buf, sizeof buf, "%d %d ", x, y)));
    out_ += text;
    out_ += '\n';
  }
  void newPage() {
    ++page_;
    line("header", 500, 400, "Report Created:");
    line("header", 1850, 400, date_);
    line("header", 2900, 400, time_);
    line("header", 3900, 400, GLO.ClubName.str());
    line("header", 500, 650, "Member list");
    static constexpr std::pair<int, const char*> kHeadings[] = {{500, "Name"},    {2850, "Type"},   {3800, "Categories"},
                                                                {5450, "Joined"}, {6250, "No."},    {6600, "Status"},
                                                                {7000, "Exclu."}, {7450, "Email"}};
    for (const auto& [x, text] : kHeadings) line("header", x, 1050, text);
    line("header", 500, 1280, "line 7268x0");
    line("header", 7000, 1200, "Let/Lab");
    y_ = 1450;
  }
  void footer() {
    line("footer", 500, kBottom, "line 7268x0");
    line("footer", 500, kBottom + 100, "Sorted by:");
    line("footer", 1450, kBottom + 100, GLO.REPORTSORTMSG2.str());
    line("footer", 500, kBottom + 320, "Sort Status:");
    line("footer", 1450, kBottom + 320, GLO.REPORTSORTMSG1.str());
    char buf[32];
    line("footer", 6468, kBottom + 100, std::string_view(buf, std::size_t(std::snprintf(buf, sizeof buf, "Page %4d", page_))));
  }

  bench::RawFile mbr_ = bench::RawFile::of<Members2>();
  sqlite3_stmt* st_ = nullptr;
  sqlite3_stmt* total_ = nullptr;
  std::string out_, marks_, date_, time_;
  int page_ = 0, y_ = 0;
};

// The first line where two texts part, for the message when they differ.
std::string firstDifference(const std::string& a, const std::string& b) {
  std::size_t at = 0;
  while (at < a.size() && at < b.size() && a[at] == b[at]) ++at;
  auto lineAt = [&](const std::string& s) {
    const std::size_t from = s.rfind('\n', at == 0 ? 0 : at - 1);
    const std::size_t begin = from == std::string::npos ? 0 : from + 1;
    return s.substr(begin, s.find('\n', begin) - begin);
  };
  return "the list: \"" + lineAt(a) + "\", the raw side: \"" + lineAt(b) + "\"";
}

void BM_MemLowDetailOverRaw(benchmark::State& state) {
  makeData();
  static report::FixedMetrics metrics;
  setReportMetrics(&metrics);
  defaults().USERNOTWANTPREVIEW = 1;
  base::Clock::set(base::makeDate(3, 15, 2027), 3780001);
  GLO.ClubName = "Tessmere Bowling Club";
  std::string text;
  setPrinterOutput([&](const report::PageQueue& q, const std::string&, const report::BetweenPages&) {
    text = report::renderText(q);
    return true;
  });
  ui::Driver d;
  RawLowDetail raw;
  bench::Turns turns;
  std::string rawText;
  for (auto _ : state) {
    text.clear();
    turns.time(0, [&] {
      defaults().REPORTKEY = "MBR:NameKey";
      defaults().REPORTFILTER = "";
      GLO.REPORTSORTMSG2 = "Member name";
      GLO.REPORTSORTMSG1 = "All members";
      d.start([](fiber::Thread& t) { Rpt_MemLowDetail(t); }, "Report");
      d.dialog("Bench");
    });
    rawText = turns.time(1, [&] { return raw.run(); });
    if (text.empty() || text != rawText) {
      static std::string why;
      why = text.empty() ? "nothing was printed" : firstDifference(text, rawText);
      state.SkipWithError(why.c_str());
      break;
    }
  }
  setPrinterOutput(nullptr);
  setReportMetrics(nullptr);
  base::Clock::reset();
  turns.report(state, "list", "raw");
  state.counters["text_bytes"] = double(rawText.size());
}
BENCHMARK(BM_MemLowDetailOverRaw)->Unit(benchmark::kMillisecond)->Iterations(9)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
