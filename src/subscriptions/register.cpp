/*
 * Pairs the subscription procedures with the text names they are registered under in the fiber
 * scheduler. One call to registerSubscriptions hands over the whole list, covering browses,
 * receipt forms, reports, warning windows and batch processes. Nothing is run or opened here; each
 * line only passes a function together with its name.
 */
#include "subscriptions/register.h"

#include "runtime/fiber/scheduler.h"
#include "subscriptions/rollover.h"
#include "subscriptions/bulkpasses.h"

namespace qv {

// Each name repeats the function's identifier letter for letter. The compiler checks the
// identifier but not the string, so a renamed function needs its string changed by hand, along
// with any code that uses the name as text. A new procedure needs its own line here to be
// registered by this function, and its header included above.
void registerSubscriptions() {
  fiber::registerProcedure("BrowseTrans1", BrowseTrans1);
  fiber::registerProcedure("BrowseTrans2", BrowseTrans2);
  fiber::registerProcedure("Update_SubscriptionReceipts", Update_SubscriptionReceipts);
  fiber::registerProcedure("Update_SundryReceipts", Update_SundryReceipts);
  fiber::registerProcedure("Update_MemberStatus", Update_MemberStatus);
  fiber::registerProcedure("Update_CancelSubscriptionRC", Update_CancelSubscriptionRC);
  fiber::registerProcedure("Update_CancelSundryRC", Update_CancelSundryRC);
  fiber::registerProcedure("Rpt_MembersSubReceipts", Rpt_MembersSubReceipts);
  fiber::registerProcedure("Rpt_MembersSundryReceipts", Rpt_MembersSundryReceipts);
  fiber::registerProcedure("BrowseSubscriptionRC", BrowseSubscriptionRC);
  fiber::registerProcedure("BrowseSundryRC", BrowseSundryRC);
  fiber::registerProcedure("Rpt_Statistics_ValuationOfSubscriptionsFull", Rpt_Statistics_ValuationOfSubscriptionsFull);
  // The next two names differ in more than their ending, "Report" against "Rpt", so copy them
  // whole rather than deriving one from the other.
  fiber::registerProcedure("Rpt_SubscriptionBalancesReport", Rpt_SubscriptionBalancesReport);
  fiber::registerProcedure("Rpt_SubscriptionBalancesRpt_NonZeroOnly", Rpt_SubscriptionBalancesRpt_NonZeroOnly);
  fiber::registerProcedure("Rpt_Tax_Invoices", Rpt_Tax_Invoices);
  fiber::registerProcedure("Rpt_Tax_InvoicesPlus", Rpt_Tax_InvoicesPlus);
  fiber::registerProcedure("Rpt_Tax_InvoicesPlusSINGLE", Rpt_Tax_InvoicesPlusSINGLE);
  fiber::registerProcedure("Rpt_Tax_InvoiceBatchSummary", Rpt_Tax_InvoiceBatchSummary);
  fiber::registerProcedure("Rpt_TaxStatement", Rpt_TaxStatement);
  fiber::registerProcedure("Rpt_RolloverReminders", Rpt_RolloverReminders);
  fiber::registerProcedure("Win_RolloverLoadingStep3", Win_RolloverLoadingStep3);
  fiber::registerProcedure("Win_RolloverLoadingStep4", Win_RolloverLoadingStep4);
  fiber::registerProcedure("Win_WarnDelSubs", Win_WarnDelSubs);
  fiber::registerProcedure("Win_WarnDelSundry", Win_WarnDelSundry);
  fiber::registerProcedure("Win_WarnToInactiveStatus", Win_WarnToInactiveStatus);
  fiber::registerProcedure("ProcessActiveToInactive", ProcessActiveToInactive);
  fiber::registerProcedure("ProcessMonthlyInactive", ProcessMonthlyInactive);
  fiber::registerProcedure("Win_WarnToActiveStatus", Win_WarnToActiveStatus);
  fiber::registerProcedure("ProcessInactiveToActive", ProcessInactiveToActive);
  fiber::registerProcedure("Win_WarnConvertmemType", Win_WarnConvertmemType);
  fiber::registerProcedure("Win_MassTypeUpdate", Win_MassTypeUpdate);
  fiber::registerProcedure("ProcessMassTypeConversion", ProcessMassTypeConversion);
  fiber::registerProcedure("ProcessZeroOverrides", ProcessZeroOverrides);
  fiber::registerProcedure("Rpt_MemHasSubOverride", Rpt_MemHasSubOverride);
}

}  // namespace qv
