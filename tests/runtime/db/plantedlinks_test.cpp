// Links another account puts at the names the record layer makes beside a
// data file (its side lock file, a restore's temporary record, the data
// file itself) never have the layer write through them or change the mode
// of what they point at.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "fixture.h"
#include "records.h"
#include "runtime/db/file.h"

namespace qv::dbtest {
namespace {

using db::File;
namespace fs = std::filesystem;

class PlantedLinks : public DbTest {
 protected:
  void SetUp() override {
    DbTest::SetUp();
    victim_ = dir_ + "-home/.profile";
    fs::create_directories(fs::path(victim_).parent_path());
  }
  void TearDown() override {
    fs::remove_all(fs::path(victim_).parent_path());
    DbTest::TearDown();
  }
  std::string victim() const {
    std::ifstream in(victim_);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  unsigned victimMode() const {
    struct stat st {};
    ::stat(victim_.c_str(), &st);
    return st.st_mode & 07777;
  }
  std::string victim_;
};

// A link to a file of the user's, or to a name where the user has none
// (a file made there would be the user's, for the other account to fill).
TEST_F(PlantedLinks, TheLayerNeverWritesThroughALinkBesideAFile) {
  struct Case {
    const char* what;
    std::string planted;
    bool dangling;
    std::function<void()> write;
  };
  const std::vector<Case> cases{
      {"the data file's side lock file", "members2.tps-lock", true,
       [] {
         File<Members> m;
         EXPECT_NE(db::create(m), 0) << "refused";
       }},
      {"a restore's temporary record", ".swap-intent.tmp", false,
       [this] {
         fs::create_directory(path("BKP236X7"));
         File<Members> staged;
         staged.setName("BKP236X7/members2.tps");
         createOpen(staged);
         db::close(staged);
         db::releaseIdleConnections();
         EXPECT_EQ(db::swapIn({{"members2.tps", path("BKP236X7/members2.tps")}}), 0) << db::lastError().systemText;
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove(victim_);
    if (!c.dangling) {
      std::ofstream(victim_) << "the user's own profile\n";
      ::chmod(victim_.c_str(), 0640);
    }
    fs::create_symlink(victim_, path(c.planted));
    c.write();
    db::releaseIdleConnections();
    if (c.dangling) {
      EXPECT_FALSE(fs::exists(victim_)) << "made through the link";
    } else {
      EXPECT_EQ(victim(), "the user's own profile\n");
      EXPECT_EQ(victimMode(), 0640u);
    }
    fs::remove(path(c.planted));
  }
}

// Runs `child` in a child process, whose status it gives (0 for a refusal
// naming the file), or -1 when it still runs after 10 s: a wait on a pipe.
int inChild(const std::function<int()>& child) {
  const pid_t pid = ::fork();
  if (pid == 0) ::_exit(child());
  int status = 0;
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (::waitpid(pid, &status, WNOHANG) == 0) {
    if (std::chrono::steady_clock::now() > until) {
      ::kill(pid, SIGKILL);
      ::waitpid(pid, &status, 0);
      return -1;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128;
}

// SQLite opens a file's journal by its name long after the file was opened:
// at a transaction's first write, and at a read that finds a journal nobody
// holds (a station cut off mid-commit). Another account may put a link, a
// named pipe or a folder there meanwhile: the write and the read are refused,
// in words naming the journal, and never wait on the pipe or go through the
// link. Each runs in a child process, so that a wait shows as one.
TEST_F(PlantedLinks, AJournalPlantedWhileTheFileIsOpenIsRefusedByName) {
  enum Plant { Link, Pipe, Folder };
  for (Plant plant : {Link, Pipe, Folder}) {
    for (bool write : {true, false}) {
      SCOPED_TRACE(std::string(plant == Link   ? "a link"
                               : plant == Pipe ? "a pipe"
                                               : "a folder") +
                   (write ? ", at a write" : ", at a read"));
      fs::remove(victim_);
      std::ofstream(victim_) << "the user's own profile\n";
      File<Members> m;
      createOpen(m);
      db::clear(m);
      m.MemberID = 1;
      ASSERT_EQ(db::add(m), 0);
      const std::string journal = path("members2.tps-journal");
      if (plant == Link) fs::create_symlink(victim_, journal);
      if (plant == Pipe) {
        ASSERT_EQ(::mkfifo(journal.c_str(), 0660), 0);
      }
      if (plant == Folder) fs::create_directory(journal);
      const int status = inChild([&] {
        db::clear(m);
        m.MemberID = 2;
        const int rc = write ? db::add(m) : (db::set(m), db::next(m));
        const std::string text = db::lastError().systemText;
        return rc != 0 && text.find("members2.tps-journal") != std::string::npos ? 0 : 1 + (rc == 0);
      });
      EXPECT_EQ(status, 0) << (status < 0    ? "waited on the journal"
                               : status == 2 ? "went on through the journal"
                                             : "refused without naming the journal");
      EXPECT_EQ(victim(), "the user's own profile\n");
      db::close(m);
      db::releaseIdleConnections();
      fs::remove_all(journal);
      fs::remove(path("members2.tps"));
    }
  }
}

// A backup reads each data file's bytes as they stand: a link, a pipe or a
// sparse file of 40 GB put at the name is refused by name, never followed,
// waited on or read through (in a child process, so that a wait shows).
TEST_F(PlantedLinks, TheBytesOfADataFileAreReadOnlyFromAPlainFileOfItsSize) {
  enum Plant { Link, Pipe, Sparse };
  for (Plant plant : {Link, Pipe, Sparse}) {
    SCOPED_TRACE(plant == Link ? "a link" : plant == Pipe ? "a pipe" : "a sparse file");
    fs::remove(victim_);
    std::ofstream(victim_) << "the user's own profile\n";
    const std::string name = path("club.tps");
    fs::remove(name);
    if (plant == Link) fs::create_symlink(victim_, name);
    if (plant == Pipe) {
      ASSERT_EQ(::mkfifo(name.c_str(), 0660), 0);
    }
    if (plant == Sparse) {
      std::ofstream(name).close();
      fs::resize_file(name, std::uintmax_t(40) << 30);
    }
    const int status = inChild([] {
      db::ByteReader r("club.tps");
      return r.status() != 0 && db::lastError().systemText.find("club.tps") != std::string::npos ? 0 : 1;
    });
    EXPECT_EQ(status, 0) << (status < 0 ? "waited on the file" : "read, or refused without naming the file");
    EXPECT_EQ(victim(), "the user's own profile\n");
    fs::remove(name);
  }
}

// A folder below the data folder that another account switched for a link
// to a private folder of the user's (where another club's file lies): a
// rename, a copy or a restore's swap naming a file below it moves, removes
// or takes nothing there. Before, the rename moved the data file out, the
// copy cleared the private folder's leftovers of its name and the swap took
// the private file in.
TEST_F(PlantedLinks, NoWholeFileVerbReachesThroughAFolderLink) {
  const std::string home = fs::path(victim_).parent_path().string();
  const struct {
    const char* what;
    std::function<int()> verb;
  } cases[] = {
      {"a rename out", [] { return db::rename("members2.tps", "sub/members2.tps"); }},
      {"a copy", [] { return db::copy("members2.tps", "sub/club.tps"); }},
      {"a restore's swap", [this] { return db::swapIn({{"members2.tps", path("sub/club.tps")}}); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    {
      File<Members> m;
      createOpen(m);
      db::clear(m);
      m.MemberID = 1;
      ASSERT_EQ(db::add(m), 0);
    }
    db::releaseIdleConnections();
    std::ofstream(home + "/club.tps") << "another club's members\n";
    std::ofstream(home + "/club.tps-making1") << "left by the user\n";
    fs::create_directory_symlink(home, path("sub"));
    EXPECT_NE(c.verb(), 0);
    db::releaseIdleConnections();
    EXPECT_TRUE(fs::is_regular_file(path("members2.tps")));
    EXPECT_FALSE(fs::exists(home + "/members2.tps"));
    std::ifstream club(home + "/club.tps");
    std::string line;
    EXPECT_TRUE(std::getline(club, line) && line == "another club's members") << "the private file left as it was";
    EXPECT_TRUE(fs::exists(home + "/club.tps-making1"));
    fs::remove(path("sub"));
    fs::remove(home + "/club.tps-making1");
  }
}

}  // namespace
}  // namespace qv::dbtest
