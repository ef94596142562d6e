// The logs of the utility: the backup log's browse, reports and purge, and
// the restore log's browse and report.
#pragma once

namespace qv::fiber {
class Thread;
}

namespace qv::zuvidu {

void BrowseLog(fiber::Thread& t);
void PrintLog(fiber::Thread& t);
void PrintSetFiles(fiber::Thread& t);
void PurgeForm(fiber::Thread& t);
// 1 when the user confirmed the deletion, 0 otherwise.
int PurgeCheck(fiber::Thread& t);
void PurgeProcess(fiber::Thread& t);
void BrowseRestoreLog(fiber::Thread& t);
void Rpt_PrintRestoreLog(fiber::Thread& t);

}  // namespace qv::zuvidu
