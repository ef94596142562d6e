// The fixed listings of the whole membership and the passes that tag,
// untag or unhighlight every member at once.
#pragma once
#include <string>

#include "data/members.h"

namespace qv::fiber {
class Thread;
}

namespace qv {

// Registers the procedures below.
void registerMemberslists();

// The phone directory: every member with a phone number, in name order,
// with the address and each number.
void Rpt_PhoneBook(fiber::Thread& t);
// Every member with an e-mail address, in name order.
void Rpt_EmailListing(fiber::Thread& t);

// Passes over every member record.
void ProcessUnTagAllMembers(fiber::Thread& t);
void ProcessTagAllMembers(fiber::Thread& t);
void ProcessSwapTagging(fiber::Thread& t);
void ProcessRemoveHighlighting(fiber::Thread& t);

// The line the phone directory prints for a phone (a member's name and
// address lines are in data/memberlines.h).
std::string phoneBookNumber(const MPhones& p);

}  // namespace qv
