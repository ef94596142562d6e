// The procedures of the program's settings, registered by name.
#include "frame/settings_register.h"

#include <string>

#include "frame/background.h"
#include "frame/preferences.h"
#include "runtime/fiber/scheduler.h"

namespace qv {

void registerFrameSettings() {
  fiber::registerProcedure(std::string(kPreferencesProcedure), [](fiber::Thread& t) { Win_Preferences(t, 1); });
  fiber::registerProcedure(std::string(kLoadDefaultsProcedure), [](fiber::Thread& t) { Win_Preferences(t, 0); });
  fiber::registerProcedure("Win_WallpaperSelection", [](fiber::Thread& t) { Win_WallpaperSelection(t); });
}

}  // namespace qv
