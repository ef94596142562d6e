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
}

}  // namespace qv
