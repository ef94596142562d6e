// uiscript --screen: a script's steps while the Qt backend shows the windows.
#pragma once
#include <iosfwd>
#include <string>

namespace qv::demo {

// Runs the script as runScript does, with the windows rendered on a screen
// of width x height (offscreen unless QT_QPA_PLATFORM names another
// platform); each `shot NAME` saves dir/NAME.png, and with checkFit also
// checks that every open window's controls fit (fit.h). Returns the
// failures.
int runOnScreen(std::istream& script, std::ostream& transcript, const std::string& dir, int width, int height, int argc,
                char** argv, bool checkFit = false);

}  // namespace qv::demo
