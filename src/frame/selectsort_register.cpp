// The select and sort procedures, registered by name.
#include "data/control.h"
#include "data/use.h"
#include "frame/selectsort.h"
#include "runtime/fiber/scheduler.h"

namespace qv {

void registerSelectsort() {
  // Every run asks with the shared defaults record's report filter and key.
  fiber::registerProcedure("Win_SelectNSort", [](fiber::Thread& t) {
    auto& CTRL = defaults();
    Win_SelectNSort(t, CTRL.REPORTFILTER, CTRL.REPORTKEY);
  });
  fiber::registerProcedure("Win_SelectPagesToPrint", Win_SelectPagesToPrint);
}

}  // namespace qv
