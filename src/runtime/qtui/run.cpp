#include "runtime/qtui/run.h"

#include <QApplication>
#include <QFont>
#include <QPixmap>
#include <QScreen>
#include <QTimer>
#include <QWidget>
#include <cstdio>
#include <cstdlib>

#include "runtime/fiber/scheduler.h"
#include "runtime/qtui/renderer.h"
#include "runtime/ui/desktop.h"

namespace qv::qtui {

namespace {

// A picture of the whole screen (under X: every window, message boxes
// included); where the platform has no screen to grab, the frame alone.
void screenshot(Renderer& r, const QString& file) {
  QPixmap shot;
  if (QScreen* s = QGuiApplication::primaryScreen()) shot = s->grabWindow(0);
  if (shot.isNull() || QGuiApplication::platformName() == QLatin1String("offscreen")) {
    QWidget* w = r.frame() ? r.frame() : QApplication::activeWindow();
    if (w) shot = w->grab();
  }
  if (shot.isNull() || !shot.save(file)) std::fprintf(stderr, "screenshot: could not write %s\n", qPrintable(file));
  else std::fprintf(stderr, "screenshot: %s\n", qPrintable(file));
}

}  // namespace

int run(int argc, char** argv, fiber::Procedure start, std::string name) {
  QApplication app(argc, argv);
  // One face on every machine: the metrics of forms and lists follow it.
  QFont font(QStringLiteral("Liberation Sans"), 9);
  QApplication::setFont(font);
  fiber::Scheduler scheduler;
  ui::Desktop desktop(scheduler);
  int code = 0;
  {
    Renderer renderer(desktop);
    renderer.onAllEnded = [] { QCoreApplication::exit(0); };
    scheduler.start(std::move(start), std::move(name));
    if (const char* file = std::getenv("QV_SCREENSHOT"); file && *file) {
      const char* delay = std::getenv("QV_SCREENSHOT_DELAY");
      bool quit = std::getenv("QV_SCREENSHOT_QUIT") && std::string(std::getenv("QV_SCREENSHOT_QUIT")) == "1";
      QString path = QString::fromLocal8Bit(file);
      QTimer::singleShot(delay ? std::atoi(delay) : 2000, &app, [&renderer, path, quit] {
        screenshot(renderer, path);
        if (quit) std::_Exit(0);
      });
    }
    code = QApplication::exec();
  }
  return code;
}

int run(int argc, char** argv, std::string_view procedure) {
  if (!fiber::available(procedure)) {
    std::fprintf(stderr, "no procedure %.*s\n", static_cast<int>(procedure.size()), procedure.data());
    return 1;
  }
  std::string name(procedure);
  return run(argc, argv, [name](fiber::Thread& t) { fiber::call(name, t); }, name);
}

}  // namespace qv::qtui
