// uiscript --screen: a script's steps while the Qt backend shows the windows.
#pragma once
#include <functional>
#include <iosfwd>
#include <string>

namespace qv::ui {
class Driver;
class ScriptRun;
}
namespace qv::qtui {
class Renderer;
}

namespace qv::demo {

// Runs the script as runScript does, with the windows rendered on a screen
// of width x height (offscreen unless QT_QPA_PLATFORM names another
// platform); each `shot NAME` saves dir/NAME.png, and with checkFit also
// checks that every open window's controls fit (fit.h). Returns the
// failures.
int runOnScreen(std::istream& script, std::ostream& transcript, const std::string& dir, int width, int height, int argc,
                char** argv, bool checkFit = false);

// The same run with `atShot` in place of the picture: called on the main
// loop while the screen is quiet, again and again until it answers true
// (done with this shot); it may end the run (QCoreApplication::exit).
using ShotWork = std::function<bool(const std::string& shot, ui::Driver& d, qtui::Renderer& r)>;
int runOnScreen(std::istream& script, std::ostream& transcript, int width, int height, int argc, char** argv,
                const ShotWork& atShot);

// What a run on the screen does besides its steps.
struct ScreenWork {
  ShotWork atShot;  // as above (none: a `shot` does nothing)
  // Before the first step, the renderer made.
  std::function<void(ui::ScriptRun& run, qtui::Renderer& r)> prepare;
  // Each time the screen has come to rest after a step, before the next.
  std::function<void(ui::Driver& d, qtui::Renderer& r)> atRest;
};
int runOnScreen(std::istream& script, std::ostream& transcript, int width, int height, int argc, char** argv,
                const ScreenWork& work);

}  // namespace qv::demo
