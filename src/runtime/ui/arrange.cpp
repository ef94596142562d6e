// The frame's Window menu: tiling, cascading and lining up the icons of
// its MDI children. The placements are worked out here, once, from the
// client area's size; a renderer only shows them.
#include <algorithm>
#include <cmath>

#include "runtime/ui/desktop.h"
#include "runtime/ui/window.h"

namespace qv::ui {

namespace {

struct Box {
  int x, y, width, height;
};

bool takesPart(const Window& w) { return w.kind() == WindowKind::MdiChild && w.isOpen() && !w.hidden(); }

// Minimized children fill rows from the bottom up, as many to a row as fit.
int iconsPerRow(const ClientArea& a) { return std::max(1, a.width / std::max(1, a.iconWidth)); }

int iconRows(const ClientArea& a, int icons) {
  int perRow = iconsPerRow(a);
  return (icons + perRow - 1) / perRow;
}

int clamp(int size, int least, int most) {
  if (most > 0) size = std::min(size, most);
  if (least > 0) size = std::max(size, least);
  return std::max(size, 1);
}

// A window in a box: one the user may resize takes the box less its
// border, within its size limits; one the user may not resize keeps the
// size its form was designed for, at the box's corner.
void place(Window& w, const Box& b, const ClientArea& a) {
  Placement p = w.placement();
  p.x = b.x;
  p.y = b.y;
  p.positioned = true;
  p.maximized = false;
  bool sized = false;
  if (w.resizable()) {
    Rect limits = w.sizeLimits();
    int width = clamp(b.width - a.borderWidth, limits.x, limits.width);
    int height = clamp(b.height - a.borderHeight, limits.y, limits.height);
    sized = width != p.width || height != p.height;
    p.width = width;
    p.height = height;
  }
  w.placement(p);
  // The procedure lays its controls out again, as after the user's resize.
  if (sized) w.queue({EventKind::Sized});
}

void lineUpIcons(const std::vector<Window*>& icons, const ClientArea& a) {
  int perRow = iconsPerRow(a);
  for (std::size_t i = 0; i < icons.size(); ++i) {
    int column = static_cast<int>(i) % perRow, row = static_cast<int>(i) / perRow;
    Placement p = icons[i]->placement();
    p.iconX = column * a.iconWidth;
    p.iconY = std::max(0, a.height - (row + 1) * a.iconHeight);
    icons[i]->placement(p);
  }
}

// As many columns as the square root of the count, rounded up; the
// windows share them out, the last columns taking one more when they do
// not come out even, so no cell is left empty.
void tile(const std::vector<Window*>& windows, const ClientArea& a, int width, int height) {
  int n = static_cast<int>(windows.size());
  int columns = static_cast<int>(std::ceil(std::sqrt(static_cast<double>(n))));
  int base = n / columns, extra = n % columns;
  std::size_t next = 0;
  for (int c = 0; c < columns; ++c) {
    int rows = base + (c >= columns - extra ? 1 : 0);
    int x0 = width * c / columns, x1 = width * (c + 1) / columns;
    for (int r = 0; r < rows; ++r) {
      int y0 = height * r / rows, y1 = height * (r + 1) / rows;
      place(*windows[next++], {x0, y0, x1 - x0, y1 - y0}, a);
    }
  }
}

// Each window one caption further down and right than the one behind it,
// all the same size, the last one's bottom-right corner at the area's.
// A run keeps every window at least half the area; more windows than
// that start again at the top-left corner.
void cascade(const std::vector<Window*>& windows, const ClientArea& a, int width, int height) {
  int step = std::max(1, a.caption);
  int n = static_cast<int>(windows.size());
  int run = std::min(n, 1 + std::min(width / 2 / step, height / 2 / step));
  Box b{0, 0, width - step * (run - 1), height - step * (run - 1)};
  for (int i = 0; i < n; ++i) {
    b.x = b.y = (i % run) * step;
    place(*windows[static_cast<std::size_t>(i)], b, a);
  }
}

}  // namespace

void Desktop::clientArea(const ClientArea& a) {
  bool resized = a.width != area_.width || a.height != area_.height;
  area_ = a;
  if (!resized) return;
  std::vector<Window*> icons;
  bool linedUp = false;
  for (Window* w : windows_)
    if (takesPart(*w) && w->placement().minimized) {
      icons.push_back(w);
      linedUp = linedUp || w->placement().iconX >= 0;
    }
  if (linedUp) lineUpIcons(icons, area_);
}

void Desktop::arrange(Arrangement how) {
  std::vector<Window*> shown, icons;
  for (Window* w : windows_)
    if (takesPart(*w)) (w->placement().minimized ? icons : shown).push_back(w);
  ++arrangements_;
  stacked_.clear();
  lineUpIcons(icons, area_);
  if (how == Arrangement::Icons || shown.empty()) return;
  int height = std::max(1, area_.height - iconRows(area_, static_cast<int>(icons.size())) * area_.iconHeight);
  int width = std::max(1, area_.width);
  if (how == Arrangement::Tile) {
    tile(shown, area_, width, height);
  } else {
    // The window the user works in comes last: in front of the others.
    if (auto it = std::find(shown.begin(), shown.end(), active()); it != shown.end())
      std::rotate(it, it + 1, shown.end());
    cascade(shown, area_, width, height);
    stacked_ = shown;
  }
}

}  // namespace qv::ui
