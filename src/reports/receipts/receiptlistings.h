// The printed listings of the subscription and sundry receipts.
#pragma once
#include <string>

#include "runtime/base/decimal.h"

namespace qv::fiber {
class Thread;
}

namespace qv {

struct Members2;

// The name as a line prints it (CLIPMEMBER): the stored name without
// trailing blanks, cut to `width`; a cancelled subscription receipt gets
// "* Cancelled - " before it, cut to 35.
std::string receiptLineName(const std::string& stored, std::size_t width, bool cancelled);
// The count text of the summary band: "57 receipts", cut to 15.
std::string receiptCountText(int count);
// The subtitle of a by-method listing for `method`, or empty when the
// method is none of the six.
std::string methodSubtitle(const std::string& method, bool subscriptions);

void Rpt_SubscriptionALLRC(fiber::Thread& t);
void Rpt_SubscriptionALLByName(fiber::Thread& t);
void Rpt_SubscriptionBySelPaymentType(fiber::Thread& t);
void Rpt_SubscriptionCancelledRC(fiber::Thread& t);
void Rpt_SundryALLRC(fiber::Thread& t);
void Rpt_SundryALLRCbyName(fiber::Thread& t);
void Rpt_SundryBySelPaymentType(fiber::Thread& t);
void Rpt_SundryCancelledRC(fiber::Thread& t);

// Members with no subscription receipt and the cancelled receipts.
void Rpt_MemNoSubsPaid(fiber::Thread& t);
// Its name column: "Last, First Middle Salutation", cut to 55.
std::string noSubsMemberName(const Members2& m);

// Leaves the chosen method's code in GLO.PaymentMethod.
void Win_SelectRptReceiptMethod(fiber::Thread& t);

void registerReceiptReports();

}  // namespace qv
