// The member fields derived at every save.
#pragma once
#include <cstdint>
#include <string>

#include "data/members.h"

namespace qv {

// MBR:NZGOLFMEMBERNUMBER: "0" when the club has no federation id (below 1),
// else the id, "-" and the member number, without leading blanks or zeros.
std::string nzGolfMemberNumber(std::int32_t golfClubID, std::int32_t memberNumber);

// MBR:MEMNUMIDCHECKCODE: the member id plus 1000.
std::int32_t memNumIdCheckCode(std::int32_t memberID);

// Sets the derived fields of a member about to be saved: NZGOLFMEMBERNUMBER,
// MEMNUMIDCHECKCODE, and DAYOFBIRTH (the day of the month of DOB) when DOB is
// set and DAYOFBIRTH is still 0.
void deriveMemberFields(Members2& MBR, std::int32_t golfClubID);

}  // namespace qv
