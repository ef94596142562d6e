// The statistics passes over 10,000 members of six types, 100,000
// subscription receipts and 20,000 sundry receipts (every tenth cancelled),
// run as procedures on the headless desktop, beside plain passes over the
// same files in the same orders, for the ratio. (The member status check
// is measured with the receipt listings, beside the plain pass over the
// same join.)
//
// Data: made once in a folder of its own (QV_BENCH_DIR, default /tmp).
#include <benchmark/benchmark.h>

#include <string>

#include "benchdata.h"
#include "common/globals.h"
#include "common/runtime_setup.h"
#include "data/lookups.h"
#include "data/members.h"
#include "data/receipts.h"
#include "reports/receipts/statistics.h"
#include "runtime/db/file.h"
#include "runtime/db/view.h"
#include "runtime/ui/driver.h"

namespace {

using namespace qv;

constexpr int kMembers = 10000;
constexpr int kReceipts = 100000;
constexpr int kSundry = 20000;

template <class R, class Fill>
void makeFile(int count, Fill fill) {
  db::File<R> f;
  db::create(f);
  db::open(f);
  db::begin({&f});
  for (int n = 1; n <= count; ++n) {
    db::clear(f);
    fill(f, n);
    db::add(f);
  }
  db::commit();
  db::close(f);
}

void makeData() {
  static bool done = false;
  if (done) return;
  done = true;
  bench::benchFolder("statistics");
  InstallRuntimeHooks();
  registerStatistics();
  const auto members = bench::sampleMembers(kMembers);
  bench::makeMembers(kMembers, [](Members2& m, const bench::SampleMember& s) {
    m.Cat[std::size_t(s.memberId % 12)] = 1;
    if (s.memberId % 20 == 0) m.SubOverride = base::Decimal(25);
    m.TagMember = s.memberId % 3 == 0 ? 1 : 0;
  });
  makeFile<MTypes>(6, [](db::File<MTypes>& t, int n) {
    t.MemberType = std::string(1, char('A' + n - 1));
    t.SUBSCRIPTIONFEE = base::Decimal(40 + 10 * n);
  });
  const char* methods[] = {"Cash", "Cheque", "eftpos", "Cr/Card", "DP", "Other"};
  makeFile<SubsRC>(kReceipts, [&](db::File<SubsRC>& r, int n) {
    const bench::SampleMember& m = members[std::size_t((n * 7) % kMembers)];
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
  makeFile<SundryRC>(kSundry, [&](db::File<SundryRC>& r, int n) {
    const bench::SampleMember& m = members[std::size_t((n * 3) % kMembers)];
    r.Members2ID = m.memberId;
    r.RCnumber = n;
    r.DateProcessed = 80000 + n % 365;
    r.TimePaid2 = n;
    r.CashOrCheque = n % 10 == 0 ? "n/a" : methods[n % 6];
    r.AMOUNT2 = n % 10 == 0 ? base::Decimal(0) : base::Decimal(12);
  });
}

// The whole chain, ending in neither window nor report.
void BM_StatisticsChain(benchmark::State& state) {
  makeData();
  ui::Driver d;
  std::int32_t receipts = 0;
  for (auto _ : state) {
    GLO.StatsToWindow = 2;
    d.start("StatCountTypes");
    receipts = GLO.STATTOTALNORC;
  }
  if (receipts != kReceipts || GLO.STATBOTH == 0) state.SkipWithError("the figures are wrong");
  state.counters["receipts"] = receipts;
}
BENCHMARK(BM_StatisticsChain)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

// The same four files read in the same orders, and nothing else.
void BM_PlainPasses(benchmark::State& state) {
  makeData();
  std::int64_t rows = 0;
  for (auto _ : state) {
    rows = 0;
    db::File<MTypes> t;
    db::File<Members2> m;
    db::File<SubsRC> r;
    db::File<SundryRC> s;
    for (db::FileHandle* f : std::initializer_list<db::FileHandle*>{&t, &m, &r, &s}) db::open(*f);
    db::set(t, MTypes::MEMBERTYPEKEY);
    while (db::next(t) == 0) ++rows;
    {
      db::View v(m);
      v.order(Members2::PRIMARYKEY);
      v.join(t, MTypes::MEMBERTYPEKEY, {expr::Ref::of(m.MemberType.ptr())});
      v.open();
      while (v.next() == 0) ++rows;
    }
    {
      db::View v(r);
      v.open();
      while (v.next() == 0) ++rows;
    }
    db::set(s, SundryRC::RECEIPTNUMBER2KEY);
    while (db::next(s) == 0) ++rows;
    for (db::FileHandle* f : std::initializer_list<db::FileHandle*>{&t, &m, &r, &s}) db::close(*f);
  }
  state.counters["rows"] = double(rows);
}
BENCHMARK(BM_PlainPasses)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
