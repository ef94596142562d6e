// The lines a member's name and address print as, on lists, receipts and
// letters.
#pragma once
#include <string>
#include <string_view>

#include "data/members.h"

namespace qv {

// A member number as reports, lists and windows show it: four digits with
// leading zeros, and a number past 9999 whole, never cut or shown as '#'.
inline constexpr const char* kMemberNumberPicture = "@N04W";

// Every place that cuts a name goes through these two, so that a name is
// never cut inside a character (É, Ø and Ā each take two bytes in UTF-8).
// A name's initial: its first character, or `blank` when it has none.
std::string nameInitial(std::string_view name, std::string_view blank = "");
// A name, or a line made of names, cut to at most `width` characters.
std::string cutName(std::string_view name, std::size_t width);
// The same cut or filled with blanks to exactly `width` characters (a
// column such as the state code's).
std::string fitName(std::string_view name, std::size_t width);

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
