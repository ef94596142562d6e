// A start that finds another machine's record standing still in the
// presence file (its computer lost power, or the folder was copied from it)
// watches it before it writes anything: a window says for whom it waits,
// counts down and can be cancelled, in place of a blank screen.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "frame/frame_fixture.h"
#include "runtime/base/presence.h"

namespace qv::sharetest {
namespace {

namespace fs = std::filesystem;

class StartWatch : public frametest::FrameTest {
 protected:
  void SetUp() override {
    FrameTest::SetUp();
    base::setPresenceSeam({"", 2000, 0});
    // Place 1: a running station of the computer FRONTDESK, its beat still.
    char record[128] = {};
    const std::uint32_t magic = 0x34535651, pid = 4242;
    const std::uint64_t token = 77;
    std::memcpy(record, &magic, 4);
    std::memcpy(record + 8, &token, 8);
    std::memcpy(record + 40, &pid, 4);
    std::memcpy(record + 48, "frontdesk", 9);
    std::memcpy(record + 80, "FRONTDESK", 9);
    std::ofstream f(dir_ + "/running-lock", std::ios::binary);
    f.seekp(256);
    f.write(record, sizeof record);
  }
  void TearDown() override {
    base::setPresenceSeam({});
    FrameTest::TearDown();
  }
  // Whether place 1 still holds FRONTDESK's record.
  bool recordStands() {
    std::ifstream f(dir_ + "/running-lock", std::ios::binary);
    f.seekg(256 + 8);
    std::uint64_t token = 0;
    f.read(reinterpret_cast<char*>(&token), 8);
    return token == 77;
  }
};

TEST_F(StartWatch, TheWaitIsShownAndCanBeCancelled) {
  driver_.holdTimers("Win_StartWatch");
  start();
  ui::Window* w = driver_.find("Win_StartWatch");
  ASSERT_NE(w, nullptr) << "a window, before the watch has run";
  const std::string shown = driver_.dump(*w);
  EXPECT_NE(shown.find("FRONTDESK (process 4242)"), std::string::npos) << shown;
  EXPECT_NE(shown.find("2 seconds"), std::string::npos) << shown;
  driver_.window("Win_StartWatch");
  ASSERT_TRUE(driver_.press("?Cancel"));
  EXPECT_FALSE(driver_.find("Win_StartWatch"));
  EXPECT_FALSE(driver_.find("Main")) << "the program ends";
  EXPECT_FALSE(box().has_value()) << "nothing more said";
  EXPECT_TRUE(recordStands());
}

TEST_F(StartWatch, AStillRecordIsTakenForACutOffStationOnceTheWatchIsOver) {
  start();
  EXPECT_FALSE(driver_.find("Win_StartWatch"));
  ASSERT_TRUE(driver_.find("Main"));
  EXPECT_FALSE(recordStands()) << "its place cleared for the next start";
  press("?Exit");
}

}  // namespace
}  // namespace qv::sharetest
