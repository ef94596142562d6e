// The label layouts (browse and form), the label types report and the two
// label runs through the layout pick to the printer.
#include <QGuiApplication>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "common/callargument.h"
#include "common/printing.h"
#include "common/reportrun.h"
#include "common/runselection.h"
#include "data/members.h"
#include "letters_fixture.h"
#include "runtime/base/date.h"
#include "runtime/base/text.h"
#include "runtime/report/metrics.h"
#include "runtime/report/pages.h"
#include "runtime/report/paint.h"
#include "support/golden.h"
#include "support/layoutcheck.h"
#include "support/printed.h"
#include "support/widest.h"

namespace qv::letterstest {
namespace {

// What a shell command writes on its standard output.
std::string commandOutput(const std::string& command) {
  std::string out;
  if (FILE* p = popen(command.c_str(), "r")) {
    char buf[4096];
    while (std::size_t n = std::fread(buf, 1, sizeof buf, p)) out.append(buf, n);
    pclose(p);
  }
  return out;
}

class LabelsTest : public LetterReportsTest {
 protected:
  // The members the runs print for, with what the seed cannot say.
  void seedClub() {
    test::seedMembers({{.id = 1, .number = 101, .last = "Jones", .first = "Jim", .salutation = "Mr",
                        .address = "1 High St", .city = "Tessmere", .zip = "3021", .type = "Senior"},
                       {.id = 2, .number = 150, .last = "Adams", .first = "Ann", .address = "2 Low Rd",
                        .address2 = "RD 2", .city = "Tessmere", .zip = "3021", .type = "Junior"},
                       {.id = 3, .number = 250, .last = "Bloggs", .first = "Joe", .salutation = "Mr",
                        .address = "3 Side Lane", .city = "Orville", .zip = "3100"}});
    sql("members2.tps", "UPDATE records SET DateJoin = " + std::to_string(base::makeDate(3, 14, 1998)) +
                            " WHERE MemberID = 1; UPDATE records SET AltAddressName = 'Mr & Mrs Joe Bloggs' "
                            "WHERE MemberID = 3;");
  }
  // The menu's starter with the kind, through the layout pick.
  void startRun(SelectRun kind) {
    GLO.SelectRunKind = kind;
    driver_.start("StartLabelPrintRun");
    ASSERT_TRUE(isOpen("BrowseLabels"));
    ui::Window& w = win("BrowseLabels");
    EXPECT_EQ(w["?STRING1"].hidden(), kind != SelectRun::Labels);
    EXPECT_EQ(w["?STRING1:2"].hidden(), kind != SelectRun::NameBadges);
    driver_.press("?SELECT:2");
  }
};

TEST_F(LabelsTest, ANewLayoutHasTheDefaultsAndACaseOnlyDuplicateIsRefused) {
  addLayout("Avery L7163");
  driver_.start("BrowseLabels");
  driver_.press("?INSERT:3");
  ui::Window& f = win("Update_Labels");
  EXPECT_EQ(f.title(), "Add Label Type");
  std::string sizes;
  for (const char* id : {"?LAB:PAGEWIDTH", "?LAB:PAGEHEIGHT", "?LAB:LABELWIDTH", "?LAB:LABELHEIGHT", "?LAB:TOPMARGIN",
                         "?LAB:LEFTMARGIN", "?LAB:FONTSIZE"})
    sizes += std::string(base::leftTrim(f[id].screen())) + " ";
  EXPECT_EQ(sizes, "21.00 29.70 10.15 3.80 12.70 12.70 11 ");
  driver_.set("?LAB:LabelType", "AVERY l7163");
  driver_.press("?OK");
  auto b = box();
  ASSERT_TRUE(b);
  EXPECT_NE(b->text.find("LAB:Type"), std::string::npos) << b->text;
  answer("OK");
  // A size not above 0 once in inches is refused at OK.
  driver_.set("?LAB:LabelType", "Badges");
  driver_.set("?LAB:LABELWIDTH", "0.01");
  driver_.press("?OK");
  EXPECT_EQ(take(), "Label sizes...: The label width of this label type is not above 0.||Change the label type to "
                    "print on it.");
  driver_.set("?LAB:LABELWIDTH", "8.00");
  driver_.press("?OK");
  ASSERT_TRUE(box());
  answer("No");  // warning 37: no other
  EXPECT_FALSE(isOpen("Update_Labels"));
  EXPECT_EQ(names<Labels>(Labels::Type), (std::vector<std::string>{"Avery L7163", "Badges"}));
}

TEST_F(LabelsTest, AddAnotherKeepsTheFormAndDittoCopiesTheLastSaved) {
  driver_.start("BrowseLabels");
  driver_.press("?INSERT:3");
  driver_.set("?LAB:LabelType", "First");
  driver_.set("?LAB:PAGEWIDTH", "20.00");
  driver_.press("?OK");
  ASSERT_TRUE(box());
  answer("Yes");  // warning 37: add another
  ASSERT_TRUE(isOpen("Update_Labels"));
  driver_.focus("?LAB:PAGEWIDTH");
  driver_.key("?LAB:PAGEWIDTH", ui::Key::CtrlApostrophe);
  EXPECT_EQ(std::string(base::leftTrim(win("Update_Labels")["?LAB:PAGEWIDTH"].screen())), "20.00");
  // Cancel after one was added still answers "done".
  driver_.press("?Cancel");
  EXPECT_FALSE(isOpen("Update_Labels"));
  EXPECT_EQ(names<Labels>(Labels::Type), (std::vector<std::string>{"First"}));
}

TEST_F(LabelsTest, TheLabelTypesReportSignsItsSizes) {
  addLayout("Avery L7163");
  addLayout("Negative test", "-21.00", "7.00", "3.80", 14);
  driver_.start("Rpt_LabelTypes");
  print();
  ASSERT_EQ(printed.size(), 1u);
  EXPECT_EQ(printed[0].name, "Labels");
  test::expectGolden("Rpt_LabelTypes", printed[0].text);
}

TEST_F(LabelsTest, NoLayoutsHaveNothingToPrint) {
  driver_.start("Rpt_LabelTypes");
  EXPECT_EQ(take(), "Nothing to print...: There are no records to print.");
  EXPECT_TRUE(printed.empty());
}

TEST_F(LabelsTest, NameBadgesInTheTitleFormatWithTypeAndYear) {
  seedClub();
  addLayout("Avery");
  defaults().SALUTATIONONOFF = 1;
  startRun(SelectRun::NameBadges);
  auto b = box();
  ASSERT_TRUE(b);
  EXPECT_EQ(b->caption, "Name Badge Format...");
  answer("Mr &J. Jones");
  answer("&Yes");
  answer("&Yes");
  EXPECT_EQ(take("C&ontinue").substr(0, 12), "Reminder...:");
  print();
  ASSERT_EQ(printed.size(), 1u);
  EXPECT_EQ(printed[0].name, "Address Labels");
  test::expectGolden("Rpt_LabelsNameBadge", printed[0].text);
  EXPECT_EQ(take(), "Please note...: 1 members do not have a title.");
  EXPECT_EQ(GLO.NoMemNumRange, 0);
  EXPECT_EQ(GLO.AllowRangeOptions, 0);

  // A cancelled printer dialog ends the badge run at once, without the note.
  printed.clear();
  startRun(SelectRun::NameBadges);
  answer("Mr &J. Jones");
  answer("&No");
  answer("&No");
  answer("C&ontinue");
  ASSERT_NE(driver_.question(), nullptr);
  driver_.dialog("", false);
  EXPECT_TRUE(printed.empty());
  EXPECT_FALSE(box());
  EXPECT_EQ(GLO.NoMemNumRange, 0);
}

TEST_F(LabelsTest, MailingLabelsFollowTheFormatExclusionAndAlternativeName) {
  seedClub();
  sql("members2.tps", "UPDATE records SET EXCLUFROMMAILINGLABELS = 1 WHERE MemberID = 2;");
  addLayout("Avery", "21.00", "7.00");  // 2760 wide: two across
  defaults().SALUTATIONONOFF = 1;
  startRun(SelectRun::Labels);
  auto b = box();
  ASSERT_TRUE(b);
  EXPECT_EQ(b->caption, "Select Name Format...");
  EXPECT_EQ(b->text.size(), 152u);
  answer("&2.");
  EXPECT_EQ(take("&Print").substr(0, 12), "Reminder...:");
  print();
  ASSERT_EQ(printed.size(), 1u);
  EXPECT_EQ(printed[0].name, "Member Address Labels");
  test::expectGolden("Rpt_LabelsMailing", printed[0].text);
  // Ann has no title: counted, though her label is left out.
  EXPECT_EQ(take(), "Please note...: 1 members do not have a title.");
}

TEST_F(LabelsTest, AnAllExcludedSelectionPreviewsASheetWithoutLabels) {
  test::seedMembers({{.id = 1, .number = 1, .last = "Jones", .first = "Jim", .salutation = ""}});
  sql("members2.tps", "UPDATE records SET EXCLUFROMMAILINGLABELS = 1;");
  addLayout("Avery");
  defaults().USERNOTWANTPREVIEW = 0;
  defaults().SALUTATIONONOFF = 1;
  startRun(SelectRun::Labels);
  answer("&1.");
  answer("&Print");
  // No "Nothing to print...": the preview shows the sheet with no labels.
  EXPECT_FALSE(box());
  ASSERT_TRUE(isOpen("PreviewReport"));
  driver_.window("PreviewReport");
  driver_.press("?PrintButton");
  // A cancelled printer dialog still ends through the closing step: the
  // untitled member is noted.
  ASSERT_NE(driver_.question(), nullptr);
  driver_.dialog("", false);
  EXPECT_TRUE(printed.empty());
  EXPECT_EQ(take(), "Please note...: 1 members do not have a title.");
}

TEST_F(LabelsTest, MatchingLabelsTakeTheHeldSelectionNotTheSharedOne) {
  seedClub();
  addLayout("Avery");
  defaults().REPORTKEY = "MBR:NameKey";
  GLO.SelectRunKind = SelectRun::Letters;
  GLO.PRINTPAGERANGEYN = 1;
  GLO.PrintFromPage = 2;
  GLO.PrintToPage = 3;
  driver_.start(
      [](fiber::Thread& t) {
        RunSelectionHold hold(t);
        // Another thread's Select & Sort changes the shared values meanwhile.
        GLO.PRINTPAGERANGEYN = 0;
        defaults().REPORTFILTER = "MBR:MemberNumber=101";
        CallWithArgument("Rpt_LabelsMailing", t, 0);
      },
      "Rpt_LettersNormal");
  ASSERT_TRUE(isOpen("BrowseLabels"));
  EXPECT_TRUE(win("BrowseLabels")["?STRING1"].hidden());  // no banner after a letter run
  driver_.press("?SELECT:2");
  answer("&1.");  // titles off: "Jim Jones"
  answer("&Print");
  print();
  ASSERT_EQ(printed.size(), 1u);
  // Name order: Adams, Bloggs, Jones; the second and third.
  const std::string& text = printed[0].text;
  EXPECT_EQ(text.find("Ann Adams"), std::string::npos) << text;
  EXPECT_NE(text.find("Mr & Mrs Joe Bloggs"), std::string::npos) << text;
  EXPECT_NE(text.find("Jim Jones"), std::string::npos) << text;
}

TEST_F(LabelsTest, ALayoutWithoutSizesIsRefusedAndCancelsEndQuietly) {
  seedClub();
  // "&Select" on an empty list hands back a blank layout.
  startRun(SelectRun::Labels);
  EXPECT_EQ(take(),
            "Label sizes...: The page width of this label type is not above 0.||Change the label type to print on it.");
  EXPECT_FALSE(box());
  EXPECT_TRUE(printed.empty());
  addLayout("Avery");
  startRun(SelectRun::NameBadges);
  answer("&Cancel");  // the name format
  EXPECT_FALSE(box());
  EXPECT_TRUE(driver_.windows().empty());
  EXPECT_EQ(GLO.NoMemNumRange, 0);
  GLO.SelectRunKind = static_cast<SelectRun>(2);
  driver_.start("StartLabelPrintRun");
  EXPECT_TRUE(driver_.windows().empty());
}

TEST_F(LabelsTest, AnotherStationsChangeIsShownAndDittoRecallsTheUsersValue) {
  addLayout("Avery");
  driver_.start("BrowseLabels");
  driver_.press("?CHANGE:3");
  driver_.set("?LAB:PAGEWIDTH", "20.00");
  sql("labels.tps", "UPDATE records SET PAGEWIDTH = 1950, rowver = rowver + 1;");
  driver_.press("?OK");
  EXPECT_EQ(take().substr(0, 23), "Record Was Not Updated:");
  ASSERT_TRUE(isOpen("Update_Labels"));
  ui::Window& w = win("Update_Labels");
  EXPECT_EQ(w["?LAB:PAGEWIDTH"].screen(), "  19.50");
  driver_.focus("?LAB:PAGEWIDTH");
  driver_.press("?Toolbar:History");  // the ditto button, as Ctrl+'
  EXPECT_EQ(w["?LAB:PAGEWIDTH"].screen(), "  20.00");
  EXPECT_FALSE(w["?Toolbar:Down"].enabled());  // a layout form asks for no other record
  driver_.press("?OK");
  EXPECT_FALSE(isOpen("Update_Labels"));
}

// With the installed fonts, to a PDF file: the faces the layout names are
// found and the text is there to read.
TEST_F(LabelsTest, ALabelSheetPrintsToAPdfWithRealFonts) {
  int argc = 1;
  char name[] = "test";
  char* argv[] = {name};
  std::unique_ptr<QGuiApplication> app;
  if (!QGuiApplication::instance()) app = std::make_unique<QGuiApplication>(argc, argv);
  setReportMetrics(nullptr);
  const std::string pdf = dir_ + "/labels.pdf";
  // In place of the fixture's capture, while this test prints.
  setPrintJobOutput([&](const report::PageQueue& pages, const std::string&, const std::string&,
                        const report::BetweenPages&) { return report::writePdf(pages, pdf); });
  seedClub();
  addLayout("Avery", "21.00", "7.00");
  startRun(SelectRun::Labels);
  answer("&1.");
  answer("&Print");
  print();
  setPrintJobOutput(nullptr);
  const std::string text = commandOutput("pdftotext -layout " + pdf + " -");
  for (const char* line : {"Jim Jones", "Ann Adams", "1 High St", "RD 2", "Mr & Mrs Joe Bloggs", "Orville 3100"})
    EXPECT_NE(text.find(line), std::string::npos) << line << " in\n" << text;
  const std::string fonts = commandOutput("pdffonts " + pdf);
  EXPECT_NE(fonts.find("LiberationSans"), std::string::npos) << fonts;  // Arial's stand-in, embedded
}

// Both runs over the longest names and addresses their fields hold, on a
// new layout's labels and on the commonest ones (63.5 mm wide), measured
// with the installed fonts: a line that does not fit at the layout's size
// takes a smaller one, and is cut only at the smallest.
class LabelsLongestTest : public LabelsTest {
 protected:
  // A text as it stands on its label.
  struct Line {
    int x = 0, w = 0, labelWidth = 0;
    bool cutSmallest = false;
  };
  std::vector<Line> printEverySheet() {
    static constexpr std::pair<const char*, int> kSheets[] = {{"10.15", 4000}, {"6.35", 2500}};
    constexpr int kMargin = 500;  // 12.7 mm
    std::vector<Line> lines;
    int labelWidth = 0;
    setReportMetrics(&test::installedFontMetrics());
    setPrintJobOutput([&](const report::PageQueue& pages, const std::string&, const std::string&,
                          const report::BetweenPages&) {
      for (int i = 0; i < pages.size(); ++i) {
        const report::PageView page = pages.page(i);
        for (const report::Op& op : page.ops)
          if (op.kind == report::OpKind::Text && !base::clip(pages.text(page, op)).empty())
            lines.push_back(
                {(op.x - kMargin) % labelWidth, op.w, labelWidth, (op.flags & report::Op::CutSmallest) != 0});
      }
      return true;
    });
    defaults().SALUTATIONONOFF = 1;
    for (auto [cm, width] : kSheets) {
      SCOPED_TRACE(cm);
      labelWidth = width;
      addLayout("Sheet", "21.00", cm, "3.81");
      startRun(SelectRun::Labels);
      answer("&1.");  // "Mr Jim Jones", the longest
      answer("&Print");
      print();
      startRun(SelectRun::NameBadges);
      answer("Jim J&ones");  // the longest
      answer("&Yes");
      answer("&Yes");
      answer("C&ontinue");
      print();
      EXPECT_FALSE(box());
      sql("labels.tps", "DELETE FROM records;");  // the next sheet alone in the browse
    }
    setPrintJobOutput(nullptr);
    return lines;
  }
};

TEST_F(LabelsLongestTest, NamesAndAddressesInOrdinaryLettersPrintWhole) {
  printed.keepFaults();
  // As long as the runs keep them: the name lines cut to 40 characters,
  // the address lines and the town line as their fields hold them.
  test::seedMembers({{.id = 1, .number = 9998, .last = "Featherstonehaugh-Whitley", .first = "Alexandra-Bernadette",
                      .salutation = "Prof", .address = "Apartment 17C, Kingsborough Heights",
                      .address2 = "Lower Wainuiomata Industrial Estate", .city = "Wolverhampton-upon-Severn",
                      .zip = "90210-1234", .type = "Social Veterans", .joined = base::makeDate(3, 14, 1998)},
                     {.id = 2, .number = 9999, .last = "Featherstonehaugh-Whitley", .first = "Bartholomew",
                      .salutation = "Prof", .address = "Apartment 17C, Kingsborough Heights",
                      .city = "Wolverhampton-upon-Severn", .zip = "90210-1234", .type = "Social Veterans",
                      .alt = "Dr & Mrs Bartholomew Featherstonehaugh-Wilkes"}});
  const std::vector<Line> lines = printEverySheet();
  // On each sheet four and three address lines, three badge lines and two
  // (the second member joined on no date).
  EXPECT_EQ(lines.size(), 2u * (4 + 3 + 3 + 2));
  for (const Line& l : lines) EXPECT_FALSE(l.cutSmallest);
  EXPECT_THAT(printed.faults(), testing::IsEmpty());
}

TEST_F(LabelsLongestTest, TheWidestDataIsCutOnlyAtTheSmallestSizeAndWithinItsLabel) {
  printed.keepFaults();
  test::seedMembers({});
  for (int n : {9998, 9999}) {
    add<Members2>([n](Members2& r) {
      test::fillWidest(r);
      r.MemberID = r.MemberNumber = n;
      r.Active = 1;
      r.DateJoin = base::makeDate(3, 14, 1998);
      if (n == 9999) r.AltAddressName = "";  // the name line made of the name's parts
    });
  }
  int cut = 0;
  for (const Line& l : printEverySheet()) {
    EXPECT_GE(l.x, 0);
    EXPECT_LE(l.x + l.w, l.labelWidth);
    cut += l.cutSmallest;
  }
  EXPECT_GT(cut, 0);
  EXPECT_THAT(printed.faults(), testing::IsEmpty());
}

TEST_F(LabelsTest, ASecondLayoutBrowseCancelsTheRunThatAsked) {
  addLayout("Avery");
  driver_.start("BrowseLabels");
  GLO.SelectRunKind = SelectRun::Labels;
  driver_.start("StartLabelPrintRun");
  EXPECT_FALSE(box());
  EXPECT_EQ(driver_.windows().size(), 1u);
}

}  // namespace
}  // namespace qv::letterstest
