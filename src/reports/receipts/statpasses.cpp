// The statistics passes: member types, members, subscription receipts and
// sundry receipts, each a pass behind its own progress window that adds
// what it reads to the shared figures and then starts the next on a thread
// of its own. The last one checks the sundry totals and opens the window or
// the report the caller asked for.
//
// A pass that did not read its file to the end (Cancel, a read error, a
// view that would not open) still hands over, so the chain always ends in
// the window or report; it marks the figures incomplete, so that figures
// cut short are never shown as if they were whole.
#include <string>

#include "common/globals.h"
#include "common/opendatafile.h"
#include "common/passrun.h"
#include "common/statsrun.h"
#include "common/typefees.h"
#include "common/warnings.h"
#include "data/lookups.h"
#include "data/members.h"
#include "data/receipts.h"
#include "data/use.h"
#include "reports/receipts/statistics.h"
#include "runtime/base/launch.h"
#include "runtime/db/file.h"
#include "runtime/db/view.h"
#include "runtime/fiber/scheduler.h"
#include "runtime/ui/dialogs.h"

namespace qv {

using fiber::Thread;

namespace {

constexpr std::size_t kStack = 25000;

// The run ends here when its next step cannot start: nothing would ever
// show and clear its figures.
void chainBroken() {
  clearStatisticsFigures();
  EndStatisticsRun();
}

// The next pass, on a thread of its own.
void handOn(const char* next) {
  if (fiber::start(next, kStack) == 0) chainBroken();
}

// The settings every statistics pass shares.
void statisticsPass(PassRun& pass, const char* fileLabel) {
  pass.title = "Please wait...";
  pass.cancel = CancelButton::Shown;
  pass.fileLabel = fileLabel;
  pass.watchWrites = false;
}

void noteHowItEnded(const PassCounts& c) {
  if (!c.finished()) GLO.StatsIncomplete = 1;
}

struct Check {
  ReceiptBook book;
  bool (*holds)(const StatisticsFigures&, ReceiptBook);
  const char* caption;
  const char* text;
};

constexpr const char* kAmountsText =
    "The total value of all Cheque, Cash, eftpos and Credit Card amounts do not |equal the total value of all "
    "transactions.";
constexpr Check kChecks[] = {
    {ReceiptBook::Subscriptions, amountsBalance, "Subscription $ total...", kAmountsText},
    {ReceiptBook::Subscriptions, countsBalance, "Subscription Receipt count...",
     "The total number of Transactions for Cheque, Cash, eftpos and Credit Card |including cancelled transactions "
     "do not equal the total number of all transactions."},
    {ReceiptBook::Sundry, amountsBalance, "Sundry $ total...", kAmountsText},
    {ReceiptBook::Sundry, countsBalance, "Sundry Receipts...",
     "The total number of Cheque, Cash, eftpos and Credit Card transactions including cancelled receipts does not "
     "equal the total number of all transactions."},
};

// Both checks of a book, the amounts first; each that fails says so.
void balanceChecks(ReceiptBook book) {
  for (const Check& c : kChecks) {
    if (c.book != book || c.holds(GLO, book)) continue;
    base::beep();
    ui::message(c.text, c.caption, ui::Icon::Exclamation, ui::Ok);
    GLO.StatsBalanceError = 1;
  }
}

}  // namespace

void StatCountTypes(Thread& t) {
  // Each run starts from zero, whatever a run before it left.
  clearStatisticsFigures();
  auto& TYP = use<MTypes>(t);
  PassRun pass(t, "StatCountTypes", TYP);
  statisticsPass(pass, "MTypes");
  pass.order = {.key = &MTypes::MEMBERTYPEKEY};
  pass.record = [] {
    ++GLO.STATNOTYPES;
    return PassStep::skip();
  };
  pass.end = [](const PassCounts& c) {
    noteHowItEnded(c);
    GLO.StatsWindowOpen = 0;
    handOn("StatCountMembers");
  };
  pass.run();
}

void StatCountMembers(Thread& t) {
  auto& TYP = use<MTypes>(t);
  auto& MBR = use<Members2>(t);
  GLO.StatsOverrideCount = 0;
  PassRun pass(t, "StatCountMembers", MBR);
  statisticsPass(pass, "MTypes");
  pass.files = {&TYP, &MBR};
  // The figures are sums: the members are read as the file holds them, and
  // each one's type fee looked up in the types read once beforehand (a type
  // not on file is worth nothing).
  MemberTypeFees fees;
  pass.before = [&] {
    const int rc = fees.read(TYP);
    if (rc == 0) return true;
    SayReadFailed(TYP, rc, "MTypes");
    return false;
  };
  pass.view = [&](db::View& v) {
    // The figures need a few of each member's fields.
    v.readFields(db::fieldsOf(MBR, MBR.MemberType, MBR.DateJoin, MBR.SubOverride, MBR.Active, MBR.Cat, MBR.TagMember,
                              MBR.HL));
    return 0;
  };
  pass.record = [&] {
    StatisticsFigures& f = GLO;
    if (MBR.DateJoin == 0) ++f.HAVENOJOINDATE;
    if (MBR.SubOverride.value().isZero()) {
      if (const base::Decimal* fee = fees.keyed(MBR.MemberType.str())) f.SUBSVALUATION += *fee;
    } else {
      f.SUBSVALUATION += MBR.SubOverride.value();
      ++f.StatsOverrideCount;
    }
    if (MBR.Active == 1) ++f.STATACTIVE;
    if (MBR.Active == 0) ++f.STATINACTIVE;
    f.STATBOTH = f.STATACTIVE + f.STATINACTIVE;
    bool none = true;
    for (std::size_t i = 0; i < MBR.Cat.size(); ++i) {
      if (MBR.Cat[i] == 1) ++f.STATCAT[i];
      if (MBR.Cat[i] != 0) none = false;
    }
    if (none) ++f.HASNOCATS;
    if (MBR.TagMember == 1) ++f.STATTAGGED;
    if (MBR.HL == 1) ++f.STATHL;
    return PassStep::skip();
  };
  pass.end = [](const PassCounts& c) {
    noteHowItEnded(c);
    handOn("StatSubsTotals");
  };
  pass.run();
}

void StatSubsTotals(Thread& t) {
  auto& REC = use<SubsRC>(t);
  GLO.StatsBalanceError = 0;
  PassRun pass(t, "StatSubsTotals", REC);
  statisticsPass(pass, "SubsRC");
  pass.recordsPerTick = 1000;
  pass.progressBase = ProgressBase::Bytes;
  pass.view = [&](db::View& v) {
    v.readFields(db::fieldsOf(REC, REC.CashCheque, REC.Amount, REC.ReceiptNumber));
    return 0;
  };
  pass.record = [&] {
    // A later receipt of an unknown method names itself over an earlier one.
    if (!tallyReceipt(GLO, ReceiptBook::Subscriptions, REC.CashCheque.str(), REC.Amount.value()))
      GLO.TAGPROBLEMRC = REC.ReceiptNumber;
    return PassStep::skip();
  };
  // The checks run while the window still shows; the hand-over follows
  // however the pass ended.
  bool handedOver = false;
  auto handOver = [&] {
    if (handedOver) return;
    handedOver = true;
    balanceChecks(ReceiptBook::Subscriptions);
    handOn("StatSundryTotals");
  };
  pass.closing = [&](PassCounts::End) { handOver(); };
  pass.end = [&](const PassCounts& c) {
    noteHowItEnded(c);
    handOver();
  };
  pass.run();
}

void StatSundryTotals(Thread& t) {
  auto& REC2 = use<SundryRC>(t);
  PassRun pass(t, "StatSundryTotals", REC2);
  statisticsPass(pass, "SundryRC");
  pass.userText = "Checking totals...";
  pass.order = {.key = &SundryRC::RECEIPTNUMBER2KEY};
  pass.view = [&](db::View& v) {
    v.readFields(db::fieldsOf(REC2, REC2.CashOrCheque, REC2.AMOUNT2, REC2.RCnumber));
    return 0;
  };
  pass.record = [&] {
    // The first such receipt by number, and only when no subscription
    // receipt was named.
    if (!tallyReceipt(GLO, ReceiptBook::Sundry, REC2.CashOrCheque.str(), REC2.AMOUNT2.value()) && GLO.TAGPROBLEMRC <= 0)
      GLO.TAGPROBLEMRC = REC2.RCnumber;
    return PassStep::skip();
  };
  pass.end = [](const PassCounts& c) { noteHowItEnded(c); };
  pass.run();
  balanceChecks(ReceiptBook::Sundry);
  const char* shows = GLO.StatsToWindow == 1   ? "Win_Statistics"
                      : GLO.StatsToWindow == 0 ? "Rpt_Statistics_General"
                                               : nullptr;
  if (!shows || !fiber::call(shows, t)) chainBroken();
}

}  // namespace qv
