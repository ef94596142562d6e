// The member and receipt exports run to their viewer: the bytes of each
// file, the questions on the way, and what is left in the folder when an
// export is cancelled or cannot write.
#include <gtest/gtest.h>

#include <algorithm>

#include "runtime/base/csv.h"

#include "common/codes.h"
#include "csv_fixture.h"
#include "support/golden.h"

namespace qv::csvtest {
namespace {

// Line ends shown, so the golden files keep the CR LF visible.
std::string visible(std::string bytes) {
  std::string out;
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    if (bytes.compare(i, 2, "\r\n") == 0) {
      out += "<CRLF>\n";
      ++i;
    } else {
      out += bytes[i];
    }
  }
  return out;
}

class ExportTest : public CsvTest {
 protected:
  void seed() {
    test::seedTypes({{"Full", "120"}, {"Junior", "1000"}, {"Life", "10000"}});
    test::seedMembers({
        {.id = 1, .number = 10, .last = "Bloggs", .first = "Joe", .middle = "J", .salutation = "Mr",
         .address = "1 Main St", .city = "Tessmere", .zip = "9010", .email = "joe@b.nz"},
        {.id = 2, .number = 11, .last = "O\"Neil, Jr", .first = "Ann", .address = "2 Quay", .address2 = "Flat 2",
         .city = "Ashby", .email = "ann@x.nz", .type = "Junior"},
        {.id = 3, .number = 12, .last = "Smith", .first = "Kim", .middle = "ABCDE", .salutation = "Dr",
         .type = "Unknown"},
        {.id = 4, .number = 13, .last = "=Cmd", .first = "Bo", .email = "=x@y", .type = "Life"},
    });
  }
  // Runs the export to its viewer and returns the file as it stands there.
  std::string exportToViewer(CsvKind kind, const std::string& count) {
    startExport(kind);
    if (kind == CsvKind::Email) expectCaption("Add a header record?", "Yes");
    if (auto b = box()) {
      EXPECT_EQ(b->caption, "Process complete...");
      EXPECT_EQ(b->text, count);
      answer("OK");
    }
    EXPECT_TRUE(isOpen("Win_ViewCSVFile"));
    return file(csvexport::FileOfKind(kind));
  }
};

TEST_F(ExportTest, EachKindMatchesItsGoldenAndGoesWhenNotSaved) {
  seed();
  struct Run {
    CsvKind kind;
    const char* golden;
    const char* count;
  };
  GLO.MEMBERNUMBERCSV = GLO.LASTNAMECSV = GLO.FIRSTNAMECSV = GLO.SALUTATIONCSV = GLO.MIDDLENAMECSV = 1;
  GLO.VALIDFROMCSV = "1/4/2027";
  const Run runs[] = {
      {CsvKind::Export, "export_names", "4 members total in this file."},
      {CsvKind::MailMerge, "merge", "4 members total in this mail merge file."},
      {CsvKind::Email, "exprtm", "3 members found with an e-mail address from a selection of 4"},
  };
  for (const Run& r : runs) {
    SCOPED_TRACE(r.golden);
    test::expectGolden(r.golden, visible(exportToViewer(r.kind, r.count)));
    closeViewerUnsaved();
    EXPECT_FALSE(exists(csvexport::FileOfKind(r.kind)));
  }
  GLO.FORMATNAME = GLO.ADDRESSCSV = GLO.MEMBERTYPECSV = 1;
  GLO.NAMEFORMATCSV = "5";
  test::expectGolden("export_mailing", visible(exportToViewer(CsvKind::Export, "4 members total in this file.")));
  EXPECT_EQ(GLO.COUNT, 4);
}

TEST_F(ExportTest, AnEmptySelectionLeavesOnlyTheHeader) {
  seed();
  defaults().REPORTFILTER = "MBR:MemberNumber > 100";
  EXPECT_EQ(exportToViewer(CsvKind::MailMerge, "0 members total in this mail merge file."),
            "\"To_First_LastName\",\"To_Title_Initial_LastName\",\"To_Title_First_LastName\",\"Address1\","
            "\"Address2\",\"City_Town\",\"Post_code\",\"FirstName\",\"LastName\",\"First_LastName\","
            "\"Dear_FirstName\",\"Dear_Title_LastName\",\"Member_Type\",\"$_Subs\",\"M_No\"\r\n");
}

TEST_F(ExportTest, CancelledSelectionLeavesNoFile) {
  seed();
  fiber::registerProcedure("Win_SelectNSort", [](fiber::Thread& t) {
    GLO.SelectionAccepted = 0;
    t.CallResponse = RequestCancelled;
  });
  for (CsvKind kind : {CsvKind::Export, CsvKind::MailMerge}) {
    for (const char* name : {"export.csv", "merge.csv", "exprtm.csv"}) std::ofstream(dir_ + "/" + name) << "old";
    startExport(kind);
    expectBox("Cancel selected...", "CSV file not created.", "OK");
    EXPECT_FALSE(isOpen("Win_ViewCSVFile"));
    for (const char* name : {"export.csv", "merge.csv", "exprtm.csv"}) EXPECT_FALSE(exists(name)) << name;
  }
}

// The lines written before the failure never take the old file's place.
TEST_F(ExportTest, AFailedWriteLeavesTheOldFileAsItWas) {
  seed();
  std::ofstream(dir_ + "/export.csv", std::ios::binary) << "an older export\r\n";
  base::failNextFileWrites(1);
  startExport(CsvKind::Export);
  ASSERT_TRUE(box());
  EXPECT_EQ(box()->caption, "Cancel selected...");
  EXPECT_NE(box()->text.find("No space left on device"), std::string::npos) << box()->text;
  answer("OK");
  expectBox("Cancel selected...", "CSV file not created.", "OK");
  EXPECT_FALSE(isOpen("Win_ViewCSVFile"));
  EXPECT_EQ(file("export.csv"), "an older export\r\n");
  EXPECT_FALSE(exists("export.csv-making"));
}

TEST_F(ExportTest, CancelKeepsTheLinesSoFarAndSaysSo) {
  std::vector<test::MemberSeed> many;
  for (int i = 1; i <= 60; ++i) many.push_back({.id = i, .number = i, .last = "M" + std::to_string(100 + i)});
  test::seedMembers(many);
  driver_.holdTimers("ProcessCreateMembersCSV");
  startExport(CsvKind::Export);
  driver_.window("ProcessCreateMembersCSV");
  driver_.timer(1);
  ASSERT_TRUE(driver_.press("?PROGRESS:CANCEL"));
  expectBox("Cancel selected...", "25 members total in this file.", "OK");
  ASSERT_TRUE(isOpen("Win_ViewCSVFile"));
  EXPECT_EQ(shown("Win_ViewCSVFile", "?List").size(), 25u);
}

TEST_F(ExportTest, ASecondExportWaitsForTheFirstsViewer) {
  seed();
  exportToViewer(CsvKind::MailMerge, "4 members total in this mail merge file.");
  const std::string merge = file("merge.csv");
  startExport(CsvKind::Export);
  ASSERT_TRUE(box());
  EXPECT_EQ(box()->caption, "Export in progress...");
  EXPECT_NE(box()->text.find("merge.csv"), std::string::npos);
  answer("OK");
  EXPECT_FALSE(exists("export.csv"));
  EXPECT_EQ(file("merge.csv"), merge);
}

// The field window belongs to its export from the moment it opens: any
// export started meanwhile is refused, and Continue still writes export.csv
// with the fields chosen; an open viewer keeps the field window shut.
TEST_F(ExportTest, TheFieldWindowHoldsItsExportAgainstEveryOtherKind) {
  seed();
  startExport(CsvKind::Export, "WIN_CSVselectFields");
  ASSERT_TRUE(isOpen("WIN_CSVselectFields"));
  const struct {
    CsvKind kind;
    const char* procedure;
  } others[] = {{CsvKind::MailMerge, "ProcessCreateMembersCSV"},
                {CsvKind::Email, "ProcessCreateMembersCSV"},
                {CsvKind::SubsReceipts, "ProcessSubReceiptsCSV"},
                {CsvKind::Export, "WIN_CSVselectFields"}};
  for (const auto& o : others) {
    SCOPED_TRACE(o.procedure);
    startExport(o.kind, o.procedure);
    expectBox("Export in progress...",
              "The export of export.csv is still open.||Close it before starting another export.", "OK");
  }
  // The last kind the menu set is a mail merge's; the field window's
  // Continue is still an export.
  GLO.CSVKind = CsvKind::MailMerge;
  driver_.window("WIN_CSVselectFields");
  ASSERT_TRUE(driver_.press("?Continue"));
  expectBox("Process complete...", "4 members total in this file.", "OK");
  ASSERT_TRUE(isOpen("Win_ViewCSVFile"));
  EXPECT_TRUE(exists("export.csv"));
  for (const char* name : {"merge.csv", "exprtm.csv", "subcsv.csv"}) EXPECT_FALSE(exists(name)) << name;
  // The member export's record with the fields the window ticks on opening,
  // not the mail merge's.
  const std::string written = file("export.csv");
  EXPECT_NE(written.find("\"Bloggs\",\"Joe\",\"Mr\",\"J\",\"\",\"10\""), std::string::npos) << written;
  EXPECT_EQ(written.find("To_First_LastName"), std::string::npos);

  startExport(CsvKind::Export, "WIN_CSVselectFields");
  expectBox("Export in progress...",
            "The export of export.csv is still open.||Close it before starting another export.", "OK");
  EXPECT_FALSE(isOpen("WIN_CSVselectFields"));
  closeViewerUnsaved();
}

TEST_F(ExportTest, ReceiptsFileAndItsRename) {
  test::seedReceipts({{.memberId = 1, .memberNumber = 40, .receipt = 3, .paid = base::makeDate(3, 5, 2027),
                       .name = "Bloggs, \"Joe\"", .kind = "Full", .method = "Cash", .amount = "25"},
                      {.memberId = 2, .memberNumber = 41, .receipt = 1, .paid = base::makeDate(3, 1, 2027),
                       .name = "Brown, Ann", .kind = "Junior", .method = "eftpos", .amount = "12.5"},
                      {.memberId = 2, .memberNumber = 41, .receipt = 2, .paid = base::makeDate(3, 2, 2027),
                       .name = "Brown, Ann", .kind = "Junior", .method = "n/a", .amount = "0"}});
  startExport(CsvKind::SubsReceipts, "ProcessSubReceiptsCSV");
  expectBox("Header?", "Add a file header record?", "Yes");
  ASSERT_TRUE(isOpen("Win_ViewCSVFile"));
  EXPECT_EQ(GLO.COUNT, 3);
  EXPECT_FALSE(exists("EXPORT.CSV"));
  test::expectGolden("subcsv", visible(file("subcsv.csv")));
  closeViewerUnsaved();
  EXPECT_FALSE(exists("subcsv.csv"));

  // An old file in the way of the rename: nothing half-written is shown.
  { std::ofstream(dir_ + "/subcsv.csv") << "old"; }
  startExport(CsvKind::SubsReceipts, "ProcessSubReceiptsCSV");
  expectBox("Header?", "Add a file header record?", "No");
  ASSERT_TRUE(box());
  answer("OK");
  expectBox("Cancel selected...", "CSV file not created.", "OK");
  EXPECT_FALSE(isOpen("Win_ViewCSVFile"));
  EXPECT_FALSE(exists("EXPORT.CSV"));
  EXPECT_EQ(file("subcsv.csv"), "old");
}

// The receipts file is written in blocks: a failed write, found when the
// file is closed, still leaves no file.
TEST_F(ExportTest, AFailedReceiptsWriteLeavesNoFile) {
  test::seedReceipts({{.memberId = 1, .memberNumber = 40, .receipt = 3, .paid = base::makeDate(3, 5, 2027),
                       .name = "Bloggs, Joe", .kind = "Full", .method = "Cash", .amount = "25"}});
  startExport(CsvKind::SubsReceipts, "ProcessSubReceiptsCSV");
  base::failNextFileWrites(1);
  expectBox("Header?", "Add a file header record?", "Yes");
  ASSERT_TRUE(box());
  EXPECT_NE(box()->text.find("No space left on device"), std::string::npos) << box()->text;
  answer("OK");
  expectBox("Cancel selected...", "CSV file not created.", "OK");
  EXPECT_FALSE(isOpen("Win_ViewCSVFile"));
  EXPECT_FALSE(exists("EXPORT.CSV"));
  EXPECT_FALSE(exists("subcsv.csv"));
}

// The mail-merge file and the member export over members 1000 and 10000, a
// "-" typed for a blank address line, a member an Add Member form has
// primed (here or at another station) and a saved member whose spare byte 8
// holds 1: the numbers go whole, the "-" as it stands, the primed member
// nowhere, nor in the count, and the saved member as any other.
TEST_F(ExportTest, NumbersWholeALoneDashPlainAndNoPrimedMember) {
  test::seedTypes({{"Full", "120"}});
  test::seedMembers({{.id = 1, .number = 1000, .last = "Abel", .first = "Al", .address = "1 Main St",
                      .address2 = "-", .city = "Tessmere"},
                     {.id = 2, .number = 10000, .last = "Zed", .first = "Zoe"},
                     {.id = 3, .number = 10001, .type = "Full", .active = 0, .primed = true},
                     {.id = 4, .number = 10002, .last = "Spare", .first = "Sam", .spareByte8 = 1}});
  const std::string merge = exportToViewer(CsvKind::MailMerge, "3 members total in this mail merge file.");
  EXPECT_NE(merge.find("\"1 Main St\",\"-\",\"Tessmere\""), std::string::npos) << merge;
  EXPECT_NE(merge.find(",\"1000\"\r\n"), std::string::npos) << merge;
  EXPECT_NE(merge.find(",\"10000\"\r\n"), std::string::npos) << merge;
  EXPECT_NE(merge.find(",\"10002\"\r\n"), std::string::npos) << merge;
  EXPECT_EQ(std::count(merge.begin(), merge.end(), '\n'), 4) << merge;
  closeViewerUnsaved();
  GLO.MEMBERNUMBERCSV = GLO.LASTNAMECSV = 1;
  const std::string exported = exportToViewer(CsvKind::Export, "3 members total in this file.");
  EXPECT_NE(exported.find("\"10000\""), std::string::npos) << exported;
  EXPECT_EQ(std::count(exported.begin(), exported.end(), '\n'), 3) << exported;
  closeViewerUnsaved();
}

// The longest names, second address line, town and post code the member
// file holds go into merge.csv and export.csv whole.
TEST_F(ExportTest, TheLongestNamesAndPostCodesGoWhole) {
  test::seedTypes({{"Full", "120"}});
  const std::string first(20, 'F'), last(25, 'L'), line2(35, '2'), town(25, 'T'), code(10, '9');
  test::seedMembers({{.id = 1, .number = 1, .last = last, .first = first, .salutation = "Miss", .address = "1 Main St",
                      .address2 = line2, .city = town, .zip = code}});
  const std::string merge = exportToViewer(CsvKind::MailMerge, "1 members total in this mail merge file.");
  for (const std::string& whole : {first + " " + last, "Miss " + first + " " + last, line2, "Dear " + first,
                                   "Dear Miss " + last, code})
    EXPECT_NE(merge.find("\"" + whole + "\""), std::string::npos) << whole << "\n" << merge;
  closeViewerUnsaved();
  GLO.LASTNAMECSV = GLO.FIRSTNAMECSV = GLO.ADDRESSCSV = 1;
  const std::string exported = exportToViewer(CsvKind::Export, "1 members total in this file.");
  for (const std::string& whole : {first, last, line2, town + "  " + code})
    EXPECT_NE(exported.find("\"" + whole + "\""), std::string::npos) << whole << "\n" << exported;
  closeViewerUnsaved();
}

// Cells a spreadsheet would run as formulas come out of every export with
// an apostrophe in front; signed numbers stay numbers.
TEST_F(ExportTest, EveryExportMakesFormulaCellsText) {
  test::seedTypes({{"Full", "120"}});
  test::seedMembers({{.id = 1, .number = 10, .last = "=HYPERLINK(\"x\")", .first = "+1+1",
                      .address = "@SUM(1,2)", .city = "-2+3", .email = "=cmd|' /C calc'!A0"}});
  test::seedReceipts({{.memberId = 1, .memberNumber = 10, .receipt = 1, .paid = base::makeDate(3, 5, 2027),
                       .name = "@SUM(1,2)", .kind = "\tFull", .method = "=1+1", .amount = "-12.5",
                       .description = "+5"}});
  // Every cell of the file as written: none would start a formula.
  auto cells = [&](std::string_view name) {
    std::vector<std::string> all, fields;
    std::istringstream in(file(name));
    for (std::string line; std::getline(in, line);) {
      if (!line.empty() && line.back() == '\r') line.pop_back();
      EXPECT_TRUE(base::parseCsvLine(line, fields)) << line;
      for (const std::string& f : fields) {
        EXPECT_FALSE(base::csvLooksLikeFormula(f)) << name << ": " << f;
        all.push_back(f);
      }
    }
    return all;
  };
  auto has = [](const std::vector<std::string>& all, std::string_view cell) {
    return std::find(all.begin(), all.end(), cell) != all.end();
  };
  GLO.MEMBERNUMBERCSV = GLO.LASTNAMECSV = GLO.FIRSTNAMECSV = GLO.ADDRESSCSV = 1;
  for (CsvKind kind : {CsvKind::Export, CsvKind::MailMerge, CsvKind::Email}) {
    const std::string name(csvexport::FileOfKind(kind));
    SCOPED_TRACE(name);
    startExport(kind);
    if (kind == CsvKind::Email) expectCaption("Add a header record?", "No");
    if (box()) answer("OK");
    ASSERT_TRUE(isOpen("Win_ViewCSVFile"));
    const auto all = cells(name);
    if (kind == CsvKind::Export) {
      for (const char* cell : {"'=HYPERLINK(\"x\")", "'+1+1", "'@SUM(1,2)", "'-2+3"})
        EXPECT_TRUE(has(all, cell)) << cell << " in " << file(name);
    }
    if (kind == CsvKind::MailMerge) {
      for (const char* cell : {"'@SUM(1,2)", "'-2+3", "'+1+1"}) EXPECT_TRUE(has(all, cell)) << cell << " in " << file(name);
    }
    if (kind == CsvKind::Email) {
      EXPECT_TRUE(has(all, "'=cmd|' /C calc'!A0")) << file(name);
    }
    closeViewerUnsaved();
  }
  startExport(CsvKind::SubsReceipts, "ProcessSubReceiptsCSV");
  expectBox("Header?", "Add a file header record?", "No");
  ASSERT_TRUE(isOpen("Win_ViewCSVFile"));
  const auto all = cells("subcsv.csv");
  for (const char* cell : {"'@SUM(1,2)", "'\tFull", "'=1+1", "-12.5"})
    EXPECT_TRUE(has(all, cell)) << cell << " in " << file("subcsv.csv");
  // The viewer shows the file as written.
  bool shownAsWritten = false;
  for (const std::string& row : shown("Win_ViewCSVFile", "?List"))
    shownAsWritten = shownAsWritten || row.find("'@SUM(1,2)") != std::string::npos;
  EXPECT_TRUE(shownAsWritten);
  closeViewerUnsaved();
}

}  // namespace
}  // namespace qv::csvtest
