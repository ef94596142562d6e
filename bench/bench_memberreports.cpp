// The high detail member list over 10,000 members with the "Active" filter
// of Select & Sort, run as the procedure on the headless desktop, its pages
// laid out with fixed metrics and rendered as text; beside it a plain pass
// that reads the same view and filter and computes and formats the detail
// band's fields without any page layout; and in turns with a raw side on
// SQLite's own API doing the same work, for the ratio.
//
// Data: made once in a folder of its own (QV_BENCH_DIR, default /tmp).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

#include "benchdata.h"
#include "benchreport.h"
#include "rawsqlite.h"
#include "common/memberorder.h"
#include "common/printing.h"
#include "common/reportrun.h"
#include "common/runtime_setup.h"
#include "data/control.h"
#include "data/members.h"
#include "data/use.h"
#include "reports/members/composers.h"
#include "reports/members/memberreports.h"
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

}  // namespace

BENCHMARK_MAIN();
