// What another account of the club's group can put where the backup
// utility works: a link in a backup folder's path, links, pipes and folders
// among the data files, the restore's staging folder swapped for a link, a
// drive table in the shared folder. None of it is followed or taken.
#include <grp.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <map>
#include <set>

#include "restoring.h"

namespace qv::zuvidu::testing {
namespace {

namespace fs = std::filesystem;

class SharedFolder : public Restoring {
 protected:
  void SetUp() override {
    Restoring::SetUp();
    outside_ = dir().string() + "-outside";
    fs::create_directories(outside_ + "/private");
  }
  void TearDown() override {
    setStageSeam(nullptr);
    fs::remove_all(outside_);
    Restoring::TearDown();
  }
  // The entries of a folder with their bytes.
  static Files contents(const std::string& folder) {
    Files out;
    for (const auto& e : fs::directory_iterator(folder)) out[e.path().filename().string()] = get(e.path().string());
    return out;
  }
  // Backup Data to drive E: and `path`, Start and Continue.
  void backupTo(const std::string& path) {
    driver().window("Main");
    ASSERT_TRUE(driver().press("?BackupData"));
    driver().window("backform");
    ASSERT_TRUE(driver().press("?OtherDrive"));
    ASSERT_TRUE(driver().set("?OTHERDRIVE", "E"));
    ASSERT_TRUE(driver().set("?GLO:PATH", path));
    ASSERT_TRUE(driver().press("?Start"));
    driver().window("BackupProcess");
    ASSERT_TRUE(driver().press("?Continue"));
  }
  // A group the files can be given other than the user's own: one the user
  // is in besides, or for root any other; 0 when there is none.
  static gid_t otherGroup() {
    gid_t groups[256];
    const int n = ::getgroups(256, groups);
    for (int i = 0; i < n; ++i)
      if (groups[i] != ::getegid()) return groups[i];
    if (::geteuid() != 0) return 0;
    ::setgrent();
    gid_t found = 0;
    while (const group* g = ::getgrent())
      if (g->gr_gid != ::getegid() && g->gr_gid != 0) {
        found = g->gr_gid;
        break;
      }
    ::endgrent();
    return found;
  }

  std::string outside_;
};

TEST_F(SharedFolder, ALinkInTheTypedPathIsRefusedByNameAndNothingIsWrittenThroughIt) {
  // Another club's sets in a folder of the user's own.
  put(outside_ + "/private/1.BKP", "another club's set");
  put(outside_ + "/private/2.BKP", "its second disk");
  const Files before = contents(outside_ + "/private");
  fs::create_directory("E/CLUB");
  fs::create_symlink(outside_ + "/private", "E/BACKUP");
  fs::create_symlink(outside_ + "/private", "E/CLUB/SETS");
  putAll(originals());
  start();
  for (const auto& [path, named] : {std::pair{"\\BACKUP\\", "E:\\BACKUP"}, {"\\CLUB\\SETS\\", "E:\\CLUB\\SETS"}}) {
    SCOPED_TRACE(path);
    backupTo(path);
    EXPECT_EQ(question(), std::string("Error creating folder!: ") + named +
                              " is a link. Nothing is written or read through a link below a drive's folder.||NO "
                              "FILES HAVE BEEN BACKED UP");
    ASSERT_TRUE(driver().answer("Abort"));
    ASSERT_TRUE(driver().answer("Stay"));
    EXPECT_EQ(contents(outside_ + "/private"), before);
    // Nor is a set read back through it.
    GLO.PATH = path;
    EXPECT_EQ(sourceDiskFile("E", 1).name, "");
  }
}

TEST_F(SharedFolder, OnlyPlainFilesGoIntoTheSetAndTheLogAndEndMessageNameTheRest) {
  put(outside_ + "/private/secret.txt", "the user's private notes");
  fs::create_symlink(outside_ + "/private/secret.txt", "notes.txt");
  ASSERT_EQ(::mkfifo("pipe.csv", 0600), 0);
  fs::create_directory("folder.tps");
  const Files files = originals();
  putAll(files);
  start();
  backupTo("");
  EXPECT_EQ(question(),
            "Done...: The Backup Process is complete.||Left out of the backup, not being plain files:|FOLDER.TPS (a "
            "folder)|PIPE.CSV (a named pipe)|NOTES.TXT (a link)");
  ASSERT_TRUE(driver().answer("OK"));
  ASSERT_TRUE(driver().answer("Stay"));
  Files set = readSet(folderDisks("E"));
  EXPECT_EQ(digest(set), digest(files));
  std::set<std::string> logged;
  for (const BFLOGI& f : records<BFLOGI>()) logged.insert(f.FILENAME.str());
  EXPECT_EQ(logged, (std::set<std::string>{"EXPORT.CSV", "MEMBERS2.TPS", "SMALL.TPS", "FOLDER.TPS - LEFT OUT: a folder",
                                           "PIPE.CSV - LEFT OUT: a named pipe", "NOTES.TXT - LEFT OUT: a link"}));
}

TEST_F(SharedFolder, AStagingFolderSwappedForALinkLeadsTheRestoreNowhere) {
  const Files files = originals();
  putAll(files);
  start();
  backup(false);
  putAll({{"MEMBERS2.TPS", bytes(9000, 9)}, {"SMALL.TPS", "x"}});
  put(outside_ + "/private/MEMBERS2.TPS", "the user's own file");
  // As soon as the staging folder is made, another account renames it away
  // and puts a link to the user's folder at its name.
  setStageSeam([&](const std::string& stage) {
    fs::rename(stage, "moved");
    fs::create_symlink(outside_ + "/private", stage);
  });
  restore("E");
  done();
  EXPECT_EQ(getAll(files), digest(files));
  EXPECT_EQ(contents(outside_ + "/private"), (Files{{"MEMBERS2.TPS", "the user's own file"}}));
}

TEST_F(SharedFolder, ARestoreInASetGroupIdFolderKeepsTheClubsGroup) {
  const gid_t club = otherGroup();
  if (club == 0) GTEST_SKIP() << "no group to share the folder with";
  ASSERT_EQ(::chown(".", static_cast<uid_t>(-1), club), 0);
  ASSERT_EQ(::chmod(".", 02770), 0);
  const Files files = originals();
  putAll(files);
  // The club keeps its member file from the group's writing.
  std::map<std::string, unsigned> modes;
  for (const auto& [name, bytes] : files) {
    const std::string n = base::lower(name);
    modes[name] = name == "MEMBERS2.TPS" ? 0640 : 0660;
    ASSERT_EQ(::chown(n.c_str(), static_cast<uid_t>(-1), club), 0);
    ASSERT_EQ(::chmod(n.c_str(), modes[name]), 0);
  }
  start();
  backup(false);
  // One file changed, one gone (it comes back as a new file of the folder).
  putAll({{"MEMBERS2.TPS", bytes(9000, 9)}});
  fs::remove("small.tps");
  mode_t stageMode = 0;
  setStageSeam([&](const std::string& stage) {
    struct stat st;
    if (::stat(stage.c_str(), &st) == 0) stageMode = st.st_mode;
  });
  restore("E");
  done();
  EXPECT_EQ(getAll(files), digest(files));
  EXPECT_TRUE(stageMode & S_ISGID);
  for (const auto& [name, bytes] : files) {
    SCOPED_TRACE(name);
    struct stat st;
    ASSERT_EQ(::stat(base::resolveName(name).c_str(), &st), 0);
    EXPECT_EQ(st.st_gid, club);
    EXPECT_EQ(st.st_mode & 0777, modes[name]);
  }
}

TEST_F(SharedFolder, TheDriveTableIsTheStationsOwnAndAnOlderOneOfTheUsersIsTakenOverOnce) {
  const std::string e = (dir() / "E").string();
  // The shared folder's zuvidu.ini names other folders: the station's table holds.
  put("zuvidu.ini", "[setup]\r\nvalid=valid\r\n\r\n[drives]\r\nE=/elsewhere\r\nD=/srv\r\n");
  settleDriveTable();
  EXPECT_EQ(drives().drive('E').folder, e);
  EXPECT_EQ(drives().drive('D').folder, "");

  // A station with no table takes over the user's own older one, once.
  fs::remove(driveTableFile());
  settleDriveTable();
  EXPECT_EQ(drives().drive('E').folder, "/elsewhere");
  EXPECT_EQ(drives().drive('D').folder, "/srv");
  put("zuvidu.ini", "[drives]\r\nD=/changed\r\n");
  settleDriveTable();
  EXPECT_EQ(drives().drive('D').folder, "/srv");

  // A zuvidu.ini that is a link, even to a file of the user's, is not the user's table.
  fs::remove(driveTableFile());
  fs::remove("zuvidu.ini");
  put(outside_ + "/mine.ini", "[drives]\r\nD=/srv\r\n");
  fs::create_symlink(outside_ + "/mine.ini", "zuvidu.ini");
  settleDriveTable();
  EXPECT_EQ(drives().drive('D').folder, "");
  EXPECT_NE(drives().drive('C').folder, "");
}

// Whoever runs the test: the older table is the user's own file, but the
// folder or the file shows that another account could have written it. It
// is not taken over; the first start writes the usual table, and the
// backup form says why and how to map a drive instead, once.
TEST_F(SharedFolder, AnOlderTableOthersCouldHaveWrittenIsNotTakenAndTheBackupFormSaysHowToMapADrive) {
  struct Road {
    const char* what;
    void (*make)();
    const char* why;
  };
  const Road roads[] = {
      {"a folder others can write", [] { fs::permissions(".", fs::perms::group_write, fs::perm_options::add); },
       "lies in a folder other accounts can write"},
      {"a file with a second name", [] { fs::create_hard_link("zuvidu.ini", "kept.ini"); },
       "has more than one name"},
      {"a file others can write", [] { fs::permissions("zuvidu.ini", fs::perms::group_write, fs::perm_options::add); },
       "can be written by other accounts"},
  };
  putAll(originals());
  for (const Road& road : roads) {
    SCOPED_TRACE(road.what);
    fs::remove(driveTableFile());
    put("zuvidu.ini", "[setup]\r\nvalid=valid\r\n\r\n[drives]\r\nE=" + outside_ + "/private\r\n");
    fs::permissions("zuvidu.ini", fs::perms::owner_read | fs::perms::owner_write);
    fs::permissions(".", fs::perms::group_write | fs::perms::others_write, fs::perm_options::remove);
    road.make();
    start();
    EXPECT_EQ(drives().drive('E').folder, "");
    EXPECT_EQ(get(driveTableFile()).find("/private"), std::string::npos) << get(driveTableFile());
    driver().window("Main");
    ASSERT_TRUE(driver().press("?BackupData"));
    driver().window("backform");
    const std::string said = question();
    EXPECT_TRUE(said.starts_with("Drive table: The drive table of an older version was not taken over: zuvidu.ini " +
                                 std::string(road.why)))
        << said;
    EXPECT_NE(said.find("To map another drive, add a line such as|     E=/media/"), std::string::npos) << said;
    EXPECT_NE(said.find("to the section [drives] of " + driveTableFile()), std::string::npos) << said;
    ASSERT_TRUE(driver().answer("OK"));
    // Said once: the form opened again says nothing.
    ASSERT_TRUE(driver().press("?Cancel"));
    ASSERT_TRUE(driver().answer("OK"));
    ASSERT_TRUE(driver().answer("Stay"));
    driver().window("Main");
    ASSERT_TRUE(driver().press("?BackupData"));
    driver().window("backform");
    EXPECT_EQ(question(), "");
    ASSERT_TRUE(driver().press("?Cancel"));
    ASSERT_TRUE(driver().answer("OK"));
    ASSERT_TRUE(driver().answer("Stay"));
    fs::permissions(".", fs::perms::group_write, fs::perm_options::remove);
    fs::remove("kept.ini");
  }
}

}  // namespace
}  // namespace qv::zuvidu::testing
