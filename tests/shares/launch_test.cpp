// The main program starting the member number register from its menu, on a
// share that grants every lock: the register starts while the main program
// is still ending on the same machine, and must find the folder free, never
// "File locks not kept", every time.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "frame/frame_fixture.h"
#include "grantall.h"
#include "runtime/base/launch.h"
#include "runtime/base/presence.h"
#include "runtime/db/station.h"

namespace qv::sharetest {
namespace {

namespace fs = std::filesystem;

class UtilityLaunch : public frametest::FrameTest {
 protected:
  void SetUp() override {
    FrameTest::SetUp();
    // The utility's program stands beside this one, as it is installed.
    stub_ = fs::path(base::programDirectory()) / "Numfind";
    std::ofstream(stub_) << "#!/bin/sh\nexit 0\n";
    fs::permissions(stub_, fs::perms::owner_all);
    grantEveryLock(true);
  }
  void TearDown() override {
    grantEveryLock(false);
    base::forgetLocksNotKept();
    fs::remove(stub_);
    FrameTest::TearDown();
  }
  fs::path stub_;
};

TEST_F(UtilityLaunch, TheRegisterStartedFromTheMenuIsNeverRefused) {
#if defined(__SANITIZE_ADDRESS__)
  // The utility's start is a fork of the running program, threads and all;
  // the sanitizer's allocator keeps no fork handlers, and the child's first
  // thread waits for ever on an allocator lock the parent's threads held.
  GTEST_SKIP() << "a fork of the running program stops inside the sanitizer's allocator";
#endif
  int refused = 0;
  for (int run = 0; run < 20; ++run) {
    SCOPED_TRACE(run);
    int utility = -1;
    // The utility's start, made while this program has not yet ended: as
    // the launched program's first look at the folder is.
    SetUtilityExit([&](const std::string& program) {
      exitedFor = program;
      dbtest::Station s([this](dbtest::Station&) {
        grantEveryLock(true);
        base::Presence p(dir_ + "/running-lock");
        return p.locksKept() && p.proven() ? 0 : 1;
      });
      utility = s.wait();
      throw test::Halted{program};
    });
    start();
    ASSERT_TRUE(driver_.find("Main"));
    press("?MemberNumberRegister");
    ASSERT_TRUE(answer("Run"));
    EXPECT_EQ(exitedFor, "Numfind");
    EXPECT_EQ(utility, 0) << "the register was refused";
    refused += utility != 0;
    exitedFor.clear();
  }
  EXPECT_EQ(refused, 0);
}

}  // namespace
}  // namespace qv::sharetest
