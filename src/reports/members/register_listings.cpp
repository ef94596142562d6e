/*
 * Adds a second group of name and function pairs to the procedure registry, reached through the
 * last call in registerMemberReports. The group holds member listings and the integrity window
 * with its reports. A procedure added to this group needs a line here before it can be started by
 * name, and the string must match what its callers use.
 */
#include "reports/members/listings.h"
#include "runtime/fiber/scheduler.h"

namespace qv {

void registerMemberListings() {
  fiber::registerProcedure("Rpt_MT_All_MembersPerType", Rpt_MT_All_MembersPerType);
  fiber::registerProcedure("Rpt_MT_Active_MembersPerType", Rpt_MT_Active_MembersPerType);
  fiber::registerProcedure("Rpt_MT_Inactive_MembersPerType", Rpt_MT_Inactive_MembersPerType);
  fiber::registerProcedure("Rpt_MemoList", Rpt_MemoList);
  fiber::registerProcedure("Rpt_WithALTERNATIVEaddress", Rpt_WithALTERNATIVEaddress);
  fiber::registerProcedure("Rpt_MemberNotes", Rpt_MemberNotes);
  fiber::registerProcedure("Rpt_PhoneBookSelSort", Rpt_PhoneBookSelSort);
  fiber::registerProcedure("Rpt_EmailSelSort", Rpt_EmailSelSort);
  fiber::registerProcedure("Rpt_PhoneBookStreetCode", Rpt_PhoneBookStreetCode);
  fiber::registerProcedure("Rpt_PhoneListSingleLine", Rpt_PhoneListSingleLine);
  fiber::registerProcedure("Win_Integrity", Win_Integrity);
  fiber::registerProcedure("Rpt_IntegrityCheck", Rpt_IntegrityCheck);
  fiber::registerProcedure("Rpt_IntegrityNoPhone", Rpt_IntegrityNoPhone);
}

}  // namespace qv
