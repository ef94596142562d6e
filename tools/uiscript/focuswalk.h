// uiscript --focus-walk N: the script shown by the Qt backend up to its N-th
// `shot`; there the current window is walked with real key events, Tab
// round its whole chain from where the focus is and Shift+Tab back, and
// after each key Qt's focus must be on the control the model's chain names.
#pragma once
#include <iosfwd>

namespace qv::demo {

// Returns the failures (the script's up to that picture and the walk's).
// The run ends after the walk; a question the window asks on the way ends
// the walk there.
int runWalkingFocus(std::istream& script, std::ostream& transcript, int shot, int argc, char** argv);

}  // namespace qv::demo
