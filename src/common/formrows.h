// The shapes every placed window repeats, written once: fields in rows (a
// prompt at the left, its field at a column to its right, a row every 15
// units), a row of command buttons, and the help button.
//
//   FieldRows rows(w, {.labelWidth = 50, .fieldX = 60});
//   rows.label("?CAT:CatID:Prompt", "C&ategory No.");
//   rows.field(w.entry("?CAT:CatID", CAT.CatID, "@n3b"), 24).tip("Category number.");
//   rows.beside(w.prompt("?Range1to12", "(Range 1 to 12)"), 90, 60);
//   ButtonRow buttons(w, 60, 42);
//   buttons.add("?OK", "&OK").makeDefault();
//   buttons.add("?Cancel", "&Cancel");
//   helpButton(w, 154, 42);
//
// Each takes a window or a container of it (w.in("?General")).
#pragma once
#include <string>
#include <string_view>

#include "runtime/ui/window.h"

namespace qv {

struct RowGrid {
  int labelX = 8, labelWidth = 50;
  int fieldX = 60;
  int top = 8;    // the first row's fields
  int step = 15;  // from one row to the next
};

class FieldRows {
 public:
  FieldRows(ui::Within where, RowGrid grid) : where_(std::move(where)), grid_(grid), y_(grid.top - grid.step) {}
  // A prompt at the left of the next row.
  ui::Control& label(std::string id, std::string_view text);
  // A field in the field column of the row.
  ui::Control& field(ui::Control& c, int width) { return beside(c, grid_.fieldX, width); }
  // Another control on the row at x: texts sit a unit lower than fields,
  // so that their letters line up.
  ui::Control& beside(ui::Control& c, int x, int width);
  // Leaves `units` more between this row and the next.
  void gap(int units) { y_ += units; }
  int y() const { return y_; }

 private:
  ui::Within where_;
  RowGrid grid_;
  int y_;
};

// Command buttons side by side from x, 4 units apart.
class ButtonRow {
 public:
  ButtonRow(ui::Within where, int x, int y) : where_(std::move(where)), x_(x), y_(y) {}
  ui::Control& add(std::string id, std::string_view text, int width = 42);
  // Leaves `units` more before the next button.
  void gap(int units) { x_ += units; }

 private:
  ui::Within where_;
  int x_, y_;
};

// The small button with the help icon; pressed, it opens its window's help
// topic (ui::Window::helpTopic).
ui::Control& helpButton(ui::Within where, int x, int y, std::string id = "?Help");

}  // namespace qv
