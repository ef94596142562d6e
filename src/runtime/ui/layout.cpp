/*
 * Answers, from the controls' order, parents and sizes, how a window is laid out and how the focus
 * walks through it. containerOf and isLaid settle which controls a container holds; isPlaced and
 * layoutFault judge their sizes, and read descends through them. The focus functions all start
 * from readingOrder, which tabStops thins out to one stop per radio group. Nothing is kept between
 * calls, so an answer holds only until the window changes.
 */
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

// A parent that is not found, or is of another kind such as a sheet, counts as the window itself.
// Toolbar controls can come out as "" too, so callers test isLaid first.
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

namespace {

// An image showing no picture (a photo not found) takes no room.
bool takesRoom(const Control& c) {
  return !(c.kind() == ControlKind::Image && c.icon().empty() && c.at().width <= 0);
}

bool sized(const Control& c) { return c.at().width > 0 && c.at().height > 0; }

Layout declared(const Window& w, const std::string& container) {
  if (container.empty()) return w.layout();
  const Control* c = w.find(container);
  return c ? c->layout() : Layout::Inferred;
}

}  // namespace

// A window that is one area (a document view) is not placed: the area
// fills it edge to edge whatever size it was declared with.
bool isPlaced(const Window& w, const std::string& container) {
  switch (declared(w, container)) {
    case Layout::Placed: return true;
    case Layout::Rows: return false;
    case Layout::Inferred: break;
  }
  // With nothing declared, the first control without a full size settles it as rows. Hidden
  // controls count as well, so hiding or showing one does not switch the layout.
  int count = 0;
  const Control* only = nullptr;
  for (auto& cp : w.controls()) {
    const Control& c = *cp;
    if (!isLaid(c) || containerOf(w, c) != container) continue;
    if (!takesRoom(c)) continue;
    if (!sized(c)) return false;
    only = &c;
    ++count;
  }
  // An empty container is not placed. One sized button gives true; one sized region with controls
  // in it gives false, but true once a second sized control stands beside it.
  return count > 1 || (count == 1 && !isArea(w, *only));
}

namespace {

// A container's controls in the order they are declared, which is the
// order the window's description lists them (tab by tab on a sheet), never
// re-sorted by where they stand: a window whose columns stand side by side
// is still read down one column before the next.
void read(const Window& w, const std::string& container, std::vector<Control*>& out) {
  std::vector<Control*> items;
  for (auto& cp : w.controls())
    if (isLaid(*cp) && !cp->hidden() && containerOf(w, *cp) == container) items.push_back(cp.get());
  // Only controls that passed the filter are descended into, so hiding a group leaves out
  // everything inside it.
  for (Control* c : items) {
    out.push_back(c);
    if (c->kind() == ControlKind::Sheet) {
      // Tabs are not laid, so the filter above never yields them; their controls are reached only
      // here, whichever tab is chosen.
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
    if (!c->takesFocus() || !c->tabStop()) continue;
    if (c->kind() != ControlKind::Radio) {
      stops.push_back(c);
      continue;
    }
    // The first radio of a parent that Tab may stop at claims the one stop for its siblings and
    // fixes its place. With three radios and the third checked, the stop is the third, listed
    // where the first was met.
    if (!groups.insert(c->parent()).second) continue;
    Control* stop = c;
    for (Control* r : radiosOf(order, c->parent()))
      if (r->checked()) stop = r;
    stops.push_back(stop);
  }
  return stops;
}

std::string firstFocus(const Window& w) {
  const std::vector<Control*> stops = tabStops(w);
  for (Control* c : stops)
    if ((c->isField() && !c->readOnly()) || c->kind() == ControlKind::Radio || c->kind() == ControlKind::List)
      return c->id();
  return stops.empty() ? std::string() : stops.front()->id();
}

std::string nextTabStop(const Window& w, std::string_view from, bool backwards) {
  const std::vector<Control*> stops = tabStops(w);
  if (stops.empty()) return {};
  const auto n = static_cast<std::ptrdiff_t>(stops.size());
  const Control* f = w.find(from);
  for (std::ptrdiff_t i = 0; i < n; ++i) {
    const Control& s = *stops[static_cast<std::size_t>(i)];
    // Focus on an unchecked radio still counts as standing on its group's stop, which may name
    // another radio.
    bool mine = s.id() == from ||
                (f && f->kind() == ControlKind::Radio && s.kind() == ControlKind::Radio && s.parent() == f->parent());
    // Adding n - 1 steps back without going below zero: with 4 stops, back from the first is (0 +
    // 3) % 4 = 3, the last; onward from the last is (3 + 1) % 4 = 0.
    if (mine) return stops[static_cast<std::size_t>((i + (backwards ? n - 1 : 1)) % n)]->id();
  }
  // A control that is no stop (it was disabled while it had the focus):
  // the stops on either side of its place in the reading order.
  const std::vector<Control*> order = readingOrder(w);
  const auto place = [&](const Control* c) { return std::find(order.begin(), order.end(), c) - order.begin(); };
  const std::ptrdiff_t at = f ? place(f) : -1;
  // An unknown id gives -1, and a control missing from the reading order, such as a hidden one,
  // gives its size. Neither has neighbours, so the walk starts at an end.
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
  // A radio that cannot take the focus is not in the list, so the arrow goes to the group's first
  // in either direction. A lone radio leads back to itself.
  if (radios.empty() || at == radios.end()) return radios.empty() ? std::string() : radios.front()->id();
  const auto n = static_cast<std::ptrdiff_t>(radios.size());
  return radios[static_cast<std::size_t>((at - radios.begin() + (backwards ? n - 1 : 1)) % n)]->id();
}

std::string layoutFault(const Window& w) {
  std::vector<std::string> containers{""};
  for (auto& cp : w.controls())
    if (cp->kind() == ControlKind::Group || cp->kind() == ControlKind::Tab || cp->kind() == ControlKind::Option ||
        cp->kind() == ControlKind::Region)
      containers.push_back(cp->id());
  for (const std::string& container : containers) {
    Layout mode = declared(w, container);
    if (mode == Layout::Rows) continue;
    // The first control of each sort is remembered so that the message can name it. An Inferred
    // container is at fault only when both sorts exist, a Placed one as soon as something is
    // unsized.
    const Control *withSize = nullptr, *without = nullptr;
    for (auto& cp : w.controls()) {
      const Control& c = *cp;
      if (!isLaid(c) || containerOf(w, c) != container || !takesRoom(c)) continue;
      if (sized(c)) {
        if (!withSize) withSize = &c;
      } else if (!without) {
        without = &c;
      }
    }
    const std::string where = w.procedure() + (container.empty() ? "" : " " + container);
    if (mode == Layout::Placed && without) return where + ": placed, but " + without->id() + " has no size";
    if (mode == Layout::Inferred && withSize && without)
      return where + ": " + withSize->id() + " has a size and " + without->id() +
             " none; declare the controls placed (every one sized) or in rows";
  }
  return {};
}

}  // namespace qv::ui
