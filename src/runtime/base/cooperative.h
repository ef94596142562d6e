// How code below the logical-thread layer waits without blocking other
// logical threads. The fiber scheduler installs the hooks; without them
// (plain programs, unit tests of the lower layers) waiting sleeps.
#pragma once

namespace qv::base {

struct CooperativeHooks {
  // Suspends the calling logical thread for about ms milliseconds while the
  // others run. Called only where no statement is stepping and no
  // transaction is open.
  void (*sleepFor)(int ms) = nullptr;
  // True when the caller runs on a logical thread that may be suspended.
  bool (*canYield)() = nullptr;
};

void setCooperativeHooks(const CooperativeHooks& hooks);
// Waits ms milliseconds: yields the logical thread when one can, else sleeps.
void cooperativeSleep(int ms);
bool cooperativeCanYield();

}  // namespace qv::base
