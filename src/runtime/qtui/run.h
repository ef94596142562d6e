// The main loop of the three programs.
#pragma once
#include <string>
#include <string_view>

#include "runtime/fiber/thread.h"

namespace qv::qtui {

// Makes the application, the scheduler, the window model and the Qt
// renderer, starts the procedure on the first logical thread and runs
// until every logical thread has ended. Returns the process's exit code.
//
// QV_SCREENSHOT=FILE.png takes a picture of the screen after
// QV_SCREENSHOT_DELAY milliseconds (default 2000) and, with
// QV_SCREENSHOT_QUIT=1, ends the program then (scripts/screenshot).
int run(int argc, char** argv, fiber::Procedure start, std::string name = "Main");
// The same with a registered procedure; 1 when it is not registered.
int run(int argc, char** argv, std::string_view procedure);

}  // namespace qv::qtui
