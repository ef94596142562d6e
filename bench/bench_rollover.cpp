// The rollover's bulk work over 10,000 members and 100,000 subscription
// receipts, each beside its baseline in the same run:
// - step 3 and the monthly pass (the procedures themselves, their questions
//   answered by script) beside a raw SQLite pass making the same updates in
//   the same ticks of 25, one transaction a tick, guarded by the row version
//   as the watched writes are (step 3's baseline also takes the same safety
//   copy of the member file);
// - the subscription purge (the window, its check list and the purge) beside
//   the record layer's own copy of the same file followed by its delete,
//   the audit record written on both sides.
// Before each iteration every member is active again and the receipt file is
// put back, outside the timing.
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <string>

#include "benchdata.h"
#include "common/audit.h"
#include "common/globals.h"
#include "common/runtime_setup.h"
#include "data/control.h"
#include "data/members.h"
#include "data/receipts.h"
#include "runtime/db/file.h"
#include "runtime/db/internal.h"
#include "runtime/fiber/scheduler.h"
#include "runtime/fiber/thread.h"
#include "runtime/ui/driver.h"
#include "subscriptions/register.h"
#include "subscriptions/rollover.h"

namespace {

using namespace qv;

constexpr int kMembers = 10000, kReceipts = 100000, kPerTick = 25;
constexpr int kMonth = 3;

void makeData() {
  static bool done = false;
  if (done) return;
  done = true;
  bench::benchFolder("rollover");
  InstallRuntimeHooks();
  bench::makeMembers(kMembers, [](Members2& m, const bench::SampleMember& s) {
    m.SPAREBYTE1 = s.memberId % 20 == 0 ? 1 : 0;
    if (s.memberId % 7 == 0) m.SubOverride = base::Decimal(10);
  });
  db::File<SubsRC> REC;
  db::create(REC);
  db::open(REC);
  db::begin({&REC});
  for (int n = 1; n <= kReceipts; ++n) {
    db::clear(REC);
    REC.MemberID = 1 + n % kMembers;
    REC.ReceiptNumber = n;
    REC.DatePaid = 80000 + n / 7;
    REC.TimePaid = 1 + n;
    REC.MemberNumber = REC.MemberID;
    REC.MemberType = "Full";
    REC.MemberName = "Member, Some";
    REC.DESCRIPTION = "Subscription";
    REC.CashCheque = "Cash";
    REC.Amount = base::Decimal::fromUnits(2550, 2);
    db::add(REC);
  }
  db::commit();
  db::close(REC);
  db::copy("subsrc.tps", "master-subsrc.tps");
  db::File<LOG> log;
  db::create(log);
  registerSubscriptions();
  // The follow-on windows are not part of the pass.
  fiber::registerProcedure("Rpt_MembersDateJoinedForSelMonth", [](fiber::Thread&) {});
}

sqlite3* rawConnection() {
  sqlite3* conn = nullptr;
  sqlite3_open_v2(db::findInFolder("members2.tps").c_str(), &conn, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX,
                  nullptr);
  sqlite3_exec(conn, "PRAGMA journal_mode=DELETE; PRAGMA synchronous=FULL;", nullptr, nullptr, nullptr);
  return conn;
}

// Every member active again, outside the timing.
void resetMembers() {
  db::releaseIdleConnections();
  sqlite3* conn = rawConnection();
  const std::string table = db::tableSql(db::layoutOf<Members2>(), "main").table;
  sqlite3_exec(conn, ("UPDATE " + table + " SET Active = 1").c_str(), nullptr, nullptr, nullptr);
  sqlite3_close(conn);
}

// The raw pass: each tick reads the next 25 members in id order and sets
// MBR:Active to 0 where `rule` says, guarded by the row version.
template <class Rule>
std::int64_t rawPass(sqlite3* conn, const std::string& columns, Rule rule) {
  const std::string table = db::tableSql(db::layoutOf<Members2>(), "main").table;
  sqlite3_stmt* select = nullptr;
  sqlite3_stmt* update = nullptr;
  std::string s = "SELECT pos, rowver, MemberID, " + columns + " FROM " + table +
                  " WHERE MemberID > ?1 ORDER BY MemberID LIMIT " + std::to_string(kPerTick);
  std::string u = "UPDATE " + table + " SET Active = 0, rowver = rowver + 1 WHERE pos = ?1 AND rowver = ?2";
  sqlite3_prepare_v2(conn, s.c_str(), -1, &select, nullptr);
  sqlite3_prepare_v2(conn, u.c_str(), -1, &update, nullptr);
  std::int64_t written = 0, last = -1;
  for (bool more = true; more;) {
    sqlite3_exec(conn, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
    sqlite3_bind_int64(select, 1, last);
    int n = 0;
    while (sqlite3_step(select) == SQLITE_ROW) {
      ++n;
      last = sqlite3_column_int64(select, 2);
      if (!rule(select)) continue;
      sqlite3_bind_int64(update, 1, sqlite3_column_int64(select, 0));
      sqlite3_bind_int64(update, 2, sqlite3_column_int64(select, 1));
      if (sqlite3_step(update) == SQLITE_DONE && sqlite3_changes(conn) == 1) ++written;
      sqlite3_reset(update);
    }
    sqlite3_reset(select);
    sqlite3_exec(conn, "COMMIT", nullptr, nullptr, nullptr);
    more = n == kPerTick;
  }
  sqlite3_finalize(select);
  sqlite3_finalize(update);
  return written;
}

void BM_StepThreePass(benchmark::State& state) {
  makeData();
  ui::Driver d;
  for (auto _ : state) {
    state.PauseTiming();
    resetMembers();
    state.ResumeTiming();
    for (const char* a : {"OK", "OK", "No", "Do Later"}) d.script(a);
    d.start(ProcessActiveToInactive, "ProcessActiveToInactive");
  }
  state.counters["records/s"] =
      benchmark::Counter(double(kMembers) * double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_StepThreePass)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

void BM_RawStepThree(benchmark::State& state) {
  makeData();
  std::int64_t written = 0;
  for (auto _ : state) {
    state.PauseTiming();
    resetMembers();
    state.ResumeTiming();
    db::copy("members2.tps", "OldMem.tps");
    sqlite3* conn = rawConnection();
    written = rawPass(conn, "Active, SPAREBYTE1", [](sqlite3_stmt* s) {
      return sqlite3_column_int(s, 3) == 1 && sqlite3_column_int(s, 4) == 0;
    });
    sqlite3_close(conn);
    WriteAuditRecord("All Members made INACTIVE");
  }
  if (written == 0) state.SkipWithError("nothing written");
  state.counters["records/s"] =
      benchmark::Counter(double(kMembers) * double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_RawStepThree)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

void BM_MonthlyPass(benchmark::State& state) {
  makeData();
  ui::Driver d;
  for (auto _ : state) {
    state.PauseTiming();
    resetMembers();
    state.ResumeTiming();
    for (const char* a : {"No", "OK", "No"}) d.script(a);
    d.start(
        [](fiber::Thread& t) {
          t.local<RunMonth>().month = kMonth;
          ProcessMonthlyInactive(t);
        },
        "ProcessMonthlyInactive");
  }
  state.counters["records/s"] =
      benchmark::Counter(double(kMembers) * double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_MonthlyPass)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

void BM_RawMonthly(benchmark::State& state) {
  makeData();
  for (auto _ : state) {
    state.PauseTiming();
    resetMembers();
    state.ResumeTiming();
    sqlite3* conn = rawConnection();
    rawPass(conn, "Active, SPAREBYTE1, DateJoin", [](sqlite3_stmt* s) {
      return sqlite3_column_int(s, 3) == 1 && sqlite3_column_int(s, 4) == 0 &&
             base::monthOf(sqlite3_column_int(s, 5)) == kMonth;
    });
    sqlite3_close(conn);
    WriteAuditRecord("Mthly Members made INACTIVE");
  }
  state.counters["records/s"] =
      benchmark::Counter(double(kMembers) * double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_RawMonthly)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

void restoreReceipts() {
  db::releaseIdleConnections();
  db::copy("master-subsrc.tps", "subsrc.tps");
}

void BM_SubscriptionPurge(benchmark::State& state) {
  makeData();
  ui::Driver d;
  for (auto _ : state) {
    state.PauseTiming();
    restoreReceipts();
    d.holdTimers("Win_RolloverLoadingStep3");
    d.start(Win_WarnDelSubs, "Win_WarnDelSubs");
    for (const char* id : {"?HasalistofALLSubscriptionReceiptsbeenprinted",
                           "?HasalistofALLInactivemembersbeenprinted", "?DoyouhaveacurrentdataBackup"})
      d.press(id);
    state.ResumeTiming();
    d.script("OK");
    d.press("?PURGESUBSCRIPTIONRECEIPTS");
    state.PauseTiming();
    if (db::exists("subsrc.tps")) state.SkipWithError("the receipts were not purged");
    d.close();  // the loading window; the step 3 window follows
    d.press("?Cancel");
    d.answer("OK");
    state.ResumeTiming();
  }
}
BENCHMARK(BM_SubscriptionPurge)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

void BM_LayerCopyAndDelete(benchmark::State& state) {
  makeData();
  for (auto _ : state) {
    state.PauseTiming();
    restoreReceipts();
    state.ResumeTiming();
    db::copy("subsrc.tps", "OldSubRC.tps");
    db::remove("subsrc.tps");
    WriteAuditRecord("Subscription Receipts Purged");
  }
}
BENCHMARK(BM_LayerCopyAndDelete)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
