// What a session of the frame leaves in its folder, under the usual umask:
// the data files, their safety copies, the settings files and the run's
// hold are no wider than the folder's rule (owner alone, or owner and group
// in a folder shared with a group), and a safety copy keeps the mode of the
// file it copies.
#include <sys/stat.h>

#include <filesystem>

#include "frame_fixture.h"

namespace qv::frametest {
namespace {

namespace fs = std::filesystem;

unsigned modeOf(const fs::path& p) {
  struct stat st;
  return ::stat(p.c_str(), &st) == 0 ? unsigned(st.st_mode & 07777) : 0u;
}

class FrameFileModes : public FrameTest {
 protected:
  void SetUp() override {
    old_ = ::umask(022);
    FrameTest::SetUp();
  }
  void TearDown() override {
    FrameTest::TearDown();
    ::umask(old_);
  }
  mode_t old_ = 0;
};

TEST_F(FrameFileModes, ASessionsFilesAndSafetyCopiesInATightOrAGroupSharedFolder) {
  for (const unsigned folder : {0700u, 02770u}) {
    SCOPED_TRACE(folder);
    const unsigned rule = folder == 0700 ? 0600 : 0660;
    for (const auto& e : fs::directory_iterator(dir_)) fs::remove_all(e.path());
    ::chmod(dir_.c_str(), folder);
    start();
    ASSERT_TRUE(driver_.find("Main"));
    press("?Exit");
    ASSERT_FALSE(driver_.find("Main"));
    ASSERT_TRUE(fs::exists("datacopy/log.tps"));
    EXPECT_EQ(modeOf("datacopy") & 0777, folder & 0777);
    for (const auto& e : fs::recursive_directory_iterator(dir_))
      if (e.is_regular_file()) {
        EXPECT_EQ(modeOf(e.path()), rule) << e.path();
      }

    // The club narrows a file: its next safety copy is as narrow.
    ::chmod("log.tps", 0600);
    start();
    press("?Exit");
    EXPECT_EQ(modeOf("datacopy/log.tps"), 0600u);
    EXPECT_EQ(modeOf("log.tps"), 0600u);
  }
}

}  // namespace
}  // namespace qv::frametest
