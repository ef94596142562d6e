// The members subsystem's procedures in the program's registry: one entry,
// registerMembers(), that registerQVale4() calls; the families' own
// functions let a test register one family alone.
#include "members/register.h"

#include "members/memberform.h"
#include "members/memberslists.h"
#include "members/membersbrowse.h"
#include "members/reftables.h"
#include "runtime/fiber/scheduler.h"

namespace qv {

void registerMembers() {
  registerMembersbrowse();
  registerMemberForm();
  registerReftables();
  registerMemberslists();
}

void registerMemberForm() {
  fiber::registerProcedure("Update_Members", Update_Members);
  fiber::registerProcedure("UpdateMPhones", UpdateMPhones);
  fiber::registerProcedure("Win_ViewMemNotes", Win_ViewMemNotes);
  fiber::registerProcedure("Win_PhotoDisplay", Win_PhotoDisplay);
}

}  // namespace qv
