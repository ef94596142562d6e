// The globals of the free-number utility (Numfind). Part of the one Globals
// object (common/globals.h).
#pragma once
#include <cstdint>
#include <string>

#include "runtime/base/date.h"
#include "runtime/base/decimal.h"
#include "runtime/base/text.h"

namespace qv {

struct NumfindGlobals {
  std::int32_t START = 0;            // lowest member number of the register range
  std::int32_t END = 0;              // highest
  base::Time TIMEELASPED = 0;        // hundredths the build pass has taken
  std::uint8_t ChildWindowOpen = 0;  // 1 while a browse or the report selection is open
  std::uint8_t CopyDone = 0;         // the build wizard's steps done
  std::uint8_t RangeDone = 0;        // 2 when the range form was reached, 0 cancelled
  std::uint8_t RegisterDone = 0;
  std::uint8_t BrowseBothThread = 0;  // the running instance of each window, 0 when none
  std::uint8_t BrowseFreeThread = 0;
  std::uint8_t BrowseUsedThread = 0;
  std::uint8_t RptSelectionThread = 0;
  std::uint8_t MakeConfirmationThread = 0;
  std::int32_t WinMakeThread = 0;  // the wizard's thread, told when a step's pass ends
};

}  // namespace qv
