// The real program started with /PATH, as a scheduled job would start it.
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>

#include "runtime/base/ini.h"
#include "zuvidu/files.h"
#include "zuvidu_fixture.h"

namespace qv::zuvidu {
namespace {

class Unattended : public testing::WorkFolder {
 protected:
  void SetUp() override {
    WorkFolder::SetUp();
    std::filesystem::create_directory("E");
    mapDrive("E", (dir() / "E").string());
    ASSERT_NO_FATAL_FAILURE(makeScheduledFolder());
  }
  int run(const std::string& arg) {
    const std::string cmd = "QT_QPA_PLATFORM=offscreen '" QV_BINARY_DIR "/apps/zuvidu' '" + arg + "' 2>stderr.txt";
    const int rc = std::system(cmd.c_str());
    return WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
  }
  std::int32_t counter() {
    db::File<CFG> f;
    EXPECT_EQ(db::open(f), 0);
    db::set(f, CFG::K_SYSID);
    db::next(f);
    db::close(f);
    db::releaseIdleConnections();
    return f.SPARE11;
  }
  static std::vector<std::string> listing() {
    std::vector<std::string> names;
    for (auto& e : std::filesystem::recursive_directory_iterator("."))
      if (e.path().filename() != "stderr.txt") names.push_back(e.path().string());
    std::sort(names.begin(), names.end());
    return names;
  }
};

TEST_F(Unattended, PathBacksUpIntoTheFolderAndEnds) {
  ASSERT_EQ(run("/PATH=E:\\BACKUP\\"), 0) << get("stderr.txt");
  EXPECT_TRUE(std::filesystem::exists("E/BACKUP/1.BKP"));
  EXPECT_EQ(counter(), 5);
  EXPECT_NE(base::readIniInt("zuvidu.ini", "setup", "Last Date", 0), 0);
  auto set = readSet(folderDisks("E/BACKUP"));
  EXPECT_EQ(set["MEMBERS2.TPS"], bytes(70000));
  EXPECT_EQ(set["EXPORT.CSV"], bytes(300));
}

// An older set in the folder, with a disk file the new set does not have:
// the new set takes its place and nothing of the older one stays.
TEST_F(Unattended, PathReplacesAnOlderSetInTheFolder) {
  std::filesystem::create_directories("E/BACKUP");
  put("E/BACKUP/1.BKP", std::string(1024, 'o'));
  put("E/BACKUP/7.BKP", std::string(1024, 's'));
  ASSERT_EQ(run("/PATH=E:\\BACKUP\\"), 0) << get("stderr.txt");
  EXPECT_FALSE(std::filesystem::exists("E/BACKUP/7.BKP"));
  auto set = readSet(folderDisks("E/BACKUP"));
  EXPECT_EQ(set["MEMBERS2.TPS"], bytes(70000));
  std::vector<std::string> left;
  for (auto& e : std::filesystem::directory_iterator("E/BACKUP")) left.push_back(e.path().filename().string());
  EXPECT_EQ(left, std::vector<std::string>{"1.BKP"});
}

TEST_F(Unattended, ABadPathEndsWithStatus2AndWritesNothing) {
  const auto before = listing();
  for (const char* bad : {"/PATH", "/PATH=", "/PATH=Q:\\BACKUP\\", "/PATH=E:BACKUP\\", "/PATH=E:\\BACKUP",
                          "/PATH=E:\\..\\OUT\\", "/PATH=E:\\A\\..\\..\\B\\", "/PATH=1:\\X\\", "/PATHE:\\X\\"}) {
    EXPECT_EQ(run(bad), 2) << bad;
    EXPECT_NE(get("stderr.txt"), "") << bad;
    EXPECT_EQ(listing(), before) << bad;
  }
}

// A drive whose folder is not there (a disk not mounted): what could not
// be made is said with the reason, naming the folder.
TEST_F(Unattended, ADriveWhoseFolderIsMissingIsNamed) {
  const std::string gone = (dir() / "unmounted").string();
  mapDrive("Q", gone);
  EXPECT_EQ(run("/PATH=Q:\\"), 1);
  const std::string said = get("stderr.txt");
  EXPECT_NE(said.find("Cannot Create File: Q:\\1.BKP"), std::string::npos) << said;
  EXPECT_NE(said.find("Q: (" + gone + ") was not found"), std::string::npos) << said;
}

}  // namespace
}  // namespace qv::zuvidu

namespace qv::zuvidu {
namespace {

TEST_F(Unattended, AMissingConfigurationIsToldOnStderrNeverAsked) {
  db::remove("cfg.tps");
  const std::string cmd = "QT_QPA_PLATFORM=offscreen timeout 60 '" QV_BINARY_DIR
                          "/apps/zuvidu' '/PATH=E:\\' 2>stderr.txt";
  const int rc = std::system(cmd.c_str());
  ASSERT_TRUE(WIFEXITED(rc));
  EXPECT_EQ(WEXITSTATUS(rc), 1);  // not 124: it did not wait for an answer
  EXPECT_NE(get("stderr.txt").find("cfg.tps (the set counter) is missing"), std::string::npos) << get("stderr.txt");
  EXPECT_FALSE(std::filesystem::exists("cfg.tps"));
  EXPECT_FALSE(std::filesystem::exists("E/1.BKP"));
}

// A data folder this account cannot write: said so, nothing offered to be
// made there, status 1 within the time a scheduled job is given.
TEST_F(Unattended, AReadOnlyDataFolderIsSaidToBeSo) {
  if (::access("/dev/fuse", R_OK | W_OK) != 0 || std::system("command -v bindfs >/dev/null 2>&1") != 0)
    GTEST_SKIP() << "no user-space file system here";
  std::filesystem::create_directory("ro-src");
  std::filesystem::create_directory("ro");
  put("ro-src/members2.tps", bytes(7000));
  base::writeIni("ro-src/zuvidu.ini", "drives", "E", (dir() / "E").string());
  if (std::system("bindfs -r ro-src ro 2>/dev/null") != 0) GTEST_SKIP() << "bindfs cannot mount here";
  const std::string cmd = "cd ro && QT_QPA_PLATFORM=offscreen timeout 60 '" QV_BINARY_DIR
                          "/apps/zuvidu' '/PATH=E:\\' 2>../stderr.txt";
  const int rc = std::system(cmd.c_str());
  (void)!std::system("fusermount -u -z ro 2>/dev/null");
  ASSERT_TRUE(WIFEXITED(rc));
  EXPECT_EQ(WEXITSTATUS(rc), 1);
  EXPECT_NE(get("stderr.txt").find("cannot be written by this account"), std::string::npos) << get("stderr.txt");
  EXPECT_FALSE(std::filesystem::exists("ro-src/cfg.tps"));
}

}  // namespace
}  // namespace qv::zuvidu
