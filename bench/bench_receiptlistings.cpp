// The receipt listings over 10,000 members and 100,000 subscription
// receipts (every tenth cancelled): the by-name listing and the zero-total
// list run as procedures on the headless desktop, their pages laid out with
// fixed metrics and rendered as text; each also in turns with a raw side on
// SQLite's own API that reads the same rows and fields and writes the same
// lines, for the ratio.
//
// Data: made once in a folder of its own (QV_BENCH_DIR, default /tmp).
#include <benchmark/benchmark.h>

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
#include "data/members.h"
#include "data/receipts.h"
#include "data/use.h"
#include "reports/receipts/receiptlistings.h"
#include "reports/receipts/statistics.h"
#include "runtime/db/file.h"
#include "runtime/db/view.h"
#include "runtime/report/metrics.h"
#include "runtime/report/pages.h"
#include "runtime/report/text_render.h"
#include "runtime/ui/driver.h"

namespace {

using namespace qv;

constexpr int kMembers = 10000;
constexpr int kReceipts = 100000;

void makeData() {
  static bool done = false;
  if (done) return;
  done = true;
  bench::benchFolder("receiptlistings");
  InstallRuntimeHooks();
  const auto members = bench::sampleMembers(kMembers);
  // Every member but each seventh pays.
  bench::makeMembers(kMembers);
  db::File<SubsRC> r;
  db::create(r);
  db::open(r);
  db::begin({&r});
  for (int n = 1; n <= kReceipts; ++n) {
    const bench::SampleMember& m = members[(n * 7) % kMembers];
    if (m.memberId % 7 == 0) continue;
    db::clear(r);
    r.MemberID = m.memberId;
    r.MemberNumber = m.memberNumber;
    r.ReceiptNumber = n;
    r.DatePaid = 80000 + n % 365;
    r.TimePaid = n;
    r.MemberName = m.lastName + ", " + m.firstName;
    r.MemberType = m.memberType;
    const bool cancelled = n % 10 == 0;
    r.CashCheque = cancelled ? "n/a" : "Cash";
    r.DESCRIPTION = cancelled ? "Cancelled" : "Subscription";
    r.Amount = cancelled ? base::Decimal(0) : base::Decimal(45);
    db::add(r);
  }
  db::commit();
  db::close(r);
}

// answer: given to the box the report shows before it runs, if any.
void runProcedure(benchmark::State& state, fiber::Procedure procedure, const char* answer = nullptr) {
  makeData();
  bench::runReportToText(state, procedure, answer);
}

void BM_SubscriptionALLByName(benchmark::State& state) {
  runProcedure(state, [](fiber::Thread& t) { Rpt_SubscriptionALLByName(t); });
}
BENCHMARK(BM_SubscriptionALLByName)->Unit(benchmark::kMillisecond)->Iterations(2)->UseRealTime();

void BM_MemNoSubsPaid(benchmark::State& state) {
  runProcedure(state, [](fiber::Thread& t) { Rpt_MemNoSubsPaid(t); });
}
BENCHMARK(BM_MemNoSubsPaid)->Unit(benchmark::kMillisecond)->Iterations(2)->UseRealTime();

// The member status check reads the same join as the zero-total list (its
// opening notice answered).
void BM_StatusCheck(benchmark::State& state) {
  runProcedure(state, [](fiber::Thread& t) { Rpt_Statistics_TestValidation(t); }, "OK");
}
BENCHMARK(BM_StatusCheck)->Unit(benchmark::kMillisecond)->Iterations(2)->UseRealTime();

// ---- raw sides: the same work on SQLite's own API --------------------------------

void formatAmount(char* out, std::size_t size, std::int64_t cents) {
  std::snprintf(out, size, "%lld.%02lld", static_cast<long long>(cents / 100), static_cast<long long>(std::abs(cents) % 100));
}

// The receipts by member name (the key's condition in SQL), each line's
// number, date, name, type, member number, method and amount as text.
struct RawByName {
  bench::RawFile rec = bench::RawFile::of<SubsRC>();
  sqlite3_stmt* st = rec.prepare(
      "SELECT ReceiptNumber, DatePaid, MemberName, MemberType, MemberNumber, CashCheque, Amount FROM records WHERE " +
      bench::keyCondition<SubsRC>(SubsRC::BYMEMNAMEKEY) + " ORDER BY MemberName COLLATE NOCASE, pos");
  std::int64_t run() {
    std::int64_t lines = 0;
    std::size_t bytes = 0;
    char line[256], amount[32];
    while (sqlite3_step(st) == SQLITE_ROW) {
      formatAmount(amount, sizeof amount, sqlite3_column_int64(st, 6));
      bytes += std::size_t(std::snprintf(line, sizeof line, "%04d %d %s %s %04d %s %s\n", sqlite3_column_int(st, 0),
                                         sqlite3_column_int(st, 1), sqlite3_column_text(st, 2),
                                         sqlite3_column_text(st, 3), sqlite3_column_int(st, 4),
                                         sqlite3_column_text(st, 5), amount));
      ++lines;
    }
    sqlite3_reset(st);
    benchmark::DoNotOptimize(bytes);
    return lines;
  }
};

// The members by name, each with its receipts as the join reads them (by
// the receipt file's member key, a blank receipt for a member with none);
// a line for each row with a zero amount, counted as cancelled or without
// a receipt. The report sweeps the members only; the receipts are looked up
// by key through SQLite's own cache.
struct RawNoSubs {
  bench::RawFile mbr = bench::RawFile::of<Members2>(), rec = bench::RawFile::of<SubsRC>();
  sqlite3_stmt* members = mbr.prepare(
      "SELECT MemberID, LastName, FirstName, MIDDLENAME, SALUTATION, MemberNumber, MemberType, Active FROM records "
      "WHERE " + bench::keyCondition<Members2>(Members2::NameKey) +
      " ORDER BY LastName COLLATE NOCASE, FirstName COLLATE NOCASE, pos");
  sqlite3_stmt* receipts = rec.prepare("SELECT ReceiptNumber, Amount, DESCRIPTION FROM records WHERE " +
                                       bench::keyCondition<SubsRC>(SubsRC::Foreign_TransSUBKey) +
                                       " AND MemberID = ?1 ORDER BY MemberID, DatePaid, TimePaid, pos");
  std::int64_t run() {
    std::int64_t lines = 0, none = 0, cancelled = 0;
    std::size_t bytes = 0;
    char line[320];
    auto print = [&](int number, bool wasCancelled) {
      ++(wasCancelled ? cancelled : none);
      ++lines;
      bytes += std::size_t(std::snprintf(
          line, sizeof line, "%s, %s %s %s %04d %s %04d %s %s\n", sqlite3_column_text(members, 1),
          sqlite3_column_text(members, 2), sqlite3_column_text(members, 3), sqlite3_column_text(members, 4), number,
          wasCancelled ? "Receipt cancelled" : "No receipt", sqlite3_column_int(members, 5),
          sqlite3_column_text(members, 6), sqlite3_column_int(members, 7) == 1 ? "Active" : "Inactive"));
    };
    while (sqlite3_step(members) == SQLITE_ROW) {
      sqlite3_bind_int64(receipts, 1, sqlite3_column_int64(members, 0));
      bool any = false;
      while (sqlite3_step(receipts) == SQLITE_ROW) {
        any = true;
        if (sqlite3_column_int64(receipts, 1) == 0)
          print(sqlite3_column_int(receipts, 0), bench::columnText(receipts, 2) == "Cancelled");
      }
      sqlite3_reset(receipts);
      if (!any) print(0, false);
    }
    sqlite3_reset(members);
    benchmark::DoNotOptimize(bytes + std::size_t(none + cancelled));
    return lines;
  }
};

// Each listing and its raw side (in a process of its own) in turns; the raw
// side's line count, taken once untimed beforehand, is what it must make
// every time.
template <class Raw>
void overRaw(benchmark::State& state, fiber::Procedure procedure) {
  makeData();
  bench::RawProcess raw(bench::rawSide<Raw>([](Raw& r, std::string& out) {
    out = std::to_string(r.run());
  }));
  const std::int64_t lines = std::stoll(raw.run().out);
  bench::runReportOverRaw(state, procedure, lines, raw);
}

void BM_SubscriptionALLByNameOverRaw(benchmark::State& state) {
  overRaw<RawByName>(state, [](fiber::Thread& t) { Rpt_SubscriptionALLByName(t); });
}
BENCHMARK(BM_SubscriptionALLByNameOverRaw)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

void BM_MemNoSubsPaidOverRaw(benchmark::State& state) {
  overRaw<RawNoSubs>(state, [](fiber::Thread& t) { Rpt_MemNoSubsPaid(t); });
}
BENCHMARK(BM_MemNoSubsPaidOverRaw)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
