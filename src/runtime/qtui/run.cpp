#include "runtime/qtui/run.h"

#include <QApplication>
#include <QFontMetrics>
#include <QPainter>
#include <QFont>
#include <QPixmap>
#include <QScreen>
#include <QTimer>
#include <QWidget>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <utility>
#include <vector>

#include "runtime/fiber/scheduler.h"
#include "runtime/qtui/renderer.h"
#include "runtime/ui/desktop.h"

namespace qv::qtui {

void prepareApplication() {
  // The program ends when its last logical thread does, not with a window.
  QApplication::setQuitOnLastWindowClosed(false);
  // One face on every machine: the metrics of forms and lists follow it.
  QApplication::setFont(QFont(QStringLiteral("Liberation Sans"), 9));
}

bool saveScreenshot(const Renderer& r, const std::string& file) {
  QString path = QString::fromStdString(file);
  QPixmap shot;
  bool offscreen = QGuiApplication::platformName() == QLatin1String("offscreen");
  QScreen* screen = QGuiApplication::primaryScreen();
  if (screen && !offscreen) shot = screen->grabWindow(0);
  if (shot.isNull()) {
    // No screen to grab: paint the top-level windows where they stand, the
    // frame first and message boxes and dialogs (the newest windows) last.
    QRect room = screen ? screen->geometry() : QRect(0, 0, 1280, 800);
    std::vector<QWidget*> tops;
    for (QWidget* w : QApplication::topLevelWidgets())
      if (w->isVisible() && !w->isMinimized() && !(w->windowType() == Qt::ToolTip || w->windowType() == Qt::Popup))
        tops.push_back(w);
    std::vector<QWidget*> asked;
    for (ui::Question* q : r.desktop().questions())
      if (QWidget* w = r.question(*q)) asked.push_back(w->window());
    // Qt lists the top-level windows in no order of stacking: among the
    // windows, the one opened later stands over the one opened before it
    // (a dialog over the form that called it).
    std::stable_sort(tops.begin(), tops.end(), [&](QWidget* a, QWidget* b) {
      auto rank = [&](QWidget* w) {
        const int level = w == r.frame() ? 0 : std::find(asked.begin(), asked.end(), w) != asked.end() ? 2 : 1;
        const QVariant serial = w->property("qvSerial");
        return std::pair(level, level == 1 && serial.isValid() ? serial.toInt() : 0);
      };
      return rank(a) < rank(b);
    });
    shot = QPixmap(room.size());
    shot.fill(QColor(0x3a, 0x6e, 0xa5));
    QPainter p(&shot);
    for (QWidget* w : tops) {
      QPoint at = w->geometry().topLeft() - room.topLeft();
      p.drawPixmap(at, w->grab());
      // No window manager draws captions here: a plain bar stands in, so
      // that a picture shows which window or box it is.
      if (w != r.frame()) {
        QFontMetrics fm(QApplication::font());
        QRect bar(at.x(), at.y() - fm.height() - 6, w->width(), fm.height() + 6);
        p.fillRect(bar, QColor(0x2f, 0x6d, 0xb5));
        p.setPen(Qt::white);
        p.setFont(QApplication::font());
        p.drawText(bar.adjusted(6, 0, -6, 0), Qt::AlignVCenter | Qt::AlignLeft, w->windowTitle());
      }
    }
  }
  if (shot.isNull() || !shot.save(path)) {
    std::fprintf(stderr, "screenshot: could not write %s\n", qPrintable(path));
    return false;
  }
  std::fprintf(stderr, "screenshot: %s\n", qPrintable(path));
  return true;
}

int run(int argc, char** argv, fiber::Procedure start, std::string name) {
  QApplication app(argc, argv);
  prepareApplication();
  auto scheduler = std::make_unique<fiber::Scheduler>();
  auto desktop = std::make_unique<ui::Desktop>(*scheduler);
  auto renderer = std::make_unique<Renderer>(*desktop);
  renderer->onAllEnded = [] { QCoreApplication::exit(0); };
  scheduler->start(std::move(start), std::move(name));
  if (const char* file = std::getenv("QV_SCREENSHOT"); file && *file) {
    const char* delay = std::getenv("QV_SCREENSHOT_DELAY");
    const char* quit = std::getenv("QV_SCREENSHOT_QUIT");
    bool quitAfter = quit && std::string(quit) == "1";
    std::string path = file;
    Renderer* r = renderer.get();
    QTimer::singleShot(delay ? std::atoi(delay) : 2000, &app, [r, path, quitAfter] {
      saveScreenshot(*r, path);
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
