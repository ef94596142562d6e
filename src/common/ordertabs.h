// A sheet whose tabs choose the order of a browse (the handicaps, the
// events, the asset register): tab n reads through its own ViewOrder, and a
// change of tab reads the list again in the new order around the record
// that was selected.
//
//   OrderTabs tabs(w, browse, "?CurrentTab", {{.key = &Events::DISPLAY_EVENTDATE, ...}, ...});
//   tabs.changed = [&](int tab) { ... the tab's own texts ... };
//   browse.setOrder(tabs.order());
//   ...
//   while (auto e = w.accept()) {
//     if (tabs.take(e) || browse.take(e)) continue;
//
// With it, the browse's security test for the actions the club's windows
// guard, and the colour of the current order's columns.
#pragma once
#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

#include "common/browse.h"
#include "common/vieworder.h"
#include "runtime/ui/control.h"

namespace qv {

namespace ui {
class Window;
struct Event;
}  // namespace ui

class OrderTabs {
 public:
  OrderTabs(ui::Window& w, BrowseCore& browse, std::string sheet, std::vector<ViewOrder> orders);

  // The tab shown (1 = the first).
  int current() const;
  const ViewOrder& order() const { return orders_.at(std::size_t(current() - 1)); }
  // A new tab: the browse reads in its order around the selected record,
  // then `changed` runs. True when the event was the sheet's.
  bool take(const ui::Event& e);
  // After the list was read in a new tab's order.
  std::function<void(int tab)> changed;
  // A row's cell colours for a column that holds the order of the tabs
  // named: the order colour while one of them is shown, else `plain`.
  ui::Colours column(std::initializer_list<int> tabs, ui::Colours plain = {}) const;

 private:
  ui::Window& w_;
  BrowseCore& browse_;
  std::string sheet_;
  std::vector<ViewOrder> orders_;
  int shown_ = 1;
};

// The text colour of the columns that hold the current order (a dark blue).
inline constexpr int kOrderColumnColour = 160 * 65536;

// A browse's security test: the actions in `gated` are refused above the
// access level `limit` (ShowNotAuthorised said so); the others pass.
std::function<bool(BrowseAction)> RefusedAbove(double limit, std::initializer_list<BrowseAction> gated);

}  // namespace qv
