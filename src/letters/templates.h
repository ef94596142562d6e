// The letter templates, label layouts and label runs: the procedures the
// frame's menus, the member browse and the letter and invoice runs start or
// call by name.
#pragma once

namespace qv::fiber {
class Thread;
}

namespace qv {

void BrowseLetters(fiber::Thread& t);
void Update_Letters(fiber::Thread& t);
void BrowseLabels(fiber::Thread& t);
void Update_Labels(fiber::Thread& t);
void Rpt_LabelTypes(fiber::Thread& t);
void StartLabelPrintRun(fiber::Thread& t);
void Rpt_LabelsNameBadge(fiber::Thread& t);
void Rpt_LabelsMailing(fiber::Thread& t);

}  // namespace qv
