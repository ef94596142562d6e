// The member lists against raw sides that write the same text: the page
// frame's text as a list prints it, written from SQLite's rows, and the
// list and such a side run in turns with their texts compared.
#pragma once
#include <benchmark/benchmark.h>

#include <charconv>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "rawprocess.h"
#include "rawsqlite.h"
#include "turns.h"
#include "common/globals.h"
#include "common/printing.h"
#include "common/reportrun.h"
#include "data/control.h"
#include "data/members.h"
#include "data/use.h"
#include "runtime/base/date.h"
#include "runtime/base/picture.h"
#include "runtime/fiber/scheduler.h"
#include "runtime/report/metrics.h"
#include "runtime/report/pages.h"
#include "runtime/report/text_render.h"
#include "runtime/ui/driver.h"

namespace qv::bench {

// A date as a report prints it, dd/mm/yyyy; blank for none.
inline std::string dateText(std::int32_t d) {
  if (d <= 0) return {};
  char buf[16];
  std::snprintf(buf, sizeof buf, "%02d/%02d/%04d", base::dayOf(d), base::monthOf(d), base::yearOf(d));
  return buf;
}

// A list's text as the program writes it ("page band x y text" a line),
// written straight from SQLite's rows: the page frame's texts at their
// places, the details down the body from 1450, a new page when the next
// band would run into the footer at 10643, the members-listed line at the
// end. The sample data is ASCII and fits its columns, so a character is a
// byte and no field wraps in its column.
class RawListText {
 protected:
  struct At {
    int x, y;
    const char* text;
  };

  // notes: under the headings' rule; footerNote: beside "Sorted by:".
  RawListText(const char* title, std::vector<At> headings, std::vector<At> notes, const char* footerNote = nullptr)
      : title_(title), headings_(std::move(headings)), notes_(std::move(notes)), footerNote_(footerNote) {
    cacheForSweep(mbr_.handle());
    total_ = mbr_.prepare("SELECT count(*) FROM records");
  }

  // The first page, with the date and time of the run in its header.
  void begin() {
    out_.clear();
    out_.reserve(4 << 20);
    date_ = dateText(base::Clock::today());
    time_ = base::format(base::Clock::now(), base::Picture("@T7"));
    page_ = 0;
    newPage();
  }
  // Room for a band `height` deep: a new page when this one has none.
  void room(int height) {
    if (y_ + height > kBottom) {
      footer();
      newPage();
    }
  }
  // The members-listed line in a band of its own, a rule over it or not,
  // and the last page's footer.
  std::string end(std::int64_t listed, bool withRule) {
    sqlite3_step(total_);
    const std::int64_t membership = sqlite3_column_int64(total_, 0);
    sqlite3_reset(total_);
    room(400);
    if (withRule) line("DETAIL2", 500, y_ + 50, "line 7268x0");
    line("DETAIL2", 500, y_ + 150, membersListedLine(listed, membership));
    return finish();
  }
  // The last page's footer: the text is done.
  std::string finish() {
    footer();
    return std::move(out_);
  }

  static std::string_view trimmed(std::string_view s) {
    while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
    while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
    return s;
  }
  // A text held in n characters: cut there, then without trailing blanks.
  static std::string_view held(std::string_view s, std::size_t n) {
    s = bench::cut(s, n);
    while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
    return s;
  }
  static std::string_view box(bool on) { return on ? "[X]" : "[ ]"; }
  // Four places with leading zeros; a larger number whole (the picture's rule).
  std::string_view memberNumber(int n) {
    return {number_, std::size_t(std::snprintf(number_, sizeof number_, "%04d", n))};
  }
  // The twelve marks of the category columns from `col` on, one blank
  // apart, each as wide as its number: the number for a set flag, "-" for a
  // clear one; the whole trimmed.
  std::string_view categoryMarks(sqlite3_stmt* st, int col) {
    marks_.clear();
    for (int i = 0; i < 12; ++i) {
      if (i > 0) marks_ += ' ';
      const int c = sqlite3_column_int(st, col + i);
      if (c == 1) marks_ += std::to_string(i + 1);
      else marks_ += c == 0 ? (i < 9 ? "-" : "- ") : (i < 9 ? " " : "  ");
    }
    return trimmed(marks_);
  }
  void line(std::string_view band, int x, int y, std::string_view text) {
    number(page_);
    out_ += ' ';
    out_ += band;
    out_ += ' ';
    number(x);
    out_ += ' ';
    number(y);
    out_ += ' ';
    out_ += text;
    out_ += '\n';
  }
  void number(int n) {
    char buf[16];
    out_.append(buf, std::to_chars(buf, buf + sizeof buf, n).ptr);
  }

  bench::RawFile mbr_ = bench::RawFile::of<Members2>();
  int y_ = 0;

 private:
  static constexpr int kBottom = 10643;

  void newPage() {
    ++page_;
    line("header", 500, 400, "Report Created:");
    line("header", 1850, 400, date_);
    line("header", 2900, 400, time_);
    line("header", 3900, 400, GLO.ClubName.str());
    line("header", 500, 650, title_);
    for (const At& h : headings_) line("header", h.x, h.y, h.text);
    line("header", 500, 1280, "line 7268x0");
    for (const At& n : notes_) line("header", n.x, n.y, n.text);
    y_ = 1450;
  }
  void footer() {
    line("footer", 500, kBottom, "line 7268x0");
    line("footer", 500, kBottom + 100, "Sorted by:");
    line("footer", 1450, kBottom + 100, GLO.REPORTSORTMSG2.str());
    if (footerNote_) line("footer", 3700, kBottom + 100, footerNote_);
    line("footer", 500, kBottom + 320, "Sort Status:");
    line("footer", 1450, kBottom + 320, GLO.REPORTSORTMSG1.str());
    char buf[32];
    line("footer", 6468, kBottom + 100, std::string_view(buf, std::size_t(std::snprintf(buf, sizeof buf, "Page %4d", page_))));
  }

  const char* title_;
  std::vector<At> headings_, notes_;
  const char* footerNote_;
  sqlite3_stmt* total_ = nullptr;
  std::string out_, marks_, date_, time_;
  char number_[16] = {};
  int page_ = 0;
};

// The first line where two texts part, for the message when they differ.
inline std::string firstDifference(const std::string& a, const std::string& b) {
  std::size_t at = 0;
  while (at < a.size() && at < b.size() && a[at] == b[at]) ++at;
  auto lineAt = [&](const std::string& s) {
    const std::size_t from = s.rfind('\n', at == 0 ? 0 : at - 1);
    const std::size_t begin = from == std::string::npos ? 0 : from + 1;
    return s.substr(begin, s.find('\n', begin) - begin);
  };
  return "the list: \"" + lineAt(a) + "\", the raw side: \"" + lineAt(b) + "\"";
}

// A list run from Select & Sort's `key` and `filter` and its raw side (in a
// process of its own, its cache holding the whole member file) in turns, their texts compared
// before a time counts: "ratio" is the median of the list's times (laid out
// and rendered as text) over the raw side's.
template <class Raw>
void listOverRaw(benchmark::State& state, fiber::Procedure list, const char* key, const char* filter,
                 const char* sortedBy, const char* status) {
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
  // What the raw side prints from the run's settings, set before its
  // process starts.
  defaults().REPORTKEY = key;
  defaults().REPORTFILTER = filter;
  GLO.REPORTSORTMSG2 = sortedBy;
  GLO.REPORTSORTMSG1 = status;
  bench::RawProcess raw(bench::rawSide<Raw>([](Raw& r, std::string& out) { out = r.run(); }));
  ui::Driver d;
  bench::Turns turns;
  std::string rawText;
  for (auto _ : state) {
    text.clear();
    turns.time(0, [&] {
      defaults().REPORTKEY = key;
      defaults().REPORTFILTER = filter;
      GLO.REPORTSORTMSG2 = sortedBy;
      GLO.REPORTSORTMSG1 = status;
      d.start(list, "Report");
      d.dialog("Bench");
    });
    bench::RawProcess::Result r = raw.run();
    turns.add(1, r.ms, r.cpuMs);
    rawText = std::move(r.out);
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

// The low detail list's text: every member with a name, in name order, a
// line a member, 220 deep.
class RawLowDetail : RawListText {
 public:
  RawLowDetail()
      : RawListText("Member list",
                    {{500, 1050, "Name"},
                     {2850, 1050, "Type"},
                     {3800, 1050, "Categories"},
                     {5450, 1050, "Joined"},
                     {6250, 1050, "No."},
                     {6600, 1050, "Status"},
                     {7000, 1050, "Exclu."},
                     {7450, 1050, "Email"}},
                    {{7000, 1200, "Let/Lab"}}) {
    std::string cats;
    for (int i = 1; i <= 12; ++i) cats += ", Cat" + std::to_string(i);
    st_ = mbr_.prepare("SELECT LastName, FirstName, MIDDLENAME, SALUTATION, MemberType, DateJoin, MemberNumber, Active, "
                       "EXCLUFROMLETTERS, EXCLUFROMMAILINGLABELS, EmailAddress" + cats + " FROM records WHERE " +
                       keyCondition<Members2>(Members2::NameKey) +
                       " ORDER BY LastName COLLATE NOCASE, FirstName COLLATE NOCASE, pos");
  }

  std::string run() {
    begin();
    std::int64_t listed = 0;
    std::string name;
    while (sqlite3_step(st_) == SQLITE_ROW) {
      room(220);
      name.clear();
      for (int col = 0; col < 4; ++col) {
        const std::string_view part = trimmed(columnText(st_, col));
        if (col == 1) name += ", ";
        else if (col > 1) name += ' ';
        name += part;
      }
      line("detail", 500, y_, held(name, 55));
      line("detail", 2850, y_, cut(columnText(st_, 4), 15));
      line("detail", 3800, y_, categoryMarks(st_, 11));
      line("detail", 5450, y_, dateText(sqlite3_column_int(st_, 5)));
      line("detail", 6250, y_, memberNumber(sqlite3_column_int(st_, 6)));
      line("detail", 6700, y_ + 20, box(sqlite3_column_int(st_, 7) == 1));
      line("detail", 7000, y_ + 20, box(sqlite3_column_int(st_, 8) == 1));
      line("detail", 7200, y_ + 20, box(sqlite3_column_int(st_, 9) == 1));
      line("detail", 7490, y_ + 20, box(sqlite3_column_bytes(st_, 10) > 0));
      y_ += 220;
      ++listed;
    }
    sqlite3_reset(st_);
    return end(listed, true);
  }

 private:
  sqlite3_stmt* st_ = nullptr;
};

}  // namespace qv::bench
