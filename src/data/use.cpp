#include "data/use.h"

#include "data/control.h"

namespace qv {

db::File<DEFAULTS>& defaults() {
  // Never destroyed: the frame closes it, and a destructor running after the
  // record layer's own process-wide state is gone could not close it safely.
  static auto* file = new db::File<DEFAULTS>();
  return *file;
}

}  // namespace qv
