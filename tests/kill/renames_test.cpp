// Files made in a folder whose file system refuses to rename without
// replacing (renameat2's RENAME_NOREPLACE: the network clients, user-space
// file systems), and hard links with it where asked: the program's first
// start and close, the record layer's new files and text files made under
// a name of their own. Injected by this program's stand-ins for the
// calls (kill/killpoints.h); then once on a real user-space file system
// where the machine can mount one.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "frame/frame_fixture.h"
#include "kill/killpoints.h"
#include "runtime/base/folder.h"
#include "runtime/base/wholetext.h"
#include "runtime/db/scratch.h"

namespace qv::killtest {
namespace {

namespace fs = std::filesystem;

std::string text(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

void write(const std::string& path, const std::string& s) { std::ofstream(path, std::ios::binary) << s; }

// Nothing left under a making name.
std::string leftovers(const std::string& dir) {
  std::string out;
  for (const auto& e : fs::recursive_directory_iterator(dir))
    if (e.path().filename().string().find("-making") != std::string::npos) out += e.path().string() + " ";
  return out;
}

class Creation : public frametest::FrameTest {
 protected:
  // The first start in an empty folder and the close: the defaults, the
  // log and the settings are made, and at the close the first safety
  // copies.
  void firstStartAndClose() {
    fake("Win_WarnShutDownError", [](fiber::Thread&) {});
    start();
    ASSERT_TRUE(driver_.find("Main"));
    EXPECT_FALSE(driver_.question()) << driver_.question()->text;
    EXPECT_TRUE(fs::exists("defaults.tps"));
    EXPECT_TRUE(fs::exists("log.tps"));
    press("?Exit");
    EXPECT_FALSE(driver_.find("Main"));
    EXPECT_EQ(ini("LOG", "CloseOK"), "OK");
    EXPECT_TRUE(fs::exists("datacopy/defaults.tps"));
    EXPECT_TRUE(fs::exists("datacopy/log.tps"));
    EXPECT_EQ(leftovers("."), "");
  }

  // A data file made, one copied to a new name and one built from nothing
  // (as the free-number register is); each opens with its records.
  void recordFiles() {
    db::File<LOG> log;
    ASSERT_EQ(db::create(log), 0) << db::lastError().text;
    ASSERT_EQ(db::open(log), 0);
    log.USERID = "MARY";
    ASSERT_EQ(db::add(log), 0);
    db::close(log);
    ASSERT_EQ(db::copy("log.tps", "logcopy.tps"), 0) << db::lastError().text;
    db::File<LOG> copy;
    copy.setName("logcopy.tps");
    ASSERT_EQ(db::open(copy), 0);
    EXPECT_EQ(db::records(copy), 1);
    db::close(copy);

    db::File<LOG> built;
    built.setName("built.tps");
    ASSERT_EQ(db::createForBuild(built), 0) << db::lastError().text;
    ASSERT_EQ(db::open(built), 0);
    ASSERT_EQ(db::beginScratch(built), 0);
    built.USERID = "BUILT";
    ASSERT_EQ(db::add(built), 0);
    ASSERT_EQ(db::keepScratch(built), 0);
    db::close(built);
    ASSERT_TRUE(db::exists("built.tps"));
    ASSERT_EQ(db::open(built), 0);
    EXPECT_EQ(db::records(built), 1);
    db::close(built);
    EXPECT_EQ(leftovers("."), "");
  }

  // A text file renamed and one written whole, each to a name no file has.
  void textFiles() {
    write("EXPORT.CSV", "a\r\n");
    EXPECT_FALSE(base::renameFile("EXPORT.CSV", "subcsv.csv"));
    EXPECT_EQ(text("subcsv.csv"), "a\r\n");
    EXPECT_FALSE(fs::exists("EXPORT.CSV"));
    base::WholeTextWriter w;
    ASSERT_FALSE(w.open("new.csv", base::TextWriter::Writes::EachLine, base::WholeTextWriter::Over::Nothing));
    ASSERT_FALSE(w.writeLine("b"));
    EXPECT_FALSE(w.close());
    EXPECT_TRUE(fs::exists("new.csv"));
    EXPECT_EQ(leftovers("."), "");
  }
};

class RefusedRenames : public Creation, public ::testing::WithParamInterface<Refusal> {
 protected:
  void SetUp() override {
    Creation::SetUp();
    refuseRenames(GetParam());
  }
  void TearDown() override {
    refuseRenames(Refusal::None);
    Creation::TearDown();
  }
};

TEST_P(RefusedRenames, FirstStartAndCloseMakeTheirFiles) { firstStartAndClose(); }
TEST_P(RefusedRenames, RecordFilesTakeTheirNames) { run([&] { recordFiles(); }); }
TEST_P(RefusedRenames, TextFilesTakeTheirNames) { textFiles(); }

// However it is done, a name that is taken is never given again: the file
// that has it stays, and so does the one that was to take it.
TEST_P(RefusedRenames, ANameTakenIsNeverGivenAgain) {
  for (const base::NameGuard guard : {base::NameGuard::None, base::NameGuard::Held}) {
    write("made", "new");
    write("name", "old");
    EXPECT_EQ(base::moveToFreshName("made", "name", guard), EEXIST);
    EXPECT_EQ(text("name"), "old");
    EXPECT_EQ(text("made"), "new");
    fs::remove("name");
    EXPECT_EQ(base::moveToFreshName("made", "name", guard), 0);
    EXPECT_EQ(text("name"), "new");
    EXPECT_FALSE(fs::exists("made"));
    fs::remove("name");
  }
}

INSTANTIATE_TEST_SUITE_P(Shares, RefusedRenames, ::testing::Values(Refusal::Flags, Refusal::FlagsAndLinks),
                         [](const ::testing::TestParamInfo<Refusal>& i) {
                           return std::string(i.param == Refusal::Flags ? "WithoutTheFlag" : "WithoutLinks");
                         });

// The same on a user-space file system (bindfs over a folder of its own),
// which refuses the flag as a network share does; skipped where the machine
// cannot mount one.
class OnUserSpaceFileSystem : public Creation {
 protected:
  void SetUp() override {
    Creation::SetUp();
    under_ = dir_ + "-under";
    fs::create_directory(under_);
    if (::access("/dev/fuse", R_OK | W_OK) != 0 || std::system("command -v bindfs >/dev/null 2>&1") != 0)
      GTEST_SKIP() << "no user-space file system here";
    if (std::system(("bindfs " + under_ + " " + dir_ + " 2>/dev/null").c_str()) != 0)
      GTEST_SKIP() << "bindfs cannot mount here";
    mounted_ = true;
    // The folder is entered again: the mount stands over it now.
    fs::current_path("/");
    fs::current_path(dir_);
    struct stat st;
    if (::stat(dir_.c_str(), &st) != 0) {
      GTEST_SKIP() << "the mount cannot be read";
    }
  }
  void TearDown() override {
    db::releaseIdleConnections();
    if (mounted_) {
      fs::current_path("/");
      if (std::system(("fusermount -u -z " + dir_ + " 2>/dev/null").c_str()) != 0)
        ADD_FAILURE() << "the mount stays at " << dir_;
    }
    std::error_code ignored;
    fs::remove_all(under_, ignored);
    Creation::TearDown();
  }
  std::string under_;
  bool mounted_ = false;
};

TEST_F(OnUserSpaceFileSystem, EveryFileIsMade) {
  firstStartAndClose();
  run([&] { recordFiles(); });
  textFiles();
  EXPECT_TRUE(fs::exists(under_ + "/defaults.tps")) << "made on the mount, not beside it";
}

}  // namespace
}  // namespace qv::killtest
