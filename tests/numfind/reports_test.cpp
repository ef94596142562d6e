// The four register reports, the selection window and the empty cases.
#include <gmock/gmock.h>

#include <QGuiApplication>

#include "numfind_fixture.h"
#include "runtime/report/engine.h"
#include "runtime/report/paint.h"

namespace qv::numfind::testing {
namespace {

// Runs the register reports from the opening note to the recorded print, and tests the small
// layout with real fonts. print() takes one report through note, preview and printer dialog and
// returns its text, which the tests compare with goldens or search. The remaining tests leave that
// path early: a cancelled dialog, a missing register, no free numbers, or a preview closed from
// the selection window.
class ReportsTest : public NumfindTest {
 protected:
  void oneToFive() {
    registerOf({{1, "Free", 0}, {2, "Brown, Bob Mr", 1}, {3, "Free", 0}, {4, "Smith, Sue Mrs", 0}, {5, "Free", 0}});
  }
  // Runs the report through its note, the preview and the printer dialog;
  // the text of what was printed.
  std::string print(const std::string& procedure) {
    // Earlier output is dropped so that the count of one below covers this run alone.
    printed.clear();
    GLO.ChildWindowOpen = 1;
    start(procedure);
    EXPECT_TRUE(box());
    // An ASSERT cannot be used in a function that returns a value, so a missing box is reported
    // above and the function left here, before the box is dereferenced.
    if (!box()) return {};
    EXPECT_EQ(box()->caption, "Please note...");
    EXPECT_EQ(box()->text,
              "The numbers will relate to the date the file was |created NOT the date printed if different.||The file "
              "was created on 1/3/2026");
    answer("OK");
    EXPECT_FALSE(box()) << "the note comes once";
    d().window("PreviewReport");
    EXPECT_TRUE(d().press("?Print"));
    EXPECT_TRUE(d().question());
    if (!d().question()) return {};
    EXPECT_EQ(d().question()->caption, "Choose Printer");
    d().dialog("Office");
    EXPECT_EQ(GLO.ChildWindowOpen, 0);
    EXPECT_EQ(printed.size(), 1u);
    // Guards the index when nothing was printed; the caller then gets an empty text.
    return printed.empty() ? std::string() : printed[0].text;
  }
};

TEST_F(ReportsTest, Goldens) {
  oneToFive();
  for (const char* name : {"Rpt_RegisterLarge", "Rpt_RegisterLargeFree", "Rpt_RegisterSmall", "Rpt_RegisterSmallFree"}) {
    SCOPED_TRACE(name);
    test::expectGolden(name, print(name));
  }
}

// Over the longest name a register line holds, the fit check of every
// register report (support/layoutcheck.h) finds no text that runs out of its
// box or into another.
TEST_F(ReportsTest, EveryReportFitsTheLongestData) {
  // Needed before the first print, since the faults of all four reports are collected and examined
  // together at the end.
  printed.keepFaults();
  // Fifty characters is the length at which the build cuts a name, and W is a wide letter, so
  // these lines need about the most room.
  registerOf({{9997, "Free", 0}, {9998, std::string(50, 'W'), 1}, {9999, std::string(49, 'W') + "V", 0}});
  for (const char* name : {"Rpt_RegisterLarge", "Rpt_RegisterLargeFree", "Rpt_RegisterSmall", "Rpt_RegisterSmallFree"})
    EXPECT_FALSE(print(name).empty()) << name;
  EXPECT_THAT(printed.faults(), ::testing::IsEmpty());
}

TEST_F(ReportsTest, TheSmallReportStarsUsedNumbers) {
  oneToFive();
  std::string text = print("Rpt_RegisterSmall");
  std::vector<std::string> cells;
  // Stepping one character on keeps the next search from finding the same "detail" again.
  for (std::size_t at = 0; (at = text.find("detail", at)) != std::string::npos; ++at) {
    const std::size_t end = text.find('\n', at);
    std::string line = text.substr(at, end - at);
    // The cell is the last word of the line. Without a space rfind gives npos, and npos + 1 wraps
    // to 0, so the whole line "detail" is taken and then skipped below.
    std::string cell = line.substr(line.rfind(' ') + 1);
    if (!cell.empty() && cell != "detail") cells.push_back(cell);
  }
  // The star comes before its number. 4 is inactive but has a name, so it is starred like 2.
  EXPECT_EQ(cells, (std::vector<std::string>{"1", "*", "2", "3", "*", "4", "5"}));
}

TEST_F(ReportsTest, CancellingThePrinterDialogPrintsNothing) {
  oneToFive();
  start("Rpt_RegisterLarge");
  answer("OK");
  d().window("PreviewReport");
  d().press("?Print");
  // The false cancels the dialog; the report must then end without leaving its window open.
  d().dialog("", false);
  EXPECT_TRUE(printed.empty());
  EXPECT_EQ(d().find("Rpt_RegisterLarge"), nullptr);
}

TEST_F(ReportsTest, AMissingRegisterHasNothingToPrint) {
  GLO.ChildWindowOpen = 1;
  start("Rpt_RegisterSmall");
  ASSERT_TRUE(box());
  EXPECT_EQ(box()->caption, "No records to print!");
  EXPECT_EQ(box()->text, "Please [Close] the report selection window then |click on the [Create Register File] button.");
  answer("OK");
  EXPECT_EQ(d().find("PreviewReport"), nullptr);
  EXPECT_EQ(GLO.ChildWindowOpen, 0);
}

TEST_F(ReportsTest, FreeOnlyWithoutFreeNumbersEndsWithoutAWord) {
  registerOf({{1, "A, B", 1}});
  start("Rpt_RegisterLargeFree");
  // Not even the note about the file date appears, because no line passes the filter.
  EXPECT_FALSE(box());
  EXPECT_EQ(d().find("PreviewReport"), nullptr);
  EXPECT_TRUE(printed.empty());
}

TEST_F(ReportsTest, TheSelectionStartsReportsAndStaysOpen) {
  oneToFive();
  start("RptSelection");
  ui::Window& w = d().window("RptSelection");
  EXPECT_EQ(w.title(), "Report Selection window");
  start("RptSelection");
  int open = 0;
  for (ui::Window* x : d().windows()) open += x->procedure() == "RptSelection";
  EXPECT_EQ(open, 1);
  d().window("RptSelection");
  d().press("?SmallFreeOnly");
  ASSERT_TRUE(box());
  EXPECT_EQ(box()->caption, "Please note...");
  EXPECT_NE(d().find("RptSelection"), nullptr);
  answer("OK");
  d().window("PreviewReport");
  d().close();
  EXPECT_EQ(d().find("PreviewReport"), nullptr);
  // Set again here, since a finished report clears the flag too; the zero below then belongs to
  // the selection window.
  GLO.ChildWindowOpen = 1;
  d().window("RptSelection");
  d().press("?Close");
  EXPECT_EQ(d().find("RptSelection"), nullptr);
  EXPECT_EQ(GLO.ChildWindowOpen, 0);
}

// With the installed fonts: a full register of 9,999 numbers on A4.
TEST_F(ReportsTest, TheSmallLayoutHolds871NumbersAPage) {
  // QGuiApplication keeps references to argc and argv, so they are declared before it and outlive
  // it.
  int argc = 1;
  char name[] = "test";
  char* argv[] = {name};
  std::unique_ptr<QGuiApplication> app;
  // Qt allows one application object per process, so an existing one is used.
  if (!QGuiApplication::instance()) app = std::make_unique<QGuiApplication>(argc, argv);
  db::File<UNUSED> UNU;
  std::string star;
  // Real font metrics in place of the fixture's fixed ones; they need the application object
  // above.
  report::QtMetrics fonts;
  report::Report r(smallLayout(UNU, star, true), fonts);
  // The layout is bound to UNU and star, so both are set before each print.
  for (int n = 1; n <= 9999; ++n) {
    UNU.MemberNumber = n;
    star = n % 2 ? "*" : "";
    r.print("detail");
  }
  r.finish();
  // Eleven pages of 871 hold 9,581 numbers; the other 418 go on a twelfth.
  EXPECT_EQ(r.pages().size(), 12) << "871 to a page";
  const std::string text = report::renderText(r.pages());
  EXPECT_NE(text.find("1 detail"), std::string::npos);
  const std::string pdf = dir_ + "/small.pdf";
  ASSERT_TRUE(report::writePdf(r.pages(), pdf));
  std::ifstream in(pdf, std::ios::binary);
  std::string head(4, '\0');
  in.read(head.data(), 4);
  EXPECT_EQ(head, "%PDF");
}

}  // namespace
}  // namespace qv::numfind::testing
