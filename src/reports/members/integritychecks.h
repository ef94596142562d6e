// The data integrity check's tests of a member record: for each tick of
// the window, what a member must lack or carry to be reported and the line
// that says so. The table's order is the order a member's lines print in;
// the window and the report's summary show the boxes in orders of their
// own.
#pragma once
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "common/globals_integrity.h"
#include "data/members.h"
#include "runtime/db/file.h"

namespace qv::memberreports {

using IntegrityFlag = std::uint8_t IntegrityFlags::*;

struct IntegrityCheck {
  IntegrityFlag flag;
  const char* id;       // the window's box
  const char* box;      // its text
  const char* summary;  // the report summary's text beside the box
  // Adds the member's reason lines for this check (none when it passes).
  void (*test)(const Members2& m, bool handicaps, std::vector<std::string>& reasons);
};

// The fifteen checks, in the order a member's lines print.
std::span<const IntegrityCheck> integrityChecks();
// The same checks in the window's order and in the summary's order (the
// summary's last, the exclusion, stands under the result line).
std::span<const IntegrityFlag> integrityWindowOrder();
std::span<const IntegrityFlag> integritySummaryOrder();
const IntegrityCheck& integrityCheck(IntegrityFlag flag);

// The reason lines of member `m` for the checks ticked in `flags`, in table
// order; the handicap checks only while the club records handicaps.
std::vector<std::string> integrityReasons(const Members2& m, const IntegrityFlags& flags, bool handicaps);

// The member fields the report reads: those the checks go by, with the
// name, status, type and number its lines print. A check added to the table
// names its fields here too.
std::vector<int> integrityFields(const db::File<Members2>& m);

// Whether any of the sixteen ticks is set.
bool anyIntegrityTick(const IntegrityFlags& flags);

}  // namespace qv::memberreports
