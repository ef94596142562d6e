// The user's input, as a renderer or the test driver gives it. Every call
// goes through the input gate: a window whose thread is not waiting in its
// accept() refuses input with a beep (false), nothing is queued. A close
// request is the exception: it waits until the thread waits there again.
#pragma once
#include <string_view>

#include "runtime/ui/event.h"

namespace qv::ui {

class Window;
struct Question;

namespace input {

// Moves the focus: the field left is accepted first, then the control gets
// "selected".
bool focus(Window& w, std::string_view id);
// Typing: changes the screen only.
bool type(Window& w, std::string_view id, std::string_view text);
// Keys typed into the control with the focus: they replace a one-line
// field's text when it is wholly selected (entered by a key), else they go
// on at its end. A
// closed drop list chooses the first entry the text begins. What takes no
// text (a box, a button, no focus) refuses.
bool typeKeys(Window& w, std::string_view text);
// Leaving the field (Tab, Enter, a click elsewhere): deformats into the
// variable and raises "accepted". A text that does not fit beeps.
bool acceptField(Window& w, std::string_view id);
// Type, then leave the field (what the driver's `set` means).
bool set(Window& w, std::string_view id, std::string_view text);
// Buttons, checks, radios, menu and toolbar items. The control is selected
// first; the press is dropped if the procedure moved the focus away.
bool press(Window& w, std::string_view id);
// A key on a control ("" = the window): alert keys, Enter as Tab, Escape.
bool key(Window& w, std::string_view id, Key k);
bool chooseTab(Window& w, std::string_view sheet, int tab);
// Alt with a letter: the control whose text marks that letter ("e&ftpos").
// A button, box or radio is pressed, a tab chosen, a prompt's field (the
// next control that takes the focus) given the focus. usesMnemonic tells
// whether the window has such a control in sight; mnemonic refuses when not.
bool usesMnemonic(const Window& w, char letter);
bool mnemonic(Window& w, char letter);
bool chooseRow(Window& w, std::string_view list, int row);
// Multi-mark lists: marks or unmarks a row.
bool mark(Window& w, std::string_view list, int row, bool on);
// Space on a multi-mark list: marks the selected row, or unmarks it, as a
// click does; refused on any other list.
bool toggleMark(Window& w, std::string_view list);
bool chooseItem(Window& w, std::string_view id, std::string_view choice);  // drop list, combo
// The spin buttons: steps up (+) or down (-); beeps past the range.
bool spin(Window& w, std::string_view id, int steps);
bool resizeColumn(Window& w, std::string_view list, int column, int width);
// A double click on a column's divider: fits it when the list has
// automatic column width.
bool fitColumn(Window& w, std::string_view list, int column);
bool scroll(Window& w, std::string_view list, Scroll how, int thumb = 0);
bool locate(Window& w, std::string_view list, char c);
bool highlight(Window& w, std::string_view menuItem);
bool resize(Window& w, int width, int height);
bool activate(Window& w);
bool close(Window& w);  // the close box
bool answer(Question& q, int answer, std::string_view value = {});

}  // namespace input
}  // namespace qv::ui
