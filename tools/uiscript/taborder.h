// uiscript --tab-order: at every `shot` step, the Tab chain of each open
// window is walked and compared with the chain written beside the script
// (SCRIPT.tabs), which follows the order the window's description lists
// its controls.
#pragma once
#include <iosfwd>
#include <string>
#include <vector>

namespace qv::ui {
class Window;
}

namespace qv::demo {

// What is wrong with the window's Tab order whatever its description: a
// stop Tab never reaches or reaches twice. Empty when the order holds.
std::vector<std::string> tabOrderFaults(const ui::Window& w);

// "PROCEDURE (first ?FOCUS): ?STOP ?STOP ...": the chain from its first
// stop, an option group named for its radios.
std::string tabChain(const ui::Window& w);

// Runs the script headless; at each `shot` every open window's chain must
// be one of those in expectedFile, and every chain there must be seen.
// With QV_UPDATE_GOLDENS set the file is written from what was seen.
// Returns the failures (the script's and the Tab order's).
int runCheckingTabOrder(std::istream& script, std::ostream& transcript, const std::string& expectedFile);

}  // namespace qv::demo
