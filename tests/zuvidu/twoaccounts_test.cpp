// Two real accounts of one club group share a set-group-id data folder and
// a backup folder: the station's user runs the backup utility as a
// scheduled job would, while the other account, which may write both
// folders, has put links in them to the station user's private files. Made
// only where accounts can be made (the test runs as root and useradd is
// there); skipped otherwise.
#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>

#include "zuvidu/files.h"
#include "zuvidu_fixture.h"

namespace qv::zuvidu {
namespace {

namespace fs = std::filesystem;

int shell(const std::string& cmd) {
  const int rc = std::system(cmd.c_str());
  return WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
}

class TwoAccounts : public testing::WorkFolder {
 protected:
  void SetUp() override {
    WorkFolder::SetUp();
    if (::geteuid() != 0) GTEST_SKIP() << "accounts can be made only by root";
    if (shell("command -v useradd groupadd runuser >/dev/null 2>&1") != 0)
      GTEST_SKIP() << "no useradd, groupadd or runuser here";
    const std::string tag = std::to_string(::getpid());
    club_ = "qvclub" + tag;
    station_ = "qvstation" + tag;
    other_ = "qvother" + tag;
    if (shell("groupadd " + club_ + " >/dev/null 2>&1") != 0) GTEST_SKIP() << "groupadd cannot make a group here";
    made_ = true;
    for (const auto& user : {station_, other_})
      ASSERT_EQ(shell("useradd -M -N -g " + club_ + " -s /bin/sh " + user + " >/dev/null 2>&1"), 0) << user;
    const group* g = ::getgrnam(club_.c_str());
    ASSERT_NE(g, nullptr);
    gid_ = g->gr_gid;
    stationUid_ = ::getpwnam(station_.c_str())->pw_uid;
    otherUid_ = ::getpwnam(other_.c_str())->pw_uid;

    // The station user's own folder: its settings and private files.
    home_ = dir().string() + "-station";
    backup_ = dir().string() + "-club";
    fs::create_directories(home_ + "/private");
    put(home_ + "/private/notes.txt", "the station user's own notes");
    put(home_ + "/private/1.BKP", "another club's set");
    ::setenv("XDG_CONFIG_HOME", (home_ + "/config").c_str(), 1);
    fs::create_directory(backup_);
    mapDrive("E", backup_);

    // The club's data folder.
    ASSERT_NO_FATAL_FAILURE(makeScheduledFolder());
    for (const auto& e : fs::directory_iterator(".")) give(e.path().string(), stationUid_, 0660);
    give(dir().string(), stationUid_, 02770);
    // The backup folder the club shares, the other account's.
    give(backup_, otherUid_, 02770);
    for (const auto& e : fs::recursive_directory_iterator(home_)) give(e.path().string(), stationUid_, 0700);
    give(home_, stationUid_, 0700);
  }
  void TearDown() override {
    if (made_) {
      for (const auto& user : {station_, other_}) shell("userdel " + user + " >/dev/null 2>&1");
      shell("groupdel " + club_ + " >/dev/null 2>&1");
      std::error_code ec;
      fs::remove_all(home_, ec);
      fs::remove_all(backup_, ec);
    }
    WorkFolder::TearDown();
  }
  void give(const std::string& path, uid_t uid, mode_t mode) {
    ASSERT_EQ(::lchown(path.c_str(), uid, gid_), 0) << path;
    ASSERT_EQ(::chmod(path.c_str(), mode), 0) << path;
  }
  // A command as the other account, in the data folder.
  int asOther(const std::string& cmd) { return shell("runuser -u " + other_ + " -- sh -c '" + cmd + "'"); }
  // The backup utility as the station's user, started as a scheduled job
  // starts it; what it says on standard error in `said`.
  int backupAsStation(const std::string& path, std::string& said) {
    const std::string err = home_ + "/stderr.txt";
    const int rc = shell("runuser -u " + station_ + " -- env QT_QPA_PLATFORM=offscreen HOME='" + home_ +
                         "' XDG_RUNTIME_DIR='" + home_ + "' XDG_CONFIG_HOME='" + home_ +
                         "/config' '" QV_BINARY_DIR "/apps/zuvidu' '/PATH=" + path + "' 2>'" + err + "'");
    said = get(err);
    return rc;
  }

  std::string club_, station_, other_, home_, backup_;
  gid_t gid_ = 0;
  uid_t stationUid_ = 0, otherUid_ = 0;
  bool made_ = false;
};

TEST_F(TwoAccounts, TheOtherAccountsLinksLeadTheStationsBackupNowhere) {
  ASSERT_EQ(
      asOther("ln -s " + home_ + "/private " + backup_ + "/BACKUP && ln -s " + home_ + "/private/notes.txt notes.txt"),
      0);
  std::string said;
  EXPECT_NE(backupAsStation("E:\\BACKUP\\", said), 0);
  EXPECT_NE(said.find("E:\\BACKUP is a link. Nothing is written or read through a link below a drive's folder."),
            std::string::npos)
      << said;
  EXPECT_TRUE(get(home_ + "/private/1.BKP") == "another club's set") << "the user's own file was written";

  // Into a folder of the club's: the linked file is left out, and the set
  // is the club's to read.
  ASSERT_EQ(backupAsStation("E:\\SETS\\", said), 0) << said;
  const auto set = readSet(folderDisks(backup_ + "/SETS"));
  EXPECT_EQ(set.count("NOTES.TXT"), 0u);
  EXPECT_EQ(set.at("MEMBERS2.TPS"), bytes(70000));
  struct stat st;
  ASSERT_EQ(::stat((backup_ + "/SETS/1.BKP").c_str(), &st), 0);
  EXPECT_EQ(st.st_uid, stationUid_);
  EXPECT_EQ(st.st_gid, gid_);
  EXPECT_EQ(st.st_mode & 0777, 0660u);
  EXPECT_EQ(get(home_ + "/private/notes.txt"), "the station user's own notes");
  ASSERT_EQ(::lstat((home_ + "/private/notes.txt").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);
}


// The older drive table in the shared folder, named zuvidu.ini, is taken
// over by a station with no table of its own only where no other account
// could have put it there. The other account makes it name the station
// user's private folder as drive E: by rewriting the user's own file, by
// renaming another of the user's files to the name, or by hard-linking
// one there; none of it becomes the station's table, and the backup that
// names E: writes nothing into the private folder.
TEST_F(TwoAccounts, AnOlderDriveTableAnotherAccountCouldHaveWrittenIsNotTakenOver) {
  const std::string station = home_ + "/config/quorvale/station.ini";
  const std::string table = "[drives]\nE=" + home_ + "/private\n";
  struct Road {
    const char* name;
    std::string plant;  // run as the other account in the data folder
  };
  const Road roads[] = {
      {"rewritten", "printf \"" + table + "\" > zuvidu.ini"},
      {"renamed in", "mv -f mine.ini zuvidu.ini"},
      {"hard-linked", "rm -f zuvidu.ini && ln mine.ini zuvidu.ini"},
  };
  for (const Road& road : roads) {
    SCOPED_TRACE(road.name);
    fs::remove(station);
    fs::remove("zuvidu.ini");
    // The user's own files: an older settings file and another of theirs.
    put("zuvidu.ini", "[setup]\r\nvalid=valid\r\n");
    give("zuvidu.ini", stationUid_, 0660);
    put("mine.ini", table);
    give("mine.ini", stationUid_, road.name == std::string("renamed in") ? 0600 : 0660);
    ASSERT_EQ(asOther(road.plant), 0);
    std::string said;
    EXPECT_NE(backupAsStation("E:\\", said), 0);
    EXPECT_NE(said.find("drive E: is not in the drive table"), std::string::npos) << said;
    EXPECT_EQ(get(home_ + "/private/1.BKP"), "another club's set");
    EXPECT_EQ(get(station).find("/private"), std::string::npos) << get(station);
    fs::remove("mine.ini");
  }
}

}  // namespace
}  // namespace qv::zuvidu
