// uiscript --tab-order: at every `shot` step, the Tab order of each open
// window is walked and compared with the window's layout.
#pragma once
#include <iosfwd>
#include <string>
#include <vector>

namespace qv::ui {
class Window;
}

namespace qv::demo {

// What is wrong with the window's Tab order: a stop Tab never reaches or
// reaches twice, or a stop that comes after one it is read before
// (placed controls: a line above, or left on the same line; controls laid
// out in rows: declared before). Empty when the order holds.
std::vector<std::string> tabOrderFaults(const ui::Window& w);

// Runs the script headless, checking every open window at each `shot`;
// returns the failures (the script's and the Tab order's).
int runCheckingTabOrder(std::istream& script, std::ostream& transcript);

}  // namespace qv::demo
