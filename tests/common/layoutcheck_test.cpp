// The check every printed report goes through: a text wider than its box,
// or running into another text of its band, is named; what only looks
// close (blanks of a right-aligned amount, texts of different bands, the
// next column) is not.
#include <gtest/gtest.h>

#include "runtime/report/engine.h"
#include "runtime/report/metrics.h"
#include "support/layoutcheck.h"

namespace qv::test {
namespace {

using namespace report;

std::vector<std::string> faultsOf(const std::vector<Control>& header, const std::vector<Control>& detail) {
  ReportLayout l;
  l.body = {500, 1000, 7000, 9000};
  Band& h = l.addBand("header", BandKind::PageHeader, {500, 500, 7000, 400});
  for (const Control& c : header) h.add(c);
  Band& d = l.addBand("detail", BandKind::Detail, {0, 0, 0, 200});
  for (const Control& c : detail) d.add(c);
  const FixedMetrics fixed;  // 10 points: 76 a character, 167 a line
  Report r(l, fixed);
  r.print("detail");
  r.print("detail");
  r.finish();
  return layoutFaults("Rpt_Sample", r.pages(), fixed);
}

TEST(LayoutCheck, NamesTextsThatDoNotFitOrRunIntoAnother) {
  struct Case {
    const char* what;
    std::vector<Control> header, detail;
    std::vector<std::string> faults;
  };
  const Case cases[] = {
      {"fits", {fixedText({0, 0, 800, 200}, "Name"), fixedText({800, 0, 800, 200}, "Type")},
       {textField({0, 0, 600, 200}, compute([] { return Value{std::string("      120.00 ")}; }), "@s13").aligned(Align::Right)},
       {}},
      {"wider than its box",
       {fixedText({0, 0, 1500, 200}, "Count/Name/Address/email")},
       {},
       {"report Rpt_Sample, page 1, band header: \"Count/Name/Address/email\" is wider than its box (333 thousandths "
        "of an inch beyond)"}},
      {"a box of no width may run on", {fixedText({0, 0, 0, 200}, "Count/Name/Address/email")}, {}, {}},
      {"overlapping in its band",
       {fixedText({0, 0, 0, 200}, "Process"), fixedText({500, 0, 800, 200}, "Comment")},
       {},
       {"report Rpt_Sample, page 1, band header: \"Process\" overlaps \"Comment\""}},
      {"another band's text, another line",
       {fixedText({0, 0, 600, 200}, "Name")},
       {fixedText({0, 0, 600, 200}, "Smith"), fixedText({700, 0, 600, 200}, "Jones")},
       {}},
      {"named once for all its lines", {},
       {fixedText({0, 0, 300, 200}, "Members")},
       {"report Rpt_Sample, page 1, band detail: \"Members\" is wider than its box (235 thousandths of an inch "
        "beyond)"}},
  };
  for (const Case& c : cases) EXPECT_EQ(faultsOf(c.header, c.detail), c.faults) << c.what;
}

}  // namespace
}  // namespace qv::test
