/*
 * Computes member fields from others in the same record, so MemberNumber, MemberID and DOB must be
 * final before deriveMemberFields runs.
 */
#include "data/memberfields.h"

#include <string>

#include "runtime/base/date.h"

namespace qv {

std::string nzGolfMemberNumber(std::int32_t golfClubID, std::int32_t memberNumber) {
  if (golfClubID < 1) return "0";
  return std::to_string(golfClubID) + "-" + std::to_string(memberNumber);
}

std::int32_t memNumIdCheckCode(std::int32_t memberID) {
  // Adding in 64 bits keeps an id near the 32-bit maximum from overflowing in signed arithmetic.
  return static_cast<std::int32_t>(static_cast<std::int64_t>(memberID) + 1000);
}

void deriveMemberFields(Members2& MBR, std::int32_t golfClubID) {
  MBR.NZGOLFMEMBERNUMBER = nzGolfMemberNumber(golfClubID, MBR.MemberNumber);
  MBR.MEMNUMIDCHECKCODE = memNumIdCheckCode(MBR.MemberID);
  if (MBR.DOB != 0 && MBR.DAYOFBIRTH == 0) MBR.DAYOFBIRTH = static_cast<std::uint8_t>(base::dayOf(MBR.DOB));
}

}  // namespace qv
