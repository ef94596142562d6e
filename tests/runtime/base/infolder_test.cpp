// Another account of the club's group puts something other than a plain
// file at a name the programs read or make files in: a link to a private
// file or folder of the station's user, a named pipe, a huge sparse file, a
// folder. Nothing follows the link, waits on the pipe or reads the file
// whole; the refusal names the file.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>

#include "runtime/base/freshfile.h"
#include "runtime/base/infolder.h"
#include "runtime/base/ini.h"
#include "runtime/base/plainread.h"
#include "work_folder.h"

namespace qv::base {
namespace {

namespace fs = std::filesystem;

class InFolder : public testing::WorkFolderTest {
 protected:
  void SetUp() override {
    WorkFolderTest::SetUp();
    outside_ = dir().string() + "-outside";
    fs::create_directories(outside_ + "/folder");
    put(outside_ + "/canary", "[Club]\nName=private\n");
    put(outside_ + "/folder/settings.ini", "[Club]\nName=private\n");
  }
  void TearDown() override {
    fs::remove_all(outside_);
    WorkFolderTest::TearDown();
  }
  enum class Plant { FileLink, FolderLink, Pipe, Sparse, Folder };
  // Puts the thing at `name` (for a folder link, at its first part).
  void plant(const std::string& name, Plant p) {
    const std::string first = name.substr(0, name.find('/'));
    switch (p) {
      case Plant::FileLink: fs::create_symlink(outside_ + "/canary", name); break;
      case Plant::FolderLink: fs::create_symlink(outside_ + "/folder", first); break;
      case Plant::Pipe: ASSERT_EQ(::mkfifo(name.c_str(), 0600), 0); break;
      case Plant::Sparse: {
        const int fd = ::open(name.c_str(), O_WRONLY | O_CREAT, 0600);
        ASSERT_EQ(::ftruncate(fd, off_t(40) << 30), 0);
        ::close(fd);
        break;
      }
      case Plant::Folder: fs::create_directory(name); break;
    }
  }
  std::string outside_;
};

TEST_F(InFolder, NothingButAPlainFileOfItsSizeIsRead) {
  for (const std::string name : {"settings.ini", "datacopy/settings.ini"}) {
    for (Plant p : {Plant::FileLink, Plant::FolderLink, Plant::Pipe, Plant::Sparse, Plant::Folder}) {
      SCOPED_TRACE(name + " plant " + std::to_string(int(p)));
      if (name.find('/') != std::string::npos && p != Plant::FolderLink) fs::create_directory("datacopy");
      plant(name, p);
      std::string bytes;
      const FileError e = readPlainFile(name, kSettingsCap, bytes);
      EXPECT_TRUE(e && isRefusal(e)) << e.describe();
      EXPECT_NE(e.describe().find(name), std::string::npos) << e.describe();
      EXPECT_TRUE(bytes.empty());
      // A setting there is taken as missing, and none is written through it.
      EXPECT_EQ(readIni(name, "Club", "Name", "none"), "none");
      EXPECT_TRUE(writeIni(name, "Club", "Name", "shared"));
      EXPECT_EQ(get(outside_ + "/canary"), "[Club]\nName=private\n");
      EXPECT_EQ(get(outside_ + "/folder/settings.ini"), "[Club]\nName=private\n");
      fs::remove_all("datacopy");
      fs::remove_all("settings.ini");
    }
  }
}

TEST_F(InFolder, NoFileIsMadeInAFolderReachedThroughALink) {
  fs::create_symlink(outside_ + "/folder", "datacopy");
  FreshFile made;
  EXPECT_TRUE(makeFresh("datacopy/members2.tps", "-making", 0600, made));
  int fd = -1;
  EXPECT_TRUE(openFolderIn("datacopy", fd));
  // The data folder named by its full path: beneath its own descriptor.
  setHomeFolder(dir().string());
  EXPECT_TRUE(openPlainFile(dir().string() + "/datacopy/settings.ini", O_RDONLY, kSettingsCap, fd));
  setHomeFolder("");
  EXPECT_EQ(fs::directory_entry(outside_ + "/folder").path(), outside_ + "/folder");
  EXPECT_EQ(std::distance(fs::directory_iterator(outside_ + "/folder"), fs::directory_iterator()), 1);
}

// A folder on the way switched for a link to a private folder of the
// user's: no file verb renames, removes, replaces or copies anything there,
// whether the name is given beneath the working folder or the data folder
// by its full path.
TEST_F(InFolder, NoFileIsRenamedRemovedOrCopiedThroughAFolderLink) {
  fs::create_symlink(outside_ + "/folder", "datacopy");
  const std::string mine = "[Club]\nName=Tessmere\n";
  const std::string home = dir().string();
  for (const std::string& at : {std::string(), home + "/"}) {
    SCOPED_TRACE(at.empty() ? "beneath the working folder" : "beneath the data folder by its full path");
    setHomeFolder(at.empty() ? "" : home);
    put("mine.ini", mine);
    const struct {
      const char* what;
      std::function<FileError()> verb;
    } cases[] = {
        {"removed", [&] { return removeFile(at + "datacopy/settings.ini"); }},
        {"renamed in", [&] { return renameFile(at + "datacopy/settings.ini", at + "taken.ini"); }},
        {"renamed out", [&] { return renameFile(at + "mine.ini", at + "datacopy/mine.ini"); }},
        {"replaced", [&] { return replaceFile(at + "mine.ini", at + "datacopy/settings.ini"); }},
        {"copied in", [&] { return copyFile(at + "datacopy/settings.ini", at + "taken.ini"); }},
    };
    for (const auto& c : cases) {
      SCOPED_TRACE(c.what);
      EXPECT_TRUE(c.verb());
      EXPECT_EQ(get(outside_ + "/folder/settings.ini"), "[Club]\nName=private\n");
      EXPECT_EQ(std::distance(fs::directory_iterator(outside_ + "/folder"), fs::directory_iterator()), 1);
      EXPECT_EQ(get("mine.ini"), mine);
      EXPECT_FALSE(fs::exists("taken.ini"));
    }
  }
  setHomeFolder("");
}

TEST_F(InFolder, APlainFileIsReadAndItsFolderUsedByDescriptor) {
  fs::create_directory("datacopy");
  put("datacopy/settings.ini", "[Club]\nName=Tessmere\n");
  EXPECT_EQ(readIni("datacopy/settings.ini", "Club", "Name"), "Tessmere");
  EXPECT_FALSE(writeIni("datacopy/settings.ini", "Club", "Name", "Quorvale"));
  FreshFile made;
  ASSERT_FALSE(makeFresh("datacopy/members2.tps", "-making", 0600, made));
  // The folder renamed meanwhile: the file still reaches its name there.
  fs::rename("datacopy", "moved");
  EXPECT_EQ(made.giveName("members2.tps"), 0);
  EXPECT_TRUE(fs::exists("moved/members2.tps"));
  EXPECT_EQ(get("moved/settings.ini"), "[Club]\nName=Quorvale\n");
}

// A folder made afresh is held from the call that makes it: its descriptor
// leads to it after another account renamed it away and put a link at its
// name, and in a set-group-id folder it stays set-group-id, so that what is
// made in it keeps the club's group.
TEST_F(InFolder, AFreshFolderIsHeldAsMadeAndKeepsItsFoldersSetGroupId) {
  ASSERT_EQ(::chmod(".", 02770), 0);
  const int here = ::open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  int fd = -1;
  std::string made;
  ASSERT_FALSE(makeFreshFolder(here, "STAGE", "-", 0700, fd, made));
  ::close(here);
  EXPECT_EQ(made.rfind("STAGE-", 0), 0u) << made;
  struct stat held, named;
  ASSERT_EQ(::fstat(fd, &held), 0);
  ASSERT_EQ(::lstat(made.c_str(), &named), 0);
  EXPECT_EQ(held.st_ino, named.st_ino);
  EXPECT_EQ(held.st_mode & 07777, 02700u);
  fs::rename(made, "moved");
  fs::create_symlink(outside_ + "/folder", made);
  FreshFile f;
  ASSERT_FALSE(makeFresh(fd, "MEMBERS2.TPS", "-making", 0600, f));
  EXPECT_EQ(f.giveName("MEMBERS2.TPS"), 0);
  ::close(fd);
  EXPECT_TRUE(fs::exists("moved/MEMBERS2.TPS"));
  EXPECT_EQ(std::distance(fs::directory_iterator(outside_ + "/folder"), fs::directory_iterator()), 1);
}


// A setting one account takes over into its own settings must have been
// written by that account alone: each way another account could have put
// it there is refused by name, and the user's own file in the user's own
// folder is taken.
TEST_F(InFolder, OnlyAFileNoOtherAccountCouldHaveWrittenIsTakenAsTheUsersOwn) {
  fs::create_directory("own");
  ::chmod("own", 0755);
  put("own/zuvidu.ini", "[drives]\nE=/srv\n");
  ::chmod("own/zuvidu.ini", 0644);
  std::string bytes;
  ASSERT_FALSE(readPlainFile("own/zuvidu.ini", kSettingsCap, bytes, nullptr, Writers::ThisAccountAlone));
  EXPECT_EQ(bytes, "[drives]\nE=/srv\n");
  struct Case {
    const char* what;
    std::function<void()> make, undo;
  };
  const Case cases[] = {
      {"a folder the group can write", [] { ::chmod("own", 0775); }, [] { ::chmod("own", 0755); }},
      {"a folder others can write", [] { ::chmod("own", 0757); }, [] { ::chmod("own", 0755); }},
      {"a file the group can write", [] { ::chmod("own/zuvidu.ini", 0664); },
       [] { ::chmod("own/zuvidu.ini", 0644); }},
      {"a second name", [] { fs::create_hard_link("own/zuvidu.ini", "own/other.ini"); },
       [] { fs::remove("own/other.ini"); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    c.make();
    const FileError e = readPlainFile("own/zuvidu.ini", kSettingsCap, bytes, nullptr, Writers::ThisAccountAlone);
    c.undo();
    EXPECT_TRUE(isRefusal(e));
    EXPECT_NE(e.systemText.find("own/zuvidu.ini"), std::string::npos) << e.systemText;
    EXPECT_EQ(bytes, "");
  }
  if (::geteuid() == 0) {
    ASSERT_EQ(::chown("own/zuvidu.ini", 1, 1), 0);
    EXPECT_TRUE(isRefusal(readPlainFile("own/zuvidu.ini", kSettingsCap, bytes, nullptr, Writers::ThisAccountAlone)));
  }
  // Anyone's file is still read where anyone's is taken.
  ::chmod("own", 0777);
  EXPECT_FALSE(readPlainFile("own/zuvidu.ini", kSettingsCap, bytes));
}

}  // namespace
}  // namespace qv::base
