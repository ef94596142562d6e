/*
 * Carries window positions and sizes between runs through an ini file, one section per procedure
 * name. InstallWindowPlacement hangs a restoring and a saving callback on the desktop, and both
 * check a set of exempt procedures at the time they are called. That set, and a second one of
 * windows whose next save is skipped, are shared by the whole process.
 */
#include "common/placement.h"

#include <set>

#include "runtime/base/ini.h"
#include "runtime/ui/desktop.h"
#include "runtime/ui/window.h"

namespace qv {

namespace {
std::set<std::string, std::less<>>& exempt() {
  static std::set<std::string, std::less<>> s;
  return s;
}

// Windows that end this once without saving where they stood.
std::set<const ui::Window*>& dropped() {
  static std::set<const ui::Window*> s;
  return s;
}

bool keepsPlacement(const ui::Window& w) { return !w.procedure().empty() && !exempt().contains(w.procedure()); }
}  // namespace

void SaveWindowPlacement(ui::Window& w, std::string_view section, std::string_view iniFile) {
  // The model keeps the normal geometry beside the maximized flag, so a
  // maximized window writes where it returns to when restored.
  const ui::Placement& p = w.placement();
  if (p.minimized) return;
  base::writeIni(iniFile, section, "Maximize", p.maximized ? "Yes" : "No");
  base::writeIni(iniFile, section, "XPosit", std::to_string(p.x));
  base::writeIni(iniFile, section, "YPosit", std::to_string(p.y));
  base::writeIni(iniFile, section, "Width", std::to_string(p.width));
  base::writeIni(iniFile, section, "Height", std::to_string(p.height));
}

void RestoreWindowPlacement(ui::Window& w, std::string_view section, std::string_view iniFile) {
  // A zero or missing XPosit ends the restore here, so a stored Maximize value is not applied
  // either and the window keeps the placement it opened with.
  if (base::readIniInt(iniFile, section, "XPosit", 0) == 0) return;
  ui::Placement p = w.placement();
  // A window that is already maximized keeps its normal geometry; for it just the flag is taken
  // from the file.
  if (!p.maximized) {
    int x = static_cast<int>(base::readIniInt(iniFile, section, "XPosit", 0));
    int y = static_cast<int>(base::readIniInt(iniFile, section, "YPosit", 0));
    if (x != 0 && y != 0) {
      if (w.resizable()) {
        int width = static_cast<int>(base::readIniInt(iniFile, section, "Width", 0));
        int height = static_cast<int>(base::readIniInt(iniFile, section, "Height", 0));
        if (width != 0 && height != 0) p.x = x, p.y = y, p.width = width, p.height = height;
      } else {
        p.x = x, p.y = y;
      }
    }
  }
  p.maximized = base::readIni(iniFile, section, "Maximize") == "Yes";
  w.placement(p);
}

void InstallWindowPlacement(ui::Desktop& desktop, std::string iniFile) {
  desktop.restorePlacement = [iniFile](ui::Window& w) {
    if (keepsPlacement(w)) RestoreWindowPlacement(w, w.procedure(), iniFile);
  };
  desktop.savePlacement = [iniFile](ui::Window& w) {
    // The erase tests the mark and uses it up in one step. It runs before the exemption test so
    // that an exempt window's mark goes too; a pointer left behind could match a later window at
    // the same address.
    if (dropped().erase(&w) > 0) return;
    if (keepsPlacement(w)) SaveWindowPlacement(w, w.procedure(), iniFile);
  };
}

void KeepNoPlacement(std::string_view procedure) { exempt().emplace(procedure); }

void DropPlacementAtClose(const ui::Window& w) { dropped().insert(&w); }

}  // namespace qv
