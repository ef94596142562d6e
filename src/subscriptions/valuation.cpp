// Rpt_Statistics_ValuationOfSubscriptionsFull: what the subscriptions of
// the whole membership are worth, member by member in name order, at the
// type fees and with the members' own overrides, with the totals, the
// number of overrides and how GST stands in the amounts.
#include <string>

#include "common/fileuses.h"
#include "common/globals.h"
#include "common/opendatafile.h"
#include "common/reportframe.h"
#include "common/reportrun.h"
#include "common/typefees.h"
#include "common/warnings.h"
#include "data/gst.h"
#include "data/lookups.h"
#include "data/memberlines.h"
#include "data/members.h"
#include "data/use.h"
#include "runtime/db/errors.h"
#include "runtime/db/file.h"
#include "runtime/db/view.h"
#include "runtime/fiber/thread.h"
#include "runtime/report/layout.h"
#include "subscriptions/register.h"
#include "subscriptions/subscriptionfees.h"

namespace qv {

namespace {

constexpr const char* kProcedure = "Rpt_Statistics_ValuationOfSubscriptionsFull";
constexpr std::uint32_t kNavy = report::rgb(0, 0, 128);

// One line's figures and the running totals share this struct. The layout binds its text fields to
// these members, so their addresses must stay good while the report runs; the entry procedure
// declares its copy before the ReportRun, which therefore goes first.
struct ValuationLocals {
  // The capacities 55, 70 and 35 match the pictures @s55, @s70 and @s35 in the layout; change each
  // pair together.
  base::FixedText<55> CLIPFIRSTNAMES;
  ValuationFees fees;
  base::Decimal BATCHTOTALEXCLU = base::Decimal::fromUnits(0, 2);
  base::Decimal BATCHTOTALINCLU = base::Decimal::fromUnits(0, 2);
  base::Decimal VARTOTAL = base::Decimal::fromUnits(0, 2);
  std::int32_t overrides = 0;
  std::int64_t records = 0;  // of Members2, counted when the run starts
  base::FixedText<70> GRANDTOTALSTRING;  // two counts whole in their line
  base::FixedText<35> GSTSTRG;
};

// Left edges of the columns. The three amount columns abut exactly: 4100 + 1050 = 5150 and 5150 +
// 1050 = 6200, so a wider kAmountWidth needs the edges moved too.
constexpr int kMember = 0, kNumber = 2900, kType = 3400, kExclu = 4100, kInclu = 5150, kVariance = 6200;
constexpr int kAmountWidth = 1050;  // room for "Override Exclu."
constexpr const char* kAmount = "@N12.2-";

// The bands hold bindings to MBR and loc, not finished text, so a detail line shows whatever the
// record step last put there.
report::ReportLayout valuationLayout(Members2& MBR, ValuationLocals& loc, ReportRun& run) {
  using namespace report;
  ReportLayout l;
  PageFrame frame(l, run, {}, "Valuation of Subscriptions");
  const int width = frame.width();
  Band& head = frame.header(1350);
  frame.created(head);
  frame.clubName(head, {0, 260, width, 220});
  frame.title(head, {0, 540, width, 320}, "Valuation of Subscriptions", {.size = 14, .color = kNavy});
  const Font bold{.bold = true};
  head.add(fixedText({kMember, 1100, 1500, 200}, "Member").withFont(bold));
  head.add(fixedText({kNumber, 1100, 450, 200}, "M/No.").withFont(bold));
  head.add(fixedText({kType, 1100, kExclu - kType - 50, 200}, "Type").withFont(bold));
  const std::pair<int, const char*> amounts[] = {
      {kExclu, "Override Exclu."}, {kInclu, "Override Inclu."}, {kVariance, "Variance"}};
  for (auto [x, caption] : amounts) {
    // The upper caption line: the two fee columns carry "M/Type fee" above their own caption, the
    // variance column its signs.
    const char* over = x == kVariance ? "+ -" : "M/Type fee";
    head.add(fixedText({x, 900, kAmountWidth, 200}, over).withFont(bold).aligned(Align::Right));
    head.add(fixedText({x, 1100, kAmountWidth, 200}, caption).withFont(bold).aligned(Align::Right));
  }
  frame.rule(head, 1320);

  Band& foot = frame.footer(350);
  foot.add(fixedText({0, 100, 4000, 200}, "Sort Status:   All Members Alphabetically."));
  frame.pageNumber(foot, {width - 1500, 100, 1500, 200});
  frame.body(1850);

  Band& detail = l.addBand("detail", BandKind::Detail, {0, 0, 0, 220});
  // A long name or type takes a smaller size, then goes on over further
  // lines; amounts keep to their line at a smaller size.
  detail.fit = Fit::Shrink;
  detail.add(textField({kMember, 0, kNumber - 50, 200}, bound(loc.CLIPFIRSTNAMES), "@s55"));
  detail.add(textField({kNumber, 0, 450, 200}, bound(MBR.MemberNumber), kMemberNumberPicture));
  detail.add(textField({kType, 0, kExclu - kType - 50, 200}, bound(MBR.MemberType), "@s15"));
  detail.add(
      textField({kExclu, 0, kAmountWidth, 200}, bound(loc.fees.typeFee), kAmount).aligned(Align::Right).shrinks());
  detail.add(
      textField({kInclu, 0, kAmountWidth, 200}, bound(loc.fees.overrideFee), kAmount).aligned(Align::Right).shrinks());
  // Unlike kAmount, this picture ends in B, which leaves a zero variance blank, so that only
  // members whose override makes a difference stand out.
  detail.add(textField({kVariance, 0, kAmountWidth, 200}, bound(loc.fees.variance), "@N12.2-B")
                 .aligned(Align::Right)
                 .shrinks());

  Band& summary = l.addBand("DETAIL2", BandKind::Summary, {0, 0, 0, 900});
  summary.add(lineControl({0, 50, width, 0}));
  summary.add(textField({0, 120, 4400, 200}, bound(loc.GRANDTOTALSTRING), "@s70"));
  summary.add(fixedText({kType, 340, 900, 200}, "Totals:").withFont(bold));
  const std::pair<int, const base::Decimal*> totals[] = {
      {kExclu, &loc.BATCHTOTALEXCLU}, {kInclu, &loc.BATCHTOTALINCLU}, {kVariance, &loc.VARTOTAL}};
  // Totals start 150 further left and are 150 wider, giving longer sums room while keeping the
  // column's right edge: 4100 - 150 + 1200 = 5150, the same as 4100 + 1050.
  for (auto [x, total] : totals)
    summary.add(
        textField({x - 150, 340, kAmountWidth + 150, 200}, bound(*total), "@N14.2-").aligned(Align::Right).shrinks());
  summary.add(textField({0, 580, 4400, 200}, bound(loc.GSTSTRG), "@s35"));
  summary.add(lineControl({0, 840, width, 0}));
  return l;
}

}  // namespace

// Sets up the locals and hands the run its steps as lambdas; nothing is valued until run.run() at
// the end. The type fees are read once on opening, then each member is looked up, valued and added
// to the totals, and the closing count is put into its line last.
void Rpt_Statistics_ValuationOfSubscriptionsFull(fiber::Thread& t) {
  GLO.AllowRangeOptions = 0;
  auto& TYP = use<MTypes>(t);
  auto& MBR = use<Members2>(t);
  FileUses uses(TYP, MBR);
  ValuationLocals loc;
  loc.records = db::records(MBR);
  loc.GSTSTRG = gstTotalsLine(GLO.GST.value());
  // Gives the count line a whole text with no overrides yet; the finished step replaces it.
  loc.GRANDTOTALSTRING = overrideCountLine(0, loc.records);
  ReportRun run(t, kProcedure, MBR);
  run.title = "Creating a membership report ...";
  run.files = {&TYP, &MBR};
  run.order = {.key = &Members2::NameKey};
  // With no members the summary is still wanted, with its zero totals, so the text for an empty
  // report is cleared below.
  run.summaryWhenEmpty = true;
  run.nothingToPrint.clear();
  run.layout = [&] { return valuationLayout(MBR, loc, run); };
  // A line needs a few of the member's fields.
  run.view = [&](db::View& v) {
    // A member field newly used by the detail band or the record step must be added to this list
    // as well.
    v.readFields(db::fieldsOf(MBR, MBR.LastName, MBR.FirstName, MBR.MIDDLENAME, MBR.SALUTATION, MBR.MemberNumber,
                              MBR.MemberType, MBR.SubOverride));
    return 0;
  };
  MemberTypeFees fees;
  run.opened = [&] {
    // Every line is valued at its type's fee: without the types, nothing.
    if (const int rc = fees.read(TYP); rc != 0) {
      SayReadFailed(TYP, rc, "MTypes");
      run.fail();
    }
  };
  run.record = [&] {
    // The pointer is null when the member's type has no entry, so it is tested before use.
    const base::Decimal* fee = fees.keyed(MBR.MemberType.str());
    loc.CLIPFIRSTNAMES = trimmedFullName(MBR);
    // A type not on file is worth nothing.
    loc.fees = valuationFees(fee ? *fee : base::Decimal::fromUnits(0, 2), MBR.SubOverride.value());
    // The totals add up the same figures the line shows: type fees of 50.00 and 30.00 leave 80.00
    // here.
    loc.BATCHTOTALEXCLU += loc.fees.typeFee;
    loc.BATCHTOTALINCLU += loc.fees.overrideFee;
    loc.VARTOTAL += loc.fees.variance;
    // Counts each nonzero override, even one equal to the type's fee, so the count can exceed the
    // number of lines with a variance.
    if (!MBR.SubOverride.value().isZero()) ++loc.overrides;
  };
  // The overrides are known only after the last member, while the member count is the one taken
  // before the run.
  run.finished = [&] { loc.GRANDTOTALSTRING = overrideCountLine(loc.overrides, loc.records); };
  run.run();
}

}  // namespace qv
