// Comma-separated record files opened and added to as data files, and read
// back as a CSV view.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "common/fileuses.h"
#include "common/opendatafile.h"
#include "common_fixture.h"
#include "data/csvfiles.h"
#include "data/members.h"
#include "data/use.h"
#include "runtime/base/filefault.h"
#include "runtime/db/csvblocks.h"
#include "runtime/db/csvview.h"
#include "runtime/fiber/scheduler.h"

namespace qv::commontest {
namespace {

class CsvRecordFileTest : public DataFolderTest {
 protected:
  std::string bytes(const std::string& name) const {
    std::ifstream in(dir_ + "/" + name, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
  }
};

TEST_F(CsvRecordFileTest, RecordsWrittenThroughTheUseCountReadBack) {
  run([] {
    auto& EXPORT = use<EXP>(fiber::currentThread());
    static_assert(std::is_same_v<std::remove_reference_t<decltype(EXPORT)>, db::CsvFile<EXP>>);
    UseDataFile(EXPORT);  // created, empty, when missing
    UseDataFile(EXPORT);
    db::clear(EXPORT);
    EXPORT.FORMATTEDNAME = "  Mr  Joe \"JJ\" Bloggs, Jr";
    EXPORT.MIDDLENAME = "ABCDE";  // cut at its width
    EXPORT.MEMBERID = "12";
    EXPECT_EQ(db::add(EXPORT), 0);
    db::clear(EXPORT);
    EXPECT_EQ(db::add(EXPORT), 0);
    ReleaseDataFile(EXPORT);
    EXPECT_TRUE(EXPORT.isOpen());
    ReleaseDataFile(EXPORT);
    EXPECT_FALSE(EXPORT.isOpen());
    EXPECT_EQ(db::records(EXPORT), 2);

    db::CsvView v(EXPORT);
    ASSERT_EQ(v.filter("EXP:MEMBERID <> ''"), 0);
    ASSERT_EQ(db::open(v), 0);
    ASSERT_EQ(db::next(v), 0);
    EXPECT_EQ(EXPORT.FORMATTEDNAME.str(), "  Mr  Joe \"JJ\" Bloggs, Jr");
    EXPECT_EQ(EXPORT.MIDDLENAME.str(), "ABC");
    EXPECT_EQ(db::next(v), db::NoRecord);
  });
  EXPECT_FALSE(box());
  EXPECT_EQ(bytes("export.csv"),
            "\"  Mr  Joe \"\"JJ\"\" Bloggs, Jr\",\"\",\"\",\"\",\"\",\"\",\"\",\"ABC\",\"\",\"12\",\"\",\"\"\r\n"
            "\"\",\"\",\"\",\"\",\"\",\"\",\"\",\"\",\"\",\"\",\"\",\"\"\r\n");
}

TEST_F(CsvRecordFileTest, QuotedOnlyWhereNeededAndAmountsPlain) {
  run([] {
    auto& EMAIL = use<INV>(fiber::currentThread());
    auto& MBR = use<Members2>(fiber::currentThread());
    FileUses uses(EMAIL, MBR);  // a CSV file and a data file under one scope
    EXPECT_TRUE(EMAIL.isOpen());
    EXPECT_TRUE(MBR.isOpen());
    for (const char* amount : {"120.5", "-3"}) {
      db::clear(EMAIL);
      EMAIL.MEMBERNUMBER = "7";
      EMAIL.FIRSTLASTNAME = "Ann \"Nan\" Brown";
      EMAIL.EMAILADRRESS = "ann@example.org";
      EMAIL.INVNO = "1007";
      EMAIL.INVTOTAL = *base::Decimal::parse(amount);
      EXPECT_EQ(db::add(EMAIL), 0);
    }
    uses.release();
    EXPECT_FALSE(EMAIL.isOpen());
    EXPECT_FALSE(MBR.isOpen());
  });
  EXPECT_EQ(bytes("InvEmail.csv"),
            "7,,\"Ann \"\"Nan\"\" Brown\",ann@example.org,1007,,120.50\r\n"
            "7,,\"Ann \"\"Nan\"\" Brown\",ann@example.org,1007,,-3.00\r\n");
}

// The invoice run's e-mail list makes a cell that would start a formula
// text; a negative total stays a number.
TEST_F(CsvRecordFileTest, TheInvoiceListMakesFormulaCellsText) {
  run([] {
    auto& EMAIL = use<INV>(fiber::currentThread());
    FileUses uses(EMAIL);
    EMAIL.MEMBERNUMBER = "7";
    EMAIL.FIRSTLASTNAME = "=HYPERLINK(\"http://x\")";
    EMAIL.EMAILADRRESS = "@SUM(1,2)";
    EMAIL.INVNO = "-2+3";
    EMAIL.INVTOTAL = *base::Decimal::parse("-3");
    EXPECT_EQ(db::add(EMAIL), 0);
  });
  EXPECT_EQ(bytes("InvEmail.csv"), "7,,\"'=HYPERLINK(\"\"http://x\"\")\",\"'@SUM(1,2)\",\"'-2+3\",,-3.00\r\n");
}

TEST_F(CsvRecordFileTest, AnOldFileIsAppendedToAndAFailedAddIsReported) {
  std::ofstream(dir_ + "/EXPRTM.CSV", std::ios::binary) << "FirstLastName,EmailAddress\r\n";
  int added = -1;
  run([&] {
    auto& EMAIL = use<EXPM>(fiber::currentThread());
    UseDataFile(EMAIL);  // found without regard to case
    EMAIL.FIRSTLASTNAME = "Bob Smith";
    EMAIL.EMAILADRRESS = "bob@example.org";
    EXPECT_EQ(db::add(EMAIL), 0);
    base::failNextFileWrites();
    added = db::add(EMAIL);
    ReleaseDataFile(EMAIL);
  });
  EXPECT_EQ(added, db::FileSystemError);
  EXPECT_EQ(bytes("EXPRTM.CSV"), "FirstLastName,EmailAddress\r\nBob Smith,bob@example.org\r\n");
}

// Written in blocks: the lines reach the disk when a block fills or the
// file closes, the same bytes as line by line; a block that cannot be
// written is reported by the add that filled it, or by the close.
TEST_F(CsvRecordFileTest, LinesWrittenInBlocksReachTheDiskWholeOrReportTheFailure) {
  std::string whileOpen;
  int closed = -1, addedLast = -1;
  std::ofstream(dir_ + "/merge.csv", std::ios::binary);
  run([&] {
    db::CsvFile<MER> merge;
    ASSERT_EQ(db::openInBlocks(merge), 0);
    merge.NAMEFORMAT1 = "Ann \"Nan\" Brown";
    merge.MEMBERNUMBER = "7";
    EXPECT_EQ(db::add(merge), 0);
    whileOpen = bytes("merge.csv");
    EXPECT_EQ(db::close(merge), 0);

    // Room for far more than a block: the failure comes from the add whose
    // block could not be written; what was collected since is lost.
    ASSERT_EQ(db::openInBlocks(merge), 0);
    base::failNextFileWrites();
    for (int i = 0; i < 5000 && addedLast == -1; ++i)
      if (int rc = db::add(merge); rc != 0) addedLast = rc;
    EXPECT_EQ(db::close(merge), 0);

    ASSERT_EQ(db::openInBlocks(merge), 0);
    EXPECT_EQ(db::add(merge), 0);
    base::failNextFileWrites();
    closed = db::close(merge);
  });
  EXPECT_EQ(whileOpen, "");
  EXPECT_EQ(addedLast, db::FileSystemError);
  EXPECT_EQ(closed, db::FileSystemError);
  EXPECT_EQ(bytes("merge.csv"), "\"Ann \"\"Nan\"\" Brown\",\"\",\"\",\"\",\"\",\"\",\"\",\"\",\"\",\"\",\"\",\"\",\"\",\"\",\"7\"\r\n");
}

// A file created anew is written beside the old one, which stands until
// the new one is closed whole; dropped, or failing at its close, the new
// lines never take its place. A folder in the way is refused at once.
TEST_F(CsvRecordFileTest, AFileCreatedAnewTakesTheOldOnesPlaceOnlyWhole) {
  const std::string line = "\"Ann\",\"\",\"\",\"\",\"\",\"\",\"\",\"\",\"\",\"\",\"\",\"\",\"\",\"\",\"7\"\r\n";
  struct Case {
    const char* name;
    bool inBlocks, drop, failClose;
    bool replaced;
  };
  const Case cases[] = {{"line by line, closed", false, false, false, true},
                        {"in blocks, closed", true, false, false, true},
                        {"dropped", false, true, false, false},
                        {"failed at its close", true, false, true, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::ofstream(dir_ + "/merge.csv", std::ios::binary) << "old\r\n";
    std::string whileOpen;
    int closed = -1;
    run([&] {
      db::CsvFile<MER> merge;
      ASSERT_EQ(db::create(merge), 0);
      EXPECT_EQ(bytes("merge.csv"), "old\r\n");
      ASSERT_EQ(c.inBlocks ? db::openInBlocks(merge) : db::open(merge), 0);
      merge.NAMEFORMAT1 = "Ann";
      merge.MEMBERNUMBER = "7";
      EXPECT_EQ(db::add(merge), 0);
      whileOpen = bytes("merge.csv");
      if (c.failClose) base::failNextFileWrites();
      if (c.drop)
        db::drop(merge);
      else
        closed = db::close(merge);
    });
    EXPECT_EQ(whileOpen, "old\r\n");
    if (!c.drop) {
      EXPECT_EQ(closed, c.failClose ? db::FileSystemError : 0);
    }
    EXPECT_EQ(bytes("merge.csv"), c.replaced ? line : "old\r\n");
  }
  std::filesystem::create_directories(dir_ + "/InvEmail.csv/held");
  run([] {
    db::CsvFile<INV> list;
    EXPECT_EQ(db::create(list), db::AccessDenied);
  });
  EXPECT_TRUE(std::filesystem::is_directory(dir_ + "/InvEmail.csv"));
}

TEST_F(CsvRecordFileTest, AMissingFileThatMayNotBeCreatedEndsTheProgram) {
  run([] {
    auto& MERGE = use<MER>(fiber::currentThread());
    OpenDataFile(MERGE, false);
  });
  expectBox("File Creation Error",
            "Error: (File Not Found (2)) creating merge.csv.  Press OK to end this application.", "OK");
  expectBox("Halt", "File Creation Error!", "OK");
  EXPECT_TRUE(halted);
}

}  // namespace
}  // namespace qv::commontest
