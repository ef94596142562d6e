// Win_Statistics: the figures of the last statistics run, one window per
// process. It shows the figures as the passes left them (redrawn when it
// comes forward or is told to refresh) and clears them as it closes, so
// that the next run starts from zero.
#include <string>

#include "common/browse.h"
#include "common/formrows.h"
#include "common/globals.h"
#include "common/statsrun.h"
#include "reports/receipts/statistics.h"
#include "runtime/fiber/thread.h"
#include "runtime/ui/window.h"

namespace qv {

namespace {

using ui::Window;

// What the window works out from the figures.
struct StatsLocals {
  // Both members are filled by workOut() alone, so they hold nothing of the run until it has been
  // called.
  StatisticsSentences s;
  base::Dec<11, 2> SUBSOUTSTANDING;

  // Runs before the window is built and again at each redraw, since the figures in GLO can change
  // while the window stands. The balance is the valuation less the subscription receipts: 1000.00
  // against 750.00 leaves 250.00, and receipts above the valuation make it negative.
  void workOut() {
    s = statisticsSentences(GLO);
    SUBSOUTSTANDING = GLO.SUBSVALUATION.value() - GLO.STATRCSUBTOTALRC.value();
  }
};

// Two columns with 6 units between them: the left runs from 6 to 202, the right from 208 to 414.
// The valuation group, 408 wide from kLeft, spans both, so a change here must be carried over to
// its width.
constexpr int kLeft = 6, kLeftWidth = 196, kRight = 208, kRightWidth = 206;

// The percentage sentence has no label. It is put at x 12 with 186 units, ending at 198, just
// inside the group's right edge at 202.
void membership(Window& w, StatsLocals& loc) {
  w.group("?MembershipGroup", " Membership ").at(kLeft, 4, kLeftWidth, 66);
  ui::Within g = w.in("?MembershipGroup");
  FieldRows rows(g, {.labelX = 12, .labelWidth = 60, .fieldX = 80, .top = 14, .step = 10});
  rows.label("?Membership", "Membership:");
  rows.field(g.string("?GLO:STATBOTH", GLO.STATBOTH, "@n-7"), 36);
  rows.label("?Active", "Active:");
  rows.field(g.string("?GLO:STATACTIVE", GLO.STATACTIVE, "@n-7"), 36);
  rows.label("?Inactive", "Inactive:");
  rows.field(g.string("?GLO:STATINACTIVE", GLO.STATINACTIVE, "@n-7"), 36);
  rows.gap(10);
  rows.beside(g.string("?LOC:PERCENTMSG", loc.s.PERCENTMSG, "@s55"), 12, 186);
  rows.label("?MemberTypes", "Member Types:");
  rows.field(g.string("?GLO:STATNOTYPES", GLO.STATNOTYPES, "@N4"), 36);
}

// The upper part is a grid of numbered counts placed by hand; the lower part is labelled rows.
// HASCAT comes from the sentences in loc, the other counts straight from GLO.
void categories(Window& w, StatsLocals& loc) {
  w.group("?CategoryGroup", " Members per category: ").at(kLeft, 72, kLeftWidth, 128);
  ui::Within g = w.in("?CategoryGroup");
  for (int i = 0; i < 12; ++i) {
    // Two columns of six, filled downwards: i = 7 gives x = 12 + 64 = 76 and y = 83 + 10 = 93. The
    // lowest row starts at 133 and ends at 144, clear of the labelled rows that begin at 147.
    const int x = 12 + i / 6 * 64, y = 83 + i % 6 * 10;
    const std::string n = std::to_string(i + 1);
    g.prompt("?Cat" + n, "[" + n + "]").at(x, y + 1, 16, 10);
    // Ids count from 1 and the array from 0, so "?GLO:STATCAT1" shows STATCAT[0].
    g.string("?GLO:STATCAT" + n, GLO.STATCAT[std::size_t(i)], i < 10 ? "@N4" : "@N5").at(x + 18, y, 26, 11);
  }
  FieldRows rows(g, {.labelX = 12, .labelWidth = 130, .fieldX = 150, .top = 147, .step = 10});
  rows.label("?NoCategories", "Members with no categories:");
  rows.field(g.string("?GLO:HASNOCATS", GLO.HASNOCATS, "@N4"), 36);
  rows.label("?OneOrMoreCategories", "Members with one or more categories:");
  rows.field(g.string("?LOC:HASCAT", loc.s.HASCAT, "@N4"), 36);
  rows.label("?Tagged", "Tagged members:");
  rows.field(g.string("?GLO:STATTAGGED", GLO.STATTAGGED, "@N4"), 36);
  rows.label("?Highlighted", "Highlighted members:");
  rows.field(g.string("?GLO:STATHL", GLO.STATHL, "@N4"), 36);
  rows.label("?NoJoinDate", "Have no join date:");
  rows.field(g.string("?GLO:HAVENOJOINDATE", GLO.HAVENOJOINDATE, "@N4"), 36);
}

// One book's table: a row per method, the cancelled row and the total.
void receiptTable(Window& w, ReceiptBook book, int y) {
  // This one flag picks the group, the id prefix and the figures, so both books share the layout.
  // The prefix keeps the ids of the two tables apart within the one window.
  const bool subs = book == ReceiptBook::Subscriptions;
  const std::string group = subs ? "?SubscriptionGroup" : "?SundryGroup";
  const std::string tag = subs ? "Sub" : "Sundry";
  w.group(group).at(kRight, y, kRightWidth, 98);
  ui::Within g = w.in(group);
  g.prompt("?" + tag + "Heading", subs ? "Subscription:                 Receipts              Amount"
                                       : "Sundry:                       Receipts                Amount")
      .at(kRight + 6, y + 4, 194, 10)
      .font("", 0, ui::Bold);
  // The rows end clear of the group's lower border.
  FieldRows rows(g, {.labelX = kRight + 6, .labelWidth = 70, .fieldX = kRight + 80, .top = y + 15, .step = 10});
  // Each entry of kMethods carries pointers to the members that hold its counts and amounts, so a
  // row's figures are picked by the table and not by a branch per method.
  for (const MethodFigures& m : kMethods) {
    // The id goes without the slash of the code, giving "?SubCrCard:Count" for the card row.
    const std::string id = m.code == "Cr/Card" ? "CrCard" : std::string(m.code);
    rows.label("?" + tag + id, m.label);
    // The member pointers are applied to GLO through its StatisticsFigures part.
    StatisticsFigures& f = GLO;
    rows.field(g.string("?" + tag + id + ":Count", f.*(subs ? m.subsCount : m.sundryCount), "@n-7"), 36);
    rows.beside(g.string("?" + tag + id + ":Amount", f.*(subs ? m.subsAmount : m.sundryAmount), kBookAmountPicture),
                kRight + 130, 60);
  }
  // Cancelled receipts have a count but no amount here, so "n/a" stands in the amount column.
  rows.label("?" + tag + "Cancelled", "Cancelled");
  rows.field(g.string("?" + tag + "Cancelled:Count", subs ? GLO.STATNOCANCELLEDSUB : GLO.STATNOCANCELLEDSUNDRY, "@n-7"),
             36);
  rows.beside(g.prompt("?" + tag + "NA", "n/a"), kRight + 162, 20);
  // The totals are figures of their own in GLO; nothing here adds up the rows above them.
  rows.label("?" + tag + "Total", "TOTAL").font("", 0, ui::Bold);
  rows.field(g.string("?" + tag + "Total:Count", subs ? GLO.STATTOTALNORC : GLO.STATTOTALNOSUNDRYRC, "@n-7"), 36);
  // The total in the methods' picture, so that it stands under their amounts.
  rows.beside(g.string("?" + tag + "Total:Amount", subs ? GLO.STATRCSUBTOTALRC : GLO.STATSUNDRYTOTALRC, kBookAmountPicture),
              kRight + 130, 60);
}

// The middle figure is the same STATRCSUBTOTALRC that closes the subscription table, and the last
// is the first less the middle one, as workOut() left it.
void valuation(Window& w, StatsLocals& loc) {
  w.group("?ValuationGroup", " Valuation ").at(kLeft, 202, 408, 48);
  ui::Within g = w.in("?ValuationGroup");
  FieldRows rows(g, {.labelX = 12, .labelWidth = 90, .fieldX = 104, .top = 212, .step = 10});
  rows.label("?SubscriptionValuation", "Subscription valuation:");
  rows.field(g.string("?GLO:SUBSVALUATION", GLO.SUBSVALUATION, "@N14.2-"), 60);
  rows.beside(g.string("?LOC:OVERRIDEMSG", loc.s.OVERRIDEMSG, "@s70"), 176, 232);
  rows.label("?ReceiptsToDate", "Receipts to date:");
  rows.field(g.string("?STATRCSUBTOTALRC", GLO.STATRCSUBTOTALRC, "@N14.2-"), 60);
  rows.beside(g.string("?LOC:PERCENTMSG2", loc.s.PERCENTMSG2, "@s60"), 176, 232);
  rows.label("?OutstandingBalance", "Outstanding balance:");
  rows.field(g.string("?LOC:SUBSOUTSTANDING", loc.SUBSOUTSTANDING, "@N14.2-"), 60);
}

// The tick and the cross share one spot, as do their texts, and all are created here. Only
// redraw() decides which set is seen, so it has to run once the window is open.
void balanceStatus(Window& w) {
  w.image("?TickImage", "kbtick.ico").at(kLeft + 2, 254, 12, 12);
  w.prompt("?NoBalanceErrors", "No balance errors found.").at(kLeft + 18, 256, 150, 10);
  w.image("?CrossImage", "kbcross.ico").at(kLeft + 2, 254, 12, 12);
  w.prompt("?BalanceErrors", "Receipt balance errors found !").at(kLeft + 18, 256, 150, 10);
  w.prompt("?CheckReceipt", "Totals do not balance - Possible data corruption - check receipt:")
      .at(kLeft + 18, 267, 200, 10);
  w.string("?TAGPROBLEMRC", GLO.TAGPROBLEMRC, "@N04").at(kLeft + 222, 266, 30, 11);
  w.prompt("?Incomplete", kIncompleteText).at(kLeft + 18, 278, 230, 10);
}

// The positions are fixed numbers that must agree between the parts: the receipt tables are 98
// high and start at 4 and 104, so the second ends at 202, where the valuation begins. redraw()
// looks up the status controls by the ids given here.
Window statisticsWindow(StatsLocals& loc) {
  Window w("Win_Statistics", "Statistics...", ui::WindowKind::MdiChild);
  w.helpTopic("Browse Statistics");
  membership(w, loc);
  categories(w, loc);
  receiptTable(w, ReceiptBook::Subscriptions, 4);
  receiptTable(w, ReceiptBook::Sundry, 104);
  valuation(w, loc);
  balanceStatus(w);
  ButtonRow buttons(w, 318, 258);
  buttons.add("?Close", "Cl&ose").makeDefault();
  buttons.add("?Help", "&Help");
  return w;
}

// The tick or the cross with their texts, and the incomplete mark beside
// them; then every field from the figures.
void redraw(Window& w, StatsLocals& loc) {
  // Comes first so that display() finds the sentences and the balance already brought up to date.
  loc.workOut();
  // Only the value 1 counts as an error; with anything else the tick is shown.
  const bool error = GLO.StatsBalanceError == 1;
  for (const char* id : {"?CrossImage", "?BalanceErrors", "?CheckReceipt", "?TAGPROBLEMRC"}) w[id].hide(!error);
  for (const char* id : {"?TickImage", "?NoBalanceErrors"}) w[id].hide(error);
  // Independent of the balance result: an incomplete run shows this mark beside the tick or the
  // cross.
  w["?Incomplete"].hide(GLO.StatsIncomplete != 1);
  w.display();
}

}  // namespace

// Builds the window, redraws it on opening and on the later events that ask for it, and cleans up
// only after the event loop has ended.
void Win_Statistics(fiber::Thread& t) {
  // The statistics guard (common/statsrun.h) refuses a second run while
  // this window is open; one that still gets here brings it forward and
  // clears nothing the open window shows.
  SingleInstance single(GLO.StatsWindowThread, t);
  // Leaving here skips the clean-up at the end, which belongs to the window that is already open.
  if (!single.first()) return;
  // Declared before the window, so it is destroyed after it; the builders and redraw() work on
  // this same object.
  StatsLocals loc;
  loc.workOut();
  Window w = statisticsWindow(loc);
  if (w.open()) redraw(w, loc);
  while (auto e = w.accept()) {
    if (e.accepted("?Close"))
      w.close();
    else if (e.is(ui::EventKind::GainFocus) || (e.is(ui::EventKind::Posted) && e.number == ui::posted::Refresh))
      redraw(w, loc);
  }
  // The figures are cleared before the run is ended and the open flag dropped, so neither is given
  // up while old figures remain.
  clearStatisticsFigures();
  EndStatisticsRun();
  GLO.StatsWindowOpen = 0;
}

}  // namespace qv
