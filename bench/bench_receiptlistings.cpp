// The receipt listings over 10,000 members and 100,000 subscription
// receipts (every tenth cancelled): the by-name listing and the zero-total
// list run as procedures on the headless desktop, their pages laid out with
// fixed metrics and rendered as text; beside each, a plain pass over the
// same order or join, for the ratio.
//
// Data: made once in a folder of its own (QV_BENCH_DIR, default /tmp).
#include <benchmark/benchmark.h>

#include <string>

#include "benchdata.h"
#include "benchreport.h"
#include "common/printing.h"
#include "common/reportrun.h"
#include "common/runtime_setup.h"
#include "data/control.h"
#include "data/members.h"
#include "data/receipts.h"
#include "data/use.h"
#include "reports/receipts/receiptlistings.h"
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

void runProcedure(benchmark::State& state, fiber::Procedure procedure) {
  makeData();
  bench::runReportToText(state, procedure);
}

void BM_SubscriptionALLByName(benchmark::State& state) {
  runProcedure(state, [](fiber::Thread& t) { Rpt_SubscriptionALLByName(t); });
}
BENCHMARK(BM_SubscriptionALLByName)->Unit(benchmark::kMillisecond)->Iterations(2)->UseRealTime();

// Reading SubsRC in name order and nothing else.
void BM_PlainPassByName(benchmark::State& state) {
  makeData();
  int rows = 0;
  for (auto _ : state) {
    db::File<SubsRC> r;
    db::open(r);
    db::set(r, SubsRC::BYMEMNAMEKEY);
    rows = 0;
    while (db::next(r) == 0) ++rows;
    db::close(r);
  }
  state.counters["rows"] = rows;
}
BENCHMARK(BM_PlainPassByName)->Unit(benchmark::kMillisecond)->Iterations(2)->UseRealTime();

void BM_MemNoSubsPaid(benchmark::State& state) {
  runProcedure(state, [](fiber::Thread& t) { Rpt_MemNoSubsPaid(t); });
}
BENCHMARK(BM_MemNoSubsPaid)->Unit(benchmark::kMillisecond)->Iterations(2)->UseRealTime();

// The same join, read through a view without a filter or report.
void BM_PlainJoinPass(benchmark::State& state) {
  makeData();
  int rows = 0;
  for (auto _ : state) {
    db::File<Members2> m;
    db::File<SubsRC> r;
    db::open(m);
    db::open(r);
    {
      db::View v(m);
      v.order(Members2::NameKey);
      v.join(r, SubsRC::Foreign_TransSUBKey, {expr::Ref::of(&m.MemberID)}, true);
      v.open();
      rows = 0;
      while (v.next() == 0) ++rows;
    }
    db::close(r);
    db::close(m);
  }
  state.counters["rows"] = rows;
}
BENCHMARK(BM_PlainJoinPass)->Unit(benchmark::kMillisecond)->Iterations(2)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
