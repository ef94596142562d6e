// The restore side's procedures in the registry, so the frame's menus and
// buttons reach them.
#include "runtime/fiber/scheduler.h"
#include "zuvidu/logs.h"
#include "zuvidu/restore.h"

namespace qv::zuvidu {

void registerRestore() {
  fiber::registerProcedure("restform", restform);
  fiber::registerProcedure("diskinfo", diskinfo);
  fiber::registerProcedure("RestProc", RestProc);
  fiber::registerProcedure("SyncHelp", SyncHelp);
  fiber::registerProcedure("BrowseLog", BrowseLog);
  fiber::registerProcedure("PrintLog", PrintLog);
  fiber::registerProcedure("PrintSetFiles", PrintSetFiles);
  fiber::registerProcedure("PurgeForm", PurgeForm);
  fiber::registerProcedure("BrowseRestoreLog", BrowseRestoreLog);
  fiber::registerProcedure("Rpt_PrintRestoreLog", Rpt_PrintRestoreLog);
}

}  // namespace qv::zuvidu
