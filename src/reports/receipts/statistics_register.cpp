/*
 * Enters the statistics passes, windows and reports in the scheduler under their names, because
 * the passes start one another and open the result by these strings; a name changed here must
 * change wherever it is started.
 */
#include "common/globals.h"
#include "reports/receipts/statistics.h"
#include "runtime/fiber/scheduler.h"

namespace qv {

void registerStatistics() {
  fiber::registerProcedure("StatCountTypes", StatCountTypes);
  fiber::registerProcedure("StatCountMembers", StatCountMembers);
  fiber::registerProcedure("StatSubsTotals", StatSubsTotals);
  fiber::registerProcedure("StatSundryTotals", StatSundryTotals);
  fiber::registerProcedure("Win_Statistics", Win_Statistics);
  fiber::registerProcedure("Rpt_Statistics_General", Rpt_Statistics_General);
  fiber::registerProcedure("Rpt_Statistics_ValuationOfSubscriptionsSelection",
                           Rpt_Statistics_ValuationOfSubscriptionsSelection);
  fiber::registerProcedure("Rpt_Statistics_TestValidation", Rpt_Statistics_TestValidation);
}

}  // namespace qv
