// The globals by which QVale4's windows and runs tell each other their
// state: which ones run, what they hand on. Part of the one Globals object
// (common/globals.h).
#pragma once
#include <cstdint>
#include <string>

#include "runtime/base/date.h"
#include "runtime/base/decimal.h"
#include "runtime/base/text.h"

namespace qv {

struct WindowGlobals {
  std::uint8_t CategoriesViewOnly = 0;
  std::uint8_t StatsToWindow = 0;
  std::uint8_t StatsReportRunning = 0;
  std::uint8_t StatsWindowOpen = 0;
  std::uint8_t BrowseMembersThread = 0;
  std::uint8_t BrowseMemberTypesThread = 0;   // the running member types browse
  std::uint8_t BrowseCategoriesThread = 0;    // the running categories browse
  std::uint8_t BrowseRevenueTypesThread = 0;  // the running revenue items browse
  std::uint8_t BirthdayMonth = 0;             // 1..12; 13 = that month's report found nothing
  std::int32_t SelMemberID = 0;
  std::int32_t SelMemberNumber = 0;
  std::string ViewerFileName;  // the text file a viewer shows
};

}  // namespace qv
