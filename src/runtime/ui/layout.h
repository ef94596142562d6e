// How the controls of a window, or of a container on it (group, option,
// sheet tab, region), are laid out: each at the place and size declared
// for it, or in rows that the renderer works out (a prompt and its field,
// a row of buttons, wide controls across). A window or container says
// which; undeclared, a container whose every control has a size is placed
// and one with no sizes at all goes in rows. A container that gives some
// of its controls a size and not others is a fault of its declaration: the
// sizes would be silently ignored.
#pragma once
#include <string>

#include "runtime/ui/control.h"

namespace qv::ui {

class Window;

// The container a control is laid out in: a group, a tab, an option group
// or a region; "" for the window itself.
std::string containerOf(const Window& w, const Control& c);
// Whether the control takes part in the layout of its container (menus,
// toolbar parts and tabs do not).
bool isLaid(const Control& c);
// A region that holds controls (a document view): it fills its window.
bool isArea(const Window& w, const Control& c);
// Whether the container ("" = the window) is placed.
bool isPlaced(const Window& w, const std::string& container);
// What is wrong with the declared layout of the window's containers, ""
// when nothing is: a placed container with a control of no size, or an
// undeclared one that sizes some controls and not others.
std::string layoutFault(const Window& w);

}  // namespace qv::ui
