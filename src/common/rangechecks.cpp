#include "common/rangechecks.h"

#include "common/globals.h"
#include "runtime/ui/dialogs.h"
#include "runtime/ui/event.h"
#include "runtime/ui/window.h"

namespace qv {

bool RangeChecksPass(ui::Window& w, std::string_view startField, std::initializer_list<RangeCheck> checks) {
  bool pass = true;
  for (const RangeCheck& c : checks) {
    if (!c.fails) continue;
    ui::message(c.text, c.caption, ui::Icon::Cross);
    pass = false;
  }
  if (!pass) w.select(startField);
  return pass;
}

bool RangeConfirmed(const ui::Event& e, std::string_view button, const std::function<bool()>& holds) {
  if (e.selected(button)) {
    holds();
    return false;
  }
  // Pressed without having had the focus (Enter on the default button),
  // the checks have not run yet; with it, they pass again unseen.
  return e.accepted(button) && holds();
}

bool NumberRangeHolds(ui::Window& w, std::string_view startField) {
  return RangeChecksPass(w, startField,
                         {{GLO.PrintToPage < GLO.PrintFromPage, "Start is greater than End ?", "Error..."},
                          {GLO.PrintFromPage < 1, "Must be greater than zero.", "Start..."}});
}

}  // namespace qv
