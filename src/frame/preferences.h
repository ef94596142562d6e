// Program defaults and preferences.
//
//   Win_Preferences(t, 0);  // at start: the DEFAULTS record into the shared buffer
//   Win_Preferences(t, 1);  // the window "Program Defaults & Preferences"
//
// The window edits the shared DEFAULTS buffer and the globals in place, so
// what it shows is what every thread reads. OK writes the record back and
// the user's keys of the settings file; Cancel puts the buffer and the
// globals back as they were when the window opened.
#pragma once
#include <cstdint>
#include <string_view>

namespace qv::fiber {
class Thread;
}

namespace qv {

void Win_Preferences(fiber::Thread& t, std::uint8_t mode);

// Registered names: the window (mode 1), found by scripts and menus under
// the procedure's own name, and the load at start (mode 0).
inline constexpr std::string_view kPreferencesProcedure = "Win_Preferences";
inline constexpr std::string_view kLoadDefaultsProcedure = "Win_Preferences(0)";

}  // namespace qv
