/*
 * Places controls by a running position: label moves down a row and beside stays on it, so a row
 * begins with its label, while ButtonRow moves right after each button.
 */
#include "common/formrows.h"

namespace qv {

namespace {
bool isText(const ui::Control& c) { return c.kind() == ui::ControlKind::Prompt || c.kind() == ui::ControlKind::String; }
}  // namespace

// y_ starts one step above top, so with the default grid the first label moves it from -7 to 8.
ui::Control& FieldRows::label(std::string id, std::string_view text) {
  y_ += grid_.step;
  return beside(where_.prompt(std::move(id), text), grid_.labelX, grid_.labelWidth);
}

ui::Control& FieldRows::beside(ui::Control& c, int x, int width) {
  return isText(c) ? c.at(x, y_ + 1, width, 10) : c.at(x, y_, width, 11);
}

ui::Control& ButtonRow::add(std::string id, std::string_view text, int width) {
  ui::Control& c = where_.button(std::move(id), text).at(x_, y_, width, 14);
  x_ += width + 4;
  return c;
}

ui::Control& helpButton(ui::Within where, int x, int y, std::string id) {
  return where.button(std::move(id), "").icon("help.ico").tip("Help").at(x, y, 16, 14);
}

}  // namespace qv
