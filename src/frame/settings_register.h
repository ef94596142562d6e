// Registers the settings windows by name: Win_Preferences (the window),
// Win_Preferences(0) (the load at start) and Win_WallpaperSelection.
#pragma once

namespace qv {

void registerFrameSettings();

}  // namespace qv
