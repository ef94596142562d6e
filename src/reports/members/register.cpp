/*
 * Fills the procedure registry with the member reports by pairing a name string with the function
 * that runs it, then calls the listings' own registration, so that one call covers both groups. No
 * report runs here. Nothing ties a string to its function: a misspelled name still compiles, and
 * the report is then not found under the name its callers use.
 */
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
  fiber::registerProcedure("Rpt_MemLowDetail_ByStreetCode", Rpt_MemLowDetail_ByStreetCode);
  fiber::registerProcedure("Rpt_MembersDateJoinedForSelMonth", Rpt_MembersDateJoinedForSelMonth);
  fiber::registerProcedure("Win_BirthMonthSelection", Win_BirthMonthSelection);
  fiber::registerProcedure("Rpt_Birthdays_Month", Rpt_Birthdays_Month);
  fiber::registerProcedure("Rpt_Birthdays_FullYear", Rpt_Birthdays_FullYear);
  registerMemberListings();
}

}  // namespace qv
