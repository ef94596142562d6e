// The list control: columns from a format string, one page of rows that
// the procedure loads from its view (each row keeps its record position),
// a scroll thumb of 100 stops and the selection.
//
// Format, per column: width in dialog units, alignment L R C D with an
// optional (indent), then modifiers: | right border, M resizable,
// * four colours per cell, I icon, and ~Header~ with its own alignment and
// indent, then @picture@. "80L(2)|M~Name~@s30@44D(15)|M*~Value~L(1)@n11.2-@".
#pragma once
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "runtime/ui/control.h"

namespace qv::ui {

enum class Align { Left, Right, Centre, Decimal };

struct Column {
  int width = 0;
  Align align = Align::Left;
  int indent = 0;
  std::string header;
  Align headerAlign = Align::Left;
  int headerIndent = 0;
  std::string picture;
  bool rightBorder = false, resizable = false, coloured = false, icon = false;
};
// Throws std::invalid_argument on a malformed format.
std::vector<Column> parseFormat(std::string_view format);

// A cell of an icon column (I) holds the number of the list's icon, 0 = none.
struct Cell {
  Value value;
  Colours colours;
};

// Lowest contrast a text keeps against its background (the ratio of their
// relative luminances, 1 to 21): readable for text of any size.
inline constexpr double kReadableContrast = 4.5;
double contrastRatio(int colourA, int colourB);
// The colours a cell shows on the selected row, for every list: the
// selection's colours (they win over the row's own background), or the
// selected colours the cell names; a text that would not read against
// that background darkens until it does (lightens on a dark background).
Colours selectedCellColours(const Colours& cell, int selectionText, int selectionBackground);

struct Row {
  // Appends a cell (filled in place: a braced Cell pushed into the vector
  // sets off a false "may be used uninitialized" from the compiler).
  Row& cell(Value v, Colours c = {}) {
    Cell& added = cells.emplace_back();
    added.value = std::move(v);
    added.colours = c;
    return *this;
  }
  std::vector<Cell> cells;
  std::string position;  // where the procedure finds the record again
  bool marked = false;   // multi-mark lists
};

class List : public Control {
 public:
  List(Window& w, std::string id, std::string_view format);

  const std::vector<Column>& columns() const { return columns_; }
  List& format(std::string_view f);
  // The user dragged a resizable column's divider (or sized it to its contents).
  List& columnWidth(int column, int width);

  // Automatic column width: a double click on a resizable column's divider
  // fits that column to its widest loaded entry (fitColumn). Off, the
  // double click does nothing.
  bool autoColumnWidth() const { return autoWidth_; }
  List& autoColumnWidth(bool on);
  // Makes column (1-based) as wide as the widest of its heading and the
  // loaded rows' texts, at 4 dialog units a character plus a margin.
  List& fitColumn(int column);

  // The page of rows. add() appends one row of plain values.
  const std::vector<Row>& rows() const { return rows_; }
  int count() const { return static_cast<int>(rows_.size()); }
  void setRows(std::vector<Row> rows);
  Row& add(std::vector<Value> values, std::string position = {});
  void clear();
  void changedRows() { changed(); }  // after editing rows() in place through row()
  Row& row(int n);                     // 1-based

  // The selected row, 1-based; 0 when the list is empty.
  int selected() const { return selected_; }
  List& select(int n);
  // The text of a cell as the list shows it.
  std::string shown(int row, int column) const;

  // How many rows the page shows (the renderer reports its height).
  int pageRows() const { return pageRows_; }
  List& pageRows(int n);
  int thumb() const { return thumb_; }  // 0..100
  List& thumb(int stop);
  bool vcr() const { return vcr_; }
  List& vcr(bool on);  // navigation buttons: first, page up, up, down, page down, last
  bool multiMark() const { return multiMark_; }
  List& multiMark(bool on);
  const std::vector<std::string>& icons() const { return icons_; }
  List& icon(int n, std::string_view file);  // icon n (1-based) of the list

 private:
  std::vector<Column> columns_;
  std::vector<Row> rows_;
  std::vector<std::string> icons_;
  int selected_ = 0, pageRows_ = 10, thumb_ = 0;
  bool vcr_ = false, multiMark_ = false, autoWidth_ = false;
};

}  // namespace qv::ui
