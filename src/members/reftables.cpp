// The registration of the reference tables.
#include "members/reftables.h"

#include "runtime/fiber/scheduler.h"

namespace qv {

// Enters the browses, forms and printed lists in the scheduler's registry under their function
// names; callers refer to them by these strings, as BrowseRevenueTypes does with
// "Update_RevenueTypes" in formProcedure, so a name must change in both places.
void registerReftables() {
  fiber::registerProcedure("BrowseMembershipTypes", BrowseMembershipTypes);
  fiber::registerProcedure("Update_MemTypes", Update_MemTypes);
  fiber::registerProcedure("BrowseCategories", BrowseCategories);
  fiber::registerProcedure("Update_Categories", Update_Categories);
  fiber::registerProcedure("BrowseRevenueTypes", BrowseRevenueTypes);
  fiber::registerProcedure("Update_RevenueTypes", Update_RevenueTypes);
  fiber::registerProcedure("Rpt_ListRevenueTypes", Rpt_ListRevenueTypes);
  fiber::registerProcedure("Rpt_ListCategories", Rpt_ListCategories);
  fiber::registerProcedure("Rpt_ListMemberTypes", Rpt_ListMemberTypes);
}

}  // namespace qv
