// Rpt_Statistics_General: the figures of the last statistics run on one
// printed page, in boxes. It reads no file of its own; whichever way its
// run ends (the printer dialog cancelled included) it clears the figures
// and lets "View Statistics" run again.
#include <string>
#include <string_view>

#include "common/globals.h"
#include "common/reportframe.h"
#include "common/reportrun.h"
#include "common/statsrun.h"
#include "data/control.h"
#include "data/use.h"
#include "reports/receipts/statistics.h"
#include "runtime/report/layout.h"

namespace qv {

namespace {

using namespace report;

struct GeneralLocals {
  StatisticsSentences s;
  base::Dec<15, 2> SUBSOUTSTANDING;
  std::string WARNINGMSG;
};

constexpr std::uint32_t kNavy = rgb(0, 0, 128);
constexpr int kRow = 220;

// A box of `rows` rows at y; returns the y under it.
int box(Band& band, int y, int rows, int width) {
  band.add(boxControl({0, y, width, rows * kRow + 120}));
  return y + rows * kRow + 200;
}

// A label and its figure; money takes the wider field.
void labelled(Band& band, int x, int y, const std::string& label, Source value, const char* picture, int labelWidth) {
  const int width = std::string_view(picture).find('.') != std::string_view::npos ? 1300 : 700;
  band.add(fixedText({x + 100, y, labelWidth, 200}, label));
  band.add(textField({x + 100 + labelWidth, y, width, 200}, std::move(value), picture).aligned(Align::Right));
}

// One book's table at x: the heading, a row per method, cancelled, totals.
void bookTable(Band& band, int x, int y, ReceiptBook book) {
  const bool subs = book == ReceiptBook::Subscriptions;
  band.add(fixedText({x + 100, y, 3300, 200}, subs ? "Subscription:     Receipts          Amount"
                                                   : "Sundry:            Receipts            Amount")
               .withFont({.bold = true}));
  StatisticsFigures& f = GLO;
  auto row = [&](int r, const std::string& label, Source count, Source amount, const char* amountPicture) {
    const int at = y + (r + 1) * kRow;
    band.add(fixedText({x + 100, at, 1100, 200}, label));
    band.add(textField({x + 1200, at, 700, 200}, std::move(count), "@n-7").aligned(Align::Right));
    if (amount)
      band.add(textField({x + 1950, at, 1300, 200}, std::move(amount), amountPicture).aligned(Align::Right));
    else
      band.add(fixedText({x + 2700, at, 550, 200}, "n/a").aligned(Align::Right));
  };
  // One picture for the column: a total printed as its rows are.
  constexpr const char* kAmount = kBookAmountPicture;
  int r = 0;
  for (const MethodFigures& m : kMethods)
    row(r++, m.printed, bound(f.*(subs ? m.subsCount : m.sundryCount)),
        bound(f.*(subs ? m.subsAmount : m.sundryAmount)), kAmount);
  row(r++, "Cancelled", bound(subs ? f.STATNOCANCELLEDSUB : f.STATNOCANCELLEDSUNDRY), {}, nullptr);
  row(r, "Totals", bound(subs ? f.STATTOTALNORC : f.STATTOTALNOSUNDRYRC),
      bound(subs ? f.STATRCSUBTOTALRC : f.STATSUNDRYTOTALRC), kAmount);
}

ReportLayout generalLayout(GeneralLocals& loc, ReportRun& run) {
  ReportLayout l;
  PageFrame frame(l, run, {}, "Statistics");
  const int width = frame.width(), half = width / 2;
  Band& head = frame.header(1000);
  frame.created(head);
  frame.clubName(head, {0, 260, width, 220});
  frame.title(head, {0, 560, width, 320}, "Statistics report", {.size = 14, .color = kNavy});
  frame.body(1500, kA4Height - 2000);

  Band& d = l.addBand("detail", BandKind::Detail, {0, 0, 0, 9400});
  StatisticsFigures& f = GLO;
  int y = 0;
  labelled(d, 0, y + 60, "Total Membership", bound(f.STATBOTH), "@N5", 1800);
  labelled(d, 0, y + 60 + kRow, "Active Members", bound(f.STATACTIVE), "@N5", 1800);
  labelled(d, 0, y + 60 + 2 * kRow, "Inactive Members", bound(f.STATINACTIVE), "@N5", 1800);
  d.add(textField({3000, y + 60 + kRow, width - 3100, 200}, bound(loc.s.PERCENTMSG), "@s55"));
  y = box(d, y, 3, width);

  labelled(d, 0, y + 60, "Number of Member Types", bound(f.STATNOTYPES), "@N5", 1800);
  d.add(textField({3000, y + 60, width - 3100, 200}, bound(loc.s.PERCENTMSG2), "@s60"));
  y = box(d, y, 1, width);

  // Categories 1 to 8 at the left; 9 to 12 and the other member counts at the right.
  for (int i = 0; i < 12; ++i) {
    const int x = i < 8 ? 0 : half, r = i < 8 ? i : i - 8;
    labelled(d, x, y + 60 + r * kRow, i == 0 ? "Members assigned to Category 1" : "Category " + std::to_string(i + 1),
             bound(f.STATCAT[std::size_t(i)]), "@N5", 2600);
  }
  const std::pair<const char*, Source> others[] = {{"Members without a Category", bound(f.HASNOCATS)},
                                                   {"Members with one or more Categories", bound(loc.s.HASCAT)},
                                                   {"Number of Tagged Members", bound(f.STATTAGGED)},
                                                   {"Members with no Date Joined", bound(f.HAVENOJOINDATE)}};
  int r = 4;
  for (const auto& [label, value] : others) labelled(d, half, y + 60 + r++ * kRow, label, value, "@N5", 2600);
  y = box(d, y, 8, width);

  bookTable(d, 0, y + 60, ReceiptBook::Subscriptions);
  bookTable(d, half, y + 60, ReceiptBook::Sundry);
  y = box(d, y, 9, width);

  labelled(d, 0, y + 60, "Subscriptions valuation:", bound(f.SUBSVALUATION), "@N14.2-", 1800);
  labelled(d, 0, y + 60 + kRow, "Receipts to date:", bound(f.STATRCSUBTOTALRC), "@N14.2-", 1800);
  labelled(d, 0, y + 60 + 2 * kRow, "Outstanding balance:", bound(loc.SUBSOUTSTANDING), "@N14.2-", 1800);
  d.add(textField({0 + 100, y + 60 + 3 * kRow, width - 200, 200}, bound(loc.s.OVERRIDEMSG), "@s70"));
  y = box(d, y, 4, width);

  // The warning and the receipt to check print only when a check failed;
  // the incomplete mark beside them when a pass was cut short.
  if (GLO.StatsBalanceError == 1) {
    d.add(textField({100, y, 6300, 200}, bound(loc.WARNINGMSG), "@s85").withFont({.bold = true}));
    d.add(textField({6450, y, 700, 200}, bound(f.TAGPROBLEMRC), "@N04").withFont({.bold = true}));
  }
  if (GLO.StatsIncomplete == 1)
    d.add(fixedText({100, y + kRow, width - 200, 200}, kIncompleteText).withFont({.bold = true}));
  return l;
}

}  // namespace

void Rpt_Statistics_General(fiber::Thread& t) {
  GeneralLocals loc;
  loc.SUBSOUTSTANDING = GLO.SUBSVALUATION.value() - GLO.STATRCSUBTOTALRC.value();
  loc.s = statisticsSentences(GLO);
  // Run over no file: the defaults record only stands in as the run's file.
  ReportRun run(t, "Rpt_Statistics_General", defaults());
  run.single = true;
  run.summaryBand.clear();
  run.nothingToPrint.clear();
  run.layout = [&] { return generalLayout(loc, run); };
  run.record = [&] {
    const std::string overrides = loc.s.OVERRIDEMSG;
    loc.s = statisticsSentences(GLO);
    loc.s.OVERRIDEMSG = overrides;  // worked out once, when the report opened
    loc.WARNINGMSG = "WARNING: Receipts do not balance - possible file corruption - check receipt number:";
  };
  run.run();
  clearStatisticsFigures();
  EndStatisticsRun();
}

}  // namespace qv
