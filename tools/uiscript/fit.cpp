#include "fit.h"

#include <QAbstractScrollArea>
#include <QCheckBox>
#include <QGroupBox>
#include <QGuiApplication>
#include <QLabel>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QToolBar>
#include <QWidget>

#include "runtime/qtui/renderer.h"
#include "runtime/ui/layout.h"
#include "runtime/ui/window.h"

namespace qv::demo {

namespace {

QRect onScreen(const QWidget* w) { return QRect(w->mapToGlobal(QPoint(0, 0)), w->size()); }

// The part of the window's client area the screen shows: the form, cut by
// every widget it lies in and by the screen.
QRect shownClient(QWidget* top) {
  QWidget* client = top;
  if (auto* sub = qobject_cast<QMdiSubWindow*>(top); sub && sub->widget()) client = sub->widget();
  QRect shown = onScreen(client);
  for (QWidget* p = client->parentWidget(); p; p = p->parentWidget()) shown &= onScreen(p);
  if (QScreen* s = top->screen()) shown &= s->geometry();
  return shown;
}

// Lies in a part of the form that scrolls (a region of its own, a list),
// or on the toolbar: not placed on the form itself.
bool outsideTheForm(const QWidget* w, const QWidget* top) {
  for (const QWidget* p = w->parentWidget(); p && p != top; p = p->parentWidget())
    if (qobject_cast<const QAbstractScrollArea*>(p) || qobject_cast<const QToolBar*>(p)) return true;
  return false;
}

QString shownText(QString text) {
  text.replace(QStringLiteral("&&"), QStringLiteral("\x01"));
  text.remove(QLatin1Char('&'));
  text.replace(QLatin1Char('\x01'), QLatin1Char('&'));
  return text;
}

int widest(const QFontMetrics& fm, const QString& text) {
  int w = 0;
  for (const QString& line : text.split(QLatin1Char('\n'))) w = std::max(w, fm.horizontalAdvance(line));
  return w;
}

// How far the widget's caption or prompt runs past its control; 0 when it
// fits.
int overrun(const QWidget* w) {
  if (auto* l = qobject_cast<const QLabel*>(w)) {
    if (l->text().trimmed().isEmpty() || !l->pixmap().isNull()) return 0;
    if (l->wordWrap()) return std::max(0, l->heightForWidth(l->width()) - l->height());
    return std::max(0, l->minimumSizeHint().width() - l->width());
  }
  if (qobject_cast<const QCheckBox*>(w) || qobject_cast<const QRadioButton*>(w)) {
    auto* b = static_cast<const QAbstractButton*>(w);
    if (b->text().trimmed().isEmpty()) return 0;
    return std::max(0, b->sizeHint().width() - b->width());
  }
  if (auto* b = qobject_cast<const QPushButton*>(w)) {
    if (b->text().trimmed().isEmpty()) return 0;
    // A few pixels of frame on either side.
    return std::max(0, widest(b->fontMetrics(), shownText(b->text())) + 4 - b->width());
  }
  if (auto* g = qobject_cast<const QGroupBox*>(w)) {
    if (g->title().trimmed().isEmpty()) return 0;
    return std::max(0, widest(g->fontMetrics(), shownText(g->title())) - g->width());
  }
  return 0;
}

}  // namespace

std::vector<std::string> fitFaults(const qtui::Renderer& r, const ui::Window& w) {
  std::vector<std::string> faults;
  QWidget* top = r.widget(w);
  if (!top || !top->isVisible() || top->isMinimized()) return faults;
  const QRect client = shownClient(top);
  for (const auto& cp : w.controls()) {
    const ui::Control& c = *cp;
    if (ui::isMenuPart(c)) continue;
    QWidget* widget = r.control(w, c.id());
    if (!widget || !widget->isVisible() || outsideTheForm(widget, top)) continue;
    const QRect at = onScreen(widget);
    if (at.isEmpty()) continue;
    if (!client.contains(at))
      faults.push_back(c.id() + " lies outside the window's client area (" + std::to_string(at.x()) + "," +
                       std::to_string(at.y()) + " " + std::to_string(at.width()) + "x" + std::to_string(at.height()) +
                       " against " + std::to_string(client.x()) + "," + std::to_string(client.y()) + " " +
                       std::to_string(client.width()) + "x" + std::to_string(client.height()) + ")");
    if (int more = overrun(widget); more > 0)
      faults.push_back(c.id() + " \"" + c.text() + "\" is " + std::to_string(more) + " pixels too big for its control");
  }
  return faults;
}

}  // namespace qv::demo
