// How code below the logical-thread layer waits without blocking other
// logical threads. The fiber scheduler installs the hooks; without them
// (plain programs, unit tests of the lower layers) waiting sleeps.
#pragma once
#include <cstdint>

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

// Turns: the work done for one event a window hands its procedure, from the
// event up to the next event or the first switch of logical thread,
// whichever comes first. The window runtime begins a turn as it hands out
// an event; the scheduler ends it at every switch. Something noticed once in
// a turn (a file's change counter) may stand for the rest of it: nothing
// else runs meanwhile, and the next event looks again.
void beginEventTurn();
void endTurn();
// The turn running now on this OS thread; 0 outside an event's turn.
std::uint64_t eventTurn();

}  // namespace qv::base
