// The periodical rollover and the monthly make-inactive run: the printed
// instructions, the loading windows between two steps, the purges of the
// subscription and sundry receipts, the step that makes active members
// inactive, and the monthly run (registered by registerSubscriptions()).
#pragma once

namespace qv::fiber {
class Thread;
}

namespace qv {

void Rpt_RolloverReminders(fiber::Thread& t);
void Win_RolloverLoadingStep3(fiber::Thread& t);
void Win_RolloverLoadingStep4(fiber::Thread& t);
void Win_WarnDelSubs(fiber::Thread& t);
void Win_WarnDelSundry(fiber::Thread& t);
void Win_WarnToInactiveStatus(fiber::Thread& t);
void ProcessActiveToInactive(fiber::Thread& t);
void ProcessMonthlyInactive(fiber::Thread& t);

}  // namespace qv
