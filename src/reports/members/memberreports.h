// The member reports: lists of the members picked in Select & Sort, the
// register, the list by number and the single member's record.
#pragma once

namespace qv::fiber {
class Thread;
}

namespace qv {

void Rpt_MemLowDetail(fiber::Thread& t);
void Rpt_MemMedDetail(fiber::Thread& t);
void Rpt_MemHighDetail(fiber::Thread& t);
void Rpt_MembershipRegister(fiber::Thread& t);
void Rpt_MembershipByNumber(fiber::Thread& t);
void Rpt_MemGroupedByType(fiber::Thread& t);
void Rpt_MembersByDateJoined(fiber::Thread& t);
void Rpt_MemLowDetail_ByStreetCode(fiber::Thread& t);
// The members who joined in the month chosen in the month window, of any
// year; GLO.BirthdayMonth is 13 afterwards when nobody did.
void Rpt_MembersDateJoinedForSelMonth(fiber::Thread& t);

// The month window: the month into GLO.BirthdayMonth (the current one
// proposed unless the run kind says to keep it), then, opened for the
// birthday run (run kind 1), the birthdays of that month.
void Win_BirthMonthSelection(fiber::Thread& t);
// The same window when a report only wants a month: it never runs the
// birthday report, whatever run kind an earlier run left.
void chooseMonthOnly(fiber::Thread& t);
void Rpt_Birthdays_Month(fiber::Thread& t);
void Rpt_Birthdays_FullYear(fiber::Thread& t);
// Prints the member in this thread's Members2 buffer (the browse's), read
// again by its number; prints nothing when the member is gone.
void Rpt_MemSingleRecord(fiber::Thread& t);

}  // namespace qv
