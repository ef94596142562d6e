// The printed asset register: every described asset on a line with the
// count and the sums of three figures, and the sheet of one asset that the
// asset browse prints for its selected row.
#include <string>

#include "club/club.h"
#include "common/reportframe.h"
#include "common/reportrun.h"
#include "data/club.h"
#include "data/use.h"
#include "runtime/fiber/thread.h"
#include "runtime/report/engine.h"

namespace qv {

namespace {

using report::Band;
using report::bound;
using report::fixedText;
using report::textField;

constexpr std::uint32_t kNavy = report::rgb(0, 0, 128);
const report::Font kBold{.size = 8, .bold = true};

// The list's sums: exact, and wide enough for any register (the file's
// figures hold up to 9,999,999.99 each); a sum too wide for its column
// shows the picture's '#' fill rather than a wrong number.
struct AssetTotals {
  std::int32_t count = 0;
  // Decimal sums, so cents add up without the rounding drift of binary fractions.
  base::Decimal cost, value, maintenance;
};

// Position and width of a column, with the two lines of its heading. An unused second line is an
// empty string, not null, as both lines are handed on as text.
struct ListColumn {
  int x, w;
  const char* line1;
  const char* line2;
};
// Headings, figures and sums take their places from this one table, so a column moved here moves
// in all three. The code refers to columns by index, though: after adding or reordering one,
// change the heading loop's bound of 6, its alignment test, the detail fields and the calls of
// total as well.
constexpr ListColumn kListColumns[] = {{0, 2300, "Item", ""},
                                       {2350, 850, "Date of", "Purchase"},
                                       {3250, 1000, "Purchase", "Cost"},
                                       {4350, 850, "Value", "Revised"},
                                       {5250, 1000, "Current", "Value"},
                                       {6268, 1000, "Cost of", "Maintenance"}};

// The index is not checked and must be 0 to 5. For example, under(2, 0) gives x 3250, y 0, width
// 1000 and height 180, the place of the purchase cost in a detail line.
report::Rect under(int column, int y, int height = 180) {
  const ListColumn& c = kListColumns[column];
  return {c.x, y, c.w, height};
}

// The fields are bound to ASS and totals, not copied: the one detail band prints record after
// record from the same buffer, and the summary reads the sums once they are complete. Both objects
// must outlive the layout.
report::ReportLayout assetListLayout(ReportRun& run, const AssetRegister& ASS, const AssetTotals& totals) {
  report::ReportLayout l;
  PageFrame f(l, run, {}, "Assets");
  const int width = f.width();
  Band& head = f.header(1150);
  f.created(head);
  f.clubName(head, {3400, 0, width - 3400, 200});
  f.title(head, {0, 250, 3000, 320}, "Asset register", {.size = 14, .color = kNavy});
  for (int i = 0; i < 6; ++i) {
    // Columns 2, 4 and 5 hold money and are right-aligned like their figures below; the
    // description and the two dates stay left. The two heading lines end at 1050, just above the
    // rule at 1100.
    const report::Align align = i == 2 || i >= 4 ? report::Align::Right : report::Align::Left;
    head.add(fixedText(under(i, 650, 200), kListColumns[i].line1).withFont(kBold).aligned(align));
    head.add(fixedText(under(i, 850, 200), kListColumns[i].line2).withFont(kBold).aligned(align));
  }
  f.rule(head, 1100);
  Band& foot = f.footer(350);
  f.pageNumber(foot, {0, 100, 600, 200}, "@N4");
  foot.add(fixedText({700, 100, 3000, 200}, "Sorted by item name.").withFont({.size = 8}));
  f.body(1650);
  Band& d = l.addBand("detail", report::BandKind::Detail, {0, 0, 0, 220});
  // A long entry takes a smaller size, then goes on over further lines.
  d.fit = report::Fit::Shrink;
  d.font = report::Font{.size = 8};
  d.add(textField(under(0, 0), bound(ASS.Description), "@s35"));
  d.add(textField(under(1, 0), bound(ASS.PurchaseDate), "@D017B"));
  d.add(textField(under(2, 0), bound(ASS.COSTPRICE), "@N11.2-").aligned(report::Align::Right));
  d.add(textField(under(3, 0), bound(ASS.LASTREVISED), "@D017B"));
  d.add(textField(under(4, 0), bound(ASS.CurrentValue), "@N11.2-").aligned(report::Align::Right));
  d.add(textField(under(5, 0), bound(ASS.RUNNINGCOSTOFMAINTENANCE), "@N11.2-").aligned(report::Align::Right));
  // A band of its own kind, so the count and sums print once, after the detail lines.
  Band& sum = l.addBand("DETAIL2", report::BandKind::Summary, {0, 0, 0, 400});
  sum.font = report::Font{.size = 8, .bold = true};
  sum.add(report::lineControl({0, 40, width, 0}));
  sum.add(textField({0, 120, 500, 180}, bound(totals.count), "@N6"));
  sum.add(fixedText({550, 120, 1200, 180}, "Items Total"));
  // The sums are wider than their columns' figures: they stand under the
  // columns' right edges.
  auto total = [&](int column, const base::Decimal& value) {
    // The box is 1150 wide and is set back from the column's right edge. For the purchase cost
    // that edge is 3250 + 1000 = 4250, so the box starts at 3100 and its last digit lines up with
    // the figures above.
    const ListColumn& c = kListColumns[column];
    sum.add(textField({c.x + c.w - 1150, 120, 1150, 180}, bound(value), "@N13.2-B").aligned(report::Align::Right));
  };
  total(2, totals.cost);
  total(4, totals.value);
  total(5, totals.maintenance);
  return l;
}

report::ReportLayout assetItemLayout(ReportRun& run, AssetRegister& ASS) {
  report::ReportLayout l;
  PageFrame f(l, run, {}, "Assets");
  const int width = f.width();
  Band& head = f.header(800);
  f.created(head);
  f.clubName(head, {3400, 0, width - 3400, 200});
  head.add(textField({0, 300, width, 320}, bound(ASS.Description), "@s35").withFont({.size = 14, .bold = true}));
  f.rule(head, 720);
  f.body(1400);
  // The height covers the lowest control: the notes start at 3050 and are 200 high, which ends at
  // 3250.
  Band& d = l.addBand("detail", report::BandKind::Detail, {0, 0, 0, 3300});
  d.font = report::Font{.size = 9};
  // A long supplier or serial number goes on over further lines, and the
  // sheet under it moves down.
  d.fit = report::Fit::Wrap;
  constexpr int kValueX = 2000;
  // Puts a bold label and its value on one row, the value 2000 to the right of the label. The
  // insurance rows pass x = 100, so label and value both shift, to 100 and 2100, and sit inside
  // the box.
  auto line = [&](int y, const char* label, report::Source value, const char* picture, int x = 0) {
    d.add(fixedText({x, y, 1900, 200}, label).withFont({.size = 9, .bold = true}));
    d.add(textField({x + kValueX, y, 1500, 200}, std::move(value), picture));
  };
  line(0, "Purchase Date:", bound(ASS.PurchaseDate), "@D017B");
  // The supplier and the serial number are not set with line, whose values are 1500 wide: they get
  // the rest of the page width instead.
  d.add(fixedText({0, 250, 1900, 200}, "Purchased from:").withFont({.size = 9, .bold = true}));
  d.add(textField({kValueX, 250, width - kValueX, 200}, bound(ASS.PURCHASEDFROM), "@s45"));
  d.add(fixedText({0, 500, 1900, 200}, "Serial Number:").withFont({.size = 9, .bold = true}));
  d.add(textField({kValueX, 500, width - kValueX, 200}, bound(ASS.SERIALNUMBER), "@s20"));
  line(750, "Cost Price:", bound(ASS.COSTPRICE), "@N_11.2-");
  line(1000, "Current Value:", bound(ASS.CurrentValue), "@N_11.2-");
  // Shares the current value's row. That value ends at 3500, so the label at 3800 stands clear of
  // it.
  d.add(fixedText({3800, 1000, 1200, 200}, "Last revised:").withFont({.size = 9, .bold = true}));
  d.add(textField({5050, 1000, 1200, 200}, bound(ASS.LASTREVISED), "@D017B"));
  line(1250, "Cost of Maintenance:", bound(ASS.RUNNINGCOSTOFMAINTENANCE), "@N_11.2-");
  // The box runs from 1550 to 2600 and encloses the insurance heading and three rows, the last of
  // which ends at 2550. Another row needs a taller box and a lower start for the notes.
  d.add(report::boxControl({0, 1550, 5000, 1050}));
  d.add(fixedText({100, 1600, 1800, 200}, "Insurance:").withFont({.size = 9, .bold = true}));
  line(1850, "Sum Insured:", bound(ASS.INSUREDSUM), "@N_11.2-", 100);
  line(2100, "Premium:", bound(ASS.ANNUALPREMIUM), "@N_11.2-", 100);
  line(2350, "Premium due:", bound(ASS.PREMIUMDUE), "@D017B", 100);
  d.add(fixedText({0, 2800, 1900, 200}, "Notes:").withFont({.size = 9, .bold = true}));
  d.add(report::memoField({0, 3050, width, 200}, bound(ASS.GeneralNotes.str())));
  return l;
}

}  // namespace

void Rpt_AssetList(fiber::Thread& t) {
  auto& ASS = use<AssetRegister>(t);
  // Local to the call, so a second printing starts again from zero.
  AssetTotals totals;
  ReportRun run(t, "Rpt_AssetList", ASS);
  run.fileLabel = "AssetRegister";
  run.nothingToPrint = "There are no Assets on file.||To insert see 'Maintenance' then 'Asset Register'.";
  // No filter is set, so the run takes the records this key holds, in its order. The footer's
  // "Sorted by item name." is fixed text and has to be changed together with the key.
  run.order = {.key = &AssetRegister::DESCRIPTKEY};
  run.layout = [&] { return assetListLayout(run, ASS, totals); };
  // Adds up the record now in the buffer. Count and sums grow in the same step, so they cover the
  // same records.
  run.record = [&] {
    totals.cost += ASS.COSTPRICE.value();
    totals.value += ASS.CurrentValue.value();
    totals.maintenance += ASS.RUNNINGCOSTOFMAINTENANCE.value();
    ++totals.count;
  };
  run.run();
}

void Rpt_AssetItem(fiber::Thread& t) {
  auto& ASS = use<AssetRegister>(t);
  // The selected asset's description, which the filter compares without
  // regard to case: one asset, however many begin the same way.
  base::FixedText<35> description(ASS.Description.str());
  ReportRun run(t, "Rpt_AssetItem", ASS);
  run.fileLabel = "AssetRegister";
  run.nothingToPrint = "There are no Assets on file.||To add an Asset select the 'Insert' button.";
  run.progressBase = ProgressBase::Fixed;
  run.fixedBase = 500;
  // The filter is text and finds the local copy through this name, so the two spellings must
  // agree. The binding points into description, which has to stay alive until run.run returns.
  run.names.bind("Report:Save::ASS:Description", expr::Ref::of(description.ptr()));
  run.order = {.key = &AssetRegister::DESCRIPTKEY,
               .filter = "UPPER(ASS:Description) = UPPER(Report:Save::ASS:Description)"};
  // assetItemLayout makes a detail band and no summary band, so there is none to name here.
  run.summaryBand.clear();
  run.layout = [&] { return assetItemLayout(run, ASS); };
  run.run();
}

}  // namespace qv
