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
// Prints the member in this thread's Members2 buffer (the browse's), read
// again by its number; prints nothing when the member is gone.
void Rpt_MemSingleRecord(fiber::Thread& t);

}  // namespace qv
