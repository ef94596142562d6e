// uiscript --screen ... --fit: at every `shot`, each open window as the Qt
// backend shows it must keep its controls inside its client area, and
// each caption and prompt must fit in its control.
#pragma once
#include <string>
#include <vector>

namespace qv::ui {
class Window;
}
namespace qv::qtui {
class Renderer;
}

namespace qv::demo {

// What does not fit in the window as shown: a control (partly) outside
// the client area the window shows on the screen, or a caption or prompt
// wider than its control (or, wrapping, taller). Controls in a part of the
// window that scrolls, on the toolbar or hidden are not looked at. Empty
// when everything fits.
std::vector<std::string> fitFaults(const qtui::Renderer& r, const ui::Window& w);

}  // namespace qv::demo
