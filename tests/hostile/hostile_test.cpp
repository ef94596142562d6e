// Another account of the club's group may write the shared data folder. At
// every name the programs open, make, rename or remove there, it puts in
// turn a link to a file of the station's user outside the folder, a link to
// a folder of the user's, a named pipe, a 40 GB sparse file and a folder.
// Then what reaches that name runs: the user's file and folder are never
// opened (watched by inotify), changed or removed, no run hangs past its
// time or crashes, and a refusal names its file.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <optional>
#include <sstream>
#include <thread>

#include "hostile/names.h"
#include "hostile/plants.h"
#include "support/datafolder.h"

namespace qv::test {
namespace {

namespace fs = std::filesystem;

// Ends the test program when a run takes longer than its time: a run held
// by a pipe would otherwise hold the whole suite.
class Watchdog {
 public:
  Watchdog(std::string what, std::chrono::seconds limit) : what_(std::move(what)) {
    thread_ = std::thread([this, limit] {
      std::unique_lock lock(m_);
      if (!cv_.wait_for(lock, limit, [this] { return done_; })) {
        std::fprintf(stderr, "HUNG: %s\n", what_.c_str());
        std::_Exit(3);
      }
    });
  }
  ~Watchdog() {
    {
      std::lock_guard lock(m_);
      done_ = true;
    }
    cv_.notify_all();
    thread_.join();
  }

 private:
  std::string what_;
  std::mutex m_;
  std::condition_variable cv_;
  bool done_ = false;
  std::thread thread_;
};

class HostileFolder : public ::testing::Test {
 protected:
  void SetUp() override {
    outside_ = folder_.path() + "-outside";
    fs::create_directories(outside_ + "/folder");
    canaryFile_ = outside_ + "/canary";
    std::ofstream(canaryFile_) << "private";
    // The folder holds files of the names the programs use, so that a
    // program that went through the link would find something to use.
    for (const HostileName& n : hostileNames())
      std::ofstream(outside_ + "/folder/" + n.name.substr(n.name.rfind('/') + 1)) << "private";
    kept_ = std::distance(fs::directory_iterator(outside_ + "/folder"), fs::directory_iterator());
    watch_.emplace(canaryFile_, outside_ + "/folder");
    ASSERT_TRUE(watch_->ok());
  }
  void TearDown() override { fs::remove_all(outside_); }
  // A link to a folder at a name inside a folder of the data folder takes
  // that folder's place: the way to the name goes through the link.
  void plant(const std::string& name, Plant p) {
    const std::size_t slash = name.find('/');
    const std::string at = p == Plant::FolderLink && slash != std::string::npos ? name.substr(0, slash) : name;
    ASSERT_TRUE(plantAt(folder_.file(at), p, canaryFile_, outside_ + "/folder"));
  }
  int events() { return watch_->events(); }
  void clearFolder() {
    for (const auto& e : fs::directory_iterator(folder_.path())) fs::remove_all(e.path());
  }

  TempDataFolder folder_;
  std::string outside_, canaryFile_;
  std::optional<UserFilesWatch> watch_;
  std::ptrdiff_t kept_ = 0;
};

TEST_F(HostileFolder, NothingPlantedAtANameTheProgramsUseIsFollowedOrWaitedOn) {
  for (const HostileName& n : hostileNames()) {
    for (Plant p : kPlants) {
      const std::string what = n.name + " holding " + nameOf(p) + " (" + n.reaches + ")";
      SCOPED_TRACE(what);
      clearFolder();
      if (n.prepare) n.prepare(folder_);
      plant(n.name, p);
      ASSERT_EQ(events(), 0);
      std::string refusal;
      {
        Watchdog dog(what, std::chrono::seconds(20));
        refusal = n.run(folder_);
      }
      EXPECT_EQ(events(), 0) << "the user's file or folder was opened, changed or removed";
      EXPECT_EQ(slurp(canaryFile_), "private");
      EXPECT_EQ(std::distance(fs::directory_iterator(outside_ + "/folder"), fs::directory_iterator()), kept_);
      for (const auto& e : fs::directory_iterator(outside_ + "/folder"))
        EXPECT_EQ(slurp(e.path()), "private") << e.path();
      events();  // this test's own looks
      // What was refused says which file: the planted name, or the folder
      // on the way to it.
      const std::string first = n.name.substr(0, n.name.find('/'));
      const std::string leaf = n.name.substr(n.name.rfind('/') + 1);
      const std::string stem = leaf.substr(0, leaf.find('-'));
      if (!refusal.empty()) {
        EXPECT_TRUE(refusal.find(stem) != std::string::npos || refusal.find(first) != std::string::npos) << refusal;
      }
    }
  }
}

}  // namespace
}  // namespace qv::test
