// The programs started beside a live station on a folder whose file system
// does not keep locks between stations: each says so, naming the folder
// and what to change, and ends having written nothing there.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>

#include "common/running.h"
#include "runtime/base/ini.h"
#include "frame/frame_fixture.h"
#include "grantall.h"
#include "runtime/base/presence.h"
#include "runtime/db/station.h"
#include "zuvidu/zuvidu.h"

namespace qv::sharetest {
namespace {

namespace fs = std::filesystem;

class ProgramsRefused : public frametest::FrameTest {
 protected:
  void SetUp() override {
    FrameTest::SetUp();
    // Another station, on a share that grants its lock without keeping it.
    other_ = std::make_unique<dbtest::Station>([this](dbtest::Station& s) {
      grantEveryLock(true);
      base::Presence p(dir_ + "/running-lock");
      s.signal();
      s.await();
      return 0;
    });
    other_->await();
    before_ = entries();
  }
  void TearDown() override {
    other_.reset();
    FrameTest::TearDown();
  }
  std::set<std::string> entries() const {
    std::set<std::string> out;
    for (const auto& e : fs::directory_iterator(dir_)) out.insert(e.path().filename().string());
    return out;
  }
  void expectRefused() {
    auto said = box();
    ASSERT_TRUE(said.has_value());
    EXPECT_EQ(said->caption, "File locks not kept");
    EXPECT_NE(said->text.find(fs::path(dir_).lexically_normal().string()), std::string::npos) << said->text;
    EXPECT_NE(said->text.find("does not keep file locks between stations"), std::string::npos);
    EXPECT_NE(said->text.find("without 'nolock'"), std::string::npos) << "what to change";
    ASSERT_TRUE(answer("OK"));
    EXPECT_FALSE(driver_.find("Main"));
    EXPECT_EQ(entries(), before_) << "nothing written in the folder";
  }
  std::unique_ptr<dbtest::Station> other_;
  std::set<std::string> before_;
};

TEST_F(ProgramsRefused, TheMainProgram) {
  start();
  expectRefused();
}

TEST_F(ProgramsRefused, TheBackupAndRestoreUtility) {
  driver_.start([](fiber::Thread& t) { zuvidu::zuviduProgram(t, {}); }, "Main");
  expectRefused();
}

// A scheduled run has nobody to answer a box: it says why on standard
// error and ends with status 1, having written nothing.
TEST_F(ProgramsRefused, TheBackupUtilityUnattended) {
  fs::create_directory(dir_ + "/E");
  // The drive table is the station user's own, outside the data folder.
  const std::string config = dir_ + "-config";
  ::setenv("XDG_CONFIG_HOME", config.c_str(), 1);
  fs::create_directories(fs::path(zuvidu::driveTableFile()).parent_path());
  base::writeIni(zuvidu::driveTableFile(), "drives", "E", dir_ + "/E");
  before_ = entries();
  zuvidu::exitStatus() = 0;
  ::testing::internal::CaptureStderr();
  driver_.start([](fiber::Thread& t) { zuvidu::zuviduProgram(t, {"/PATH=E:\\"}); }, "Main");
  const std::string said = ::testing::internal::GetCapturedStderr();
  EXPECT_FALSE(box().has_value());
  EXPECT_NE(said.find("File locks not kept"), std::string::npos) << said;
  EXPECT_EQ(zuvidu::exitStatus(), 1);
  EXPECT_FALSE(driver_.find("Main"));
  EXPECT_EQ(entries(), before_) << "nothing written in the folder";
  ::unsetenv("XDG_CONFIG_HOME");
  fs::remove_all(config);
}

}  // namespace
}  // namespace qv::sharetest
