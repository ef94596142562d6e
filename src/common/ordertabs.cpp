/*
 * Links a sheet's tabs to the orders of a browse, and builds the browse's security test. take()
 * compares the chosen tab with shown_, the last one acted on, so choosing it again reads nothing.
 */
#include "common/ordertabs.h"

#include <algorithm>

#include "common/authorised.h"
#include "runtime/ui/event.h"
#include "runtime/ui/window.h"

namespace qv {

OrderTabs::OrderTabs(ui::Window& w, BrowseCore& browse, std::string sheet, std::vector<ViewOrder> orders)
    : w_(w), browse_(browse), sheet_(std::move(sheet)), orders_(std::move(orders)) {}

int OrderTabs::current() const {
  const ui::Control* sheet = w_.find(sheet_);
  // With three orders, choice 0 gives 1 and choice 5 gives 3. orders_ must not be empty, as
  // std::clamp needs an upper bound of at least 1.
  return sheet ? std::clamp(sheet->choice(), 1, int(orders_.size())) : 1;
}

bool OrderTabs::take(const ui::Event& e) {
  if (e.control != sheet_) return false;
  if (e.kind != ui::EventKind::NewSelection) return e.kind == ui::EventKind::TabChanging;
  const int tab = current();
  if (tab == shown_) return true;
  shown_ = tab;
  browse_.setOrder(order(), true);
  if (changed) changed(tab);
  return true;
}

ui::Colours OrderTabs::column(std::initializer_list<int> tabs, ui::Colours plain) const {
  const int shown = current();
  for (int tab : tabs)
    if (tab == shown) return {.text = kOrderColumnColour};
  return plain;
}

std::function<bool(BrowseAction)> RefusedAbove(double limit, std::initializer_list<BrowseAction> gated) {
  // Copied because the initializer_list's array may be gone before the returned function runs.
  std::vector<BrowseAction> actions(gated);
  return [limit, actions](BrowseAction a) {
    if (std::find(actions.begin(), actions.end(), a) == actions.end()) return true;
    return !RefusedAtLevel(limit);
  };
}

}  // namespace qv
