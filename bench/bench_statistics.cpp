// The statistics passes over 10,000 members of six types, 100,000
// subscription receipts and 20,000 sundry receipts (every tenth cancelled),
// and over ten times as many (100,000 members, a million receipts), run as
// procedures on the headless desktop, beside a raw pass on SQLite's own API
// doing the same work in a process of its own, on SQLite's own page cache
// and settings (bench/rawsqlite.h), for the ratio; "per member us" shows
// whether the time grows faster than the data. (The member status check is
// measured with the receipt listings, beside the plain pass over the same
// join.)
//
// Data: made once in a folder of its own (QV_BENCH_DIR, default /tmp); the
// larger size is kept there between runs, made whole before it is named.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <filesystem>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#include "benchdata.h"
#include "rawprocess.h"
#include "rawsqlite.h"
#include "turns.h"
#include "common/globals.h"
#include "common/runtime_setup.h"
#include "data/lookups.h"
#include "data/members.h"
#include "data/receipts.h"
#include "reports/receipts/statistics.h"
#include "runtime/db/file.h"
#include "runtime/db/view.h"
#include "runtime/fiber/scheduler.h"
#include "runtime/ui/driver.h"

namespace {

using namespace qv;

constexpr int kMembers = 10000;
// Receipts and sundry receipts for each member.
constexpr int kReceiptsEach = 10;
constexpr int kSundryEach = 2;
constexpr int kMadeVersion = 2;

// The figures the chain handed to its window.
StatisticsFigures& shown() {
  static StatisticsFigures f;
  return f;
}

using bench::makeFile;

void makeFiles(int count) {
  const int receipts = count * kReceiptsEach, sundry = count * kSundryEach;
  const auto members = bench::sampleMembers(count);
  bench::makeMembers(count, [](Members2& m, const bench::SampleMember& s) {
    m.Cat[std::size_t(s.memberId % 12)] = 1;
    if (s.memberId % 20 == 0) m.SubOverride = base::Decimal(25);
    m.TagMember = s.memberId % 3 == 0 ? 1 : 0;
  });
  makeFile<MTypes>(6, [](db::File<MTypes>& t, int n) {
    t.MemberType = std::string(1, char('A' + n - 1));
    t.SUBSCRIPTIONFEE = base::Decimal(40 + 10 * n);
  });
  const char* methods[] = {"Cash", "Cheque", "eftpos", "Cr/Card", "DP", "Other"};
  makeFile<SubsRC>(receipts, [&](db::File<SubsRC>& r, int n) {
    const bench::SampleMember& m = members[std::size_t((n * 7) % count)];
    r.MemberID = m.memberId;
    r.MemberNumber = m.memberNumber;
    r.ReceiptNumber = n;
    r.DatePaid = 80000 + n % 365;
    r.TimePaid = n;
    r.MemberName = m.lastName + ", " + m.firstName;
    const bool cancelled = n % 10 == 0;
    r.CashCheque = cancelled ? "n/a" : methods[n % 6];
    r.Amount = cancelled ? base::Decimal(0) : base::Decimal(45);
  });
  makeFile<SundryRC>(sundry, [&](db::File<SundryRC>& r, int n) {
    const bench::SampleMember& m = members[std::size_t((n * 3) % count)];
    r.Members2ID = m.memberId;
    r.RCnumber = n;
    r.DateProcessed = 80000 + n % 365;
    r.TimePaid2 = n;
    r.CashOrCheque = n % 10 == 0 ? "n/a" : methods[n % 6];
    r.AMOUNT2 = n % 10 == 0 ? base::Decimal(0) : base::Decimal(12);
  });
}

// The files for `members` members set as the data folder: made once in the
// benchmark's folder at the smaller size; the larger kept between runs in a
// folder named after its size and the way it is made.
void makeData(int members = kMembers) {
  static bool hooks = false;
  if (!hooks) {
    hooks = true;
    bench::benchFolder("statistics");
    InstallRuntimeHooks();
    registerStatistics();
    // The chain ends in the window, here a double that keeps the figures.
    fiber::registerProcedure("Win_Statistics", [](fiber::Thread&) { shown() = GLO; });
  }
  std::string folder;
  if (members <= kMembers) {
    folder = bench::benchFolder("statistics") + "/" + std::to_string(members);
  } else {
    const char* env = std::getenv("QV_BENCH_DIR");
    folder = std::string(env && *env ? env : "/tmp") + "/qv_bench_statistics_kept/" + std::to_string(members) + "_v" +
             std::to_string(kMadeVersion);
  }
  db::releaseIdleConnections();
  if (std::filesystem::exists(folder + "/" + db::layoutOf<SundryRC>().diskName)) {
    db::setDataFolder(folder);
    return;
  }
  const std::string making = folder + "-making-" + std::to_string(getpid());
  std::filesystem::create_directories(making);
  db::setDataFolder(making);
  makeFiles(members);
  db::releaseIdleConnections();
  std::error_code ec;
  std::filesystem::rename(making, folder, ec);
  if (ec) std::filesystem::remove_all(making, ec);  // another run made it meanwhile
  db::setDataFolder(folder);
}

// The whole chain, ending in the window's double.
void BM_StatisticsChain(benchmark::State& state) {
  makeData();
  ui::Driver d;
  std::int32_t receipts = 0;
  for (auto _ : state) {
    shown() = {};
    GLO.StatsToWindow = 1;
    d.start("StatCountTypes");
    receipts = shown().STATTOTALNORC;
  }
  if (receipts != kMembers * kReceiptsEach || shown().STATBOTH == 0) state.SkipWithError("the figures are wrong");
  state.counters["receipts"] = receipts;
}
BENCHMARK(BM_StatisticsChain)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

// The chain's work on SQLite's own API, as a plain program would do it:
// the member types' fees read once into a table of their own, the member
// file scanned in its own order (the figures are sums, whatever the
// order), the receipts likewise, the sundry receipts in number order as
// the chain reads them; the same fields added up into the same figures.
struct RawChain {
  struct Figures {
    std::int64_t types = 0, members = 0, receipts = 0, sundry = 0;
    std::int64_t active = 0, inactive = 0, noJoinDate = 0, overrides = 0, noCats = 0, tagged = 0, hl = 0;
    std::int64_t valuation = 0;  // cents
    std::int64_t cats[12] = {};
    // count and cents by method: Cash, Cheque, eftpos, Cr/Card, DP, Other, n/a
    std::int64_t count[2][7] = {}, amount[2][7] = {};
  };
  bench::RawFile typ = bench::RawFile::of<MTypes>(), mbr = bench::RawFile::of<Members2>(),
                 rec = bench::RawFile::of<SubsRC>(), rec2 = bench::RawFile::of<SundryRC>();
  sqlite3_stmt *types, *members, *receipts, *sundry;
  RawChain() {
    types = typ.prepare("SELECT MemberType, SUBSCRIPTIONFEE FROM records WHERE " +
                        bench::keyCondition<MTypes>(MTypes::MEMBERTYPEKEY) +
                        " ORDER BY MemberType COLLATE NOCASE, pos");
    std::string cats;
    for (int i = 1; i <= 12; ++i) cats += ", Cat" + std::to_string(i);
    members = mbr.prepare("SELECT MemberType, DateJoin, SubOverride, Active, TagMember, HL" + cats +
                          " FROM records WHERE " + bench::keyCondition<Members2>(Members2::PRIMARYKEY));
    receipts = rec.prepare("SELECT CashCheque, Amount FROM records");
    sundry = rec2.prepare("SELECT CashOrCheque, AMOUNT2 FROM records WHERE " +
                          bench::keyCondition<SundryRC>(SundryRC::RECEIPTNUMBER2KEY) + " ORDER BY RCnumber, pos");
  }
  // A type's fee by its name, ASCII case aside as the key compares it; the
  // first of a name counts.
  std::vector<std::pair<std::string, std::int64_t>> fees;
  std::int64_t feeOf(std::string_view type) const {
    for (const auto& [name, cents] : fees)
      if (name.size() == type.size() &&
          std::equal(name.begin(), name.end(), type.begin(), [](char a, char b) { return std::tolower(a) == std::tolower(b); }))
        return cents;
    return 0;
  }
  static void tally(Figures& f, int book, std::string_view method, std::int64_t cents) {
    static const char* const kNames[] = {"Cash", "Cheque", "eftpos", "Cr/Card", "DP", "Other", "n/a"};
    for (int m = 0; m < 7; ++m)
      if (method == kNames[m]) {
        ++f.count[book][m];
        f.amount[book][m] += cents;
      }
  }
  Figures run() {
    Figures f;
    fees.clear();
    while (sqlite3_step(types) == SQLITE_ROW) {
      ++f.types;
      fees.emplace_back(std::string(bench::columnText(types, 0)), sqlite3_column_int64(types, 1));
    }
    sqlite3_reset(types);
    while (sqlite3_step(members) == SQLITE_ROW) {
      ++f.members;
      if (sqlite3_column_int(members, 1) == 0) ++f.noJoinDate;
      const std::int64_t override = sqlite3_column_int64(members, 2);
      f.valuation += override == 0 ? feeOf(bench::columnText(members, 0)) : override;
      if (override != 0) ++f.overrides;
      const int active = sqlite3_column_int(members, 3);
      f.active += active == 1;
      f.inactive += active == 0;
      f.tagged += sqlite3_column_int(members, 4) == 1;
      f.hl += sqlite3_column_int(members, 5) == 1;
      bool none = true;
      for (int i = 0; i < 12; ++i) {
        const int c = sqlite3_column_int(members, 6 + i);
        f.cats[i] += c == 1;
        none = none && c == 0;
      }
      f.noCats += none;
    }
    sqlite3_reset(members);
    while (sqlite3_step(receipts) == SQLITE_ROW) {
      ++f.receipts;
      tally(f, 0, bench::columnText(receipts, 0), sqlite3_column_int64(receipts, 1));
    }
    sqlite3_reset(receipts);
    while (sqlite3_step(sundry) == SQLITE_ROW) {
      ++f.sundry;
      tally(f, 1, bench::columnText(sundry, 0), sqlite3_column_int64(sundry, 1));
    }
    sqlite3_reset(sundry);
    return f;
  }
};

// The figures as one text, the same for both sides when they agree: the
// member counts, the valuation and each book's counts and amounts by
// method, cancelled and in all.
std::string figuresText(const StatisticsFigures& g) {
  std::string s = std::to_string(g.STATNOTYPES) + ' ' + std::to_string(g.STATACTIVE) + ' ' +
                  std::to_string(g.STATINACTIVE) + ' ' + std::to_string(g.HAVENOJOINDATE) + ' ' +
                  std::to_string(g.StatsOverrideCount) + ' ' + std::to_string(g.HASNOCATS) + ' ' +
                  std::to_string(g.STATTAGGED) + ' ' + std::to_string(g.STATHL) + ' ' +
                  g.SUBSVALUATION.value().toString() + '\n';
  for (std::int32_t c : g.STATCAT) s += std::to_string(c) + ' ';
  for (ReceiptBook b : {ReceiptBook::Subscriptions, ReceiptBook::Sundry}) {
    s += '\n';
    for (const MethodFigures& m : kMethods) s += std::to_string(m.count(g, b)) + ' ' + m.amount(g, b).value().toString() + ' ';
    s += std::to_string(cancelledCount(g, b)) + ' ' + std::to_string(totalCount(g, b)) + ' ' +
         totalAmount(g, b).value().toString();
  }
  return s;
}

std::string figuresText(const RawChain::Figures& f) {
  auto money = [](std::int64_t cents) { return base::Decimal::fromUnits(cents, 2).toString(); };
  std::int64_t valuation = f.valuation;
  std::string s = std::to_string(f.types) + ' ' + std::to_string(f.active) + ' ' + std::to_string(f.inactive) + ' ' +
                  std::to_string(f.noJoinDate) + ' ' + std::to_string(f.overrides) + ' ' + std::to_string(f.noCats) +
                  ' ' + std::to_string(f.tagged) + ' ' + std::to_string(f.hl) + ' ' + money(valuation) + '\n';
  for (std::int64_t c : f.cats) s += std::to_string(c) + ' ';
  const std::int64_t totals[2] = {f.receipts, f.sundry};
  for (int b = 0; b < 2; ++b) {
    s += '\n';
    std::int64_t all = 0;
    for (int m = 0; m < 6; ++m) s += std::to_string(f.count[b][m]) + ' ' + money(f.amount[b][m]) + ' ';
    for (int m = 0; m < 7; ++m) all += f.amount[b][m];
    s += std::to_string(f.count[b][6]) + ' ' + std::to_string(totals[b]) + ' ' + money(all);
  }
  return s;
}

// The chain and the raw side (in a process of its own, on SQLite's own
// cache) in turns: "ratio" is the median of the chain's times over the raw
// side's. The figures must agree, as one text, before a time means
// anything.
void BM_StatisticsChainOverRaw(benchmark::State& state) {
  const int members = int(state.range(0));
  makeData(members);
  bench::RawProcess raw(bench::rawSide<RawChain>([](RawChain& r, std::string& out) {
    const RawChain::Figures f = r.run();
    out = std::to_string(f.receipts) + '\n' + figuresText(f);
  }));
  ui::Driver d;
  bench::Turns turns;
  std::string rawText;
  for (auto _ : state) {
    turns.time(0, [&] {
      shown() = {};
      GLO.StatsToWindow = 1;
      d.start("StatCountTypes");
    });
    bench::RawProcess::Result r = raw.run();
    turns.add(1, r.ms, r.cpuMs);
    rawText = std::move(r.out);
  }
  const std::string chainText = std::to_string(std::int64_t(members) * kReceiptsEach) + '\n' + figuresText(shown());
  if (chainText != rawText) {
    static std::string why;
    why = "the chain and the raw side disagree:\n" + chainText + "\n" + rawText;
    state.SkipWithError(why.c_str());
  }
  turns.report(state, "chain", "raw");
  state.counters["per member us"] = bench::Turns::median(turns.times(0)) * 1000 / members;
}
BENCHMARK(BM_StatisticsChainOverRaw)->Arg(kMembers)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(9)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
