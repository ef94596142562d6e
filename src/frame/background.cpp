/*
 * Turns the stored wallpaper number and a window's role into a picture and image mode, and keeps
 * the table of main-screen pictures. The installed hook reads GLO.WALLPAPERONOFF whenever it is
 * called, so a new choice counts from the next call on. The main-screen table is separate: one
 * function goes from a choice number to its row, the other from a stored name back to the number.
 */
#include "frame/background.h"

#include <array>

#include "common/globals.h"
#include "runtime/base/text.h"
#include "runtime/ui/desktop.h"

namespace qv {

std::optional<Background> windowBackground(std::uint8_t wallpaper, ui::WindowRole role) {
  using ui::ImageMode;
  switch (role) {
    case ui::WindowRole::Browse:
      switch (wallpaper) {
        case WallpaperNotChosen: return std::nullopt;
        case BlueGradient: return Background{"WinBG3.bmp", ImageMode::Stretched};
        case GreyGradient: return Background{"WinBG2.bmp", ImageMode::Stretched};
        case Wood: return Background{"Wood.bmp", ImageMode::Tiled};
        case Linen: return Background{"linen.jpg", ImageMode::Tiled};
        default: return Background{};
      }
    case ui::WindowRole::Form:
      // Number 0 passes this test too, so a form gets WinBG1.bmp before any choice is stored; 5
      // and above give a blank file.
      if (wallpaper < NoWallpaper) return Background{"WinBG1.bmp", ImageMode::Stretched};
      return Background{};
    case ui::WindowRole::Other: break;
  }
  return std::nullopt;
}

void InstallWindowBackgrounds(ui::Desktop& desktop) {
  desktop.chooseBackground = [](ui::Window& w) {
    if (w.kind() == ui::WindowKind::Frame) return;  // the frame shows the main-screen picture
    // An empty optional leaves the window untouched, while a Background with a blank file is still
    // applied.
    if (auto b = windowBackground(GLO.WALLPAPERONOFF, w.role())) w.background(b->file, b->mode);
  };
}

namespace {

// A name that starts with "~" is one of the pictures the program carries.
constexpr std::array<MainScreenChoice, 15> kChoices{{
    {" &1", "", "Tiled"},
    {" &2", "~BG2.BMP", "Tiled"},
    {" &3", "~BG3.BMP", "Stretched"},
    {" &4", "~BG4.GIF", "Tiled"},
    {" &5", "~BG5.BMP", "Stretched"},
    {" &6", "~BG6.GIF", "Tiled"},
    {" &7", "~BG7.GIF", "Tiled"},
    {" &8", "~BG8.JPG", "Tiled"},
    {" &9", "~BG9.JPG", "Stretched"},
    {" 1&0", "~BG10.JPG", "Stretched"},
    {"Marrowdene", "~Marrowdene.JPG", "Stretched"},
    {"12", "~PIC2.JPG", "Tiled"},
    {"13", "~PIC3.JPG", "Stretched"},
    {"14", "~PIC4.BMP", "Stretched"},
    {"15", "~PIC5.JPG", "Stretched"},
}};

}  // namespace

// Choices count from 1 and rows from 0; n = 0 or 16 makes at() throw.
const MainScreenChoice& mainScreenChoice(int n) { return kChoices.at(static_cast<std::size_t>(n - 1)); }

int mainScreenChoiceOf(std::string_view file) {
  if (base::clip(file).empty()) return 1;
  for (int n = 2; n <= static_cast<int>(kChoices.size()); ++n)
    if (base::equalsNoCase(base::clip(file), mainScreenChoice(n).file)) return n;
  return 0;
}

}  // namespace qv
