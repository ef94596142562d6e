// What a receipt listing's selection adds to its run: the window asked
// before anything opens, the run's own copy of what it chose, the selection
// shown in the title line, the message when nothing was selected and what
// the globals are left at when the listing closes.
#pragma once
#include <cstdint>
#include <string>

#include "runtime/base/date.h"
#include "runtime/base/text.h"
#include "runtime/report/layout.h"
#include "runtime/ui/dialogs.h"

namespace qv::fiber {
class Thread;
}
namespace qv::expr {
class Bindings;
}

namespace qv {

class ReportRun;

enum class ReceiptSelection { None, Method, NumberRange, DateRange, MemberType, Item };

// The selection windows leave their answer in shared globals, which the
// next listing's window (on another thread) sets again and every listing's
// close clears. A listing takes its own copy as its window closes: its
// filter, title line, subtitle and messages read the copy, so two listings
// running at once never change each other's selection.
struct ReceiptChoice {
  base::FixedText<8> paymentMethod;           // GLO:PaymentMethod
  std::int32_t fromNumber = 0, toNumber = 0;  // GLO:PrintFromPage, GLO:PrintToPage
  base::Date fromDate = 0, toDate = 0;        // GLO:FromDate, GLO:ToDate
  base::FixedText<20> memberTypeOrItem;       // GLO:GetForReportFilter

  // The globals as the selection window left them.
  static ReceiptChoice taken();
  // Binds the globals' names a listing's filter uses to this copy (which
  // must outlive the run).
  void bind(expr::Bindings& names) const;
};

// Calls the selection's window on the listing's thread. False when the user
// cancelled a range or date window: the run flag is cleared and the listing
// ends at once.
bool askReceiptSelection(fiber::Thread& t, ReceiptSelection s);

// "Range: 120 to 125".
std::string receiptRangeText(const ReceiptChoice& c);

// The message when the selection holds no receipt: its text, caption and
// icon go into the run. Listings without a message of their own keep theirs.
void receiptNothingToPrint(ReceiptSelection s, const ReceiptChoice& c, ReportRun& run);

// The selection at the right of the title line, `kReceiptSelectionWidth`
// wide, up to `right`: the range text, or the period of the run's choice.
// The title ends at `titleEnd`.
inline constexpr int kReceiptSelectionWidth = 2600;
void receiptSelectionText(report::Band& head, ReceiptSelection s, int titleEnd, int y, int right,
                          const base::FixedText<35>& range, const ReceiptChoice& c);

// The close routine's part: the globals as the next caller finds them.
void endReceiptSelection(ReceiptSelection s);

// The selection windows; each leaves its answer in the globals.
void Win_SelectRangeToPrint(fiber::Thread& t);
void Win_DateRangePrintReceipts(fiber::Thread& t);
void Win_SelSundryItem(fiber::Thread& t);
void Win_SelRECMemType(fiber::Thread& t);
void registerReceiptSelectionWindows();

}  // namespace qv
