/*
 * Registers a program that calls a named procedure with its own thread and an integer.
 */
#include "argument_caller.h"

#include <stdexcept>
#include <string>
#include <vector>

#include "common/callargument.h"
#include "runtime/fiber/scheduler.h"
#include "runtime/ui/script.h"

namespace qv::demo {

void registerArgumentCaller() {
  ui::registerProgram("ArgumentCaller", [](fiber::Thread& t, const std::vector<std::string>& args) {
    if (args.size() != 2) throw std::invalid_argument("ArgumentCaller PROCEDURE N");
    // A non-numeric N throws from std::stoi before the call is made.
    if (!CallWithArgument(args[0], t, std::stoi(args[1])))
      throw std::invalid_argument("no procedure " + args[0]);
  });
}

}  // namespace qv::demo
