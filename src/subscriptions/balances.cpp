// The subscription balances reports: member by member, the current fee,
// the subscription receipts paid and the balance between them, with the
// totals, the members in credit and the legends. Rpt_SubscriptionBalancesReport
// prints the members of a Select & Sort selection;
// Rpt_SubscriptionBalancesRpt_NonZeroOnly every member in name order whose
// balance is not zero. The credit count and the legends come from every
// member read, the totals and the listed count from the members printed.
#include <string>

#include "common/fileuses.h"
#include "common/globals.h"
#include "common/memberorder.h"
#include "common/opendatafile.h"
#include "common/reportframe.h"
#include "common/reportrun.h"
#include "common/warnings.h"
#include "data/gst.h"
#include "data/lookups.h"
#include "data/memberlines.h"
#include "data/members.h"
#include "data/receipts.h"
#include "data/use.h"
#include "runtime/base/text.h"
#include "runtime/db/errors.h"
#include "runtime/db/file.h"
#include "runtime/db/view.h"
#include "runtime/fiber/thread.h"
#include "runtime/report/engine.h"
#include "runtime/report/layout.h"
#include "subscriptions/register.h"
#include "subscriptions/subscriptionfees.h"

namespace qv {

namespace {

constexpr std::uint32_t kNavy = report::rgb(0, 0, 128);

// Tells runBalances which report to run. The flag picks where the members and the footer lines
// come from, and whether a member with a zero balance is printed and totalled.
struct Twin {
  const char* procedure;
  bool selection;  // the members of Select & Sort, all of them printed; else the non-zero balances by name
};
constexpr Twin kReport{"Rpt_SubscriptionBalancesReport", true};
constexpr Twin kNonZero{"Rpt_SubscriptionBalancesRpt_NonZeroOnly", false};

// The report's text fields are bound to these members, so the struct must outlive the run.
// run.record refills the member part for the member in hand, while the run part accumulates or is
// set once.
struct BalanceLocals {
  // the member in hand
  base::FixedText<35> CLIPMEMBER;
  std::int32_t RECEIPTSFORMEMBER = 0;
  base::Decimal TOTALSUBSPAID = base::Decimal::fromUnits(0, 2);
  base::FixedText<1> TAGCANCELLED, OVERRIDETAG;
  base::Decimal CURRENTSUBFEE = base::Decimal::fromUnits(0, 2);
  base::Decimal VARIANCE = base::Decimal::fromUnits(0, 2);
  // the run
  base::Decimal SUBSFEETOTAL = base::Decimal::fromUnits(0, 2);
  base::Decimal RECEIPTSTOTAL = base::Decimal::fromUnits(0, 2);
  base::Decimal VARIANCETOTAL = base::Decimal::fromUnits(0, 2);
  BalanceTally tally;
  std::int64_t members = 0;  // member records when the run opened its files
  base::FixedText<45> CANCELLEDSTRG;
  base::FixedText<50> OVERRIDESTRG;
  base::FixedText<90> IFCREDITS1;
  base::FixedText<95> IFCREDITS2;
  base::FixedText<65> PRINTCOUNT;
  base::FixedText<35> GSTSTRG;
  std::string sortedBy, sortStatus;  // the footer's two lines
};

// Left edges of the columns, shared by the headings and the detail line. A field must end before
// the next edge: the receipt count ends at 4250 + 450 = 4700, where the tag starts, and the fee at
// 4800 + 768 = 5568, short of the override mark at 5620.
constexpr int kName = 0, kType = 2050, kJoined = 2950, kNumber = 3780, kCount = 4250, kTag = 4700, kFee = 4800,
              kOverride = 5620, kPaid = 5700, kBalance = 6500;
constexpr int kAmountWidth = 768;
constexpr const char* kAmount = "@N12.2-";

void headings(report::Band& head) {
  using namespace report;
  const Font bold{.bold = true};
  // An upper line that is not wanted must be an empty string, not null, because the loop below
  // dereferences it to test for text.
  struct Heading {
    int x, width;
    const char* over;
    const char* caption;
    bool right;
  };
  // The two-line headings over a narrow column take a little room on
  // their left.
  const Heading hs[] = {{kName, 2000, "", "Name", false},
                        {kType, 850, "", "Type", false},
                        {kJoined, 780, "", "Joined", false},
                        {kNumber, 390, "", "M/No.", false},
                        {kCount - 100, 550, "No. of", "receipts", true},
                        {kFee - 100, kAmountWidth + 100, "Current", "Subscription", true},
                        {kPaid, kAmountWidth, "Receipt", "totals", true},
                        {kBalance, kAmountWidth, "+ -", "Balance", true}};
  // Captions sit at 1100 and the optional upper line at 900, so one-line headings align with the
  // lower line. A heading widened to the left keeps its column's right edge: receipts runs from
  // 4150 for 550 and ends at 4700, as the count below it does.
  for (const Heading& h : hs) {
    const Align a = h.right ? Align::Right : Align::Left;
    if (*h.over) head.add(fixedText({h.x, 900, h.width, 200}, h.over).withFont(bold).aligned(a));
    head.add(fixedText({h.x, 1100, h.width, 200}, h.caption).withFont(bold).aligned(a));
  }
}

// MBR and loc come by reference because the fields are bound to them while the layout is built,
// before the member values exist. Both must stay alive as long as the returned layout is used.
report::ReportLayout balancesLayout(Members2& MBR, BalanceLocals& loc, ReportRun& run) {
  using namespace report;
  ReportLayout l;
  PageFrame frame(l, run, {}, "Subscription Balances Report");
  const int width = frame.width();
  Band& head = frame.header(1350);
  frame.created(head);
  frame.clubName(head, {0, 260, width, 220});
  frame.title(head, {0, 540, width, 320}, "Subscription Balances Report", {.size = 14, .color = kNavy});
  headings(head);
  frame.rule(head, 1320);

  // The two footer strings must be filled before this call; run.layout sees to that for the
  // selection report.
  frame.sortFooter("Sorted by:", loc.sortedBy, loc.sortStatus);
  frame.body(1850);

  Band& detail = l.addBand("detail", BandKind::Detail, {0, 0, 0, 220});
  // A long name or type takes a smaller size, then goes on over further
  // lines; amounts keep to their line at a smaller size.
  detail.fit = Fit::Shrink;
  detail.add(textField({kName, 0, kType - 50, 200}, bound(loc.CLIPMEMBER), "@s35"));
  detail.add(textField({kType, 0, 850, 200}, bound(MBR.MemberType), "@s15"));
  detail.add(textField({kJoined, 0, 780, 200}, bound(MBR.DateJoin), "@D17B"));
  detail.add(textField({kNumber, 0, 390, 200}, bound(MBR.MemberNumber), kMemberNumberPicture));
  detail.add(textField({kCount, 0, 450, 200}, bound(loc.RECEIPTSFORMEMBER), "@N5").aligned(Align::Right));
  detail.add(textField({kTag, 0, 100, 200}, bound(loc.TAGCANCELLED), "@s1"));
  detail.add(
      textField({kFee, 0, kAmountWidth, 200}, bound(loc.CURRENTSUBFEE), kAmount).aligned(Align::Right).shrinks());
  detail.add(textField({kOverride, 0, 80, 200}, bound(loc.OVERRIDETAG), "@s1"));
  detail.add(
      textField({kPaid, 0, kAmountWidth, 200}, bound(loc.TOTALSUBSPAID), kAmount).aligned(Align::Right).shrinks());
  detail.add(textField({kBalance, 0, kAmountWidth, 200}, bound(loc.VARIANCE), kAmount).aligned(Align::Right).shrinks());

  Band& summary = l.addBand("DETAIL2", BandKind::Summary, {0, 0, 0, 1300});
  summary.add(lineControl({0, 50, width, 0}));
  summary.add(textField({0, 120, 2900, 200}, bound(loc.GSTSTRG), "@s35"));
  summary.add(fixedText({kJoined + 200, 120, 700, 200}, "Totals:").withFont({.bold = true}));
  const std::pair<int, const base::Decimal*> totals[] = {
      {kFee, &loc.SUBSFEETOTAL}, {kPaid, &loc.RECEIPTSTOTAL}, {kBalance, &loc.VARIANCETOTAL}};
  // Totals start 150 further left and are 150 wider than the amounts above, which makes room for
  // the longer picture and keeps the right edges in line: the fee total ends at 4650 + 918 = 5568,
  // as the fees do.
  for (auto [x, total] : totals)
    summary.add(
        textField({x - 150, 120, kAmountWidth + 150, 200}, bound(*total), "@N14.2-").aligned(Align::Right).shrinks());
  summary.add(textField({0, 360, width, 200}, bound(loc.PRINTCOUNT), "@s65"));
  summary.add(textField({0, 580, 3200, 200}, bound(loc.CANCELLEDSTRG), "@s45"));
  summary.add(textField({3300, 580, width - 3300, 200}, bound(loc.OVERRIDESTRG), "@s50"));
  summary.add(textField({0, 800, width, 200}, bound(loc.IFCREDITS1), "@s90"));
  summary.add(textField({0, 1020, width, 200}, bound(loc.IFCREDITS2), "@s95"));
  return l;
}

// The member's type record, matched exactly (letter case counting): the
// key finds it, whatever the case. 0 found, RecordNotFound, or the read's
// failure.
int exactType(db::File<MTypes>& TYP, const Members2& MBR) {
  TYP.MemberType = MBR.MemberType;
  int rc = db::get(TYP, MTypes::MEMBERTYPEKEY);
  // When only the case differs, such as "Family" against "FAMILY", TYP still holds the record
  // found. Callers must therefore go by the return code before using its fee. Trailing blanks do
  // not count as a difference.
  if (rc == 0 && base::clip(TYP.MemberType.str()) != base::clip(MBR.MemberType.str())) rc = db::RecordNotFound;
  return rc;
}

// Sets up the run's hooks, then starts it. The hooks capture this function's locals by reference,
// so run.run() has to finish before the function returns.
void runBalances(fiber::Thread& t, const Twin& twin) {
  auto& TYP = use<MTypes>(t);
  auto& MBR = use<Members2>(t);
  auto& REC = use<SubsRC>(t);
  FileUses uses(TYP, MBR, REC);
  BalanceLocals loc;
  // Counted over the member file, not the selection, so the printed count line sets the members
  // listed against the whole file.
  loc.members = db::records(MBR);
  loc.GSTSTRG = gstTotalsLine(GLO.GST.value());
  // The member's receipts: one aggregate over their member number's range,
  // the cancelled ones counted apart.
  std::int32_t memberNumber = 0;
  db::View receipts(REC);
  receipts.order(SubsRC::MEMBERNUMBERKEY);
  // The range refers to the variable, not to a copy of its value. run.record changes memberNumber
  // and asks the same view for totals again.
  receipts.rangeEquals({expr::Ref::of(&memberNumber)});
  const std::vector<std::string> cancelled = {"Cancelled"};

  ReportRun run(t, twin.procedure, MBR);
  run.title = "Please wait...";
  run.files = {&TYP, &MBR, &REC};
  run.nothingToPrint = "There were no subscription balances to report.";
  if (twin.selection) {
    GLO.ShowOverrideOptions = 0;
    run.selectAndSort = true;
    run.view = [](db::View& v) { return MemberOrderAndFilter(v); };
  } else {
    // No filter is set here: members with a zero balance are still read, and are left out later by
    // run.record and run.printDetail.
    run.order = {.key = &Members2::NameKey};
    loc.sortedBy = "Member Name";
    loc.sortStatus = "Excludes Zero Balances - (Only members with a debit or credit balance are included)";
  }
  // The sort messages are copied here and not during setup, because Select & Sort has not yet run
  // when the hooks are assigned.
  run.layout = [&] {
    if (twin.selection) {
      loc.sortedBy = base::clip(GLO.REPORTSORTMSG1.str());
      loc.sortStatus = base::clip(GLO.REPORTSORTMSG2.str());
    }
    return balancesLayout(MBR, loc, run);
  };
  // Both calls come before the totals and the tally are touched, so a member whose reads fail adds
  // nothing to them.
  auto failed = [&](db::FileHandle& file, int rc, const char* label) {
    SayReadFailed(file, rc, label);
    run.readFailed();
  };
  run.record = [&] {
    loc.CLIPMEMBER = lastFirstName(MBR);
    memberNumber = MBR.MemberNumber;
    db::View::Tally paid;
    std::vector<db::View::Tally> cancels;
    // The view is opened at the first member and then reused. If opening fails, totals is not
    // called, and the error code belongs to whichever step failed.
    if ((receipts.isOpen() ? 0 : receipts.open()) != 0 ||
        receipts.totals("REC:Amount", "REC:DESCRIPTION", cancelled, paid, cancels) != 0)
      return failed(REC, db::errorCode(), "SubsRC");
    const int typeRead = exactType(TYP, MBR);
    // A missing type is not a failure: the member is still reported, and the fee calculation is
    // told that no type record was found.
    if (typeRead != 0 && typeRead != db::RecordNotFound) return failed(TYP, typeRead, "MTypes");
    loc.RECEIPTSFORMEMBER = static_cast<std::int32_t>(paid.count);
    loc.TOTALSUBSPAID = paid.sum.round(2);
    // The list of descriptions has one entry, so index 0 holds the cancelled receipts.
    const bool anyCancelled = cancels[0].count > 0;
    loc.TAGCANCELLED = anyCancelled ? "+" : "";
    const base::Decimal override = MBR.SubOverride.value();
    loc.OVERRIDETAG = override.isZero() ? "" : "*";
    loc.CURRENTSUBFEE = currentSubscriptionFee(typeRead == 0, TYP.SUBSCRIPTIONFEE.value(), override);
    // A negative balance is a credit: a fee of 50.00 with 60.00 paid gives -10.00, while 20.00
    // paid leaves 30.00 owing.
    loc.VARIANCE = loc.CURRENTSUBFEE - loc.TOTALSUBSPAID;
    loc.tally.cancelledSeen = loc.tally.cancelledSeen || anyCancelled;
    loc.tally.overrideSeen = loc.tally.overrideSeen || !override.isZero();
    if (loc.VARIANCE.isNegative()) ++loc.tally.credits;
    // This condition must stay the same as the one in run.printDetail, or the totals and the
    // listed count would no longer match the printed lines.
    if (twin.selection || !loc.VARIANCE.isZero()) {
      loc.RECEIPTSTOTAL += loc.TOTALSUBSPAID;
      loc.SUBSFEETOTAL += loc.CURRENTSUBFEE;
      loc.VARIANCETOTAL += loc.VARIANCE;
      ++loc.tally.listed;
    }
    // The summary texts are rebuilt after each member, so they are up to date whenever the last
    // one has been read.
    const BalanceLegends legends = balanceLegends(loc.tally);
    loc.CANCELLEDSTRG = legends.cancelled;
    loc.OVERRIDESTRG = legends.overridden;
    loc.IFCREDITS1 = legends.credits1;
    loc.IFCREDITS2 = legends.credits2;
    loc.PRINTCOUNT = membersListedLine(loc.tally.listed, loc.members);
  };
  // Relies on the balance that run.record has just worked out for the same member.
  run.printDetail = [&](report::Report& r) {
    if (twin.selection || !loc.VARIANCE.isZero()) r.print("detail");
  };
  run.run();
}

}  // namespace

void Rpt_SubscriptionBalancesReport(fiber::Thread& t) { runBalances(t, kReport); }

void Rpt_SubscriptionBalancesRpt_NonZeroOnly(fiber::Thread& t) { runBalances(t, kNonZero); }

}  // namespace qv
