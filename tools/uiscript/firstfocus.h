// uiscript --first-focus SCRIPT: the script shown by the Qt backend; each
// window, the first time it holds the keyboard after it opened, must have
// the whole text of its focused one-line field selected, so that what the
// user types first replaces it (as a field entered by Tab does).
#pragma once
#include <iosfwd>

namespace qv::demo {

// Returns the failures (the script's and the windows').
int runCheckingFirstFocus(std::istream& script, std::ostream& transcript, int argc, char** argv);

}  // namespace qv::demo
