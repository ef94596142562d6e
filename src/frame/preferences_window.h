// The window of the program defaults, declared apart from what it does.
// Internal to the defaults procedure and its tests.
#pragma once
#include <string>
#include <string_view>

#include "runtime/base/text.h"
#include "runtime/db/file.h"
#include "runtime/ui/window.h"

namespace qv {

struct DEFAULTS;

// What the window edits besides the defaults record and the globals.
struct PreferencesLocals {
  base::FixedText<20> status;  // "MBR:Active=1", "MBR:Active=0" or "Both"
  std::string longPath, shortPath;
};

// The id of a control the window names by its text: "?" and the text
// without '&' and blanks ("Clos&e Off/GST" gives "?CloseOff/GST").
std::string idOfText(std::string_view text);

// Ids the procedure reaches.
inline constexpr std::string_view kDefaultTypeList = "?CTRL:DEFAULTTYPE";
inline constexpr std::string_view kReportTypeList = "?HighlightdefaultTypes";
inline constexpr std::string_view kPasswordNote = "?PasswordNote";
inline constexpr std::string_view kToolTipSample = "?ToolTipSample";
inline constexpr std::string_view kTitleSample = "?TitleSample";
inline constexpr std::string_view kHandicapSample = "?HandicapSample";

ui::Window preferencesWindow(db::File<DEFAULTS>& CTRL, PreferencesLocals& loc);

}  // namespace qv
