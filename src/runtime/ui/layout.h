// How a window is read. Its controls lie in containers (the window, a
// group, an option group, a tab of a sheet, an area); a container whose
// every control has a position and a size is placed (each control where
// its position says, counted from the window's corner in dialog units),
// any other is laid out in rows in the order its controls are declared.
// The renderer lays windows out by these rules, and Tab follows the order
// they give: the order the window is read in, top to bottom and left to
// right, with an option group's radio buttons one stop (the arrow keys
// move within the group).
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

// Every control in the order the window is read: the toolbar's controls,
// then the window's, each container followed by what lies in it.
std::vector<Control*> readingOrder(const Window& w);
// The controls Tab stops at, in reading order: those that take the focus,
// an option group's radio buttons counting as one stop, its chosen radio
// (else its first that takes the focus).
std::vector<Control*> tabStops(const Window& w);
// The stop after (or before) the one `from` belongs to; the first (last)
// stop when `from` is no stop; "" when the window has none.
std::string nextTabStop(const Window& w, std::string_view from, bool backwards = false);
// The radio an arrow key moves to within `radio`'s group: the next (or the
// previous) one that takes the focus, round the group; "" when none.
std::string nextRadio(const Window& w, std::string_view radio, bool backwards);

}  // namespace qv::ui
