#include "runtime/qtui/run.h"

#include <QApplication>
#include <QFont>
#include <QPixmap>
#include <QScreen>
#include <QTimer>
#include <QWidget>
#include <cstdio>
#include <cstdlib>
#include <memory>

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
  // The program ends when its last logical thread does, not with a window.
  QApplication::setQuitOnLastWindowClosed(false);
  // One face on every machine: the metrics of forms and lists follow it.
  QApplication::setFont(QFont(QStringLiteral("Liberation Sans"), 9));
  auto scheduler = std::make_unique<fiber::Scheduler>();
  auto desktop = std::make_unique<ui::Desktop>(*scheduler);
  auto renderer = std::make_unique<Renderer>(*desktop);
  renderer->onAllEnded = [] { QCoreApplication::exit(0); };
  scheduler->start(std::move(start), std::move(name));
  if (const char* file = std::getenv("QV_SCREENSHOT"); file && *file) {
    const char* delay = std::getenv("QV_SCREENSHOT_DELAY");
    const char* quit = std::getenv("QV_SCREENSHOT_QUIT");
    bool quitAfter = quit && std::string(quit) == "1";
    QString path = QString::fromLocal8Bit(file);
    Renderer* r = renderer.get();
    QTimer::singleShot(delay ? std::atoi(delay) : 2000, &app, [r, path, quitAfter] {
      screenshot(*r, path);
      if (quitAfter) std::_Exit(0);
    });
  }
  int code = QApplication::exec();
  // Windows first, then whatever threads are left unwind while the model
  // is there to see their windows go.
  renderer.reset();
  scheduler.reset();
  desktop.reset();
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
