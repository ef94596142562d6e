// The backgrounds the user chooses: one for the program's windows (browses,
// forms and dialogs), kept in GLO.WALLPAPERONOFF, and the picture behind
// the frame. Every window takes its background once, when it opens, from
// the desktop hook InstallWindowBackgrounds puts in; no procedure paints
// its own.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "runtime/ui/window.h"

namespace qv::fiber {
class Thread;
}
namespace qv::ui {
class Desktop;
}

namespace qv {

// The values of GLO.WALLPAPERONOFF.
enum Wallpaper : std::uint8_t {
  WallpaperNotChosen = 0,
  BlueGradient = 1,
  GreyGradient = 2,
  Wood = 3,
  Linen = 4,
  NoWallpaper = 5,
};

struct Background {
  std::string file;  // blank: none
  ui::ImageMode mode = ui::ImageMode::Plain;
  friend bool operator==(const Background&, const Background&) = default;
};

// The background a window of `role` takes for `wallpaper`; nothing when the
// window keeps its own (a browse before any choice was stored, and every
// window that is neither a browse nor a form or dialog).
std::optional<Background> windowBackground(std::uint8_t wallpaper, ui::WindowRole role);

// From now on every window of the desktop takes its background from
// GLO.WALLPAPERONOFF by its role when it opens. The frame keeps its own.
void InstallWindowBackgrounds(ui::Desktop& desktop);

// The window "Display Preference (Wallpaper)".
void Win_WallpaperSelection(fiber::Thread& t);

// The main-screen choices: the settings name of choice n (1..15), blank
// for 1 (no picture), and the image mode choosing it sets.
struct MainScreenChoice {
  std::string_view text, file, mode;
};
const MainScreenChoice& mainScreenChoice(int n);
// The choice a stored name stands for, letter case ignored: 1 for blank,
// 0 for a name that is none of the program's own (an external file).
int mainScreenChoiceOf(std::string_view file);

}  // namespace qv
