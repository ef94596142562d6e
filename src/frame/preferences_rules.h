// The rules behind the program defaults that need no window: the member
// filter the report tab stands for, and the GST rate of a GST code. Kept
// apart so that the select and sort dialog and the tests use the same ones.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/base/date.h"
#include "runtime/base/decimal.h"

namespace qv {

// The status choices of a member selection.
inline constexpr std::string_view kActiveOnly = "MBR:Active=1";
inline constexpr std::string_view kInactiveOnly = "MBR:Active=0";
inline constexpr std::string_view kBothStatuses = "Both";

// The status choice a filter was built from: the twelve characters starting
// at "MBR:Active" when the filter holds it, else "Both".
std::string statusChoiceOf(std::string_view filter);

// One entry of a member-type list and whether the user marked it.
struct MarkedType {
  std::string name;
  bool marked = false;
};

// A type name as it stands between the quotes of a filter: clipped, with
// every quote doubled, so a name like O'Brien's keeps the filter compiling.
std::string quotedTypeName(std::string_view name);

// Whether a type shows as marked again under a filter built before: the
// filter holds the type's own condition, MBR:MemberType='name', with the
// whole name compared as the filter compares it (with case, trailing
// blanks ignored). A name that only occurs in the filter's other text
// ("A" in MBR:Active=1) or begins another type's name does not count.
bool typeNamedIn(std::string_view filter, std::string_view name);

// The member-types condition: every marked type as MBR:MemberType='name',
// joined by " OR " and opened by "(" (the caller closes it), in list order.
// Blank when no type or every type is marked: both mean all types.
std::string memberTypesCondition(const std::vector<MarkedType>& types);

// The filter of the report tab: the status condition ("" for "Both") and,
// when some types are marked, " AND " and the types condition closed by ")".
std::string reportFilter(std::string_view status, const std::vector<MarkedType>& types);

// The day the New Zealand rate went from 12.5% to 15%: 1 October 2010.
inline constexpr base::Date kNewZealandRateChange = 76613;

// The GST rate in percent for a GST code on `today`: 1 New Zealand, 2
// Australia, 3 none; any other code keeps `current`.
base::Decimal gstRate(std::uint8_t code, base::Date today, base::Decimal current);

}  // namespace qv
