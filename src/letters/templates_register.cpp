/*
 * Ties each template and label procedure to the text name by which it is started or called.
 * Registration has to come before such a call, and a changed string breaks callers using the old
 * one.
 */
#include "letters/register.h"
#include "letters/templates.h"
#include "runtime/fiber/scheduler.h"

namespace qv {

void registerTemplatesAndLabels() {
  fiber::registerProcedure("BrowseLetters", BrowseLetters);
  fiber::registerProcedure("Update_Letters", Update_Letters);
  fiber::registerProcedure("BrowseLabels", BrowseLabels);
  fiber::registerProcedure("Update_Labels", Update_Labels);
  fiber::registerProcedure("Rpt_LabelTypes", Rpt_LabelTypes);
  fiber::registerProcedure("StartLabelPrintRun", StartLabelPrintRun);
  fiber::registerProcedure("Rpt_LabelsNameBadge", Rpt_LabelsNameBadge);
  fiber::registerProcedure("Rpt_LabelsMailing", Rpt_LabelsMailing);
}

}  // namespace qv
