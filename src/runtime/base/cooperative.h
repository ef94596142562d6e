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

// Turns: the work a logical thread does for the events a window hands its
// procedure without waiting between them (those queued together: a click on
// a tab is two), up to its next wait or switch of logical thread. The window
// runtime begins a turn as it hands out the first of them; the scheduler
// ends it at every switch. Something noticed once in a turn (a file's change
// counter) may stand for the rest of it: nothing else runs meanwhile, and the
// first event after the wait looks again.
void beginEventTurn();
void endTurn();
// The turn running now on this OS thread; 0 outside an event's turn.
std::uint64_t eventTurn();
// How often this OS thread's event loop has turned so far (a turn begun or
// ended, a switch of logical thread): whatever another program did
// meanwhile is looked for again once it has moved.
std::uint64_t loopTurns();

}  // namespace qv::base
