// The member counts per type and the listings of members with something of
// their own: a memo or reminder, an alternative address name, phones,
// e-mail addresses, notes; and the data integrity check.
#pragma once

namespace qv::fiber {
class Thread;
}

namespace qv {

void Rpt_MT_All_MembersPerType(fiber::Thread& t);
void Rpt_MT_Active_MembersPerType(fiber::Thread& t);
void Rpt_MT_Inactive_MembersPerType(fiber::Thread& t);
void Rpt_MemoList(fiber::Thread& t);
void Rpt_WithALTERNATIVEaddress(fiber::Thread& t);
void Rpt_MemberNotes(fiber::Thread& t);
void Rpt_PhoneBookSelSort(fiber::Thread& t);
void Rpt_EmailSelSort(fiber::Thread& t);
void Rpt_PhoneBookStreetCode(fiber::Thread& t);
void Rpt_PhoneListSingleLine(fiber::Thread& t);
// The data integrity check: the window of ticks, called on the frame's
// thread, and the two reports it starts.
void Win_Integrity(fiber::Thread& t);
void Rpt_IntegrityCheck(fiber::Thread& t);
void Rpt_IntegrityNoPhone(fiber::Thread& t);

// Puts the reports above into the program's registry.
void registerMemberListings();

}  // namespace qv
