// The list control: columns from a format string, one page of rows that
// the procedure loads from its view (each row keeps its record position),
// a scroll thumb of 100 stops and the selection.
//
// Format, per column: width in dialog units, alignment L R C D with an
// optional (indent), then modifiers: | right border, M resizable,
// * four colours per cell, I icon, and ~Header~ with its own alignment and
// indent, then @picture@. "80L(2)|M~Name~@s30@44D(15)|M*~Value~L(1)@n11.2-@".
#pragma once
#include <cstdint>
#include <string>
#include <type_traits>
#include <string_view>
#include <utility>
#include <vector>

#include "runtime/base/decimal.h"
#include "runtime/base/text.h"
#include "runtime/ui/control.h"
#include "runtime/ui/value.h"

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
  // A record's fields go in as they are: a text field as its text, a whole
  // number, a stored decimal as its value; the colours are optional.
  //   r.cell(TYP.MemberType).cell(TYP.SUBSCRIPTIONFEE, exempt ? red : ui::Colours{});
  Row& cell(Value v, Colours c = {}) {
    Cell& added = cells.emplace_back();
    added.value = std::move(v);
    added.colours = c;
    return *this;
  }
  // A text goes straight into the cell's own string: a list page fills a
  // score of them per row.
  template <std::size_t N>
  Row& cell(const base::FixedText<N>& text, Colours c = {}) {
    Cell& added = cells.emplace_back();
    std::get<std::string>(added.value) = text.str();
    added.colours = c;
    return *this;
  }
  template <class T>
    requires std::is_integral_v<T>
  Row& cell(T number, Colours c = {}) {
    return cell(Value(static_cast<std::int64_t>(number)), c);
  }
  template <int P, int S>
  Row& cell(const base::Dec<P, S>& amount, Colours c = {}) {
    return cell(Value(amount.value()), c);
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
  // Counts setRows(), add() and clear(): whoever set the rows knows by it
  // that they are still the ones it set.
  std::uint64_t fills() const { return fills_; }
  Row& row(int n);                     // 1-based

  // The selected row, 1-based; 0 when the list is empty (or, with
  // noSelection, when nothing is chosen).
  int selected() const { return selected_; }
  List& select(int n);
  // A list that may show no selected row: rows added leave it unselected
  // and select(0) takes the selection away. Otherwise a list with rows
  // always has one selected.
  bool noSelection() const { return noSelection_; }
  List& noSelection(bool allowed);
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
  // A list whose procedure pages it through a view (a browse) takes the
  // arrow and page keys as Scroll events; any other list holds all its rows
  // and the keys move its selection among them.
  bool paged() const { return paged_; }
  List& paged(bool on) {
    paged_ = on;
    return *this;
  }
  // Typed characters seek a row (a browse's locator): Locate events. A
  // list that does not refuses them aloud.
  bool locates() const { return locates_; }
  List& locates(bool on) {
    locates_ = on;
    return *this;
  }
  const std::vector<std::string>& icons() const { return icons_; }
  List& icon(int n, std::string_view file);  // icon n (1-based) of the list
  // Where the last left click fell: its column (1-based, 0 none) and its
  // distance from the cell's left edge in dialog units (a click on an icon).
  int clickedColumn() const { return clickColumn_; }
  int clickedX() const { return clickX_; }
  List& clicked(int column, int x) {
    clickColumn_ = column;
    clickX_ = x;
    return *this;
  }

 private:
  std::vector<Column> columns_;
  std::vector<Row> rows_;
  std::vector<std::string> icons_;
  std::uint64_t fills_ = 0;
  int selected_ = 0, pageRows_ = 10, thumb_ = 0, clickColumn_ = 0, clickX_ = 0;
  bool vcr_ = false, multiMark_ = false, autoWidth_ = false, noSelection_ = false, paged_ = false, locates_ = false;
};

}  // namespace qv::ui
