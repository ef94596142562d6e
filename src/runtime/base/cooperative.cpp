#include "runtime/base/cooperative.h"

#include <chrono>
#include <thread>

namespace qv::base {

namespace {
CooperativeHooks gHooks;
}

void setCooperativeHooks(const CooperativeHooks& hooks) { gHooks = hooks; }

bool cooperativeCanYield() { return gHooks.canYield && gHooks.canYield(); }

void cooperativeSleep(int ms) {
  if (ms < 0) ms = 0;
  if (gHooks.sleepFor && cooperativeCanYield()) {
    gHooks.sleepFor(ms);
    return;
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

}  // namespace qv::base
