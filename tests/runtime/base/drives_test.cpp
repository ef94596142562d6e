/*
 * Checks drive letters that an ini file maps to host folders, and the folder calls that go with
 * them. The table is loaded from the file, then turns drive paths into host paths and back, and
 * answers for the type and free space of each letter. Names match without regard to case, and a
 * path may not climb out of its drive's folder.
 */
#include "runtime/base/drives.h"

#include <sys/stat.h>

#include "runtime/base/folderlist.h"
#include "runtime/base/ini.h"
#include "work_folder.h"

namespace qv::base {
namespace {

using testing::WorkFolderTest;

class Drives : public WorkFolderTest {
 protected:
  void SetUp() override {
    WorkFolderTest::SetUp();
    ::mkdir("stick", 0777);
    ::mkdir("stick/Backup", 0777);
    ::mkdir("srv", 0777);
    // A is removable, has a relative folder and a capacity; E has only an absolute folder and so
    // counts as fixed. C is left out to stand for an unmapped letter. The table is loaded last,
    // when the entries are in the file.
    writeIni("z.ini", "drives", "A", "stick");
    writeIni("z.ini", "drives", "A.Removable", "1");
    writeIni("z.ini", "drives", "A.Capacity", "10000");
    writeIni("z.ini", "drives", "E", (dir() / "srv").string());
    table = DriveTable::load("z.ini");
  }
  DriveTable table;
};

TEST_F(Drives, TypesFollowTheTable) {
  EXPECT_EQ(table.GetDriveTypeA('a'), DriveRemovable);
  EXPECT_EQ(table.GetDriveTypeA('E'), DriveFixed);
  EXPECT_EQ(table.GetDriveTypeA('C'), DriveUnmapped);
  EXPECT_TRUE(table.probe('A'));
  EXPECT_FALSE(table.probe('C'));
}

TEST_F(Drives, NamesResolveBelowTheDrivesFolderOnly) {
  std::string host;
  ASSERT_TRUE(table.resolve("A:\\BACKUP\\2.BKP", host));
  EXPECT_EQ(host, "stick/Backup/2.BKP");  // the folder as it is spelled, the new file as named
  ASSERT_TRUE(table.resolve("E:\\", host));
  EXPECT_EQ(host, (dir() / "srv").string());
  // "." names the folder it stands in, as everywhere below a folder.
  ASSERT_TRUE(table.resolve("E:.\\", host));
  EXPECT_EQ(host, (dir() / "srv").string());
  // Refused are paths that climb above the drive's folder, an unmapped letter, and names without a
  // letter and colon.
  for (const char* bad : {"A:\\..\\x", "A:\\BACKUP\\..\\..\\x", "A:.\\..", "C:\\X", "\\X", "A"})
    EXPECT_FALSE(table.resolve(bad, host)) << bad;
  char letter = 0;
  std::string rest;
  // The way back from host path to drive: "sub" was never made, so the folder need not exist, and
  // the rest comes with a backslash at both ends.
  ASSERT_TRUE(table.locate((dir() / "srv" / "sub").string(), letter, rest));
  EXPECT_EQ(letter, 'E');
  EXPECT_EQ(rest, "\\sub\\");
  EXPECT_FALSE(table.locate("/nowhere", letter, rest));
}

TEST_F(Drives, ACapacityLimitsTheFreeSpace) {
  // Files in subfolders count against the capacity: 10000 - 3000 = 7000. With 8000 more the total
  // of 11000 exceeds it, and the result stops at 0 instead of going negative.
  EXPECT_EQ(table.freeSpace('A'), 10000);
  put("stick/Backup/1.BKP", std::string(3000, 'x'));
  EXPECT_EQ(table.freeSpace('A'), 7000);
  put("stick/big", std::string(8000, 'x'));
  EXPECT_EQ(table.freeSpace('A'), 0);
  EXPECT_GT(table.freeSpace('E'), 0);
  EXPECT_EQ(table.freeSpace('C'), 0);
}

TEST_F(Drives, FoldersListByMaskWithoutRegardToCase) {
  put("Members2.TPS", "12345");
  put("export.csv", "1");
  put("a.tps-lock", "");
  ::mkdir("sub.tps", 0777);
  // One match out of four: the mask has to cover the whole name, which leaves out "a.tps-lock",
  // and folders such as "sub.tps" are listed only on request.
  auto list = listFolder(".", "*.tps");
  ASSERT_EQ(list.size(), 1u);
  EXPECT_EQ(list[0].name, "Members2.TPS");
  EXPECT_EQ(list[0].size, 5u);
  EXPECT_GT(list[0].date, 0);
  EXPECT_EQ(listFolder(".", "*.TPS", false, true).size(), 1u);  // the folder only
  // The star takes "EMBERS" and the question mark exactly one character, the "p".
  EXPECT_TRUE(matchesMask("MEMBERS2.tps", "m*2.T?S"));
  EXPECT_FALSE(matchesMask("members2.tpsx", "*.tps"));
  EXPECT_TRUE(makeFolder("new/deeper"));  // fails: one level only
  EXPECT_FALSE(makeFolder("new"));
  EXPECT_TRUE(folderExists("stick"));
}

}  // namespace
}  // namespace qv::base
