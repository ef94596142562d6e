// The checks of the windows that ask for a range of numbers or dates before
// a run. They run whenever the window's OK (or Print) button receives the
// focus and once more when it is pressed without having had it (Enter on the
// default button), so that no range leaves the window unchecked.
#pragma once
#include <functional>
#include <initializer_list>
#include <string_view>

namespace qv::ui {
class Window;
struct Event;
}  // namespace qv::ui

namespace qv {

struct RangeCheck {
  bool fails;
  std::string_view text, caption;
};

// Shows the message of every failing check, in order, with the red cross;
// after any failure the focus goes back to `startField`. True when none failed.
bool RangeChecksPass(ui::Window& w, std::string_view startField, std::initializer_list<RangeCheck> checks);

// The OK button's part of a range window's loop: `holds` runs when `button`
// receives the focus, and once more when it is pressed. True when it was
// pressed and the range holds: the window may close.
//   if (RangeConfirmed(e, "?OK", [&] { return NumberRangeHolds(w, kFrom); })) w.close();
bool RangeConfirmed(const ui::Event& e, std::string_view button, const std::function<bool()>& holds);

// The range of numbers GLO.PrintFromPage to GLO.PrintToPage: the start not
// after the end, and at least 1.
bool NumberRangeHolds(ui::Window& w, std::string_view startField);

}  // namespace qv
