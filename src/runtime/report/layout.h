// A report declared as data: the page, its bands and the controls in them.
//
// Positions and sizes are thousandths of an inch (mm() converts layouts
// given in millimetres). Page header and page footer bands stand at their
// own place on the page; detail, group and summary bands flow down the body
// area, and a band narrower than the body area is placed beside the one
// before it while it fits (labels fill a sheet across, then down).
#pragma once
#include <cmath>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/report/value.h"

namespace qv::report {

constexpr int mm(double millimetres) { return static_cast<int>(millimetres * 1000.0 / 25.4 + (millimetres < 0 ? -0.5 : 0.5)); }

// Colours are numbers as the program keeps them: red + 256 x green + 65536 x blue.
constexpr std::uint32_t rgb(int r, int g, int b) {
  return static_cast<std::uint32_t>(r) + 256u * static_cast<std::uint32_t>(g) + 65536u * static_cast<std::uint32_t>(b);
}
inline constexpr std::uint32_t kBlack = 0;
inline constexpr std::uint32_t kNoFill = 0xFFFFFFFFu;

struct Font {
  std::string face = "Arial";  // as the layouts name it; mapped to an installed face when drawn
  double size = 10;            // points
  bool bold = false;
  bool italic = false;
  bool underline = false;
  bool strikeOut = false;
  std::uint32_t color = kBlack;
  friend bool operator==(const Font&, const Font&) = default;
};

struct Rect {
  int x = 0, y = 0, w = 0, h = 0;
  int right() const { return x + w; }
  int bottom() const { return y + h; }
  friend bool operator==(const Rect&, const Rect&) = default;
};

enum class ControlKind : std::uint8_t {
  String,      // fixed text
  Text,        // a value shown with a picture
  Memo,        // plain text that wraps in its width and grows its band
  RichText,    // HTML as the rich-text editor writes it; grows and flows across pages
  Line,        // from (x, y) to (x + w, y + h)
  Box,
  Check,       // a box, ticked when the value is non-zero
  Image,       // a picture file, stretched to the control
  PageNumber,  // the number of the page being printed
  PageCount,   // the number of pages of the finished report
};

enum class Align : std::uint8_t { Left, Right, Center };

// What a text wider than its box does. A text that fits prints as it is,
// whatever its fit.
enum class Fit : std::uint8_t {
  Cut,     // stays on its line and is cut at the box's edge
  Wrap,    // goes on over further lines; in a band that flows down the body
           // the band grows, and what stands under the text moves down
  Shrink,  // takes a smaller size, down to its smallest, and wraps at that
           // size; for the boxes of a fixed form, which cannot grow
  ShrinkCut,  // takes a smaller size, down to its smallest, and is cut at
              // that size; for lines at fixed steps, as on a label, where a
              // second line would run into the next
};
// The smallest size a shrinking text takes before it wraps or is cut, in
// points.
inline constexpr double kSmallestPrint = 7;

struct Control {
  ControlKind kind = ControlKind::String;
  std::string id;  // for run-time changes (optional)
  Rect at;         // relative to its band
  std::string text;     // String: the text; Image: the file
  base::Picture picture;  // Text, PageNumber, PageCount
  Source source;        // Text, Memo, RichText, Check
  int total = -1;       // Text: shows this total of the report instead of source
  Align align = Align::Left;
  // Else the band's font, else the report's. Rich text takes the face, size
  // and colour of a font set here over those written in the text.
  std::optional<Font> font;
  bool dashed = false;       // Line, Box
  int penWidth = 10;         // Line, Box, Check
  std::uint32_t color = kBlack;  // Line, Box
  std::uint32_t fill = kNoFill;  // Box
  // RichText: stays in its box; lines below it are left out, and the band
  // neither grows nor flows onto another page.
  bool keepsBox = false;
  // String, Text (not a total): else the band's.
  std::optional<Fit> fit;
  double smallest = kSmallestPrint;  // Fit::Shrink, Fit::ShrinkCut

  Control& named(std::string name) { id = std::move(name); return *this; }
  Control& withFont(Font f) { font = std::move(f); return *this; }
  Control& aligned(Align a) { align = a; return *this; }
  Control& dashedLine() { dashed = true; return *this; }
  Control& pen(int width) { penWidth = width; return *this; }
  Control& filled(std::uint32_t c) { fill = c; return *this; }
  Control& cutAtBox() { keepsBox = true; return *this; }
  Control& cuts() { fit = Fit::Cut; return *this; }
  Control& wraps() { fit = Fit::Wrap; return *this; }
  Control& shrinks(double smallestSize = kSmallestPrint) {
    fit = Fit::Shrink;
    smallest = smallestSize;
    return *this;
  }
  Control& shrinksThenCuts(double smallestSize = kSmallestPrint) {
    fit = Fit::ShrinkCut;
    smallest = smallestSize;
    return *this;
  }
};

Control fixedText(Rect at, std::string text);
Control textField(Rect at, Source source, base::Picture picture = {});
Control totalField(Rect at, int total, base::Picture picture = {});
Control memoField(Rect at, Source source);
Control richTextField(Rect at, Source source);
Control lineControl(Rect at);
Control boxControl(Rect at);
Control checkBox(Rect at, Source source);
Control imageControl(Rect at, std::string file);
Control pageNumberField(Rect at, base::Picture picture = {});
Control pageCountField(Rect at, base::Picture picture = {});

enum class BandKind : std::uint8_t { PageHeader, PageFooter, Detail, GroupHeader, GroupFooter, Summary };

struct Band {
  std::string name;
  BandKind kind = BandKind::Detail;
  // Page header and footer: the place on the page. Other bands: x is the
  // offset inside the body area, w its width (0: the body area's width),
  // h its height; y is not used.
  Rect at;
  std::optional<Font> font;
  bool pageBreakAfter = false;  // the next band starts a new page
  Fit fit = Fit::Cut;           // of its texts that name none of their own
  std::vector<Control> controls;

  Band& add(Control c) { controls.push_back(std::move(c)); return *this; }
};

// Group header and footer printed around the detail bands while the value
// of breakOn stays the same. Groups nest in the order they are declared,
// outermost first.
struct Group {
  Source breakOn;
  std::string header;  // band names, may be empty
  std::string footer;
};

enum class TotalKind : std::uint8_t { Count, Sum };
enum class TotalReset : std::uint8_t { Report, Page, Group };

// A total the engine keeps as bands print. A band counted by it adds to it
// before its own controls are filled, so a count shown on a detail band is
// 1 on the first line.
struct Total {
  TotalKind kind = TotalKind::Count;
  Source of;  // Sum: the value added
  TotalReset reset = TotalReset::Report;
  int group = 0;                   // TotalReset::Group: index into groups
  std::vector<std::string> bands;  // the bands that add to it; empty: every detail band

  static Total count(TotalReset reset = TotalReset::Report, int group = 0) {
    Total t;
    t.reset = reset;
    t.group = group;
    return t;
  }
  static Total sum(Source of, TotalReset reset = TotalReset::Report, int group = 0) {
    Total t = count(reset, group);
    t.kind = TotalKind::Sum;
    t.of = std::move(of);
    return t;
  }
};

struct ReportLayout {
  std::string title;
  int pageWidth = 8268;  // A4
  int pageHeight = 11693;
  bool landscape = false;  // swaps width and height
  Rect body;               // where detail bands flow
  Font font;               // the report's font
  std::vector<Band> bands;
  std::vector<Group> groups;
  std::vector<Total> totals;

  // Adds a band and returns it for adding controls.
  Band& addBand(std::string name, BandKind kind, Rect at);
  int addTotal(Total t) {
    totals.push_back(std::move(t));
    return static_cast<int>(totals.size()) - 1;
  }
  Band* band(std::string_view name);
  Control* control(std::string_view id);
  // The report's heading: the page header's fixed text in the largest font
  // (the first of equals); blank when the page header has no fixed text.
  std::string heading() const;
  // Gives every control of every band this font (a custom font for the
  // whole report).
  void setFontEverywhere(const Font& f);
  // Body area from page margins: between the page header (when it stands
  // at the top margin) and the page footer.
  void setMargins(int left, int top, int right, int bottom);
};

}  // namespace qv::report
