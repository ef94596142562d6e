// The question asked before a change of every member at once: has the user a
// current backup to go back to? No (the default) means the change is not
// made, so a slip of the Enter key costs nothing.
#pragma once
#include <string_view>

namespace qv {

// Asks with `caption`; true only for "&Yes". While the program closes down
// the answer is No.
bool HaveCurrentBackup(std::string_view caption);

}  // namespace qv
