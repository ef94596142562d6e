// How a window is read. Its controls lie in containers (the window, a
// group, an option group, a tab of a sheet, an area); a container whose
// every control has a position and a size is placed (each control where
// its position says, counted from the window's corner in dialog units),
// any other is laid out in rows in the order its controls are declared.
// A window or container may say which (Window::layout, Control::layout);
// one that sizes some of its controls and not others without saying it is
// in rows is a fault of its declaration (layoutFault), since the sizes
// would be silently ignored.
// The renderer lays windows out by these rules. Tab follows the order the
// controls are declared in (each container's controls where the container
// stands), never their places on the screen: a procedure declares its
// controls in the order the window is to be walked. An option group's
// radio buttons are one stop (the arrow keys move within the group).
#pragma once
#include <string>
#include <string_view>
#include <vector>

namespace qv::ui {

class Control;
class Window;

bool isMenuPart(const Control& c);  // a menu, its items and separators
bool onToolbar(const Control& c);
// Takes room in its container (not a menu part, toolbar control or tab).
bool isLaid(const Control& c);
// The group, option group, tab or area the control lies in; "" for the window.
std::string containerOf(const Window& w, const Control& c);
// A region that holds controls: an area showing them at their positions.
bool isArea(const Window& w, const Control& c);
bool isPlaced(const Window& w, const std::string& container);
// What is wrong with the declared layout of the window's containers, ""
// when nothing is: a placed container with a control of no size, or an
// undeclared one that sizes some controls and not others.
std::string layoutFault(const Window& w);

// Every control in the order the window is read: the toolbar's controls,
// then the window's as declared, each container followed by what lies in it.
std::vector<Control*> readingOrder(const Window& w);
// The controls Tab stops at, in reading order: those that take the focus,
// an option group's radio buttons counting as one stop, its chosen radio
// (else its first that takes the focus).
std::vector<Control*> tabStops(const Window& w);
// Where the focus goes when the window opens: the first stop that takes
// typing or a choice (a field that is not read-only, a box, a radio or a
// list) rather than a button or a sheet's tab strip; the first stop when
// there is none; "" when none.
std::string firstFocus(const Window& w);
// The stop after (or before) the one `from` belongs to; the first (last)
// stop when `from` is no stop; "" when the window has none.
std::string nextTabStop(const Window& w, std::string_view from, bool backwards = false);
// The radio an arrow key moves to within `radio`'s group: the next (or the
// previous) one that takes the focus, round the group; "" when none.
std::string nextRadio(const Window& w, std::string_view radio, bool backwards);

}  // namespace qv::ui
