// Rpt_LabelTypes: every label layout on one line with its sizes, to compare
// with the label stock.
#include <string>

#include "common/reportframe.h"
#include "common/reportrun.h"
#include "data/letters.h"
#include "data/use.h"
#include "letters/templates.h"
#include "runtime/fiber/thread.h"
#include "runtime/report/layout.h"

namespace qv {

namespace {

using namespace report;

constexpr int kLine = 200;
constexpr int kTypeWidth = 2300;
constexpr int kColumn = 700;  // each size column, its unit included
constexpr int kUnit = 260;    // "cm", "mm"
// This list has always said "created" in small letters.
constexpr FrameStyle kLabelTypesFrame{.createdText = "Report created:"};

ReportLayout labelTypesLayout(const ReportRun& run, Labels& LAB) {
  ReportLayout l;
  PageFrame frame(l, run, kLabelTypesFrame, "Labels");
  const int width = frame.width();
  Band& head = frame.header(1300);
  frame.created(head);
  frame.clubName(head, {0, 250, width, kLine});
  frame.title(head, {0, 500, width, 320}, "Label types", {.size = 14, .bold = true});
  frame.rule(head, 880);
  const std::pair<const char*, const char*> headings[] = {{"Page", "Width"},  {"Page", "Height"}, {"Label", "Width"},
                                                          {"Label", "Height"}, {"Top", "Margin"},  {"Left", "Margin"},
                                                          {"Font", "Size"}};
  head.add(fixedText({0, 1050, kTypeWidth, kLine}, "Type").withFont({.bold = true}));
  int x = kTypeWidth;
  for (auto [top, bottom] : headings) {
    head.add(fixedText({x, 920, kColumn, kLine}, top).withFont({.bold = true}).aligned(Align::Center));
    head.add(fixedText({x, 1100, kColumn, kLine}, bottom).withFont({.bold = true}).aligned(Align::Center));
    x += kColumn;
  }
  Band& foot = frame.footer(350);
  foot.add(fixedText({width - 1300, 100, 500, kLine}, "Page"));
  frame.pageNumber(foot, {width - 750, 100, 700, kLine}, "@n4");
  frame.body(1800);

  // The type's description across the whole line (it may be 60 characters
  // long), its sizes on the line under it.
  Band& d = l.addBand("detail", BandKind::Detail, {0, 0, 0, 480});
  // A long description or a wide size takes a smaller size to stay on its
  // line.
  d.fit = Fit::Shrink;
  d.add(textField({0, 0, width, kLine}, bound(LAB.LabelType), "@s60"));
  const std::pair<const base::Dec<5, 2>*, const char*> sizes[] = {
      {&LAB.PAGEWIDTH, "cm"},  {&LAB.PAGEHEIGHT, "cm"}, {&LAB.LABELWIDTH, "cm"},
      {&LAB.LABELHEIGHT, "cm"}, {&LAB.TOPMARGIN, "mm"},  {&LAB.LEFTMARGIN, "mm"}};
  x = kTypeWidth;
  for (auto [size, unit] : sizes) {
    d.add(textField({x, kLine, kColumn - kUnit - 30, kLine}, bound(*size), "@n-7.2").aligned(Align::Right));
    d.add(fixedText({x + kColumn - kUnit - 10, kLine, kUnit, kLine}, unit));
    x += kColumn;
  }
  d.add(textField({x, kLine, kColumn - kUnit - 30, kLine}, bound(LAB.FONTSIZE), "@n3").aligned(Align::Right));
  d.add(lineControl({0, 440, width, 0}));
  return l;
}

}  // namespace

void Rpt_LabelTypes(fiber::Thread& t) {
  auto& LAB = use<Labels>(t);
  ReportRun run(t, "Rpt_LabelTypes", LAB);
  run.layout = [&] { return labelTypesLayout(run, LAB); };
  run.order = {.key = &Labels::Type};
  run.summaryBand.clear();
  run.run();
}

}  // namespace qv
