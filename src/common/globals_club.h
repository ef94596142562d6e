// The globals of the club's own records: which of their one-per-process
// windows run, and the handicap revision's choice. Part of the one Globals
// object (common/globals.h).
#pragma once
#include <cstdint>

#include "runtime/base/text.h"

namespace qv {

struct ClubGlobals {
  std::uint8_t BrowseHandicapsThread = 0;  // the running handicap browse
  std::uint8_t BrowseEventsThread = 0;     // the running events browse
  // The handicap revision window's choice, read by its report at the start
  // of a run (the date range is the receipt listings' FromDate and ToDate).
  std::int32_t HandicapNumber = 0;
  base::FixedText<10> HandicapString;  // upper case
  std::uint8_t BrowseContactsThread = 0;  // the running contacts browse
  std::uint8_t BrowseAssetRegisterThread = 0;  // the running asset register browse
};

}  // namespace qv
