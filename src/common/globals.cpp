#include "common/globals.h"

#include "common/statsrun.h"

namespace qv {

Globals& globals() {
  static Globals g;
  return g;
}

void resetGlobals() {
  globals() = Globals{};
  EndStatisticsRun();  // the statistics guard is state of the same kind
}

}  // namespace qv
