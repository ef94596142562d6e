// The restore side's procedures in the registry, so the frame's menus and
// buttons reach them.
#include "runtime/fiber/scheduler.h"
#include "zuvidu/restore.h"

namespace qv::zuvidu {

void registerRestore() {
  fiber::registerProcedure("restform", restform);
  fiber::registerProcedure("diskinfo", diskinfo);
  fiber::registerProcedure("RestProc", RestProc);
  fiber::registerProcedure("SyncHelp", SyncHelp);
}

}  // namespace qv::zuvidu
