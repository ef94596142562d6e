// The rollover's purge of 100,000 subscription receipts (the window, its
// check list and the purge) beside the record layer's own copy of the same
// file followed by its delete, the audit record written on both sides.
// Before each iteration the receipt file is put back, outside the timing.
// Steps 3 and the monthly pass are measured with the other bulk member
// passes (bench_bulkpasses).
#include <benchmark/benchmark.h>

#include <string>

#include "benchdata.h"
#include "common/audit.h"
#include "common/globals.h"
#include "common/runtime_setup.h"
#include "data/control.h"
#include "data/receipts.h"
#include "runtime/db/file.h"
#include "runtime/fiber/scheduler.h"
#include "runtime/ui/driver.h"
#include "subscriptions/register.h"
#include "subscriptions/rollover.h"

namespace {

using namespace qv;

constexpr int kMembers = 10000, kReceipts = 100000;

void makeData() {
  static bool done = false;
  if (done) return;
  done = true;
  bench::benchFolder("rollover");
  InstallRuntimeHooks();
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
}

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
