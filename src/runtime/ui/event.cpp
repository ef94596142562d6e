/*
 * Turns keys into names and back through one table indexed by the key's enum value.
 */
#include "runtime/ui/event.h"

#include <iterator>

namespace qv::ui {

namespace {
// Same order as Key: the assert below checks only the count, so two swapped names would still
// compile.
constexpr const char* kKeyNames[] = {
    "None", "Enter", "CtrlEnter", "Tab", "Escape", "Insert", "Delete", "Up", "Down", "PageUp", "PageDown",
    "Home", "End", "MouseLeft2", "MouseRight", "F1", "F2", "F3", "F4", "F5", "F6", "F7", "F8", "F9", "F10",
    "F11", "F12", "MouseLeft", "CtrlApostrophe", "CtrlGrave", "BackTab", "Left", "Right",
};
static_assert(std::size(kKeyNames) == static_cast<std::size_t>(Key::Right) + 1, "a name for every key");
}  // namespace

std::string_view keyName(Key k) { return kKeyNames[static_cast<int>(k)]; }

// The match is exact, case included; "None" and an unknown name give the same result.
Key keyFromName(std::string_view name) {
  for (int i = 0; i < static_cast<int>(std::size(kKeyNames)); ++i)
    if (name == kKeyNames[i]) return static_cast<Key>(i);
  return Key::None;
}

}  // namespace qv::ui
