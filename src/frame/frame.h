// The main program's frame and its small windows: start-up and close of
// Main, menus and toolbar with their security and child-window gating, the
// splash, About and the agreement-text viewer.
#pragma once
#include <string>
#include <string_view>

#include "common/authorised.h"  // the security test the frame's items make
#include "runtime/base/date.h"

namespace qv::fiber {
class Thread;
}

namespace qv {

// Registers Main, Win_Splash, Win_About and Win_ViewAgreementText.
void registerFrame();

// The frame's title: also the name the second-copy check looks for.
inline constexpr std::string_view kFrameTitle = "Quorvale - Version 2.66";
// The user settings file of the session log and the user's options.
inline constexpr std::string_view kUserIniFile = ".\\tessmere.ini";
// The program's settings file of window placement.
inline constexpr std::string_view kPlacementIniFile = ".\\QVal.ini";

// The GST rate that CTRL:GST gives on `today`; nothing for a code that
// leaves the rate as it was.
bool GstRateFor(int code, base::Date today, int& tenths);

}  // namespace qv
