// The globals of QVale4 itself: the club, the logged-on user and the settings
// of this run. Part of the one Globals object (common/globals.h).
#pragma once
#include <cstdint>
#include <string>

#include "runtime/base/date.h"
#include "runtime/base/decimal.h"
#include "runtime/base/text.h"

namespace qv {

struct ProgramGlobals {
  base::FixedText<60> ClubName;  // read at start from the club details record
  base::FixedText<15> UserID;    // "Password Off" when protection is off
  std::int32_t UserLevel = 0;    // 1..4; 0 when protection is off
  double AccessLevel = 0;        // compared with each action's highest allowed level
  base::Time LogOnTime = 0;
  base::FixedText<255> UserIniFile;  // ".\tessmere.ini"
  base::Dec<5, 1> GST;               // rate in percent for this run
  std::uint8_t AutoPrintReceipt = 0;
  std::int32_t GolfClubID = 0;
  std::uint8_t ENTERASTAB = 0;
  std::uint8_t TIPFLAG = 0;         // 1 = tool tips off everywhere
  std::uint8_t WALLPAPERONOFF = 0;  // the chosen window background
  base::Date LETTERSINVDATE = 0;    // one-off date on letters and invoices; 0 = today
  std::uint8_t RestartRequired = 0;
};

}  // namespace qv
