// The procedures of the member's receipt windows, and the function that
// puts them into the program's registry.
#pragma once

namespace qv::fiber {
class Thread;
}

namespace qv {

// BrowseTrans1, BrowseTrans2, the receipt forms, the cancellations, the
// status confirmation and the printed receipts; the receipt browses by
// payment method, the valuation of the fees and the balances reports.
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
void BrowseSubscriptionRC(fiber::Thread& t);
void BrowseSundryRC(fiber::Thread& t);
void Rpt_Statistics_ValuationOfSubscriptionsFull(fiber::Thread& t);
void Rpt_SubscriptionBalancesReport(fiber::Thread& t);
void Rpt_SubscriptionBalancesRpt_NonZeroOnly(fiber::Thread& t);
// The tax invoice runs (small and large), the single member's invoice, the
// batch summary and the statement.
void Rpt_Tax_Invoices(fiber::Thread& t);
void Rpt_Tax_InvoicesPlus(fiber::Thread& t);
void Rpt_Tax_InvoicesPlusSINGLE(fiber::Thread& t);
void Rpt_Tax_InvoiceBatchSummary(fiber::Thread& t);
void Rpt_TaxStatement(fiber::Thread& t);

}  // namespace qv
