#include "runtime/ui/layout.h"

#include <algorithm>
#include <set>

#include "runtime/ui/window.h"

namespace qv::ui {

bool isMenuPart(const Control& c) {
  return c.kind() == ControlKind::Menu || c.kind() == ControlKind::Item || c.kind() == ControlKind::Separator;
}

bool onToolbar(const Control& c) { return c.parent() == kToolbar; }

bool isLaid(const Control& c) { return !isMenuPart(c) && !onToolbar(c) && c.kind() != ControlKind::Tab; }

std::string containerOf(const Window& w, const Control& c) {
  if (c.parent().empty()) return {};
  Control* p = w.find(c.parent());
  if (!p) return {};
  switch (p->kind()) {
    case ControlKind::Group:
    case ControlKind::Tab:
    case ControlKind::Option:
    case ControlKind::Region:
      return p->id();
    default:
      return {};
  }
}

bool isArea(const Window& w, const Control& c) {
  if (c.kind() != ControlKind::Region) return false;
  for (auto& cp : w.controls())
    if (cp->parent() == c.id()) return true;
  return false;
}

// A window that is one area (a document view) is not placed: the area
// fills it edge to edge whatever size it was declared with.
bool isPlaced(const Window& w, const std::string& container) {
  int count = 0;
  const Control* only = nullptr;
  for (auto& cp : w.controls()) {
    const Control& c = *cp;
    if (!isLaid(c) || containerOf(w, c) != container) continue;
    // An image showing no picture (a photo not found) takes no room.
    if (c.kind() == ControlKind::Image && c.icon().empty() && c.at().width <= 0) continue;
    if (c.at().width <= 0 || c.at().height <= 0) return false;
    only = &c;
    ++count;
  }
  return count > 1 || (count == 1 && !isArea(w, *only));
}

namespace {

// Placed controls read as lines: a line is the controls whose tops lie
// within half a height (of the shorter) of its first control's top, read
// left to right; the lines top to bottom.
void intoLines(std::vector<Control*>& items) {
  std::stable_sort(items.begin(), items.end(), [](Control* a, Control* b) { return a->at().y < b->at().y; });
  for (std::size_t i = 0; i < items.size();) {
    const Rect& first = items[i]->at();
    std::size_t j = i + 1;
    while (j < items.size() &&
           items[j]->at().y - first.y < std::max(1, std::min(first.height, items[j]->at().height) / 2))
      ++j;
    std::stable_sort(items.begin() + static_cast<std::ptrdiff_t>(i), items.begin() + static_cast<std::ptrdiff_t>(j),
                     [](Control* a, Control* b) { return a->at().x < b->at().x; });
    i = j;
  }
}

void read(const Window& w, const std::string& container, std::vector<Control*>& out) {
  std::vector<Control*> items;
  for (auto& cp : w.controls())
    if (isLaid(*cp) && !cp->hidden() && containerOf(w, *cp) == container) items.push_back(cp.get());
  if (isPlaced(w, container)) intoLines(items);
  for (Control* c : items) {
    out.push_back(c);
    if (c->kind() == ControlKind::Sheet) {
      for (Control* t : c->tabs()) read(w, t->id(), out);
    } else if (c->kind() == ControlKind::Group || c->kind() == ControlKind::Option || isArea(w, *c)) {
      read(w, c->id(), out);
    }
  }
}

// An option group's radios that take the focus, in reading order.
std::vector<Control*> radiosOf(const std::vector<Control*>& order, const std::string& option) {
  std::vector<Control*> radios;
  for (Control* c : order)
    if (c->kind() == ControlKind::Radio && c->parent() == option && c->takesFocus()) radios.push_back(c);
  return radios;
}

}  // namespace

std::vector<Control*> readingOrder(const Window& w) {
  std::vector<Control*> out;
  for (auto& cp : w.controls())
    if (onToolbar(*cp) && !cp->hidden()) out.push_back(cp.get());
  read(w, {}, out);
  return out;
}

std::vector<Control*> tabStops(const Window& w) {
  const std::vector<Control*> order = readingOrder(w);
  std::vector<Control*> stops;
  std::set<std::string> groups;
  for (Control* c : order) {
    if (!c->takesFocus()) continue;
    if (c->kind() != ControlKind::Radio) {
      stops.push_back(c);
      continue;
    }
    if (!groups.insert(c->parent()).second) continue;
    Control* stop = c;
    for (Control* r : radiosOf(order, c->parent()))
      if (r->checked()) stop = r;
    stops.push_back(stop);
  }
  return stops;
}

std::string nextTabStop(const Window& w, std::string_view from, bool backwards) {
  const std::vector<Control*> stops = tabStops(w);
  if (stops.empty()) return {};
  const auto n = static_cast<std::ptrdiff_t>(stops.size());
  const Control* f = w.find(from);
  for (std::ptrdiff_t i = 0; i < n; ++i) {
    const Control& s = *stops[static_cast<std::size_t>(i)];
    bool mine = s.id() == from ||
                (f && f->kind() == ControlKind::Radio && s.kind() == ControlKind::Radio && s.parent() == f->parent());
    if (mine) return stops[static_cast<std::size_t>((i + (backwards ? n - 1 : 1)) % n)]->id();
  }
  // A control that is no stop (it was disabled while it had the focus):
  // the stops on either side of its place in the reading order.
  const std::vector<Control*> order = readingOrder(w);
  const auto place = [&](const Control* c) { return std::find(order.begin(), order.end(), c) - order.begin(); };
  const std::ptrdiff_t at = f ? place(f) : -1;
  if (at < 0 || at >= static_cast<std::ptrdiff_t>(order.size()))
    return (backwards ? stops.back() : stops.front())->id();
  if (backwards) {
    for (auto it = stops.rbegin(); it != stops.rend(); ++it)
      if (place(*it) < at) return (*it)->id();
    return stops.back()->id();
  }
  for (Control* s : stops)
    if (place(s) > at) return s->id();
  return stops.front()->id();
}

std::string nextRadio(const Window& w, std::string_view radio, bool backwards) {
  const Control* r = w.find(radio);
  if (!r || r->kind() != ControlKind::Radio) return {};
  const std::vector<Control*> radios = radiosOf(readingOrder(w), r->parent());
  const auto at = std::find(radios.begin(), radios.end(), r);
  if (radios.empty() || at == radios.end()) return radios.empty() ? std::string() : radios.front()->id();
  const auto n = static_cast<std::ptrdiff_t>(radios.size());
  return radios[static_cast<std::size_t>((at - radios.begin() + (backwards ? n - 1 : 1)) % n)]->id();
}

}  // namespace qv::ui
