// The procedures of the member's receipt windows, and the function that
// puts them into the program's registry.
#pragma once

namespace qv::fiber {
class Thread;
}

namespace qv {

// BrowseTrans1, BrowseTrans2, the receipt forms, the cancellations, the
// status confirmation and the printed receipts.
void registerSubscriptions();

void BrowseTrans1(fiber::Thread& t);
void BrowseTrans2(fiber::Thread& t);
void Update_SubscriptionReceipts(fiber::Thread& t);
void Update_SundryReceipts(fiber::Thread& t);
void Update_MemberStatus(fiber::Thread& t);
void Update_CancelSubscriptionRC(fiber::Thread& t);
void Update_CancelSundryRC(fiber::Thread& t);
void Rpt_MembersSubReceipts(fiber::Thread& t);
void Rpt_MembersSundryReceipts(fiber::Thread& t);

}  // namespace qv
