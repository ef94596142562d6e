// The lines a member's name and address print as, on lists, receipts and
// letters.
#pragma once
#include <string>

#include "data/members.h"

namespace qv {

// "Last, First".
std::string lastFirstName(const Members2& m);
// "Last, First Middle Salutation" (the phone directory's line).
std::string fullNameLine(const Members2& m);
// The same with the leading blanks of the last, first and middle names
// left off too (the valuation's and the unpaid list's member column).
std::string trimmedFullName(const Members2& m);
// The address on one line: "Address, City Zip", or with a second address
// line "Address, Address2, City  State Zip" (the state code belongs to the
// long form only).
std::string addressLine(const Members2& m);

}  // namespace qv
