// Window placement kept in the program's settings file: one section per
// window, named after its procedure ("Main" for the frame), with the keys
// XPosit, YPosit, Width, Height (decimal text, the normal, not maximized,
// geometry) and Maximize ("Yes" or "No"). XPosit 0 or missing means no
// placement is stored.
#pragma once
#include <string>
#include <string_view>

namespace qv::ui {
class Desktop;
class Window;
}  // namespace qv::ui

namespace qv {

// Writes the window's placement into `section`; a minimized window writes
// nothing and the section keeps its previous values.
void SaveWindowPlacement(ui::Window& w, std::string_view section, std::string_view iniFile);
// Puts back a stored placement right after the window opened: position,
// size only for a window the user can resize (ui::Window::resizable), then
// the maximized state.
void RestoreWindowPlacement(ui::Window& w, std::string_view section, std::string_view iniFile);

// Every named window of the program restores its placement when it opens and
// saves it when it closes, in `iniFile` under its procedure's name; set once
// per program on its desktop.
void InstallWindowPlacement(ui::Desktop& desktop, std::string iniFile);
// The windows of `procedure` keep no placement (splash, viewers, preview).
void KeepNoPlacement(std::string_view procedure);
// This window's next close saves no placement (a window that ends at once,
// as if it had never been moved); call it right before closing it.
void DropPlacementAtClose(const ui::Window& w);

}  // namespace qv
