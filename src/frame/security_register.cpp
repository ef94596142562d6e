// The security procedures, registered by name.
#include "frame/security.h"

#include "runtime/fiber/scheduler.h"

namespace qv {

// Pairs each procedure's name, as a string, with its function, so a caller can start it by text
// alone; the compiler does not check the spelling.
void registerSecurity() {
  fiber::registerProcedure("Win_LogonAuthorisedUsers", Win_LogonAuthorisedUsers);
  fiber::registerProcedure("Win_ExplainNewPassword", Win_ExplainNewPassword);
  fiber::registerProcedure("BrowseAuthorisedUsers", BrowseAuthorisedUsers);
  fiber::registerProcedure("UpdateAuthorisedUsers", UpdateAuthorisedUsers);
  fiber::registerProcedure("Rpt_AuthorizedUsers", Rpt_AuthorizedUsers);
  fiber::registerProcedure("BrowseLogFile", BrowseLogFile);
  // RecordCutOffRun passes this exact string to fiber::call, so a rename must change both places.
  fiber::registerProcedure("Win_WarnShutDownError", Win_WarnShutDownError);
}

}  // namespace qv
