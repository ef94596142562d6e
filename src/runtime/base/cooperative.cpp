/*
 * Waits through the installed hooks when they allow it, else by sleeping the OS thread, and keeps
 * the turn counters. Beginning and ending a turn both advance tLoopTurns, while tTurn holds the
 * current number.
 */
#include "runtime/base/cooperative.h"

#include <chrono>
#include <thread>

namespace qv::base {

namespace {
CooperativeHooks gHooks;
// Per OS thread: a helper thread never shares the GUI thread's turn.
thread_local std::uint64_t tTurns = 0, tTurn = 0, tLoopTurns = 0;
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

void beginEventTurn() {
  // Incremented first, so numbering starts at 1 and 0 stays free.
  tTurn = ++tTurns;
  ++tLoopTurns;
}
void endTurn() {
  tTurn = 0;
  ++tLoopTurns;
}
std::uint64_t eventTurn() { return tTurn; }
std::uint64_t loopTurns() { return tLoopTurns; }

}  // namespace qv::base
