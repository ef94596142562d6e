// What a field says when it refuses the text typed into it: its name and
// the kind of value it takes, shown in a message box while the typed text
// stays in the field.
#pragma once
#include <string>
#include <string_view>

namespace qv::ui {

class Control;

// "Amount must be a number such as 25 or 25.50": for text that is no value
// of the field's picture (a letter in an amount, two numbers, a date that
// is no date, a minus where the picture writes no sign, more decimals than
// it shows), "... must be a number no larger than 99,999.99" for a number
// wider than the field takes, and for a spin box "... must be a whole
// number from 1 to 9999". The field's name is the one it was given, else
// its prompt's text.
std::string refusalText(const Control& c);
// The line a key the focused control cannot take is refused with, naming
// the control and how it is used: "GST Inclusive: choose with the arrow
// keys or Space", "OK: press with Space or Enter", "Last Name takes no more
// than 25 characters" (typing or a paste past a text field's width).
std::string keyRefusalText(const Control& c);
std::string widthRefusalText(const Control& c);
// The box's caption.
inline constexpr std::string_view kRefusalCaption = "Invalid entry...";

}  // namespace qv::ui
