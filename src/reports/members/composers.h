// The computed fields of the member reports: how each report writes a
// member's name, address, categories and status. The reports differ in
// small ways (which parts are trimmed, how many blanks stand between them,
// "-" or a blank for a category that is not set), and each keeps its own.
#pragma once
#include <cstdint>
#include <string>

#include "data/members.h"
#include "runtime/base/date.h"

namespace qv::memberreports {

// "Last, First Initials Title", every part trimmed both sides (the short
// lists and the list by number).
std::string clipMember(const Members2& m);
// "First Initials  Title", trimmed both sides (medium and high detail).
std::string firstNames(const Members2& m);
// "Address, Address2", the second part only when it is not blank.
std::string addressAndSecond(const Members2& m);
// "City, StateZip": the state code in its three places, then one blank and
// the post code; one blank in place of the comma when there is no state.
std::string cityLine(const Members2& m);
// The register's name: "Last, First Initials Title", the title only
// clipped on the right.
std::string registerName(const Members2& m);
// The register's address on one line.
std::string registerAddress(const Members2& m);
// The single record's name: "Last, First  Title".
std::string singleRecordName(const Members2& m);

// The date-joined lists' name: "Last, First Title", the title as stored.
std::string dateJoinedName(const Members2& m);
// The street-code list's address on one line: "Address Address2 City",
// the second line only when it is not blank.
std::string streetAddress(const Members2& m);
// The phone lists' name: "Last, First", the last name trimmed both sides.
std::string phoneListName(const Members2& m);
// The birthday lists' name: "First Last".
std::string birthdayName(const Members2& m);

// A month's name as the reports store it, ten wide: "May       "; blank
// for a month outside 1 to 12.
std::string monthText(int month);
// "N members listed for the month of May       ".
std::string monthJoinedLine(std::int64_t listed, int month);
// The birthday lists' age column: the first three characters of the age
// text ("42 ", "9 Y", "18 ").
std::string ageColumn(base::Date born, base::Date on);

// The twelve category marks one blank apart, trimmed: the digit (or 10, 11,
// 12) for a set flag, "-" for a clear one, a blank for any other value.
std::string categoryMarks(const Members2& m);
// As categoryMarks, with "." for a clear flag (the list by member type).
std::string categoryDots(const Members2& m);
// The twelve categories side by side: the digit or "-", "10" or "- " ...
std::string categoryCells(const Members2& m);
// The term of membership from `joined` to `today` in whole years and
// months, "13 years 11 months", counted the way the club's lists always
// have: a month ends on the day of the month of joining as it falls in the
// month so many months on. A single blank for no whole month (and for a
// join date after today); "   [ no join date ]" without a join date.
std::string termOfMembership(base::Date joined, base::Date today);

// "Active", "Inactive", or blank for any other value.
std::string statusText(std::uint8_t active);
// A check box's value: a flag other than 0 or 1 shows an empty box.
std::uint8_t flagBox(std::uint8_t flag);

}  // namespace qv::memberreports
