// The member counts per type and the listings of members with something of
// their own: a memo or reminder, an alternative address name, phones,
// e-mail addresses, notes.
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

// Puts the reports above into the program's registry.
void registerMemberListings();

}  // namespace qv
