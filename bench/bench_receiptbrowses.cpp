// The receipt browses by payment method and the subscription reports over
// 10,000 members and 100,000 subscription receipts (six methods, every
// tenth cancelled), each beside the raw SQLite work it is measured against:
// - opening BrowseSubscriptionRC and changing its tab (the first page and
//   the figures) against a seeking page query plus an aggregate over the
//   same range, tab for tab; a page down against the seeking page query;
// - the valuation and the balances report, laid out with fixed metrics and
//   rendered as text, against a plain pass that reads the same rows with
//   statements prepared once and formats the same values; the valuation
//   also in turns with a raw side that reads the types once, as it does.
//
// Data: made once in a folder of its own (QV_BENCH_DIR, default /tmp).
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "benchdata.h"
#include "benchreport.h"
#include "rawsqlite.h"
#include "common/printing.h"
#include "common/reportrun.h"
#include "common/runtime_setup.h"
#include "data/control.h"
#include "data/lookups.h"
#include "data/members.h"
#include "data/receipts.h"
#include "data/use.h"
#include "runtime/db/file.h"
#include "runtime/report/metrics.h"
#include "runtime/report/pages.h"
#include "runtime/report/text_render.h"
#include "runtime/ui/driver.h"
#include "runtime/ui/input.h"
#include "subscriptions/register.h"

namespace {

using namespace qv;

constexpr int kMembers = 10000;
constexpr int kReceipts = 100000;
constexpr int kPage = 20;
const char* const kMethods[] = {"Cash", "Cheque", "eftpos", "Cr/Card", "DP", "Other"};

void makeData() {
  static bool done = false;
  if (done) return;
  done = true;
  bench::benchFolder("receiptbrowses");
  InstallRuntimeHooks();
  const auto members = bench::sampleMembers(kMembers);
  bench::makeMembers(kMembers, [](Members2& m, const bench::SampleMember& s) {
    if (s.memberId % 5 == 0) m.SubOverride = base::Decimal(30);
  });
  db::File<MTypes> typ;
  db::create(typ);
  db::open(typ);
  for (char c = 'A'; c <= 'F'; ++c) {
    db::clear(typ);
    typ.MemberType = std::string(1, c);
    typ.SUBSCRIPTIONFEE = base::Decimal(40 + (c - 'A') * 5);
    db::add(typ);
  }
  db::close(typ);
  db::File<SubsRC> r;
  db::create(r);
  db::open(r);
  db::begin({&r});
  for (int n = 1; n <= kReceipts; ++n) {
    const bench::SampleMember& m = members[(n * 7) % kMembers];
    db::clear(r);
    r.MemberID = m.memberId;
    r.MemberNumber = m.memberNumber;
    r.ReceiptNumber = n;
    r.DatePaid = 80000 + n % 365;
    r.TimePaid = n;
    r.MemberName = m.lastName + ", " + m.firstName;
    r.MemberType = m.memberType;
    const bool cancelled = n % 10 == 0;
    r.CashCheque = cancelled ? "n/a" : kMethods[n % 6];
    r.DESCRIPTION = cancelled ? "Cancelled" : "Subscription";
    r.Amount = cancelled ? base::Decimal(0) : base::Decimal(45);
    db::add(r);
  }
  db::commit();
  db::close(r);
}

// ---- the browse -----------------------------------------------------------------

struct OpenBrowse {
  ui::Driver d;
  OpenBrowse() {
    makeData();
    d.start([](fiber::Thread& t) { BrowseSubscriptionRC(t); }, "BrowseSubscriptionRC");
    d.run();
  }
  ~OpenBrowse() {
    d.press("?Close");
    d.run();
  }
};

void BM_BrowseOpen(benchmark::State& state) {
  makeData();
  ui::Driver d;
  for (auto _ : state) {
    d.start([](fiber::Thread& t) { BrowseSubscriptionRC(t); }, "BrowseSubscriptionRC");
    d.run();
    state.PauseTiming();
    d.press("?Close");
    d.run();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_BrowseOpen)->Unit(benchmark::kMillisecond)->UseRealTime();

// Between the receipt number tab (every receipt) and the cheque tab.
void BM_BrowseTabChange(benchmark::State& state) {
  OpenBrowse b;
  int n = 0;
  for (auto _ : state) {
    b.d.tab("?CurrentTab", ++n % 2 ? 6 : 1);
    b.d.run();
  }
}
BENCHMARK(BM_BrowseTabChange)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_BrowsePageDown(benchmark::State& state) {
  OpenBrowse b;
  ui::Window& w = b.d.window("BrowseSubscriptionRC");
  for (auto _ : state) {
    ui::input::scroll(w, "?Browse:1", ui::Scroll::PageDown);
    b.d.run();
  }
}
BENCHMARK(BM_BrowsePageDown)->Unit(benchmark::kMillisecond)->UseRealTime();

// Raw SQLite on the same file, as the record layer shapes its reads (each
// key's own rows: the condition of its partial index): the first tab is
// every numbered receipt in number order with their count and sum;
// the cheque tab is the method key's range (the method matched exactly),
// sought by position within it, with the cheques' count and sum.
struct Raw {
  sqlite3* db = nullptr;
  sqlite3_stmt* allPage = nullptr;
  sqlite3_stmt* allSum = nullptr;
  sqlite3_stmt* page = nullptr;
  sqlite3_stmt* sum = nullptr;
  Raw() {
    makeData();
    sqlite3_open_v2((bench::benchFolder("receiptbrowses") + "/subsrc.tps").c_str(), &db,
                    SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX, bench::kPlainVfs);
    prepare("SELECT * FROM records WHERE ReceiptNumber <> 0 ORDER BY ReceiptNumber, pos LIMIT ?1", allPage);
    prepare("SELECT count(*), sum(Amount) FROM records WHERE ReceiptNumber <> 0", allSum);
    prepare("SELECT * FROM records WHERE CashCheque <> '' AND CashCheque COLLATE NOCASE = ?1 AND CashCheque = ?1 "
            "AND pos > ?2 ORDER BY CashCheque COLLATE NOCASE, pos LIMIT ?3",
            page);
    prepare("SELECT count(*), sum(Amount) FROM records WHERE CashCheque <> '' AND CashCheque COLLATE NOCASE = ?1 "
            "AND CashCheque = ?1",
            sum);
  }
  ~Raw() {
    for (sqlite3_stmt* st : {allPage, allSum, page, sum}) sqlite3_finalize(st);
    sqlite3_close(db);
  }
  void prepare(const char* sql, sqlite3_stmt*& st) {
    if (sqlite3_prepare_v2(db, sql, -1, &st, nullptr) != SQLITE_OK) {
      std::fprintf(stderr, "%s\n", sqlite3_errmsg(db));
      std::abort();
    }
  }
  static std::int64_t lastOf(sqlite3_stmt* st) {
    std::int64_t last = 0;
    while (sqlite3_step(st) == SQLITE_ROW) last = sqlite3_column_int64(st, 0);
    sqlite3_reset(st);
    return last;
  }
  std::int64_t firstTab() {
    sqlite3_bind_int(allPage, 1, kPage + 1);
    std::int64_t last = lastOf(allPage);
    return last + lastOf(allSum);
  }
  std::int64_t readPage(std::int64_t after) {
    sqlite3_bind_text(page, 1, "Cheque", -1, SQLITE_STATIC);
    sqlite3_bind_int64(page, 2, after);
    sqlite3_bind_int(page, 3, kPage + 1);
    return lastOf(page);
  }
  std::int64_t chequeTab() {
    sqlite3_bind_text(sum, 1, "Cheque", -1, SQLITE_STATIC);
    return readPage(0) + lastOf(sum);
  }
};

// What the open reads: the first tab's page and figures.
void BM_RawFirstTab(benchmark::State& state) {
  Raw raw;
  for (auto _ : state) benchmark::DoNotOptimize(raw.firstTab());
}
BENCHMARK(BM_RawFirstTab)->Unit(benchmark::kMillisecond)->UseRealTime();

// What the tab changes read, turn about as the browse is driven.
void BM_RawTabChange(benchmark::State& state) {
  Raw raw;
  int n = 0;
  for (auto _ : state) benchmark::DoNotOptimize(++n % 2 ? raw.chequeTab() : raw.firstTab());
}
BENCHMARK(BM_RawTabChange)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_RawPage(benchmark::State& state) {
  Raw raw;
  std::int64_t at = 0;
  for (auto _ : state) at = raw.readPage(at);
}
BENCHMARK(BM_RawPage)->Unit(benchmark::kMillisecond)->UseRealTime();

// ---- the reports -----------------------------------------------------------------

void runReport(benchmark::State& state, fiber::Procedure procedure) {
  makeData();
  bench::runReportToText(state, procedure);
}

void BM_Valuation(benchmark::State& state) {
  runReport(state, [](fiber::Thread& t) { Rpt_Statistics_ValuationOfSubscriptionsFull(t); });
}
BENCHMARK(BM_Valuation)->Unit(benchmark::kMillisecond)->Iterations(2)->UseRealTime();

void BM_BalancesNonZero(benchmark::State& state) {
  runReport(state, [](fiber::Thread& t) { Rpt_SubscriptionBalancesRpt_NonZeroOnly(t); });
}
BENCHMARK(BM_BalancesNonZero)->Unit(benchmark::kMillisecond)->Iterations(2)->UseRealTime();

// The members by name, each one's type by key and (for the balances) its
// receipts' count and sums, with statements prepared once, each line
// formatted as text, on SQLite's own cache.
void plainPass(benchmark::State& state, bool receipts) {
  makeData();
  const std::string dir = bench::benchFolder("receiptbrowses");
  sqlite3* db = nullptr;
  sqlite3_open_v2((dir + "/members2.tps").c_str(), &db, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX, bench::kPlainVfs);
  sqlite3_exec(db, ("ATTACH '" + dir + "/mtypes.tps' AS t; ATTACH '" + dir + "/subsrc.tps' AS r;").c_str(), nullptr,
               nullptr, nullptr);
  sqlite3_stmt *members = nullptr, *type = nullptr, *paid = nullptr;
  sqlite3_prepare_v2(db,
                     "SELECT LastName, FirstName, MemberNumber, MemberType, SubOverride FROM main.records WHERE "
                     "(LastName <> '' OR FirstName <> '') ORDER BY LastName COLLATE NOCASE, FirstName COLLATE NOCASE, pos",
                     -1, &members, nullptr);
  sqlite3_prepare_v2(db, "SELECT SUBSCRIPTIONFEE FROM t.records WHERE MemberType COLLATE NOCASE = ?1 LIMIT 1", -1,
                     &type, nullptr);
  sqlite3_prepare_v2(db,
                     "SELECT count(*), sum(Amount), sum(DESCRIPTION = 'Cancelled') FROM r.records WHERE "
                     "MemberNumber = ?1 AND MemberNumber <> 0",
                     -1, &paid, nullptr);
  std::size_t bytes = 0;
  for (auto _ : state) {
    bytes = 0;
    char line[256];
    while (sqlite3_step(members) == SQLITE_ROW) {
      sqlite3_bind_text(type, 1, reinterpret_cast<const char*>(sqlite3_column_text(members, 3)), -1,
                        SQLITE_TRANSIENT);
      std::int64_t fee = sqlite3_step(type) == SQLITE_ROW ? sqlite3_column_int64(type, 0) : 0;
      sqlite3_reset(type);
      std::int64_t count = 0, sum = 0;
      if (receipts) {
        sqlite3_bind_int64(paid, 1, sqlite3_column_int64(members, 2));
        if (sqlite3_step(paid) == SQLITE_ROW) {
          count = sqlite3_column_int64(paid, 0);
          sum = sqlite3_column_int64(paid, 1);
        }
        sqlite3_reset(paid);
      }
      bytes += std::snprintf(line, sizeof line, "%s, %s %04lld %lld %lld.%02lld %lld.%02lld\n",
                             sqlite3_column_text(members, 0), sqlite3_column_text(members, 1),
                             static_cast<long long>(sqlite3_column_int64(members, 2)), static_cast<long long>(count),
                             static_cast<long long>(fee / 100), static_cast<long long>(fee % 100),
                             static_cast<long long>(sum / 100), static_cast<long long>(sum % 100));
    }
    sqlite3_reset(members);
  }
  sqlite3_finalize(members);
  sqlite3_finalize(type);
  sqlite3_finalize(paid);
  sqlite3_close(db);
  state.counters["text bytes"] = double(bytes);
}

void BM_PlainValuationPass(benchmark::State& state) { plainPass(state, false); }
BENCHMARK(BM_PlainValuationPass)->Unit(benchmark::kMillisecond)->Iterations(2)->UseRealTime();

// The valuation's work on SQLite's own API: the six types read once, as
// the report reads them, then the members by name (the name key's
// condition in SQL), each valued at its type's fee (letter case folded) or
// its override, the totals and the override count kept, and the line's
// values written as text.
struct RawValuation {
  bench::RawFile types = bench::RawFile::of<MTypes>(), members = bench::RawFile::of<Members2>();
  sqlite3_stmt* typeList = types.prepare("SELECT MemberType, SUBSCRIPTIONFEE FROM records WHERE " +
                                         bench::keyCondition<MTypes>(MTypes::MEMBERTYPEKEY));
  sqlite3_stmt* byName = members.prepare(
      "SELECT LastName, FirstName, MIDDLENAME, SALUTATION, MemberNumber, MemberType, SubOverride FROM records WHERE " +
      bench::keyCondition<Members2>(Members2::NameKey) + " ORDER BY LastName COLLATE NOCASE, FirstName COLLATE NOCASE, pos");
  static std::string folded(std::string_view s) {
    std::string out(s);
    for (char& c : out) c = char(std::tolower(static_cast<unsigned char>(c)));
    return out;
  }
  // Lines and text bytes.
  std::pair<std::int64_t, std::size_t> run() {
    std::vector<std::pair<std::string, std::int64_t>> fees;
    while (sqlite3_step(typeList) == SQLITE_ROW)
      fees.emplace_back(folded(bench::columnText(typeList, 0)), sqlite3_column_int64(typeList, 1));
    sqlite3_reset(typeList);
    std::int64_t lines = 0, exclu = 0, inclu = 0, variance = 0, overrides = 0;
    std::size_t bytes = 0;
    char line[320];
    std::string type;
    while (sqlite3_step(byName) == SQLITE_ROW) {
      type = folded(bench::columnText(byName, 5));
      std::int64_t fee = 0;
      for (const auto& [name, cents] : fees)
        if (name == type) fee = cents;
      const std::int64_t override = sqlite3_column_int64(byName, 6), charged = override ? override : fee;
      exclu += fee;
      inclu += charged;
      variance += charged - fee;
      overrides += override != 0;
      ++lines;
      bytes += std::size_t(std::snprintf(
          line, sizeof line, "%s, %s %s %s %04d %s %lld.%02lld %lld.%02lld %lld.%02lld\n", sqlite3_column_text(byName, 0),
          sqlite3_column_text(byName, 1), sqlite3_column_text(byName, 2), sqlite3_column_text(byName, 3),
          sqlite3_column_int(byName, 4), sqlite3_column_text(byName, 5), static_cast<long long>(fee / 100),
          static_cast<long long>(fee % 100), static_cast<long long>(charged / 100), static_cast<long long>(charged % 100),
          static_cast<long long>((charged - fee) / 100), static_cast<long long>(std::abs(charged - fee) % 100)));
    }
    sqlite3_reset(byName);
    bytes += std::size_t(std::snprintf(line, sizeof line, "%lld members have a subscription override out of %lld %lld %lld %lld\n",
                                       static_cast<long long>(overrides), static_cast<long long>(lines),
                                       static_cast<long long>(exclu), static_cast<long long>(inclu),
                                       static_cast<long long>(variance)));
    return {lines, bytes};
  }
};

// The valuation and its raw side (in a process of its own) in turns; the raw
// side run once untimed first.
void BM_ValuationOverRaw(benchmark::State& state) {
  makeData();
  bench::RawProcess raw(bench::rawSide<RawValuation>([](RawValuation& r, std::string& out) {
    out = std::to_string(r.run().first);
  }));
  bench::runReportOverRaw(
      state, [](fiber::Thread& t) { Rpt_Statistics_ValuationOfSubscriptionsFull(t); }, kMembers, raw);
}
BENCHMARK(BM_ValuationOverRaw)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

void BM_PlainBalancesPass(benchmark::State& state) { plainPass(state, true); }
BENCHMARK(BM_PlainBalancesPass)->Unit(benchmark::kMillisecond)->Iterations(2)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
