// What the member browse shows beside its list, worked out from the selected
// member's record: the name and address lines, the category marks, the term
// of membership, the balance's label and the address text for the
// clipboard. Pure functions of their inputs, so they are tested alone.
#pragma once
#include <string>
#include <string_view>

#include "runtime/base/date.h"
#include "runtime/base/decimal.h"

namespace qv {

struct Members2;

// The member's name line (45 characters at most): the alternative address
// name when there is one, else title (when `salutationOnOff` is 1), first
// and last name.
std::string memberNameLine(const Members2& m, int salutationOnOff);

// The three address lines: street, second street line, then town, state
// and post code; the town line moves up when there is no second line.
struct AddressLines {
  std::string line1, line2, line3;  // 30, 30 and 40 characters at most
};
AddressLines memberAddressLines(const Members2& m);

// "1 - 3 - - - - - - 10 -  -": a mark per category, its number or a dash.
std::string categoryMarks(const Members2& m);

// "3 years 2 months": whole years and months from joined to today; blank
// when there is no join date (or it lies after today).
std::string membershipTerm(base::Date joined, base::Date today);

// "CREDIT" when more was paid than the fee, otherwise "Balance".
std::string_view balanceLabel(const base::Decimal& fee, const base::Decimal& paid);

// The text the copy command puts on the clipboard: today's date, the name
// and address lines at their full widths, and the salutation "Dear ...".
std::string addressCopyText(const Members2& m, base::Date today);

// The status filter a browse opens with, from the Select & Sort filter of
// the program defaults: "Active", "Inactive" or "All".
std::string browseFilterFrom(std::string_view reportFilter);

// `s` cut or filled with blanks to exactly n characters.
std::string fitText(std::string_view s, std::size_t n);

}  // namespace qv
