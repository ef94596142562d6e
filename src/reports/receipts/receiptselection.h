// What a receipt listing's selection adds to its run: the window asked
// before anything opens, the globals its filter reads, the selection shown
// in the title line, the message when nothing was selected and what the
// globals are left at when the listing closes.
#pragma once
#include <string>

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

// Calls the selection's window on the listing's thread. False when the user
// cancelled a range or date window: the run flag is cleared and the listing
// ends at once.
bool askReceiptSelection(fiber::Thread& t, ReceiptSelection s);

// The selection globals by the names the listings' filters use, read at
// every record.
void bindReceiptSelection(expr::Bindings& names);

// "Range: 120 to 125", fixed when the window has closed.
std::string receiptRangeText();

// The message when the selection holds no receipt: its text, caption and
// icon go into the run. Listings without a message of their own keep theirs.
void receiptNothingToPrint(ReceiptSelection s, ReportRun& run);

// The selection at the right of the title line, `kReceiptSelectionWidth`
// wide, up to `right`: the range text, or the period read from the globals
// on every page. The title ends at `titleEnd`.
inline constexpr int kReceiptSelectionWidth = 2600;
void receiptSelectionText(report::Band& head, ReceiptSelection s, int titleEnd, int y, int right,
                          const base::FixedText<35>& range);

// The close routine's part: the globals as the next caller finds them.
void endReceiptSelection(ReceiptSelection s);

// The selection windows; each leaves its answer in the globals.
void Win_SelectRangeToPrint(fiber::Thread& t);
void Win_DateRangePrintReceipts(fiber::Thread& t);
void Win_SelSundryItem(fiber::Thread& t);
void Win_SelRECMemType(fiber::Thread& t);
void registerReceiptSelectionWindows();

}  // namespace qv
