// uiscript --qt-keys SCRIPT: the script shown by the Qt backend, with every
// `keys` step typed as key events into the Qt widget that holds the
// keyboard, and `expect field` and `expect focus` read from the widgets.
// Where the widgets and the window model disagree (the focus, a field's
// text, a box's tick) the step fails: a form is proved by keys only on
// what the user would see and type into.
#pragma once
#include <iosfwd>

namespace qv::demo {

// Returns the failures, as runScript does.
int runKeysOnQt(std::istream& script, std::ostream& transcript, int argc, char** argv);

}  // namespace qv::demo
