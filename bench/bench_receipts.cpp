// The member's receipt windows over 10,000 members and 100,000 receipts in
// each receipt file: the data work of opening the subscription and the
// sundry window for one member (the view ranged on the member, its first
// page and the member's total; building the window is not timed), for a
// member with 10 receipts and one with 1,000. Beside each, in the same
// iteration, the fair raw side on SQLite's own API: the statements prepared
// once, reading only the columns the list shows. The counter "ratio" is
// the window's time over the raw time. The sundry window's scroll box
// stands on 100 date stops between the member's first and last receipt, so
// its raw side reads those two dates too.
//
// Data: generated in a folder of their own (QV_BENCH_DIR, default /tmp).
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <chrono>
#include <cstdlib>
#include <string>

#include "benchdata.h"
#include "common/browse.h"
#include "common/fileuses.h"
#include "common/runtime_setup.h"
#include "data/members.h"
#include "data/receipts.h"
#include "data/use.h"
#include "runtime/db/file.h"
#include "runtime/fiber/scheduler.h"
#include "runtime/ui/driver.h"
#include "runtime/ui/window.h"
#include "rawsqlite.h"

namespace {

using namespace qv;
using Clock = std::chrono::steady_clock;

constexpr int kMembers = 10000, kReceipts = 100000;
constexpr int kTen = 1, kThousand = 2;  // the two members timed, by member id

void makeData() {
  static bool done = false;
  if (done) return;
  done = true;
  bench::benchFolder("receipts");
  bench::makeMembers(kMembers);
  db::File<SubsRC> REC;
  db::File<SundryRC> REC2;
  db::create(REC);
  db::create(REC2);
  db::open(REC);
  db::open(REC2);
  db::begin({&REC, &REC2});
  for (int n = 1; n <= kReceipts; ++n) {
    // 10 receipts for the first member, 1,000 for the second, the rest
    // spread over all the others.
    const int member = n <= 10 ? kTen : n <= 1010 ? kThousand : 3 + (n % (kMembers - 2));
    const base::Date date = 80000 + n / 7;
    db::clear(REC);
    REC.MemberID = member;
    REC.ReceiptNumber = n;
    REC.DatePaid = date;
    REC.TimePaid = 1 + n;
    REC.MemberNumber = member;
    REC.MemberType = "Full";
    REC.MemberName = "Member, Some";
    REC.DESCRIPTION = n % 50 == 0 ? "Cancelled" : "Subscription";
    REC.CashCheque = "Cash";
    REC.Amount = n % 50 == 0 ? base::Decimal(0) : base::Decimal::fromUnits(2550, 2);
    db::add(REC);
    db::clear(REC2);
    REC2.Members2ID = member;
    REC2.RCnumber = n;
    REC2.DateProcessed = date;
    REC2.TimePaid2 = 1 + n;
    REC2.MemNumber = member;
    REC2.MemName = "Member, Some";
    REC2.Description2 = "Raffle";
    REC2.CashOrCheque = "Cash";
    REC2.AMOUNT2 = base::Decimal::fromUnits(500, 2);
    db::add(REC2);
  }
  if (db::commit() != 0) std::abort();
  db::close(REC);
  db::close(REC2);
}

// What a window procedure leaves for the benchmark.
struct Measured {
  double seconds = 0;
  int rows = 0;
  std::string total;
} measured;

// The data work of opening a receipt window, with the kit as the windows
// use it: a browse ranged on the member's id in the file's primary key, its
// first page, the total of the amounts. The window is declared and opened
// before the clock starts.
template <class R>
void openWindow(fiber::Thread& t, const db::KeyDecl& key, const char* amount, std::int32_t memberId) {
  auto& file = use<R>(t);
  FileUses uses(file);
  ui::Window w("BenchReceipts", "Transactions for member.", ui::WindowKind::MdiChild);
  w.list("?Browse:1",
         "44L(2)|M~Date~@d6b@30L(2)|M~Time~@t1@24R(2)|M~RC~@n04@24R(2)|M~Mem~@n04@64L(2)|M~Type~@s15@"
         "100L(2)|M~Description~@s25@38L(2)|M~Method~@s8@50R(2)|M*~Amount~@n12.2-@")
      .at(10, 36, 380, 126);
  Browse<R> browse(t, w, "?Browse:1", file);
  browse.pollHundredths = 0;
  browse.row = [&](ui::Row& r) {
    if constexpr (std::is_same_v<R, SubsRC>)
      r.cell(std::int64_t(file.DatePaid))
          .cell(std::int64_t(file.TimePaid))
          .cell(std::int64_t(file.ReceiptNumber))
          .cell(std::int64_t(file.MemberNumber))
          .cell(file.MemberType.str())
          .cell(file.DESCRIPTION.str())
          .cell(file.CashCheque.str())
          .cell(file.Amount.value());
    else
      r.cell(std::int64_t(file.DateProcessed))
          .cell(std::int64_t(file.TimePaid2))
          .cell(std::int64_t(file.RCnumber))
          .cell(std::int64_t(file.MemNumber))
          .cell(file.Description2.str())
          .cell(file.CashOrCheque.str())
          .cell(file.AMOUNT2.value());
  };
  std::int32_t id = memberId;
  // The sundry window's scroll box stands on 100 date stops.
  const ThumbStops thumb = std::is_same_v<R, SundryRC> ? ThumbStops::Numbers : ThumbStops::None;
  browse.setOrder({.key = &key, .rangeEquals = {expr::Ref::of(&id)}, .thumb = thumb, .locator = false});
  if (!w.open()) std::abort();
  const auto start = Clock::now();
  browse.start();
  base::Decimal sum;
  if (browse.total(amount, sum) != 0) std::abort();
  measured.seconds = std::chrono::duration<double>(Clock::now() - start).count();
  measured.rows = browse.list().count();
  measured.total = sum.toString();
  w.close();
}

// The raw side: one connection, the two statements prepared once.
struct Raw {
  sqlite3* c = nullptr;
  sqlite3_stmt *page = nullptr, *total = nullptr, *ends = nullptr;
  // The query repeats the partial index's condition, as any program using
  // that index must.
  Raw(const char* file, const std::string& columns, const char* member, const std::string& order, const char* amount,
      const db::Layout& layout, const db::KeyDecl& key, const char* stopsOn = nullptr) {
    db::releaseIdleConnections();
    const std::string path = bench::benchFolder("receipts") + "/" + file;
    if (sqlite3_open_v2(path.c_str(), &c, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX, bench::kPlainVfs) != SQLITE_OK)
      std::abort();
    std::string table;
    sqlite3_stmt* t = nullptr;
    sqlite3_prepare_v2(c,
                       "SELECT name FROM sqlite_master WHERE type='table' AND name NOT LIKE 'sqlite%' AND name <> "
                       "'qv_meta'",
                       -1, &t, nullptr);
    if (sqlite3_step(t) == SQLITE_ROW) table = reinterpret_cast<const char*>(sqlite3_column_text(t, 0));
    sqlite3_finalize(t);
    std::string predicate;
    for (const db::KeyInfo& k : layout.keys)
      if (k.decl == &key && k.optional()) predicate = " AND (" + k.predicate + ")";
    const std::string from = " FROM \"" + table + "\" WHERE " + member + "=?1" + predicate;
    if (sqlite3_prepare_v2(c, ("SELECT " + columns + from + " ORDER BY " + order + " LIMIT ?2").c_str(), -1, &page,
                           nullptr) != SQLITE_OK ||
        sqlite3_prepare_v2(c, ("SELECT sum(" + std::string(amount) + ")" + from).c_str(), -1, &total, nullptr) !=
            SQLITE_OK) {
      std::fprintf(stderr, "%s\n", sqlite3_errmsg(c));
      std::abort();
    }
    if (stopsOn &&
        sqlite3_prepare_v2(c, ("SELECT min(" + std::string(stopsOn) + "), max(" + stopsOn + ")" + from).c_str(), -1,
                           &ends, nullptr) != SQLITE_OK)
      std::abort();
  }
  ~Raw() {
    sqlite3_finalize(page);
    sqlite3_finalize(total);
    sqlite3_finalize(ends);
    sqlite3_close(c);
  }
  double time(int memberId, int rows) {
    const auto start = Clock::now();
    sqlite3_bind_int(page, 1, memberId);
    sqlite3_bind_int(page, 2, rows);
    while (sqlite3_step(page) == SQLITE_ROW)
      for (int col = 0; col < sqlite3_column_count(page); ++col)
        benchmark::DoNotOptimize(sqlite3_column_text(page, col));
    sqlite3_reset(page);
    sqlite3_bind_int(total, 1, memberId);
    if (sqlite3_step(total) == SQLITE_ROW) benchmark::DoNotOptimize(sqlite3_column_text(total, 0));
    sqlite3_reset(total);
    if (ends) {
      sqlite3_bind_int(ends, 1, memberId);
      if (sqlite3_step(ends) == SQLITE_ROW) benchmark::DoNotOptimize(sqlite3_column_int(ends, 1));
      sqlite3_reset(ends);
    }
    return std::chrono::duration<double>(Clock::now() - start).count();
  }
};

template <class R>
void run(benchmark::State& state, const db::KeyDecl& key, const char* amount, Raw& raw) {
  const int member = static_cast<int>(state.range(0)) == 10 ? kTen : kThousand;
  // In the program the member browse that calls the window holds the
  // receipt file open all along, so its connection (and the statements it
  // prepared) outlive each window: so here.
  db::File<R> held;
  if (db::open(held) != 0) std::abort();
  ui::Driver driver;
  double window = 0, rawTotal = 0;
  for (auto _ : state) {
    driver.start([&](fiber::Thread& t) { openWindow<R>(t, key, amount, member); }, "BenchReceipts");
    const double r = raw.time(member, measured.rows);
    state.SetIterationTime(measured.seconds);
    window += measured.seconds;
    rawTotal += r;
  }
  state.counters["rows"] = measured.rows;
  state.counters["raw_us"] = rawTotal / double(state.iterations()) * 1e6;
  state.counters["ratio"] = window / rawTotal;
  state.SetLabel("total " + measured.total);
  db::close(held);
}

void BM_SubscriptionWindowOpen(benchmark::State& state) {
  makeData();
  static Raw raw("subsrc.tps",
                 "DatePaid, TimePaid, ReceiptNumber, MemberNumber, MemberType, DESCRIPTION, CashCheque, Amount",
                 "MemberID", "DatePaid, TimePaid", "Amount", db::layoutOf<SubsRC>(), SubsRC::Foreign_TransSUBKey);
  run<SubsRC>(state, SubsRC::Foreign_TransSUBKey, "Amount", raw);
}
BENCHMARK(BM_SubscriptionWindowOpen)->Arg(10)->Arg(1000)->UseManualTime()->Unit(benchmark::kMicrosecond);

void BM_SundryWindowOpen(benchmark::State& state) {
  makeData();
  static Raw raw("sundryrc.tps", "DateProcessed, TimePaid2, RCnumber, MemNumber, Description2, CashOrCheque, AMOUNT2",
                 "Members2ID", "DateProcessed, TimePaid2", "AMOUNT2", db::layoutOf<SundryRC>(),
                 SundryRC::FOREIGN_TRANSSUNKEY, "DateProcessed");
  run<SundryRC>(state, SundryRC::FOREIGN_TRANSSUNKEY, "AMOUNT2", raw);
}
BENCHMARK(BM_SundryWindowOpen)->Arg(10)->Arg(1000)->UseManualTime()->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  qv::InstallRuntimeHooks();
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
