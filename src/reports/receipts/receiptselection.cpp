/*
 * Takes a receipt listing from the user's choice through to the reset of the shared globals. The
 * listing asks its window first, and the answer lands in GLO; the listing then copies it into a
 * ReceiptChoice, which the filter, the title line and the empty-run message read. Closing the
 * listing resets the globals its own kind of selection uses. The copy therefore has to be taken
 * after the window returns and before that reset.
 */
#include "reports/receipts/receiptselection.h"

#include "common/globals.h"
#include "common/reportrun.h"
#include "runtime/base/picture.h"
#include "runtime/expr/bindings.h"
#include "runtime/fiber/scheduler.h"
#include "runtime/fiber/thread.h"

namespace qv {

namespace {

// Null for None, which askReceiptSelection takes as no window to call. The windows are called by
// these strings, so renaming one means changing it here too; the compiler will not notice.
const char* windowOf(ReceiptSelection s) {
  switch (s) {
    case ReceiptSelection::Method:
      return "Win_SelectRptReceiptMethod";
    case ReceiptSelection::NumberRange:
      return "Win_SelectRangeToPrint";
    case ReceiptSelection::DateRange:
      return "Win_DateRangePrintReceipts";
    case ReceiptSelection::MemberType:
      return "Win_SelRECMemType";
    case ReceiptSelection::Item:
      return "Win_SelSundryItem";
    case ReceiptSelection::None:
      break;
  }
  return nullptr;
}

std::string periodDate(base::Date d) { return std::string(base::clip(base::format(d, "@D06"))); }

}  // namespace

// Copies all six globals whichever window was asked, so the fields that window does not set hold
// whatever the globals held at that moment.
ReceiptChoice ReceiptChoice::taken() {
  ReceiptChoice c;
  c.paymentMethod = GLO.PaymentMethod.str();
  c.fromNumber = GLO.PrintFromPage;
  c.toNumber = GLO.PrintToPage;
  c.fromDate = GLO.FromDate;
  c.toDate = GLO.ToDate;
  c.memberTypeOrItem = GLO.GetForReportFilter.str();
  return c;
}

// Hands over addresses of this object's fields, so the object must stay in place while the filter
// is in use.
void ReceiptChoice::bind(expr::Bindings& names) const {
  names.bind("GLO:PaymentMethod", expr::Ref::of(&paymentMethod.str()));
  names.bind("GLO:PrintFromPage", expr::Ref::of(&fromNumber));
  names.bind("GLO:PrintToPage", expr::Ref::of(&toNumber));
  names.bind("GLO:FromDate", expr::Ref::of(&fromDate));
  names.bind("GLO:ToDate", expr::Ref::of(&toDate));
  names.bind("GLO:GetForReportFilter", expr::Ref::of(&memberTypeOrItem.str()));
}

bool askReceiptSelection(fiber::Thread& t, ReceiptSelection s) {
  if (const char* window = windowOf(s)) fiber::call(window, t);
  // Only the range and date windows can be cancelled.
  if (s != ReceiptSelection::NumberRange && s != ReceiptSelection::DateRange) return true;
  if (GLO.RunFlag != 1) return true;
  // Uses up the cancel, so a later range or date selection does not read the same flag again.
  GLO.RunFlag = 0;
  return false;
}

// Fits the 35 characters of the title field even at the extremes: 7 + 11 + 4 + 11 = 33.
std::string receiptRangeText(const ReceiptChoice& c) {
  return "Range: " + std::to_string(c.fromNumber) + " to " + std::to_string(c.toNumber);
}

void receiptNothingToPrint(ReceiptSelection s, const ReceiptChoice& c, ReportRun& run) {
  constexpr const char* kNoReceipts = "No receipts to print...";
  switch (s) {
    case ReceiptSelection::NumberRange:
      run.nothingToPrint = "From Receipt No. " + std::to_string(c.fromNumber) + " to " + std::to_string(c.toNumber) +
                           "||Is the selected range correct?";
      break;
    case ReceiptSelection::DateRange:
      run.nothingToPrint =
          "   From " + periodDate(c.fromDate) + " to " + periodDate(c.toDate) + "||       Is the Date Range correct?";
      break;
    // This case and the next return early: they set the text and leave the run's caption and icon
    // alone.
    case ReceiptSelection::MemberType:
      run.nothingToPrint = "There are no subscription receipts for: " + c.memberTypeOrItem.str();
      return;
    case ReceiptSelection::Item:
      run.nothingToPrint = "There are no sundry receipts for: " + c.memberTypeOrItem.str();
      return;
    default:
      return;
  }
  run.nothingCaption = kNoReceipts;
  run.nothingIcon = ui::Icon::Question;
}

void receiptSelectionText(report::Band& head, ReceiptSelection s, int titleEnd, int y, int right,
                          const base::FixedText<35>& range, const ReceiptChoice& c) {
  using namespace report;
  const Font font{.size = 9, .bold = true};
  if (s == ReceiptSelection::NumberRange) {
    head.add(
        textField({titleEnd, y, right - titleEnd, 220}, bound(range), "@s35").withFont(font).aligned(Align::Right));
  } else if (s == ReceiptSelection::DateRange) {
    // The four parts fill the width exactly: 560 + 780 + 230 + 780 = 2350, so the second date ends
    // at `right`.
    const int x = right - 2350;
    head.add(fixedText({x, y, 560, 220}, "Period:").withFont(font));
    head.add(textField({x + 560, y, 780, 220}, bound(c.fromDate), "@D06").withFont(font));
    head.add(fixedText({x + 1340, y, 230, 220}, "to").withFont(font));
    head.add(textField({x + 1570, y, 780, 220}, bound(c.toDate), "@D06").withFont(font));
  }
}

void endReceiptSelection(ReceiptSelection s) {
  switch (s) {
    case ReceiptSelection::Method:
      GLO.PaymentMethod = "";
      break;
    case ReceiptSelection::NumberRange:
      // The range rests at 1 to 9999 rather than at zero, unlike the dates below.
      GLO.PrintFromPage = 1;
      GLO.PrintToPage = 9999;
      break;
    case ReceiptSelection::DateRange:
      GLO.FromDate = GLO.ToDate = 0;
      break;
    case ReceiptSelection::MemberType:
    case ReceiptSelection::Item:
      GLO.GetForReportFilter = "";
      break;
    case ReceiptSelection::None:
      break;
  }
}

}  // namespace qv
