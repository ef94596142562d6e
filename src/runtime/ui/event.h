// What a window's accept() hands its procedure.
#pragma once
#include <string>
#include <string_view>

namespace qv::ui {

enum class EventKind {
  None,
  OpenWindow,    // the window is about to show (first event)
  OpenedWindow,  // the window shows
  CloseWindow,   // close box, Escape or a posted close: cancelClose() refuses it
  CloseDown,     // the frame closes: the procedure ends as if cancelled
  Accepted,      // a field was accepted, a button pressed, a menu item chosen
  Selected,      // the control received the focus
  NewSelection,  // another list row, option, drop-list choice or tab
  TabChanging,   // a sheet is about to show another tab
  Timer,
  AlertKey,      // an alerted key on a control (or on the window: control "")
  GainFocus,     // the window became the active one (also posted to bring it forward)
  Sized,
  Scroll,        // list scrolling the procedure serves by reading its view
  Locate,        // a printable character typed in a list
  Completed,     // the accept-all pass went through every field
  Posted,        // a private event posted to the thread (number)
};

enum class Key {
  None, Enter, CtrlEnter, Tab, Escape, Insert, Delete, Up, Down, PageUp, PageDown, Home, End,
  MouseLeft2, MouseRight,
  F1, F2, F3, F4, F5, F6, F7, F8, F9, F10, F11, F12,
  MouseLeft,       // a single left click
  CtrlApostrophe,  // Ctrl+' : the forms' ditto key
  CtrlGrave,       // Ctrl+` : the ditto key of the categories form
  BackTab,         // Shift+Tab
  Left, Right,     // arrow keys (Up and Down above): they move within an option group
};
// "Insert", "CtrlEnter", "F2", "MouseLeft2", "CtrlApostrophe" ... and back
// (Key::None when unknown).
std::string_view keyName(Key k);
Key keyFromName(std::string_view name);

enum class Scroll { Up, Down, PageUp, PageDown, Top, Bottom, Drag };

// Posted event numbers between threads; 1 and above are private events.
namespace posted {
inline constexpr int GainFocus = -1;  // bring to front, restore when minimized
inline constexpr int CloseWindow = -2;
inline constexpr int Refresh = 1023;  // the browses' private refresh
}  // namespace posted

struct Event {
  Event() = default;
  Event(EventKind k, std::string id = {}) : kind(k), control(std::move(id)) {}  // NOLINT

  EventKind kind = EventKind::None;
  std::string control;  // the control's id; "" for window events
  Key key = Key::None;
  Scroll scroll = Scroll::Up;
  int number = 0;    // posted number, thumb 0..100 of a drag
  char character = 0;  // Locate

  explicit operator bool() const { return kind != EventKind::None; }
  bool is(EventKind k, std::string_view id = {}) const { return kind == k && (id.empty() || control == id); }
  bool accepted(std::string_view id) const { return is(EventKind::Accepted, id); }
  bool selected(std::string_view id) const { return is(EventKind::Selected, id); }
  bool newSelection(std::string_view id) const { return is(EventKind::NewSelection, id); }
  bool alert(std::string_view id, Key k) const { return is(EventKind::AlertKey, id) && key == k; }
  bool timer() const { return kind == EventKind::Timer; }
  bool closing() const { return kind == EventKind::CloseWindow || kind == EventKind::CloseDown; }
  bool posted(int n) const { return kind == EventKind::Posted && number == n; }
};

}  // namespace qv::ui
