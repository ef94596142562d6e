// Win_SelectRangeToPrint and Win_DateRangePrintReceipts: the range of
// receipt numbers or dates a receipt listing prints, left in the globals
// its filter reads. Cancel sets GLO.RunFlag, which the listing clears when
// it ends at once.
#include <cstdint>
#include <limits>

#include "common/formrows.h"
#include "common/globals.h"
#include "common/rangechecks.h"
#include "reports/receipts/receiptselection.h"
#include "runtime/base/date.h"
#include "runtime/fiber/scheduler.h"
#include "runtime/fiber/thread.h"
#include "runtime/ui/dialogs.h"
#include "runtime/ui/window.h"

namespace qv {

using fiber::Thread;
using ui::Window;

namespace {

// Two modal windows let the user edit a range straight in the globals, one for receipt numbers and
// one for dates. Each sets its globals afresh before it opens, so an earlier range does not carry
// over, and then handles events until a confirmed range passes its checks or Cancel closes it.
// Cancel does not restore the range globals, so RunFlag is what tells the caller not to use them.
constexpr const char* kHelpKeyword = "Print Subscription receipts";
constexpr const char* kFromPage = "?GLO:PrintFromPage";
constexpr const char* kToPage = "?GLO:PrintToPage";
constexpr const char* kFromDate = "?GLO:FromDate";
constexpr const char* kToDate = "?GLO:ToDate";
constexpr const char* kDefault = "?DEFAULTSTRG";
// Receipt numbers run on past 9999 within a period: the range takes every
// number a receipt file can hold.
constexpr double kHighestReceipt = std::numeric_limits<std::int32_t>::max();

Window rangeWindow() {
  Window w("Win_SelectRangeToPrint", "Print a selected range of receipts only...", ui::WindowKind::Modal);
  w.helpTopic(kHelpKeyword);
  FieldRows rows(w, {.labelWidth = 130, .fieldX = 142});
  rows.label("?StartPrompt", "&Start printing from receipt number:");
  // The number starts at 0, below the spin's lowest value of 1, and the B in the picture shows
  // zero as blank, so the field opens empty.
  rows.field(w.spin(kFromPage, GLO.PrintFromPage, "@N10B", 1, kHighestReceipt, 1), 50);
  rows.label("?EndPrompt", "&End printing at receipt number:");
  rows.field(w.spin(kToPage, GLO.PrintToPage, "@N10B", 1, kHighestReceipt, 1), 50);
  ButtonRow buttons(w, 100, rows.y() + 22);
  buttons.add("?OK", "&OK").makeDefault();
  buttons.add("?Cancel", "&Cancel");
  helpButton(w, 192, rows.y() + 22);
  return w;
}

Window dateWindow() {
  Window w("Win_DateRangePrintReceipts", "Print receipts by date range...", ui::WindowKind::Modal);
  w.helpTopic(kHelpKeyword);
  FieldRows rows(w, {.labelWidth = 62, .fieldX = 72});
  rows.label("?FromPrompt", "Print &FROM Date:");
  rows.field(w.spin(kFromDate, GLO.FromDate, "@D017B", 1, 10000000, 1), 64);
  rows.beside(w.button("?CalendarFrom", "...").tip("Calendar"), 140, 14);
  rows.label("?ToPrompt", "Print &TO Date:");
  rows.field(w.spin(kToDate, GLO.ToDate, "@D017B", 1, 10000000, 1), 64);
  rows.beside(w.button("?CalendarTo", "...").tip("Calendar"), 140, 14);
  rows.label(kDefault, "The default is a full year up to today.");
  // The sentence is moved out of the label column, whose 62 units are too narrow for it, and given
  // 146.
  w[kDefault].at(8, rows.y() + 1, 146, 10);
  ButtonRow buttons(w, 8, rows.y() + 18);
  buttons.add("?Print", "&Print").makeDefault();
  buttons.add("?Cancel", "&Cancel");
  helpButton(w, 138, rows.y() + 18);
  return w;
}

// The conditions are worked out from the globals at each call. Equal dates pass and give a range
// of one day. An empty end date counts as 0, so with a start date filled in it meets the first
// rule as well as the third.
bool datesHold(Window& w) {
  return RangeChecksPass(w, kFromDate,
                         {{GLO.ToDate < GLO.FromDate, "Start date greater than End date ?", "Error..."},
                          {GLO.FromDate < 1, "Can not be blank.", "Date..."},
                          {GLO.ToDate < 1, "Can not be blank.", "Date..."}});
}

// The default text says whether the dates are still the full year up to today.
void showDefault(Window& w) {
  // Today is read anew each time, so a window left open past midnight no longer counts its dates
  // as the default.
  const base::Date today = base::Clock::today();
  w[kDefault].hide(!(GLO.FromDate == today - 365 && GLO.ToDate == today));
}

// The dialog works on a copy, so the date changes only when one is picked; the field is then
// redrawn because the value was set from code.
void calendar(Window& w, const char* field, base::Date& date) {
  int picked = date;
  if (ui::dateDialog(picked, "Select a Date")) {
    date = picked;
    w.display(field);
  }
}

}  // namespace

void Win_SelectRangeToPrint(Thread&) {
  GLO.PrintFromPage = 0;
  GLO.PrintToPage = 0;
  Window w = rangeWindow();
  if (!w.open()) return;
  w.select(kFromPage);
  while (auto e = w.accept()) {
    if (RangeConfirmed(e, "?OK", [&] { return NumberRangeHolds(w, kFromPage); })) {
      w.close();
    } else if (e.accepted("?Cancel")) {
      // Only Cancel touches the flag here: confirming leaves it as it was, so it must already be
      // clear when the window is called.
      GLO.RunFlag = 1;
      w.close();
    }
  }
}

void Win_DateRangePrintReceipts(Thread&) {
  const base::Date today = base::Clock::today();
  // This is 365 days back, not the same calendar day: when the span holds a 29 February, the start
  // falls one day later than today's date a year ago.
  GLO.FromDate = today - 365;
  GLO.ToDate = today;
  Window w = dateWindow();
  if (!w.open()) return;
  w.select(kFromDate);
  while (auto e = w.accept()) {
    // This test stands apart from the chain below, so an event from a date field updates the
    // default text and still reaches the confirm check.
    if (e.control == kFromDate || e.control == kToDate) showDefault(w);
    if (RangeConfirmed(e, "?Print", [&] { return datesHold(w); })) {
      w.close();
    } else if (e.accepted("?CalendarFrom")) {
      calendar(w, kFromDate, GLO.FromDate);
    } else if (e.accepted("?CalendarTo")) {
      calendar(w, kToDate, GLO.ToDate);
    } else if (e.accepted("?Cancel")) {
      GLO.RunFlag = 1;
      w.close();
    }
  }
}

// The two pick lists are registered here as well, so one call makes all four selection windows
// available by name.
void registerReceiptSelectionWindows() {
  fiber::registerProcedure("Win_SelectRangeToPrint", Win_SelectRangeToPrint);
  fiber::registerProcedure("Win_DateRangePrintReceipts", Win_DateRangePrintReceipts);
  fiber::registerProcedure("Win_SelSundryItem", Win_SelSundryItem);
  fiber::registerProcedure("Win_SelRECMemType", Win_SelRECMemType);
}

}  // namespace qv
