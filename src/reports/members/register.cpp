#include "reports/members/register.h"

#include "reports/members/listings.h"
#include "reports/members/memberreports.h"
#include "runtime/fiber/scheduler.h"

namespace qv {

void registerMemberReports() {
  fiber::registerProcedure("Rpt_MemLowDetail", Rpt_MemLowDetail);
  fiber::registerProcedure("Rpt_MemMedDetail", Rpt_MemMedDetail);
  fiber::registerProcedure("Rpt_MemHighDetail", Rpt_MemHighDetail);
  fiber::registerProcedure("Rpt_MembershipRegister", Rpt_MembershipRegister);
  fiber::registerProcedure("Rpt_MembershipByNumber", Rpt_MembershipByNumber);
  fiber::registerProcedure("Rpt_MemSingleRecord", Rpt_MemSingleRecord);
  fiber::registerProcedure("Rpt_MemGroupedByType", Rpt_MemGroupedByType);
  fiber::registerProcedure("Rpt_MembersByDateJoined", Rpt_MembersByDateJoined);
  registerMemberListings();
}

}  // namespace qv
