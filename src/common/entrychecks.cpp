/*
 * Refuses names holding an apostrophe with a message box, and pads text with blanks to a field's
 * width.
 */
#include "common/entrychecks.h"

#include "runtime/base/text.h"
#include "runtime/ui/dialogs.h"

namespace qv {

bool RefusedApostrophe(std::string_view name, std::string_view what) {
  if (name.find('\'') == std::string_view::npos) return false;
  std::string text = "Please remove the APOSTROPHE in:  ";
  text += name;
  text += "||";
  text += what;
  text += " will be deleted, please ";
  text += "re-enter without an apostrophe.||Please also avoid using characters such as @#!:&;}]?<>~$ ";
  text += "etc.";
  ui::message(text, "Disallowed character...", ui::Icon::Cross);
  return true;
}

// Width is measured with charCount, not the byte size; "AB" at 5 gains three blanks, and longer
// text comes back uncut.
std::string Padded(std::string_view text, std::size_t width) {
  std::string s(text);
  for (std::size_t n = base::charCount(text); n < width; ++n) s += ' ';
  return s;
}

}  // namespace qv
