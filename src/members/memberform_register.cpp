/*
 * Binds the member form's four procedures to the string names by which the fiber registry finds
 * them at run time.
 */
#include "members/memberform.h"
#include "members/register.h"
#include "runtime/fiber/scheduler.h"

namespace qv {

void registerMemberForm() {
  fiber::registerProcedure("Update_Members", Update_Members);
  fiber::registerProcedure("UpdateMPhones", UpdateMPhones);
  fiber::registerProcedure("Win_ViewMemNotes", Win_ViewMemNotes);
  fiber::registerProcedure("Win_PhotoDisplay", Win_PhotoDisplay);
}

}  // namespace qv
