// Where the keyboard is on the screen, in the model's terms: the window
// and control whose widget holds Qt's focus widget.
#pragma once
#include <string>

class QWidget;

namespace qv::ui {
class Driver;
class Window;
}  // namespace qv::ui
namespace qv::qtui {
class Renderer;
}

namespace qv::demo {

struct OnScreen {
  QWidget* widget = nullptr;     // Qt's focus widget (null: none)
  ui::Window* window = nullptr;  // the open window it lies in (null: none, or a question's)
  std::string control;           // the innermost control holding it ("" when none)
  bool question = false;         // it lies in a question's window
};

// The control of w whose widget is or holds Qt's focus widget, the
// innermost ("" when none of w's does).
std::string focusedControl(const ui::Window& w, const qtui::Renderer& r);
OnScreen keyboardAt(ui::Driver& d, const qtui::Renderer& r);

}  // namespace qv::demo
