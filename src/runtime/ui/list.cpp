/*
 * Parses a list's format into columns, keeps the loaded rows with their selection, turns cell
 * values into shown text and finds readable colours for a selected cell. The constructor and
 * format() both go through parseFormat, and shown() reads a row's cell together with its column.
 * Filling or clearing the rows raises fills_ and brings selected_ back within 0 to count(). Calls
 * number rows, columns and icons from 1, the vectors from 0.
 */
#include "runtime/ui/list.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <stdexcept>

#include "runtime/base/text.h"
#include "runtime/ui/window.h"

namespace qv::ui {

namespace {

// Red sits in the low byte, blue in the high one. The result runs from 0 for black to 1 for white;
// pure red, 0x0000ff, gives 0.2126.
double luminance(int colour) {
  auto channel = [](int v) {
    const double c = v / 255.0;
    return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
  };
  return 0.2126 * channel(colour & 0xff) + 0.7152 * channel((colour >> 8) & 0xff) +
         0.0722 * channel((colour >> 16) & 0xff);
}

// `colour` moved a share of the way to `target`, channel by channel.
int mix(int colour, int target, double share) {
  int out = 0;
  for (int shift : {0, 8, 16}) {
    // With a share from 0 to 1 each result stays a byte, so no channel spills into the next: 255
    // moved a quarter of the way to 0 is 191.25, rounded to 191.
    const int a = (colour >> shift) & 0xff, b = (target >> shift) & 0xff;
    out |= static_cast<int>(std::lround(a + (b - a) * share)) << shift;
  }
  return out;
}

}  // namespace

double contrastRatio(int colourA, int colourB) {
  double a = luminance(colourA), b = luminance(colourB);
  if (a < b) std::swap(a, b);
  return (a + 0.05) / (b + 0.05);
}

Colours selectedCellColours(const Colours& cell, int selectionText, int selectionBackground) {
  constexpr int kBlack = 0, kWhite = 0xffffff;
  Colours out;
  out.background = cell.selectedBackground != kDefaultColour ? cell.selectedBackground : selectionBackground;
  out.text = cell.selectedText != kDefaultColour ? cell.selectedText : selectionText;
  if (contrastRatio(out.text, out.background) < kReadableContrast) {
    // A coloured text keeps as much of its colour as reading allows; a
    // white or grey one becomes black (or white): a grey name would read as
    // an inactive member's.
    const int target = contrastRatio(kBlack, out.background) >= contrastRatio(kWhite, out.background) ? kBlack : kWhite;
    const int r = out.text & 0xff, g = (out.text >> 8) & 0xff, b = (out.text >> 16) & 0xff;
    const bool grey = r == g && g == b;
    int text = target;
    // Tries steps of 5% toward the target and keeps the first that reads. If none does, or the
    // text is grey, the target itself stands: the better of black and white reaches at least about
    // 4.58 on any background, above kReadableContrast.
    for (int step = 1; step < 20 && !grey; ++step)
      if (int c = mix(out.text, target, step / 20.0); contrastRatio(c, out.background) >= kReadableContrast) {
        text = c;
        break;
      }
    out.text = text;
  }
  out.selectedText = out.text;
  out.selectedBackground = out.background;
  return out;
}

namespace {

struct Reader {
  std::string_view s;
  std::size_t i = 0;
  bool done() const { return i >= s.size(); }
  char peek() const { return done() ? '\0' : s[i]; }
  [[noreturn]] void fail(const char* what) const {
    throw std::invalid_argument(std::string("list format: ") + what + " at " + std::to_string(i) + " in \"" +
                                std::string(s) + "\"");
  }
  int number() {
    if (!std::isdigit(static_cast<unsigned char>(peek()))) fail("a number expected");
    int n = 0;
    while (std::isdigit(static_cast<unsigned char>(peek()))) n = n * 10 + (s[i++] - '0');
    return n;
  }
  std::string until(char end) {
    std::size_t e = s.find(end, i);
    if (e == std::string_view::npos) fail("unclosed text");
    std::string t(s.substr(i, e - i));
    i = e + 1;
    return t;
  }
  // Without an alignment letter nothing is consumed and both outputs keep their values, so it can
  // also probe for an optional one. "R(-2)" gives Right with indent -2.
  bool alignment(Align& a, int& indent) {
    switch (std::toupper(static_cast<unsigned char>(peek()))) {
      case 'L': a = Align::Left; break;
      case 'R': a = Align::Right; break;
      case 'C': a = Align::Centre; break;
      case 'D': a = Align::Decimal; break;
      default: return false;
    }
    ++i;
    indent = 0;
    if (peek() == '(') {
      ++i;
      bool negative = peek() == '-';
      if (negative) ++i;
      indent = number() * (negative ? -1 : 1);
      if (peek() != ')') fail("')' expected");
      ++i;
    }
    return true;
  }
};

}  // namespace

std::vector<Column> parseFormat(std::string_view format) {
  std::vector<Column> cols;
  Reader r{format};
  while (!r.done()) {
    Column c;
    c.width = r.number();
    if (!r.alignment(c.align, c.indent)) r.fail("alignment L, R, C or D expected");
    bool headerAlignSet = false;
    // A digit starts the next column, since each begins with its width. Digits inside headers,
    // pictures and field numbers do not, because until takes those texts whole.
    while (!r.done() && !std::isdigit(static_cast<unsigned char>(r.peek()))) {
      char ch = r.s[r.i++];
      switch (ch) {
        case '|': c.rightBorder = true; break;
        case 'M': case 'm': c.resizable = true; break;
        case '*': c.coloured = true; break;
        case 'I': case 'i': c.icon = true; break;
        case '~':
          c.header = r.until('~');
          headerAlignSet = r.alignment(c.headerAlign, c.headerIndent);
          break;
        case '@':
          // The closing mark is dropped and the opening one put back: "@s30@" is kept as "@s30".
          c.picture = "@" + r.until('@');
          goto next;  // the picture ends the column
        case '#':
          r.until('#');  // a field number: rows here are given in column order
          break;
        default:
          break;  // styles the model does not use (underline, fixed, last on line ...)
      }
    }
  next:
    // A heading without its own alignment follows its column, except that decimal becomes right:
    // "44D(15)" gives a right-aligned heading with indent 15.
    if (!headerAlignSet) {
      c.headerAlign = c.align == Align::Decimal ? Align::Right : c.align;
      c.headerIndent = c.indent;
    }
    cols.push_back(std::move(c));
  }
  return cols;
}

List::List(Window& w, std::string id, std::string_view f) : Control(w, ControlKind::List, std::move(id)) {
  columns_ = parseFormat(f);
}

List& List::format(std::string_view f) {
  // parseFormat throws before anything is assigned, so a malformed format leaves the old columns
  // in place.
  columns_ = parseFormat(f);
  changed();
  return *this;
}

List& List::columnWidth(int column, int width) {
  if (column >= 1 && column <= static_cast<int>(columns_.size()) && width > 0) columns_[column - 1].width = width;
  changed();
  return *this;
}

List& List::autoColumnWidth(bool on) {
  autoWidth_ = on;
  changed();
  return *this;
}

List& List::fitColumn(int column) {
  if (column < 1 || column > static_cast<int>(columns_.size())) return *this;
  std::size_t widest = base::charCount(columns_[column - 1].header);
  for (int r = 1; r <= count(); ++r) widest = std::max(widest, base::charCount(base::clip(shown(r, column))));
  // A dialog unit is a quarter of an average character; 8 more for the
  // cell's margins.
  return columnWidth(column, static_cast<int>(widest) * 4 + 8);
}

void List::setRows(std::vector<Row> rows) {
  rows_ = std::move(rows);
  ++fills_;
  // The selection is kept by number, not by record: with row 8 selected, a refill of 5 rows
  // selects row 5, and an empty one gives 0.
  if (selected_ > count()) selected_ = count();
  if (selected_ == 0 && count() > 0 && !noSelection_) selected_ = 1;
  changed();
}

Row& List::add(std::vector<Value> values, std::string position) {
  Row r;
  for (auto& v : values) r.cell(std::move(v));
  r.position = std::move(position);
  rows_.push_back(std::move(r));
  ++fills_;
  if (selected_ == 0 && !noSelection_) selected_ = 1;
  changed();
  // The reference lasts only until rows_ next grows or is replaced, so finish with this row before
  // adding another.
  return rows_.back();
}

void List::clear() {
  rows_.clear();
  ++fills_;
  selected_ = 0;
  changed();
}

Row& List::row(int n) { return rows_.at(n - 1); }

List& List::select(int n) {
  // With 5 rows, 9 becomes 5 and 0 becomes 1, or stays 0 when noSelection_ is set.
  selected_ = count() == 0 ? 0 : n < 1 ? (noSelection_ ? 0 : 1) : n > count() ? count() : n;
  changed();
  return *this;
}

std::string List::shown(int row, int column) const {
  const Row& r = rows_.at(row - 1);
  // A bad row number has already thrown in at(), while a column outside the row's cells is merely
  // empty. A cell beyond the declared columns has no picture and goes through toText.
  if (column < 1 || column > static_cast<int>(r.cells.size())) return {};
  const Value& v = r.cells[column - 1].value;
  if (column <= static_cast<int>(columns_.size())) {
    const Column& c = columns_[column - 1];
    if (c.icon) {
      auto n = Binding::asInteger(v);
      if (n < 1) return {};
      return n <= static_cast<int>(icons_.size()) ? "[" + icons_[n - 1] + "]" : "[icon " + std::to_string(n) + "]";
    }
    return ui::format(v, c.picture);
  }
  return toText(v);
}

List& List::pageRows(int n) {
  pageRows_ = n;
  changed();
  return *this;
}

List& List::thumb(int stop) {
  thumb_ = stop < 0 ? 0 : stop > 100 ? 100 : stop;
  changed();
  return *this;
}

List& List::vcr(bool on) {
  vcr_ = on;
  changed();
  return *this;
}

List& List::noSelection(bool allowed) {
  noSelection_ = allowed;
  // Withdrawing the permission selects the first row if none was chosen; granting it leaves the
  // current selection alone.
  if (!allowed && selected_ == 0 && count() > 0) selected_ = 1;
  changed();
  return *this;
}

List& List::multiMark(bool on) {
  multiMark_ = on;
  changed();
  return *this;
}

List& List::icon(int n, std::string_view file) {
  if (n < 1) return *this;
  // Numbers may arrive in any order: setting icon 3 first leaves 1 and 2 as empty names, which
  // shown() gives as "[]".
  if (static_cast<int>(icons_.size()) < n) icons_.resize(n);
  icons_[n - 1] = std::string(file);
  changed();
  return *this;
}

}  // namespace qv::ui
