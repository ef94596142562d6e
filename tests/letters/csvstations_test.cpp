// Two stations at one export: a second station's file under the same name
// never reaches this station's viewer, its Save as or its removal, and an
// export started while another station writes the file is told so.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>

#include "csv_fixture.h"
#include "runtime/base/wholetext.h"

namespace qv::csvtest {
namespace {

constexpr const char* kOther = "\"from the other station\"\r\n";

class StationsTest : public CsvTest {
 protected:
  void SetUp() override {
    CsvTest::SetUp();
    test::seedTypes({{"Full", "120"}});
    test::seedMembers({{.id = 1, .number = 10, .last = "Bloggs", .first = "Joe"},
                       {.id = 2, .number = 11, .last = "Brown", .first = "Ann"}});
  }
  // Another station's export puts its own file under the name.
  void otherStationWrites(const std::string& name) {
    base::WholeTextWriter w;
    ASSERT_FALSE(w.open(dir_ + "/" + name));
    ASSERT_FALSE(w.writeLine("\"from the other station\""));
    ASSERT_FALSE(w.close());
  }
};

// The other station's file takes the name while this export's count
// message waits, before its viewer opens, and again while the viewer shows.
TEST_F(StationsTest, TheViewerShowsSavesAndRemovesOnlyItsOwnFile) {
  for (const bool save : {true, false}) {
    SCOPED_TRACE(save ? "saved" : "not saved");
    startExport(CsvKind::MailMerge);
    ASSERT_TRUE(box());
    EXPECT_EQ(box()->caption, "Process complete...");
    const std::string mine = file("merge.csv");
    ASSERT_NE(mine.find("Bloggs"), std::string::npos);
    otherStationWrites("merge.csv");
    answer("OK");
    ASSERT_TRUE(isOpen("Win_ViewCSVFile"));
    const auto rows = shown("Win_ViewCSVFile", "?List");
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_NE(rows[1].find("Bloggs"), std::string::npos) << rows[1];
    otherStationWrites("merge.csv");
    driver_.window("Win_ViewCSVFile");
    if (save) {
      ASSERT_TRUE(driver_.press("?Saveas"));
      ASSERT_TRUE(driver_.dialog(dir_ + "/kept.csv"));
      expectBox("File saved...", dir_ + "/kept.csv", "OK");
      EXPECT_EQ(file("kept.csv"), mine);
      driver_.window("Win_ViewCSVFile");
      driver_.press("?Close");
      expectCaption("CSV file report...", "Skip");
    } else {
      closeViewerUnsaved();
    }
    EXPECT_FALSE(isOpen("Win_ViewCSVFile"));
    EXPECT_EQ(file("merge.csv"), kOther) << "the other station's file stays";
  }
}

// While another station writes the file, an export of it is told so and
// writes nothing; the other station's file then takes the name whole.
TEST_F(StationsTest, AnExportWhileAnotherStationWritesItIsToldSo) {
  const struct {
    CsvKind kind;
    const char* procedure;
    const char* file;
  } runs[] = {{CsvKind::MailMerge, "ProcessCreateMembersCSV", "merge.csv"},
              {CsvKind::Email, "ProcessCreateMembersCSV", "exprtm.csv"},
              {CsvKind::SubsReceipts, "ProcessSubReceiptsCSV", "subcsv.csv"}};
  for (const auto& r : runs) {
    SCOPED_TRACE(r.file);
    base::WholeTextWriter other;
    ASSERT_FALSE(other.open(dir_ + "/" + r.file));
    ASSERT_FALSE(other.writeLine("\"from the other station\""));
    startExport(r.kind, r.procedure);
    expectBox("Export in progress...",
              std::string(r.file) + " is being written by another export just now.||Try again when it has finished.",
              "OK");
    expectBox("Cancel selected...", "CSV file not created.", "OK");
    EXPECT_FALSE(isOpen("Win_ViewCSVFile"));
    EXPECT_FALSE(exists(r.file));
    ASSERT_FALSE(other.close());
    EXPECT_EQ(file(r.file), kOther);
    std::remove((dir_ + "/" + r.file).c_str());
  }
}

}  // namespace
}  // namespace qv::csvtest
