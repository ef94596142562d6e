// The globals of the letter templates, label layouts and the runs that pick
// them: which browse runs, and the choices a template pick hands on. Part of
// the one Globals object (common/globals.h).
#pragma once
#include <cstdint>

#include "runtime/base/text.h"

namespace qv {

struct LettersGlobals {
  std::uint8_t BrowseLettersThread = 0;  // the running template browse, 0 when none
  std::uint8_t BrowseLabelsThread = 0;   // the running label layout browse, 0 when none
  std::uint8_t CUSTOMFONT = 0;           // the letter runs let the user choose the letter font
  std::uint8_t PrintRunAborted = 0;      // 0 after a template pick, 1 when left without one
  base::FixedText<65> LETTERSENDER;      // the return line of window-envelope letters, as confirmed
};

}  // namespace qv
