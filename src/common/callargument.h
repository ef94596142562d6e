// The one argument of a procedure that takes one (a run's "from the menu"
// flag): the caller calls it by name with the value, the procedure takes
// it when it starts. A plain call or start passes 0.
//
//   CallWithArgument("Rpt_LabelsMailing", t, 0);      // the caller
//   const int fromMenu = TakeArgument(t);             // the procedure
#pragma once
#include <string_view>

namespace qv::fiber {
class Thread;
}

namespace qv {

// False when the procedure is not registered.
bool CallWithArgument(std::string_view procedure, fiber::Thread& t, int argument);
// The argument the procedure was called with; the thread's is then 0 again.
int TakeArgument(fiber::Thread& t);

}  // namespace qv
