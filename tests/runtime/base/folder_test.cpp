/*
 * Checks name lookup, copy, rename and remove against real files in a work folder that the fixture
 * supplies. The tests lay out files with put, call a verb with a name in another letter case, and
 * read the disk back with get or std::filesystem. A FileError tests false on success, so
 * EXPECT_FALSE around a verb means that it must work.
 */
#include "runtime/base/folder.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <filesystem>

#include "work_folder.h"

namespace qv::base {
namespace {

using FolderTest = testing::WorkFolderTest;

TEST_F(FolderTest, NamesResolveWithoutRegardToCase) {
  put("export.csv", "x");
  std::filesystem::create_directory("DataCopy");
  put("DataCopy/Members2.TPS", "m");
  EXPECT_EQ(resolveName("EXPORT.CSV"), "export.csv");
  EXPECT_EQ(resolveName(".\\datacopy\\members2.tps"), "./DataCopy/Members2.TPS");
  // The folder part is still matched to the disk, so a new file lands in the existing DataCopy.
  EXPECT_EQ(resolveName("datacopy/new.tps"), "DataCopy/new.tps");  // missing: as written
  EXPECT_EQ(resolveName("nothere/Sub/x.tps"), "nothere/Sub/x.tps");
  EXPECT_EQ(resolveName(dir().string() + "/Export.CSV"), dir().string() + "/export.csv");
  EXPECT_TRUE(fileExists("Export.Csv"));
  EXPECT_FALSE(fileExists("merge.csv"));
  // An exact spelling wins over other matches.
  put("EXPORT.CSV", "y");
  EXPECT_EQ(resolveName("EXPORT.CSV"), "EXPORT.CSV");
  EXPECT_EQ(resolveName("Export.csv"), "EXPORT.CSV");  // first in byte order
}

TEST_F(FolderTest, CopyReplacesTheTargetAndKeepsItsTime) {
  put("members2.tps", "new contents");
  // The old text has 28 bytes and the new one 12, so a copy that did not shorten the target would
  // leave a tail.
  put("COPY.TPS", "old contents that are longer");
  struct timespec times[2] = {{1000000000, 0}, {1000000000, 0}};
  ASSERT_EQ(::utimensat(AT_FDCWD, "members2.tps", times, 0), 0);
  EXPECT_FALSE(copyFile("MEMBERS2.TPS", "copy.tps"));
  EXPECT_EQ(get("COPY.TPS"), "new contents");
  EXPECT_FALSE(std::filesystem::exists("copy.tps"));
  struct stat st;
  ASSERT_EQ(::stat("COPY.TPS", &st), 0);
  EXPECT_EQ(st.st_mtim.tv_sec, 1000000000);
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator("."), {}), 2);  // no leftovers
}

TEST_F(FolderTest, CopyFailuresLeaveTheTarget) {
  put("target.tps", "keep");
  const FileError missing = copyFile("absent.tps", "target.tps");
  EXPECT_EQ(missing.code, 2);
  EXPECT_EQ(missing.text, "File Not Found");
  EXPECT_EQ(missing.describe(), "File Not Found (2)");
  // A missing folder on the target side gives 3, apart from the 2 of a missing source.
  const FileError noFolder = copyFile("target.tps", "nofolder/x.tps");
  EXPECT_EQ(noFolder.code, 3);
  EXPECT_EQ(noFolder.text, "Path Not Found");
  EXPECT_EQ(get("target.tps"), "keep");
}

TEST_F(FolderTest, RenameFailsWhenTheTargetExists) {
  put("export.csv", "new");
  put("SUBCSV.CSV", "old");
  // The clash is found without regard to case: subcsv.csv is refused because SUBCSV.CSV exists.
  const FileError e = renameFile("EXPORT.CSV", "subcsv.csv");
  ASSERT_TRUE(e);
  EXPECT_EQ(e.code, 90);
  EXPECT_EQ(get("export.csv"), "new");
  EXPECT_EQ(get("SUBCSV.CSV"), "old");

  EXPECT_FALSE(removeFile("subcsv.csv"));
  EXPECT_FALSE(std::filesystem::exists("SUBCSV.CSV"));
  EXPECT_FALSE(renameFile("Export.csv", "subcsv.csv"));
  // With the old target gone, nothing matches the new name and it is used as written, in lower
  // case.
  EXPECT_EQ(get("subcsv.csv"), "new");
  EXPECT_FALSE(std::filesystem::exists("export.csv"));
  EXPECT_EQ(renameFile("export.csv", "other.csv").code, 2);
  // A change of letter case only is no clash.
  EXPECT_FALSE(renameFile("subcsv.csv", "SubCsv.csv"));
  EXPECT_EQ(get("SubCsv.csv"), "new");
}

TEST_F(FolderTest, RemoveReportsAMissingFile) {
  EXPECT_EQ(removeFile("nothing.csv").code, 2);
  std::filesystem::create_directory("dir");
  EXPECT_TRUE(removeFile("dir"));
}

}  // namespace
}  // namespace qv::base
