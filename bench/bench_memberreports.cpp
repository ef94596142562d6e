// The high detail member list over 10,000 members with the "Active" filter
// of Select & Sort, run as the procedure on the headless desktop, its pages
// laid out with fixed metrics and rendered as text; beside it a plain pass
// that reads the same view and filter and computes and formats the detail
// band's fields without any page layout.
//
// Then the high detail list (four lines a member, the active ones) and the
// low detail list (a line a member, in name order, every member), at 10,000
// and 100,000 members, each to text in turns with a program on SQLite's own
// API that writes the very same text, page by page, byte for byte (checked
// before a time counts): one query in the list's order whose index serves
// it, rows decoded with SQLite's column calls, in a process of its own with
// a page cache that holds the whole member file (its fastest setting).
// "ratio" is the median of the list's times over the raw program's
// (target: 2).
//
// Data: made once in a folder of its own (QV_BENCH_DIR, default /tmp).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "benchdata.h"
#include "benchreport.h"
#include "rawlists.h"
#include "rawsqlite.h"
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

// The members of this size in a folder of their own, made on first use,
// numbered from 1. `fiveDigits`: numbered 1 to 99,999 and then 0, the
// widest number the lists' columns hold on one line (the low detail list
// wraps a sixth digit); a member 0 would make a list in number order sort
// its rows, as it reads the key's order over every record.
void useMembers(int count, bool fiveDigits = false) {
  static std::set<std::string> made;
  const std::string dir =
      bench::benchFolder("memberreports") + "/m" + std::to_string(count) + (fiveDigits ? "five" : "");
  std::filesystem::create_directories(dir);
  db::releaseIdleConnections();
  db::setDataFolder(dir);
  if (!made.insert(dir).second) return;
  InstallRuntimeHooks();
  bench::makeMembers(count, [fiveDigits](Members2& m, const bench::SampleMember& s) {
    if (fiveDigits) m.MemberNumber = s.memberNumber % 100000;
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

void makeData() { useMembers(kMembers); }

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

// ---- the lists against raw sides that write the same text -----------------------

// The high detail list's text: the active members in member number order
// (the key's condition and the filter in SQL), four lines and a light rule
// a member, 900 deep.
class RawHighDetail : bench::RawListText {
 public:
  RawHighDetail()
      : RawListText("Member List",
                    {{500, 1050, "Name\\Address"}, {3400, 1050, "Occupation\\email"},
                     {5900, 1050, "Type\\Cats\\Status\\Joined\\HC"}},
                    {}) {
    std::string cats;
    for (int i = 1; i <= 12; ++i) cats += ", Cat" + std::to_string(i);
    st_ = mbr_.prepare("SELECT LastName, FirstName, MIDDLENAME, SALUTATION, MemberType, MemberNumber, ADDRESS, ADDRESS2, "
                       "CITY, STATECODE, ZIPCODE, OCCUPATION, DateJoin, EmailAddress, HandicapNumber, HandicapString, "
                       "HandicapDate" + cats + " FROM records WHERE " +
                       bench::keyCondition<Members2>(Members2::MEMBERNUMBERKEY) +
                       " AND Active=1 ORDER BY MemberNumber, pos");
  }

  std::string run() {
    begin();
    std::int64_t listed = 0;
    auto text = [&](int col) { return bench::columnText(st_, col); };
    while (sqlite3_step(st_) == SQLITE_ROW) {
      room(900);
      const int y = y_;
      line("detail", 500, y, held(text(0), 25));
      names_.assign(trimmed(text(1)));
      names_ += ' ';
      names_ += trimmed(text(2));
      names_ += "  ";
      names_ += trimmed(text(3));
      line("detail", 2050, y, held(names_, 35));
      line("detail", 5900, y, bench::cut(text(4), 15));
      line("detail", 7000, y, memberNumber(sqlite3_column_int(st_, 5)));
      line("detail", 500, y + 210, bench::cut(text(6), 35));
      line("detail", 5900, y + 210, held(categoryMarks(st_, 17), 30));
      line("detail", 7450, y + 230, box(true));  // every member listed is active
      // "City, State Zip", the state in three places; the city line moves up
      // into an empty second address line.
      city_.assign(text(8));
      city_ += text(9).empty() ? " " : ", ";
      const std::string_view state = bench::cut(text(9), 3);
      city_ += state;
      city_.append(3 - state.size(), ' ');
      city_ += ' ';
      city_ += text(10);
      std::string_view address2 = text(7), city = held(city_, 40);
      if (address2.empty()) {
        address2 = held(city, 35);
        city = {};
      }
      line("detail", 500, y + 420, bench::cut(address2, 35));
      line("detail", 3400, y + 420, bench::cut(text(11), 20));
      line("detail", 5900, y + 420, bench::dateText(sqlite3_column_int(st_, 12)));
      line("detail", 500, y + 630, city);
      line("detail", 3400, y + 630, bench::cut(text(13), 60));
      line("detail", 5900, y + 630, handicap(sqlite3_column_int(st_, 14)));
      line("detail", 6350, y + 630, bench::cut(text(15), 10));
      line("detail", 7000, y + 630, bench::dateText(sqlite3_column_int(st_, 16)));
      line("detail", 500, y + 860, "line 7268x0");
      y_ += 900;
      ++listed;
    }
    sqlite3_reset(st_);
    return end(listed, false);
  }

 private:
  // Five places, a positive number ending in a blank and a negative one in
  // brackets ("  12 ", "  (2)"), blank for none; "#####" when it does not fit.
  std::string_view handicap(int n) {
    int w = 0;
    if (n > 0 && n <= 9999) w = std::snprintf(handicap_, sizeof handicap_, "%4d ", n);
    else if (n < 0 && n >= -999) {
      char digits[8];
      std::snprintf(digits, sizeof digits, "(%d", -n);
      w = std::snprintf(handicap_, sizeof handicap_, "%4s)", digits);
    } else if (n != 0) return "#####";
    return {handicap_, std::size_t(w)};
  }

  sqlite3_stmt* st_ = nullptr;
  std::string names_, city_;
  char handicap_[16] = {};
};

void BM_MemHighDetailActiveOverRaw(benchmark::State& state) {
  useMembers(int(state.range(0)));
  bench::listOverRaw<RawHighDetail>(
      state, [](fiber::Thread& t) { Rpt_MemHighDetail(t); }, "", kActive, "Member number", "Active members");
}
BENCHMARK(BM_MemHighDetailActiveOverRaw)->Arg(kMembers)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(9)->UseRealTime();

void BM_MemLowDetailOverRaw(benchmark::State& state) {
  useMembers(int(state.range(0)), true);
  bench::listOverRaw<bench::RawLowDetail>(
      state, [](fiber::Thread& t) { Rpt_MemLowDetail(t); }, "MBR:NameKey", "", "Member name", "All members");
}
BENCHMARK(BM_MemLowDetailOverRaw)->Arg(kMembers)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(9)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
