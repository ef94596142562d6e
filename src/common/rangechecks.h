// The checks of the windows that ask for a range of numbers or dates before
// a run. They run whenever the window's OK (or Print) button receives the
// focus and once more when it is pressed without having had it (Enter on the
// default button), so that no range leaves the window unchecked.
#pragma once
#include <initializer_list>
#include <string_view>

namespace qv::ui {
class Window;
}

namespace qv {

struct RangeCheck {
  bool fails;
  std::string_view text, caption;
};

// Shows the message of every failing check, in order, with the red cross;
// after any failure the focus goes back to `startField`. True when none failed.
bool RangeChecksPass(ui::Window& w, std::string_view startField, std::initializer_list<RangeCheck> checks);

// The range of numbers GLO.PrintFromPage to GLO.PrintToPage: the start not
// after the end, and at least 1.
bool NumberRangeHolds(ui::Window& w, std::string_view startField);

}  // namespace qv
