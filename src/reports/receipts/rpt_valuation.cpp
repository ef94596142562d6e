// Rpt_Statistics_ValuationOfSubscriptionsSelection: the subscription fee of
// each member picked in Select & Sort: the member type's fee, the fee the
// member owes (the override when there is one) and the difference, then
// the totals, how many of them have an override and the GST note.
#include <cstdint>
#include <string>

#include "common/globals.h"
#include "common/memberorder.h"
#include "common/reportframe.h"
#include "common/reportrun.h"
#include "data/lookups.h"
#include "data/memberlines.h"
#include "data/members.h"
#include "data/use.h"
#include "reports/receipts/statistics.h"
#include "runtime/base/text.h"
#include "runtime/db/file.h"
#include "runtime/db/view.h"
#include "runtime/report/layout.h"

namespace qv {

namespace {

using namespace report;

struct ValuationLocals {
  std::int16_t QTY = 0;  // under "Qty", never set: it prints blank
  base::FixedText<50> CLIPMEMBER;
  base::Dec<11, 2> TYPEFEE, ORIDEFEE, VARIANCE;
  base::Dec<11, 2> BATCHTOTALEXCLU, BATCHTOTALINCLU, VARTOTAL;
  std::int32_t overrides = 0;  // a negative override counts too
  std::int64_t membership = 0;
  base::FixedText<70> GRANDTOTALSTRING;  // two counts whole in their line
  base::FixedText<35> GSTSTRG;
};

constexpr std::uint32_t kNavy = rgb(0, 0, 128);

struct Column {
  const char *top, *heading;
  int x, width;
  Source source;
  const char* picture;
  bool right;
};

ReportLayout valuationLayout(const ValuationLocals& loc, ReportRun& run, const Members2& MBR) {
  ReportLayout l;
  PageFrame frame(l, run, {.datePicture = "@D017B"}, "Statistics");
  const int width = frame.width();
  const Column columns[] = {
      {nullptr, "Qty", 0, 400, bound(loc.QTY), "@N4B", true},
      {nullptr, "Name", 500, 2400, bound(loc.CLIPMEMBER), "@s50", false},
      {nullptr, "M/No.", 2950, 500, bound(MBR.MemberNumber), kMemberNumberPicture, false},
      {nullptr, "M/Type", 3500, 1150, bound(MBR.MemberType), "@s15", false},
      {"M/Type fee", "Override Exclu.", 4650, 900, bound(loc.TYPEFEE), "@N11.2-", true},
      {"M/Type fee", "Override Inclu.", 5600, 900, bound(loc.ORIDEFEE), "@N11.2-", true},
      {"+ -", "Variance", 6500, 768, bound(loc.VARIANCE), "@N11.2-B", true},
  };
  Band& head = frame.header(1250);
  frame.created(head);
  frame.clubName(head, {0, 250, width, 220});
  frame.title(head, {0, 500, width, 320}, "Valuation of subscriptions fees", {.size = 14, .color = kNavy});
  frame.rule(head, 850);
  const Font bold{.size = 8, .bold = true};
  for (const Column& c : columns) {
    const Align a = c.right ? Align::Right : Align::Left;
    if (c.top) head.add(fixedText({c.x, 900, c.width, 180}, c.top).withFont(bold).aligned(a));
    head.add(fixedText({c.x, 1060, c.width, 180}, c.heading).withFont(bold).aligned(a));
  }
  frame.selectionFooter("Sorted By:");
  frame.body(1700);

  Band& detail = l.addBand("DETAIL1", BandKind::Detail, {0, 0, 0, 220});
  detail.font = Font{.size = 9};
  detail.fit = Fit::Shrink;  // a long name or type: smaller, then over further lines
  for (const Column& c : columns) {
    Control field = textField({c.x, 0, c.width, 200}, c.source, c.picture);
    detail.add(c.right ? field.aligned(Align::Right).shrinks() : field);
  }

  Band& summary = l.addBand("DETAIL2", BandKind::Summary, {0, 0, 0, 1000});
  summary.add(lineControl({0, 50, width, 0}));
  summary.add(textField({0, 120, 4500, 200}, bound(loc.GRANDTOTALSTRING), "@s70"));
  summary.add(lineControl({0, 380, width, 0}));
  summary.add(fixedText({3400, 450, 800, 200}, "Totals:").withFont({.bold = true}));
  // Each total ends under its column and keeps to its own room, at a
  // smaller size when it is long.
  summary.add(
      textField({4250, 450, 1300, 200}, bound(loc.BATCHTOTALEXCLU), "@N14.2-").aligned(Align::Right).shrinks(6));
  summary.add(textField({5600, 450, 900, 200}, bound(loc.BATCHTOTALINCLU), "@N14.2-").aligned(Align::Right).shrinks(6));
  summary.add(textField({6550, 450, 718, 200}, bound(loc.VARTOTAL), "@N14.2-").aligned(Align::Right).shrinks(6));
  summary.add(textField({0, 700, 3000, 200}, bound(loc.GSTSTRG), "@s35"));
  return l;
}

}  // namespace

void Rpt_Statistics_ValuationOfSubscriptionsSelection(fiber::Thread& t) {
  auto& TYP = use<MTypes>(t);
  auto& MBR = use<Members2>(t);
  ValuationLocals loc;
  ReportRun run(t, "Rpt_Statistics_ValuationOfSubscriptionsSelection", MBR);
  run.title = "Subscription valuation report...";
  run.files = {&TYP, &MBR};
  run.selectAndSort = true;
  run.recordsPerTick = 1000;
  run.progressBase = ProgressBase::Bytes;
  run.fileLabel = "MTypes";
  run.detailBand = "DETAIL1";
  loc.GSTSTRG = gstNote(GLO.GST.value());
  run.view = [&](db::View& v) {
    loc.membership = db::records(MBR);
    // A member whose type is missing comes with a blank type record: fee 0.
    v.join(TYP, MTypes::MEMBERTYPEKEY, {expr::Ref::of(MBR.MemberType.ptr())});
    return MemberOrderAndFilter(v);
  };
  run.layout = [&] { return valuationLayout(loc, run, MBR); };
  run.record = [&] {
    loc.CLIPMEMBER = std::string(base::clip(MBR.LastName.str())) + ", " + std::string(MBR.FirstName.str());
    loc.TYPEFEE = TYP.SUBSCRIPTIONFEE.value();
    const bool overridden = !MBR.SubOverride.value().isZero();
    loc.ORIDEFEE = overridden ? MBR.SubOverride.value() : loc.TYPEFEE.value();
    loc.VARIANCE = loc.ORIDEFEE.value() - loc.TYPEFEE.value();
    loc.BATCHTOTALEXCLU += loc.TYPEFEE.value();
    loc.BATCHTOTALINCLU += loc.ORIDEFEE.value();
    loc.VARTOTAL = loc.BATCHTOTALINCLU.value() - loc.BATCHTOTALEXCLU.value();
    if (overridden) ++loc.overrides;
    loc.GRANDTOTALSTRING = std::to_string(loc.overrides) + " members have a subscription override out of " +
                           std::to_string(loc.membership);
  };
  run.run();
  GLO.SelectRunKind = SelectRun::Labels;
}

}  // namespace qv
