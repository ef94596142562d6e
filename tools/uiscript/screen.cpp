#include "screen.h"

#include <unistd.h>

#include <QApplication>
#include <QTimer>
#include <filesystem>
#include <fstream>
#include <memory>

#include "fit.h"
#include "runtime/qtui/renderer.h"
#include "runtime/qtui/run.h"
#include "runtime/ui/driver.h"
#include "runtime/ui/script.h"

namespace qv::demo {

namespace {

// The offscreen platform takes the size of its screen from a file.
std::filesystem::path screenConfig(int width, int height) {
  auto path = std::filesystem::temp_directory_path() / ("uiscript-screen-" + std::to_string(::getpid()) + ".json");
  std::ofstream(path) << "{ \"screens\": [ { \"name\": \"screen\", \"x\": 0, \"y\": 0, \"width\": " << width
                      << ", \"height\": " << height
                      << ", \"logicalDpi\": 96, \"logicalBaseDpi\": 96, \"dpr\": 1 } ] }\n";
  return path;
}

}  // namespace

int runOnScreen(std::istream& script, std::ostream& transcript, const std::string& dir, int width, int height, int argc,
                char** argv, bool checkFit) {
  std::filesystem::create_directories(dir);
  const std::filesystem::path shots = std::filesystem::absolute(dir);  // the script may change folder
  int fitFailures = 0;
  const int failures =
      runOnScreen(script, transcript, width, height, argc, argv,
                  [&](const std::string& shot, ui::Driver& d, qtui::Renderer& r) {
                    qtui::saveScreenshot(r, (shots / (shot + ".png")).string());
                    if (checkFit)
                      for (ui::Window* w : d.windows())
                        for (const std::string& f : fitFaults(r, *w)) {
                          transcript << "FAIL fit at " << shot << ", " << w->procedure() << ": " << f << '\n';
                          ++fitFailures;
                        }
                    return true;
                  });
  return failures + fitFailures;
}

int runOnScreen(std::istream& script, std::ostream& transcript, int width, int height, int argc, char** argv,
                const ShotWork& atShot) {
  return runOnScreen(script, transcript, width, height, argc, argv, ScreenWork{atShot, {}, {}});
}

int runOnScreen(std::istream& script, std::ostream& transcript, int width, int height, int argc, char** argv,
                const ScreenWork& work) {
  std::filesystem::path config;
  if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM") || qgetenv("QT_QPA_PLATFORM") == "offscreen") {
    config = screenConfig(width, height);
    qputenv("QT_QPA_PLATFORM", QByteArray("offscreen:configfile=") + config.c_str());
  }
  QApplication app(argc, argv);
  qtui::prepareApplication();

  // Declared before the run: its driver's desktop asks them until it ends.
  bool stepping = false;
  std::string pending;
  ui::ScriptRun run(script, transcript);
  ui::Driver& d = run.driver();
  // Timers tick in the steps only, as in a run without a screen: the
  // renderer's own turns of the loop fire none.
  auto held = d.desktop().holdTimer;
  d.desktop().holdTimer = [held, &stepping](const ui::Window& w) { return !stepping || (held && held(w)); };
  auto renderer = std::make_unique<qtui::Renderer>(d.desktop());
  renderer->onAllEnded = [] {};  // the script, not the last thread, ends the run
  d.show(renderer.get());
  run.onShot([&pending](const std::string& name) { pending = name; });
  if (work.prepare) work.prepare(run, *renderer);

  // Each step is taken from a posted event at the top of the main loop
  // once the renderer has shown the model as the last step left it (a few
  // quiet polls in a row, so that Qt's own posted layout work is done).
  QTimer poll;
  int quietPolls = 0;
  QObject::connect(&poll, &QTimer::timeout, [&] {
    quietPolls = renderer->quiet() ? quietPolls + 1 : 0;
    if (quietPolls < 3) return;
    quietPolls = 0;
    if (!pending.empty()) {
      if (!work.atShot || work.atShot(pending, d, *renderer)) pending.clear();
      return;
    }
    if (work.atRest) work.atRest(d, *renderer);
    poll.stop();
    QMetaObject::invokeMethod(
        &app,
        [&] {
          stepping = true;
          bool more = run.step();
          stepping = false;
          if (more)
            poll.start();
          else
            QCoreApplication::exit(0);
        },
        Qt::QueuedConnection);
  });
  poll.start(5);
  QApplication::exec();
  int failures = run.finish();
  d.show(nullptr);
  renderer.reset();
  if (!config.empty()) std::filesystem::remove(config);
  return failures;
}

}  // namespace qv::demo
