/*
 * Hands an int to a called procedure through a slot in the thread's local storage.
 */
#include "common/callargument.h"

#include "runtime/fiber/scheduler.h"
#include "runtime/fiber/thread.h"

namespace qv {

namespace {

struct CallArgument {
  int value = 0;
};

}  // namespace

bool CallWithArgument(std::string_view procedure, fiber::Thread& t, int argument) {
  if (!fiber::available(procedure)) return false;
  t.local<CallArgument>().value = argument;
  bool called = fiber::call(procedure, t);
  // Cleared again in case the procedure never took it, or a later one would.
  t.local<CallArgument>().value = 0;
  return called;
}

int TakeArgument(fiber::Thread& t) {
  int value = t.local<CallArgument>().value;
  t.local<CallArgument>().value = 0;
  return value;
}

}  // namespace qv
