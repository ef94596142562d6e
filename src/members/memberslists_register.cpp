/*
 * Binds two printed listings and four passes over the whole membership to string names in the
 * fiber registry, so registerMemberslists must run before they are started by name.
 */
#include "members/memberslists.h"
#include "runtime/fiber/scheduler.h"

namespace qv {

void registerMemberslists() {
  fiber::registerProcedure("Rpt_PhoneBook", Rpt_PhoneBook);
  fiber::registerProcedure("Rpt_EmailListing", Rpt_EmailListing);
  fiber::registerProcedure("ProcessUnTagAllMembers", ProcessUnTagAllMembers);
  fiber::registerProcedure("ProcessTagAllMembers", ProcessTagAllMembers);
  fiber::registerProcedure("ProcessSwapTagging", ProcessSwapTagging);
  fiber::registerProcedure("ProcessRemoveHighlighting", ProcessRemoveHighlighting);
}

}  // namespace qv
