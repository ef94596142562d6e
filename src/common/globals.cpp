#include "common/globals.h"

namespace qv {

Globals& globals() {
  static Globals g;
  return g;
}

void resetGlobals() { globals() = Globals{}; }

}  // namespace qv
