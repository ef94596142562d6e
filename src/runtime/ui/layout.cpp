#include "runtime/ui/layout.h"

#include <vector>

#include "runtime/ui/window.h"

namespace qv::ui {

namespace {

bool isMenuPart(const Control& c) {
  return c.kind() == ControlKind::Menu || c.kind() == ControlKind::Item || c.kind() == ControlKind::Separator;
}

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

std::string containerOf(const Window& w, const Control& c) {
  if (c.parent().empty()) return {};
  Control* p = w.find(c.parent());
  if (!p) return {};
  switch (p->kind()) {
    case ControlKind::Group: case ControlKind::Tab: case ControlKind::Option: case ControlKind::Region:
      return p->id();
    default: return {};
  }
}

bool isLaid(const Control& c) { return !isMenuPart(c) && c.parent() != kToolbar && c.kind() != ControlKind::Tab; }

bool isArea(const Window& w, const Control& c) {
  if (c.kind() != ControlKind::Region) return false;
  for (auto& cp : w.controls())
    if (cp->parent() == c.id()) return true;
  return false;
}

// A window that is one area (a document view) is not placed: the area
// fills it edge to edge whatever size it was declared with.
bool isPlaced(const Window& w, const std::string& container) {
  switch (declared(w, container)) {
    case Layout::Placed: return true;
    case Layout::Rows: return false;
    case Layout::Inferred: break;
  }
  int count = 0;
  const Control* only = nullptr;
  for (auto& cp : w.controls()) {
    const Control& c = *cp;
    if (!isLaid(c) || containerOf(w, c) != container || !takesRoom(c)) continue;
    if (!sized(c)) return false;
    only = &c;
    ++count;
  }
  return count > 1 || (count == 1 && !isArea(w, *only));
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
    if (mode == Layout::Placed && without)
      return where + ": placed, but " + without->id() + " has no size";
    if (mode == Layout::Inferred && withSize && without)
      return where + ": " + withSize->id() + " has a size and " + without->id() +
             " none; declare the controls placed (every one sized) or in rows";
  }
  return {};
}

}  // namespace qv::ui
