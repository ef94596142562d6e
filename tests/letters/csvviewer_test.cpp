// The CSV viewer's save and close, its search and print, the field
// selection window's rules, and the description pages against their goldens.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "common/codes.h"
#include "csv_fixture.h"
#include "common/reportrun.h"
#include "runtime/report/metrics.h"
#include "runtime/report/pages.h"
#include "support/golden.h"
#include "support/layoutcheck.h"
#include "support/printed.h"

namespace qv::csvtest {
namespace {

// Drives the CSV windows as a user would, from an export through the viewer to the saved copy, the
// deleted file or the printed description page. The viewer tests share one path: toViewer runs an
// export and answers its boxes, saveAs makes a copy, and Close then asks what the state of the
// file calls for. The field window tests read the choices back from the GLO fields that the window
// sets. The page tests build on the viewer's fixture and compare printed text with goldens, so a
// change to the seeded members can change those goldens too.
class ViewerTest : public CsvTest {
 protected:
  void SetUp() override {
    CsvTest::SetUp();
    test::seedTypes({{"Full", "120"}});
    test::seedMembers({{.id = 1, .number = 10, .last = "Bloggs", .first = "Joe", .middle = "J", .salutation = "Mr",
                        .address = "1 Main St", .city = "Tessmere", .zip = "9010", .email = "joe@b.nz"},
                       {.id = 2, .number = 11, .last = "Brown", .first = "Ann", .email = "ann@x.nz"}});
  }
  // The boxes must be answered in this order: the email export asks about a header before its
  // count message, the other kinds used here do not. An ASSERT that fails here ends just this
  // helper, and the calling test goes on.
  void toViewer(CsvKind kind) {
    startExport(kind);
    if (kind == CsvKind::Email) expectCaption("Add a header record?", "No");
    ASSERT_TRUE(box());
    answer("OK");
    ASSERT_TRUE(isOpen("Win_ViewCSVFile"));
    driver_.window("Win_ViewCSVFile");
  }
  // Save as `name` in the test's folder; true when the copy worked.
  bool saveAs(const std::string& path) {
    driver_.window("Win_ViewCSVFile");
    EXPECT_TRUE(driver_.press("?Saveas"));
    EXPECT_TRUE(driver_.dialog(path));
    auto b = box();
    // No box at all counts as a failed save, and there is nothing to answer.
    if (!b) return false;
    const bool saved = b->caption == "File saved...";
    // OK is given to the success box and the error box alike, so the viewer can be used again
    // after a failed save.
    answer("OK");
    return saved;
  }
};

TEST_F(ViewerTest, SavingKeepsTheFileAndOffersThePage) {
  toViewer(CsvKind::MailMerge);
  ASSERT_TRUE(saveAs(dir_ + "/kept"));  // ".csv" is added
  EXPECT_EQ(GLO.SAVEDCSVFILEPATH.str(), dir_ + "/kept.csv");
  EXPECT_EQ(file("kept.csv"), file("merge.csv"));
  driver_.window("Win_ViewCSVFile");
  driver_.press("?Close");
  // Once a copy is saved, Close does not ask about saving; the page offer is the first box, and
  // Skip closes the viewer and leaves the exported file in place.
  expectBox("CSV file report...", "Print a single page report about this file?||Recommended as it can be very helpful.",
            "Skip");
  EXPECT_FALSE(isOpen("Win_ViewCSVFile"));
  EXPECT_TRUE(exists("merge.csv"));
  EXPECT_EQ(GLO.COUNT, 0);
}

TEST_F(ViewerTest, NoAfterAFailedSaveDeletesAndOffersNothing) {
  toViewer(CsvKind::Export);
  // The folder does not exist, so the copy fails and the file still counts as unsaved when the
  // viewer closes.
  EXPECT_FALSE(saveAs(dir_ + "/missing/folder/x.csv"));
  EXPECT_TRUE(driver_.asked().back().starts_with("Error...: Problem saving? ")) << driver_.asked().back();
  driver_.window("Win_ViewCSVFile");
  driver_.press("?Close");
  // Answering No is what removes export.csv. A file that is gone needs no description, so no
  // second box follows.
  expectBox("File not saved?", "Do you want to save this file?", "No");
  EXPECT_FALSE(box());  // no page offered
  EXPECT_FALSE(exists("export.csv"));
}

TEST_F(ViewerTest, TheEmailFileHasNoPage) {
  toViewer(CsvKind::Email);
  ASSERT_TRUE(saveAs(dir_ + "/mail.CSV"));
  driver_.window("Win_ViewCSVFile");
  driver_.press("?Close");
  // The same steps with a mail merge file would bring up the page offer here; for the email file
  // the viewer closes at once.
  EXPECT_FALSE(box());
  EXPECT_FALSE(isOpen("Win_ViewCSVFile"));
  EXPECT_TRUE(exists("exprtm.csv"));
}

TEST_F(ViewerTest, FindWrapsAtEitherEnd) {
  toViewer(CsvKind::Email);  // two lines: Joe Bloggs, Ann Brown
  auto find = [&](const char* text, const char* direction) {
    driver_.window("Win_ViewCSVFile");
    EXPECT_TRUE(driver_.press("?Find"));
    driver_.window("Win_SearchText");
    EXPECT_TRUE(driver_.set("?FindWhat", text));
    // A search down presses no direction and so relies on the window opening with Down chosen.
    if (std::string(direction) == "Up") { EXPECT_TRUE(driver_.press("?Up")); }
    EXPECT_TRUE(driver_.press("?Find"));
  };
  const auto& list = driver_.window("Win_ViewCSVFile");
  (void)list;
  // The search begins after the selected line. Row 1 holds Bloggs and is selected, so the end is
  // met first, and Yes carries on from the top to row 1.
  find("bloggs", "Down");  // from the first line: on to the end, then round
  ASSERT_TRUE(box());
  EXPECT_NE(box()->text.find("The end of the viewed file was encountered."), std::string::npos);
  answer("Yes");
  EXPECT_EQ(driver_.window("Win_ViewCSVFile").list("?List").selected(), 1);
  // From row 1 upwards there is nothing left, so the beginning is met, and Yes carries on from the
  // bottom to row 2.
  find("brown", "Up");
  ASSERT_TRUE(box());
  EXPECT_NE(box()->text.find("The beginning of the viewed file was encountered."), std::string::npos);
  answer("Yes");
  EXPECT_EQ(driver_.window("Win_ViewCSVFile").list("?List").selected(), 2);
}

// A line of 394 characters is shown, found and printed whole; a search for
// what no line holds asks at each end until the answer is No.
TEST_F(ViewerTest, LongLinesWholeAndASearchThatFindsNothingAsksUntilNo) {
  const std::string tail = ",\"Full\",120.00,10";
  // The 13 are the characters around the x's that are not in the tail: 12 before them and the
  // closing quote. With a tail of 17 that leaves 364 x's, and 120.00 starts at the 386th
  // character.
  const std::string longLine = "\"Mr\",\"Joe\",\"" + std::string(394 - 13 - tail.size(), 'x') + "\"" + tail;
  ASSERT_EQ(longLine.size(), 394u);
  std::ofstream(dir_ + "/merge.csv", std::ios::binary) << "\"Ms\",\"Ann\",\"Brown\"\r\n" << longLine << "\r\n";
  test::PrintedReports printed;
  // The viewer is started without an export here, so the kind has to be set first: it decides that
  // merge.csv is the file to show.
  GLO.CSVKind = CsvKind::MailMerge;
  driver_.start("Win_ViewCSVFile");
  auto& viewer = driver_.window("Win_ViewCSVFile");
  EXPECT_EQ(viewer.list("?List").shown(2, 1), longLine);
  auto find = [&](const char* text) {
    driver_.window("Win_ViewCSVFile");
    EXPECT_TRUE(driver_.press("?Find"));
    driver_.window("Win_SearchText");
    EXPECT_TRUE(driver_.set("?FindWhat", text));
    EXPECT_TRUE(driver_.press("?Find"));
  };
  find("120.00");  // past the 255th character
  EXPECT_FALSE(box());
  EXPECT_EQ(viewer.list("?List").selected(), 2);
  find("Nowhere");
  // Each Yes starts another pass that meets the end again, so the same question has to come back
  // every time.
  for (int round = 0; round < 4; ++round) {
    ASSERT_TRUE(box()) << "round " << round;
    EXPECT_NE(box()->text.find("The end of the viewed file was encountered."), std::string::npos);
    answer("Yes");
  }
  // Caption and text are taken from the box itself, so this call serves to answer No. The
  // selection must stay on row 2, where the last successful search left it.
  expectBox(box()->caption, box()->text, "No");
  EXPECT_FALSE(box());
  EXPECT_EQ(viewer.list("?List").selected(), 2);

  driver_.window("Win_ViewCSVFile");
  ASSERT_TRUE(driver_.press("?Print"));
  ASSERT_EQ(printed.size(), 1u);
  // The rows of the long line, put back together, are the line.
  std::istringstream pages(printed[0].text);
  std::string row, printedLines;
  int rows = 0;
  for (std::string line; std::getline(pages, line); ++rows) {
    // "page band x y text"
    std::size_t at = 0;
    // Steps past four spaces and no further, so spaces inside the text survive: in "1 2 3 4 ab c"
    // the position goes 2, 4, 6, 8 and leaves "ab c".
    for (int field = 0; field < 4; ++field) at = line.find(' ', at) + 1;
    printedLines += line.substr(at);
  }
  // Two rows would mean one for each line of the file; more than two shows that the long line was
  // wrapped.
  EXPECT_GT(rows, 2);
  EXPECT_EQ(printedLines, "\"Ms\",\"Ann\",\"Brown\"" + longLine);
  closeViewerUnsaved();
}

// The viewer's Print goes through the layout check as every printed report
// does: its pages are laid out again with the check's fonts, so the long
// line wraps where those fonts need it to and no row runs past the page.
TEST_F(ViewerTest, PrintIsLaidOutAgainForTheLayoutCheck) {
  // Only the width is doubled. Ascent and height stay as they are, so extra rows can come from
  // wrapping alone.
  struct Wider final : report::FontMetrics {  // twice the fixed width
    report::FixedMetrics fixed;
    int ascent(const report::Font& f) const override { return fixed.ascent(f); }
    int height(const report::Font& f) const override { return fixed.height(f); }
    int width(const report::Font& f, std::string_view text) const override { return 2 * fixed.width(f, text); }
  } wider;
  report::FixedMetrics fixed;
  std::ofstream(dir_ + "/merge.csv", std::ios::binary) << std::string(394, 'x') << "\r\n";
  test::PrintedReports printed;
  setReportMetrics(&fixed);
  std::vector<std::string> checked, faults;
  int checkedRows = 0;
  // The check hands over the pages as laid out with the wider fonts. Their operations are counted
  // here to be compared with the rows that were really printed.
  setReportLayoutCheck(&wider, [&](const std::string& report, const report::PageQueue& pages) {
    checked.push_back(report);
    faults = test::layoutFaults(report, pages, wider);
    for (int p = 0; p < pages.size(); ++p) checkedRows += static_cast<int>(pages.page(p).ops.size());
  });
  GLO.CSVKind = CsvKind::MailMerge;
  driver_.start("Win_ViewCSVFile");
  driver_.window("Win_ViewCSVFile");
  ASSERT_TRUE(driver_.press("?Print"));
  // The metrics are a local of this test, so the pointer to them has to be taken back before the
  // test ends.
  setReportMetrics(nullptr);
  ASSERT_EQ(printed.size(), 1u);
  EXPECT_EQ(checked, std::vector<std::string>{"Win_ViewCSVFile"});
  // The message is built only when the check fails, so front() is not reached on an empty list.
  EXPECT_TRUE(faults.empty()) << faults.front();
  const auto printedRows = std::count(printed[0].text.begin(), printed[0].text.end(), '\n');
  EXPECT_GT(printedRows, 1);
  EXPECT_GT(checkedRows, printedRows) << "wrapped again for the wider fonts";
  closeViewerUnsaved();
}

class FieldWindowTest : public CsvTest {
 protected:
  void open() {
    driver_.start("WIN_CSVselectFields");
    driver_.window("WIN_CSVselectFields");
  }
  // One digit for each choice, in the order number, type, last name, first name, title, initials,
  // formatted name, address, then a slash and the name format. "10111100/0" is thus the number and
  // the four separate name parts, with format 0.
  std::string ticks() const {
    return std::to_string(GLO.MEMBERNUMBERCSV) + std::to_string(GLO.MEMBERTYPECSV) + std::to_string(GLO.LASTNAMECSV) +
           std::to_string(GLO.FIRSTNAMECSV) + std::to_string(GLO.SALUTATIONCSV) + std::to_string(GLO.MIDDLENAMECSV) +
           std::to_string(GLO.FORMATNAME) + std::to_string(GLO.ADDRESSCSV) + "/" + GLO.NAMEFORMATCSV.str();
  }
};

TEST_F(FieldWindowTest, PresetsAndTheNameAndAddressRules) {
  test::seedMembers({{.id = 1, .number = 10, .last = "Bloggs", .first = "Joe"}});
  GLO.NAMEFORMATCSV = "0";
  open();
  EXPECT_EQ(ticks(), "10111100/0");
  EXPECT_TRUE(driver_.current()["?GLO:NAMEFORMATCSV"].hidden());
  driver_.press("?Useaformattedname");
  // Ticking the formatted name turns off the four separate name parts, turns on number and type,
  // and moves the format from 0 to 1.
  EXPECT_EQ(ticks(), "11000010/1");
  EXPECT_TRUE(driver_.current()["?LastName"].hidden());
  EXPECT_FALSE(driver_.current()["?GLO:NAMEFORMATCSV"].hidden());
  driver_.press("?Address");
  // The address allows only the formatted name beside it: number and type go off, and the format
  // becomes 4.
  EXPECT_EQ(ticks(), "00000011/4");
  // Unticking the formatted name while the address stays is refused.
  driver_.press("?Useaformattedname");
  expectBox("Invalid..", "Formatted name must be used if 'Address' selected", "OK");
  EXPECT_EQ(ticks(), "00000011/4");
  // The address counts as a choice: Continue asks nothing and the export runs.
  driver_.press("?Continue");
  expectBox("Process complete...", "1 members total in this file.", "OK");
  EXPECT_FALSE(isOpen("WIN_CSVselectFields"));
  closeViewerUnsaved();
}

TEST_F(FieldWindowTest, ContinueChecksForSomethingAndTheMemberNumber) {
  open();
  // These five are ticked when the window opens, so one press on each leaves nothing chosen.
  for (const char* id : {"?MemberNumber", "?LastName", "?FirstName", "?MembersTitle", "?MembersInitials"})
    driver_.press(id);
  EXPECT_EQ(ticks(), "00000000/");
  driver_.press("?Continue");
  expectBox("Nothing to do...", "No member details selected?", "OK");
  EXPECT_TRUE(isOpen("WIN_CSVselectFields"));
  driver_.window("WIN_CSVselectFields");
  driver_.press("?LastName");
  driver_.press("?Continue");
  // Include ticks the member number but does not start the export; the window stays open for
  // another Continue.
  expectCaption("No Member Number?", "Include");
  EXPECT_EQ(GLO.MEMBERNUMBERCSV, 1);
  EXPECT_TRUE(isOpen("WIN_CSVselectFields"));
}

class PagesTest : public ViewerTest {
 protected:
  // Fixed metrics replace the report fonts so that the line breaks, and with them the goldens, do
  // not depend on the fonts of the machine.
  void SetUp() override {
    ViewerTest::SetUp();
    setReportMetrics(&metrics_);
    defaults().USERNOTWANTPREVIEW = 1;
    GLO.REPORTSORTMSG1 = "Active Members Only";
    GLO.REPORTSORTMSG2 = "Member Name.";
  }
  void TearDown() override {
    // The metrics are a member of this fixture, so the shared pointer is cleared while they still
    // exist.
    setReportMetrics(nullptr);
    ViewerTest::TearDown();
  }
  std::string page(CsvKind kind) {
    // The receipts export runs through its own procedure and asks about a header, which toViewer
    // does not answer for this kind.
    if (kind == CsvKind::SubsReceipts) {
      startExport(kind, "ProcessSubReceiptsCSV");
      expectBox("Header?", "Add a file header record?", "Yes");
    } else {
      toViewer(kind);
    }
    EXPECT_TRUE(saveAs("/tmp/saved.csv"));
    driver_.window("Win_ViewCSVFile");
    driver_.press("?Close");
    expectCaption("CSV file report...", "Print");
    // The printer is asked for only if a question is open, so both cases pass.
    if (driver_.question()) { EXPECT_TRUE(driver_.dialog("Office")); }
    EXPECT_EQ(GLO.SAVEDCSVFILEPATH.str(), "");
    EXPECT_EQ(GLO.COUNT, 0);
    // The job list grows with each page printed in a test, so the last job is the one just made.
    // With no job the empty text fails against the golden instead of reading past the list.
    return printed.empty() ? std::string() : printed.jobs().back().text;
  }
  report::FixedMetrics metrics_;
  test::PrintedReports printed;
};

TEST_F(PagesTest, EachPageMatchesItsGolden) {
  GLO.MEMBERNUMBERCSV = GLO.FORMATNAME = GLO.ADDRESSCSV = 1;
  GLO.NAMEFORMATCSV = "3";
  GLO.VALIDTOCSV = "31/3/2028";
  test::expectGolden("RPT_CSV_ExportID", page(CsvKind::Export));
  test::expectGolden("RPT_CSV_MailMergeID", page(CsvKind::MailMerge));
  // The receipt is seeded just before the one export that needs it, after both member pages are
  // compared.
  test::seedReceipts({{.memberId = 1, .memberNumber = 10, .receipt = 4, .paid = base::makeDate(3, 5, 2027),
                       .name = "Bloggs, Joe", .kind = "Full", .method = "Cash", .amount = "120"}});
  test::expectGolden("RPT_CSV_SubReceiptsCSV", page(CsvKind::SubsReceipts));
}

// The page describes the file the export wrote and the viewer shows, read
// from the descriptor held since: whatever stands at the name by the time
// it prints (a named pipe another account put there, another station's
// export) is neither read nor made anew, and the program goes on.
TEST_F(PagesTest, ThePageReadsTheFileShownWhateverStandsAtItsNameSince) {
  struct Swap {
    const char* what;
    void (*make)();
  };
  const Swap swaps[] = {
      {"a named pipe", [] { ASSERT_EQ(::mkfifo("merge.csv", 0600), 0); }},
      {"another station's file", [] { std::ofstream("merge.csv") << "\"Another\",\"club\"\r\n"; }},
  };
  for (const Swap& swap : swaps) {
    SCOPED_TRACE(swap.what);
    toViewer(CsvKind::MailMerge);
    ASSERT_TRUE(saveAs("/tmp/saved.csv"));
    // The name must be free before the swap, as mkfifo fails on a name that exists.
    std::filesystem::remove("merge.csv");
    swap.make();
    driver_.window("Win_ViewCSVFile");
    driver_.press("?Close");
    expectCaption("CSV file report...", "Print");
    if (driver_.question()) { EXPECT_TRUE(driver_.dialog("Office")); }
    EXPECT_FALSE(driver_.takeExit().has_value());
    // This is the golden EachPageMatchesItsGolden uses too, so the swapped file must leave no
    // trace on the page, and a new page layout affects both tests.
    test::expectGolden("RPT_CSV_MailMergeID", printed.empty() ? std::string() : printed.jobs().back().text);
    // Clears the pipe or foreign file away so that the next round's export finds the name free.
    std::filesystem::remove("merge.csv");
  }
}

}  // namespace
}  // namespace qv::csvtest
