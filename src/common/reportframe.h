// The frame of a club report's page: "Report Created:" (or the style's own
// words) with the date and time of the run, the club's name, the report's
// title, the rule under the header and the page footer with its rule and
// page number, on A4 portrait.
// A report builds its bands through one and adds its own controls between
// the frame's parts, in the order it prints them:
//
//   PageFrame f(l, run);                       // the members' reports' places
//   Band& head = f.header(1100);
//   f.created(head);
//   f.clubName(head, {0, 280, f.width(), 220});
//   f.title(head, {0, 580, f.width(), 320}, "Phone Directory", {.size = 14, .color = kNavy});
//   f.rule(head, 1000);
//   f.pageNumber(f.footer(350), {0, 100, 1500, 200});
//   f.body(1600);                              // down to the footer
//
// Places are thousandths of an inch inside the frame's bands.
#pragma once
#include <optional>
#include <string>

#include "runtime/report/layout.h"

namespace qv {

class ReportRun;

inline constexpr int kA4Width = 8268;  // thousandths of an inch
inline constexpr int kA4Height = 11693;

// Where a frame stands on the page and how it shows the run's date and time.
struct FrameStyle {
  int left = 500, top = 400;
  int width = kA4Width - 1000;  // half-inch margins
  int bottom = 500;             // the margin under the page footer
  // The label before the run's date and time, then the date and the time.
  const char* createdText = "Report Created:";
  int createdWidth = 1300;
  int dateX = 1350, dateWidth = 1000;
  int timeX = 2400, timeWidth = 900;
  const char* datePicture = "@D17B";
  const char* timePicture = "@T7";
  int lineHeight = 200;
};

// The printed lists of the reference tables: a narrower frame, the date in
// figures and the time without a blank before AM or PM.
inline constexpr FrameStyle kListFrame{.left = 500,
                                       .top = 300,
                                       .width = 7250,
                                       .createdWidth = 1150,
                                       .dateX = 1200,
                                       .dateWidth = 1100,
                                       .timeX = 2350,
                                       .timeWidth = 1000,
                                       .datePicture = "@D06B",
                                       .timePicture = "@T3"};

class PageFrame {
 public:
  // jobName: the report's name in the printer's queue (the layout's title).
  PageFrame(report::ReportLayout& l, const ReportRun& run, const FrameStyle& style = {}, std::string jobName = {});

  int width() const { return style_.width; }

  // The page header band at the top margin, `height` deep.
  report::Band& header(int height);
  // The page footer band `height` deep, on the bottom margin or at `y`,
  // with a rule along its top.
  report::Band& footer(int height, std::optional<int> y = {});

  // "Report Created:" and the run's date and time, at the top of `band`;
  // or either half, for a header that puts something between them.
  void created(report::Band& band);
  void createdLabel(report::Band& band);
  void createdStamp(report::Band& band);
  void clubName(report::Band& band, report::Rect at, report::Align align = report::Align::Left);
  void title(report::Band& band, report::Rect at, std::string text, report::Font font,
             report::Align align = report::Align::Left);
  // A rule across the frame at `y`.
  void rule(report::Band& band, int y);
  void pageNumber(report::Band& band, report::Rect at, const char* picture = "@pPage <<<#p");
  // The footer of a report of the user's Select & Sort choice: `sortedBy`
  // with the order chosen, "Sort Status:" with the status or range chosen,
  // in small grey letters, and the page number at the right.
  report::Band& selectionFooter(const char* sortedBy = "Sorted by:");

  // The body from `y` down to the page footer (or the bottom margin), or
  // `height` deep.
  void body(int y);
  void body(int y, int height);

 private:
  report::ReportLayout& l_;
  const ReportRun& run_;
  FrameStyle style_;
  int footerHeight_ = 0;
};

}  // namespace qv
