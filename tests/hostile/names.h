// The names the programs open, make, rename or remove in the data folder,
// each with a run that reaches it through the code the programs use. A
// program's own names join the table by hostileNames().
#pragma once
#include <functional>
#include <string>
#include <vector>

#include "support/datafolder.h"

namespace qv::test {

struct HostileName {
  std::string name;     // in the data folder; "a/b" for a name inside a folder of it
  std::string reaches;  // what reaches it
  // Makes what the run needs besides the name (may be empty).
  std::function<void(TempDataFolder&)> prepare;
  // Runs what reaches the name; what it refused, or "" when it went on.
  std::function<std::string(TempDataFolder&)> run;
};

const std::vector<HostileName>& hostileNames();

}  // namespace qv::test
