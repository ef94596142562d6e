/*
 * Ties each CSV procedure to the text name the scheduler knows it by, so that it can be started by
 * name; the text must match what callers pass, letter for letter.
 */
#include "letters/csvexports.h"
#include "letters/register.h"
#include "runtime/fiber/scheduler.h"

namespace qv {

void registerCsvExports() {
  fiber::registerProcedure("ProcessCreateMembersCSV", ProcessCreateMembersCSV);
  fiber::registerProcedure("ProcessSubReceiptsCSV", ProcessSubReceiptsCSV);
  fiber::registerProcedure("WIN_CSVselectFields", WIN_CSVselectFields);
  fiber::registerProcedure("Win_ViewCSVFile", Win_ViewCSVFile);
  fiber::registerProcedure("RPT_CSV_ExportID", RPT_CSV_ExportID);
  fiber::registerProcedure("RPT_CSV_MailMergeID", RPT_CSV_MailMergeID);
  fiber::registerProcedure("RPT_CSV_SubReceiptsCSV", RPT_CSV_SubReceiptsCSV);
}

}  // namespace qv
