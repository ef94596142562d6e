/*
 * Counts down the write faults still pending in one atomic shared by all threads.
 */
#include "runtime/base/filefault.h"

#include <atomic>

namespace qv::base {

namespace {
std::atomic<int> gPending{0};
}

void failNextFileWrites(int count) { gPending = count > 0 ? count : 0; }

void clearFileWriteFaults() { gPending = 0; }

bool takeFileWriteFault() {
  int n = gPending.load();
  // A failed exchange reloads n, so no fault is taken twice.
  while (n > 0)
    if (gPending.compare_exchange_weak(n, n - 1)) return true;
  return false;
}

}  // namespace qv::base
