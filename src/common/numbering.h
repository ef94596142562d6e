// Numbering of new members: the next member id and number, and the add that
// numbers again when another station took them first.
#pragma once
#include <cstdint>

#include "data/members.h"
#include "runtime/db/file.h"

namespace qv {

// The next MBR:MemberID and MBR:MemberNumber: the highest in use plus one
// (1 when none is in use), so the number of a deleted member is not reused.
// They read the member file named by MBR through an instance of their own,
// leaving MBR's buffer and position as they were. Nothing reserves the
// number: two stations may get the same one, and the add of the second then
// fails on the unique key and numbers again. Return 0, or the error of
// opening or reading the file (never 33).
int nextMemberID(const db::File<Members2>& MBR, std::int32_t& id);
int nextMemberNumber(const db::File<Members2>& MBR, std::int32_t& number);

// Numbers the primed member in MBR's buffer and adds it: MemberID and
// MemberNumber the highest in use plus one, then the add. An add that fails
// (another station took the numbers first) numbers again; after every third
// failure standard warning 25 offers Retry, which starts the count again, or
// Cancel. A read error while numbering shows warning 35 with "Members2".
// Returns 0 added, 1 cancelled at warning 25, 2 after warning 35 (the form
// closes).
int AddNumberedMember(db::File<Members2>& MBR);

}  // namespace qv
