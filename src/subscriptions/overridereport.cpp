// Rpt_MemHasSubOverride: every member with a subscription fee override, by
// name, with the fee of the member's type, the override and the difference,
// and the three totals: what the overrides cost or bring against the type
// fees (before they are removed, for instance). It covers the whole member
// file and changes nothing.
#include <cstdint>
#include <string>

#include "common/fileuses.h"
#include "common/opendatafile.h"
#include "common/reportframe.h"
#include "common/reportrun.h"
#include "common/warnings.h"
#include "data/lookups.h"
#include "data/memberlines.h"
#include "data/members.h"
#include "data/use.h"
#include "runtime/db/errors.h"
#include "runtime/db/file.h"
#include "runtime/fiber/thread.h"
#include "runtime/report/engine.h"
#include "runtime/report/layout.h"
#include "subscriptions/bulkpasses.h"

namespace qv {

namespace {

struct OverrideLocals {
  // the member in hand
  base::Decimal TYPEFEE = base::Decimal::fromUnits(0, 2);
  base::Decimal VARIANCE = base::Decimal::fromUnits(0, 2);
  base::FixedText<55> CLIPFIRSTNAMES;
  // the run
  base::Decimal DEFAULTTOTAL = base::Decimal::fromUnits(0, 2);
  base::Decimal ORIDETOTAL = base::Decimal::fromUnits(0, 2);
  base::Decimal VARTOTAL = base::Decimal::fromUnits(0, 2);
  std::int64_t listed = 0;
  std::int64_t members = 0;  // member records when the report started
  base::FixedText<70> GRANDTOTALSTRING;  // two counts whole in their line
};

constexpr int kNumber = 0, kName = 450, kType = 3900, kDefault = 4950, kOverride = 5730, kVariance = 6510;
constexpr int kAmountWidth = 760;
constexpr const char* kAmount = "@N10.2-";
constexpr const char* kTotal = "@N14.2-";

void headings(report::Band& head) {
  using namespace report;
  const Font bold{.bold = true};
  struct Heading {
    int x, width;
    const char* caption;
    bool right;
  };
  const Heading hs[] = {{kNumber, 420, "M/No.", false},
                        {kName, 3400, "Member", false},
                        {kType, 1000, "Type", false},
                        {kDefault, kAmountWidth, "Default", true},
                        {kOverride, kAmountWidth, "Override", true},
                        {kVariance, kAmountWidth, "Variance", true}};
  for (const Heading& h : hs)
    head.add(
        fixedText({h.x, 1100, h.width, 200}, h.caption).withFont(bold).aligned(h.right ? Align::Right : Align::Left));
  head.add(fixedText({kVariance, 900, kAmountWidth, 200}, "+ -").withFont(bold).aligned(Align::Right));
}

report::ReportLayout overrideLayout(Members2& MBR, OverrideLocals& loc, ReportRun& run) {
  using namespace report;
  ReportLayout l;
  PageFrame frame(l, run, {}, "Members with a Subscription Override");
  const int width = frame.width();
  Band& head = frame.header(1350);
  frame.created(head);
  frame.clubName(head, {0, 260, width, 220});
  frame.title(head, {0, 540, width, 320}, "Members with a Subscription Override", {.size = 14, .bold = true});
  headings(head);
  frame.rule(head, 1320);

  Band& foot = frame.footer(560);
  frame.pageNumber(foot, {0, 100, 1500, 200}, "@pPage <<<#p");
  foot.add(fixedText({1800, 100, width - 1800, 200}, "Subscription Overrides are defined under Update Members"));
  foot.add(fixedText({0, 320, width, 200}, "Sort Status:   All Members Alphabetically."));
  frame.body(1850);

  Band& detail = l.addBand("detail", BandKind::Detail, {0, 0, 0, 220});
  // A long name or type takes a smaller size, then goes on over further
  // lines; amounts keep to their line at a smaller size.
  detail.fit = Fit::Shrink;
  detail.add(textField({kNumber, 0, 420, 200}, bound(MBR.MemberNumber), kMemberNumberPicture));
  detail.add(textField({kName, 0, kType - kName - 50, 200}, bound(loc.CLIPFIRSTNAMES), "@s55"));
  detail.add(textField({kType, 0, 1000, 200}, bound(MBR.MemberType), "@s15"));
  detail.add(textField({kDefault, 0, kAmountWidth, 200}, bound(loc.TYPEFEE), kAmount).aligned(Align::Right).shrinks());
  detail.add(
      textField({kOverride, 0, kAmountWidth, 200}, bound(MBR.SubOverride), kAmount).aligned(Align::Right).shrinks());
  detail.add(
      textField({kVariance, 0, kAmountWidth, 200}, bound(loc.VARIANCE), kAmount).aligned(Align::Right).shrinks());

  Band& summary = l.addBand("DETAIL2", BandKind::Summary, {0, 0, 0, 640});
  summary.add(lineControl({0, 50, width, 0}));
  summary.add(fixedText({kType, 120, 900, 200}, "Totals:").withFont({.bold = true}));
  const std::pair<int, const base::Decimal*> totals[] = {
      {kDefault, &loc.DEFAULTTOTAL}, {kOverride, &loc.ORIDETOTAL}, {kVariance, &loc.VARTOTAL}};
  for (auto [x, total] : totals) {
    // Each total ends under its column and keeps to its own room (the
    // columns stand 780 apart; the first has the room before it), at a
    // smaller size when it is long.
    const int left = x == kDefault ? x - 200 : x - 20;
    summary.add(
        textField({left, 120, x + kAmountWidth - left, 200}, bound(*total), kTotal).aligned(Align::Right).shrinks(6));
  }
  summary.add(textField({0, 380, width, 200}, bound(loc.GRANDTOTALSTRING), "@s70"));
  return l;
}

}  // namespace

void Rpt_MemHasSubOverride(fiber::Thread& t) {
  auto& TYP = use<MTypes>(t);
  auto& MBR = use<Members2>(t);
  FileUses uses(TYP, MBR);
  OverrideLocals loc;
  loc.members = db::records(MBR);

  ReportRun run(t, "Rpt_MemHasSubOverride", MBR);
  run.title = "Creating a membership report ...";
  run.files = {&TYP, &MBR};
  run.order = {.key = &Members2::NameKey, .filter = "MBR:SubOverride <> 0"};
  run.progressBase = ProgressBase::Fixed;
  run.fixedBase = 500;
  run.nothingToPrint = " There are no members with a Subscription Override.";
  run.layout = [&] { return overrideLayout(MBR, loc, run); };
  run.afterRead = [&] {
    ++loc.listed;
    loc.GRANDTOTALSTRING =
        std::to_string(loc.listed) + "  members listed from a total membership of " + std::to_string(loc.members);
  };
  run.record = [&] {
    // The type's record by its key, which ignores letter case; a type no
    // longer on file has no fee.
    TYP.MemberType = MBR.MemberType;
    const int rc = db::get(TYP, MTypes::MEMBERTYPEKEY);
    if (rc != 0 && rc != db::RecordNotFound) {
      SayReadFailed(TYP, rc, "MTypes");
      run.readFailed();
      return;
    }
    loc.TYPEFEE = rc == 0 ? TYP.SUBSCRIPTIONFEE.value() : base::Decimal::fromUnits(0, 2);
    loc.VARIANCE = MBR.SubOverride.value() - loc.TYPEFEE;
    loc.DEFAULTTOTAL += loc.TYPEFEE;
    loc.ORIDETOTAL += MBR.SubOverride.value();
    loc.VARTOTAL += loc.VARIANCE;
    loc.CLIPFIRSTNAMES = trimmedFullName(MBR);
  };
  run.run();
}

}  // namespace qv
