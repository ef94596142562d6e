#include "onscreen.h"

#include <QApplication>
#include <QWidget>

#include "runtime/qtui/renderer.h"
#include "runtime/ui/driver.h"
#include "runtime/ui/window.h"

namespace qv::demo {

std::string focusedControl(const ui::Window& w, const qtui::Renderer& r) {
  QWidget* f = QApplication::focusWidget();
  if (!f) return {};
  // The innermost: a radio lies in its option group's box, a page in its area.
  std::string found;
  QWidget* at = nullptr;
  for (auto& c : w.controls()) {
    QWidget* cw = r.control(w, c->id());
    if (cw && (cw == f || cw->isAncestorOf(f)) && (!at || at->isAncestorOf(cw))) {
      found = c->id();
      at = cw;
    }
  }
  return found;
}

OnScreen keyboardAt(ui::Driver& d, const qtui::Renderer& r) {
  OnScreen at;
  at.widget = QApplication::focusWidget();
  if (!at.widget) return at;
  for (ui::Question* q : d.desktop().questions())
    if (QWidget* qw = r.question(*q); qw && (qw == at.widget || qw->isAncestorOf(at.widget))) {
      at.question = true;
      return at;
    }
  // The innermost window: a child window lies in the frame's widget.
  QWidget* in = nullptr;
  for (ui::Window* w : d.windows()) {
    QWidget* ww = r.widget(*w);
    if (ww && (ww == at.widget || ww->isAncestorOf(at.widget)) && (!in || in->isAncestorOf(ww))) {
      at.window = w;
      in = ww;
    }
  }
  if (at.window) at.control = focusedControl(*at.window, r);
  return at;
}

}  // namespace qv::demo
