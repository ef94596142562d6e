// A data folder with members, types and receipts, the CSV procedures
// registered, and helpers to run an export to its viewer and read the
// file it left.
#pragma once
#include <fstream>
#include <sstream>
#include <string>

#include "common/globals.h"
#include "data/control.h"
#include "data/use.h"
#include "letters/csvexports.h"
#include "letters/register.h"
#include "runtime/base/filefault.h"
#include "runtime/db/errors.h"
#include "runtime/fiber/scheduler.h"
#include "support/desktop.h"
#include "support/records.h"

namespace qv::csvtest {

constexpr const char* kProcedures[] = {"ProcessCreateMembersCSV", "ProcessSubReceiptsCSV", "WIN_CSVselectFields",
                                       "Win_ViewCSVFile",         "RPT_CSV_ExportID",      "RPT_CSV_MailMergeID",
                                       "RPT_CSV_SubReceiptsCSV"};

class CsvTest : public test::DataFolderTest {
 protected:
  void SetUp() override {
    DataFolderTest::SetUp();
    resetGlobals();
    registerCsvExports();
    db::clear(defaults());
    defaults().REPORTKEY = "MBR:NameKey";
    GLO.ClubName = "Tessmere Bowling Club";
  }
  void TearDown() override {
    base::clearFileWriteFaults();
    fiber::unregisterProcedure("Win_SelectNSort");
    for (const char* p : kProcedures) fiber::unregisterProcedure(p);
    DataFolderTest::TearDown();
  }
  // Starts the export of `kind` as the frame's menu item does.
  void startExport(CsvKind kind, const char* procedure = "ProcessCreateMembersCSV") {
    GLO.CSVKind = kind;
    GLO.SelectionAccepted = 1;
    driver_.start(procedure);
  }
  std::string file(std::string_view name) const {
    std::ifstream in(dir_ + "/" + std::string(name), std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
  }
  bool exists(std::string_view name) const { return std::ifstream(dir_ + "/" + std::string(name)).good(); }
  // A box with this caption waits: answers it with `button`.
  void expectCaption(std::string_view caption, std::string_view button) {
    auto b = box();
    ASSERT_TRUE(b) << "no box; expected " << caption;
    EXPECT_EQ(b->caption, caption);
    EXPECT_TRUE(answer(button));
  }
  // Closes the viewer without saving: the file goes.
  void closeViewerUnsaved() {
    driver_.window("Win_ViewCSVFile");
    driver_.press("?Close");
    expectBox("File not saved?", "Do you want to save this file?", "No");
  }
};

}  // namespace qv::csvtest
