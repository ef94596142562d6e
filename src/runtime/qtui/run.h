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

class Renderer;
// What run() sets on the application it makes (the face, quitting), for
// other hosts of the renderer. A QApplication must exist.
void prepareApplication();
// Saves a picture of the whole screen as a PNG: every window, message
// boxes and dialogs included. Where the platform has no screen to grab
// (offscreen), the top-level windows are painted where they stand.
bool saveScreenshot(const Renderer& r, const std::string& file);

}  // namespace qv::qtui
