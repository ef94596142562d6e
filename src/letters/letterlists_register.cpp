/*
 * Binds the mailing list and application form procedures to the names that start them.
 */
#include "letters/letterlists.h"
#include "letters/register.h"
#include "runtime/fiber/scheduler.h"

namespace qv {

void registerLetterLists() {
  fiber::registerProcedure("Rpt_MailingList", Rpt_MailingList);
  fiber::registerProcedure("Rpt_ApplicationForm", Rpt_ApplicationForm);
}

}  // namespace qv
