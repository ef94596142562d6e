// Two stations on a folder whose file system does not keep locks between
// them: the second to start finds out and writes nothing there; a station
// whose place was taken meanwhile stops writing; a station cut off is no
// live station; where locks are kept, nothing is said.
#include "runtime/base/presence.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "data/members.h"
#include "bindmounts.h"
#include "grantall.h"
#include "runtime/db/file.h"
#include "runtime/db/station.h"
#include "support/datafolder.h"

namespace qv::sharetest {
namespace {

namespace fs = std::filesystem;
using dbtest::Station;
using std::chrono::milliseconds;
using std::chrono::steady_clock;

class PresenceTest : public test::DataFolder {
 protected:
  void TearDown() override {
    grantEveryLock(false);
    base::forgetLocksNotKept();
    DataFolder::TearDown();
  }
  std::string presenceFile() const { return dir_ + "/running-lock"; }

  // Another station holding its place in `file` until the test ends; with
  // `granted`, on a file system that grants its locks without keeping them.
  static std::unique_ptr<Station> stationAt(const std::string& file, bool granted) {
    auto s = std::make_unique<Station>([file, granted](Station& st) {
      grantEveryLock(granted);
      base::Presence p(file);
      st.signal();
      st.await();
      return p.locksKept() ? 0 : 1;
    });
    s->await();
    return s;
  }
};

TEST_F(PresenceTest, ASecondStationGrantedALiveStationsLockIsRefused) {
  auto other = stationAt(presenceFile(), true);
  grantEveryLock(true);
  const auto began = steady_clock::now();
  base::Presence p(presenceFile());
  EXPECT_FALSE(p.locksKept());
  EXPECT_LT(steady_clock::now() - began, milliseconds(base::Presence::kWatchMs + 500));
  EXPECT_EQ(p.place(), -1) << "no place taken";
}

TEST_F(PresenceTest, WhereLocksAreKeptLiveStationsAreLeftAloneAndNothingIsWaitedFor) {
  auto first = stationAt(presenceFile(), false);
  auto second = stationAt(presenceFile(), false);
  const auto began = steady_clock::now();
  base::Presence p(presenceFile());
  EXPECT_TRUE(p.locksKept());
  EXPECT_EQ(p.place(), 2);
  EXPECT_LT(steady_clock::now() - began, milliseconds(500)) << "no live station's place is watched";
  first->signal();
  EXPECT_EQ(first->wait(), 0);
  second->signal();
  EXPECT_EQ(second->wait(), 0);
}

// A station killed leaves its record; the next start on its machine sees
// its process gone and takes the place at once.
TEST_F(PresenceTest, ACutOffStationsPlaceIsTakenAtOnce) {
  auto cut = stationAt(presenceFile(), false);
  cut->killNow();
  const auto began = steady_clock::now();
  base::Presence p(presenceFile());
  EXPECT_TRUE(p.locksKept());
  EXPECT_EQ(p.place(), 0);
  EXPECT_LT(steady_clock::now() - began, milliseconds(500));
}

// A station that took a live one's place for a dead one's (another
// machine's clock behind, a station paused): the live one finds another's
// token in its place, or its record cleared, at its next beat, and from
// then on every write of the record layer is refused, saying why. A record
// found cleared is a place taken, never a glitch to write over.
TEST_F(PresenceTest, AStationWhosePlaceIsTakenWritesNothingMore) {
  struct Case {
    const char* what;
    std::vector<char> bytes;  // written over the token onwards
  };
  const Case cases[] = {
      {"another's token in its place", {1, 2, 3, 4, 5, 6, 7, 8}},
      {"its record cleared", std::vector<char>(128 - 8, 0)},
  };
  db::File<Members2> m;
  ASSERT_EQ(db::create(m), 0);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    base::forgetLocksNotKept();
    fs::remove(presenceFile());
    ASSERT_EQ(db::open(m), 0);
    base::Presence p(presenceFile());
    ASSERT_EQ(p.place(), 0);
    {
      std::fstream f(presenceFile(), std::ios::in | std::ios::out | std::ios::binary);
      f.seekp(128 + 8);
      f.write(c.bytes.data(), std::streamsize(c.bytes.size()));
      if (c.bytes.size() > 8) {
        f.seekp(128);
        f.write(c.bytes.data(), 8);
      }
    }
    const auto until = steady_clock::now() + milliseconds(3 * base::Presence::kBeatMs);
    while (!base::locksFoundNotKept() && steady_clock::now() < until) std::this_thread::sleep_for(milliseconds(50));
    ASSERT_TRUE(base::locksFoundNotKept());
    m.MemberNumber = 1;
    EXPECT_EQ(db::add(m), db::FileSystemError);
    EXPECT_NE(db::lastError().systemText.find("does not keep file locks"), std::string::npos);
    EXPECT_EQ(db::records(m), 0);
    db::close(m);
  }
}

// A program that starts another in its folder (QVale4 its utilities) leaves
// the folder first: the utility, started while the first is still ending
// on the same machine, finds no live record whose lock it was granted, and
// runs; the program left writes nothing more.
TEST_F(PresenceTest, AProgramThatLeftTheFolderIsNoLiveStation) {
  grantEveryLock(true);
  base::Presence leaving(presenceFile());
  ASSERT_TRUE(leaving.proven());
  base::leaveFolder();
  EXPECT_EQ(base::mayWrite(), base::Answer::No);
  base::Presence utility(presenceFile());
  EXPECT_TRUE(utility.locksKept());
  EXPECT_TRUE(utility.proven());
}

// Another machine's start beside this one (of this machine's host name),
// its record written by hand and its beat raised every 100 ms: two starts that see each other move let
// the one with the larger token in, and the other gives way by clearing its
// record; a start still moving at the end of the watch, or a running
// station, is alive.
TEST_F(PresenceTest, OfTwoStartsWatchingEachOtherOneGivesWay) {
  struct Case {
    const char* what;
    std::uint32_t magic;  // "QVS3" starting, "QVS4" running
    std::uint64_t token;
    int clearsAfterMs;  // -1: moves on until the end
    bool letIn;
  };
  const Case cases[] = {
      {"a start with a smaller token that gives way", 0x33535651, 1, 400, true},
      {"a start with a larger token", 0x33535651, ~std::uint64_t(0), -1, false},
      {"a start with a smaller token that never gives way", 0x33535651, 1, -1, false},
      {"a running station with a smaller token", 0x34535651, 1, -1, false},
  };
  grantEveryLock(true);
  base::setPresenceSeam({"", 1500, 0});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove(presenceFile());
    auto put = [&](off_t at, const void* bytes, std::size_t n) {
      std::fstream f(presenceFile(), std::ios::in | std::ios::out | std::ios::binary);
      if (!f) f.open(presenceFile(), std::ios::out | std::ios::binary);
      f.seekp(at);
      f.write(static_cast<const char*>(bytes), std::streamsize(n));
    };
    // Another machine that goes by this one's name, its process no process
    // of this machine: the name is only shown.
    char record[128] = {};
    const std::string name = base::thisMachine().name;
    const std::uint32_t pid = 999'999;
    std::memcpy(record, &c.magic, 4);
    std::memcpy(record + 8, &c.token, 8);
    std::memcpy(record + 40, &pid, 4);
    std::memcpy(record + 48, "elsewhere", 9);  // another machine's identity
    std::memcpy(record + 80, name.data(), std::min<std::size_t>(name.size(), 47));
    put(256, record, sizeof record);  // place 1
    std::atomic<bool> done{false};
    std::thread other([&] {
      const auto began = steady_clock::now();
      for (std::uint64_t beat = 1; !done; ++beat) {
        if (c.clearsAfterMs >= 0 && steady_clock::now() - began >= milliseconds(c.clearsAfterMs)) {
          const char none[128] = {};
          put(256, none, sizeof none);
          return;
        }
        put(256 + 16, &beat, 8);
        std::this_thread::sleep_for(milliseconds(100));
      }
    });
    bool kept;
    {
      base::Presence p(presenceFile());
      kept = p.locksKept();
    }
    done = true;
    other.join();
    EXPECT_EQ(kept, c.letIn);
  }
  base::setPresenceSeam({});
}

// Two stations each through a user-space file system (bindfs) of its own
// over one folder, as two machines reach a share: the kernel keeps each
// mount's locks apart. Skipped where the machine cannot mount one.
TEST_F(PresenceTest, TwoStationsThroughTwoMountsOfOneFolder) {
  if (!canBindMount()) GTEST_SKIP() << "no user-space file system here";
  const std::string under = dir_ + "/under", one = dir_ + "/one", two = dir_ + "/two";
  for (const auto& d : {under, one, two}) fs::create_directory(d);
  BindMounts mounts;
  for (const auto& m : {one, two})
    if (!mounts.mount(under, m)) GTEST_SKIP() << "bindfs cannot mount here";
  auto other = stationAt(one + "/running-lock", false);
  base::Presence p(two + "/running-lock");
  EXPECT_FALSE(p.locksKept());
  other->signal();
  EXPECT_EQ(other->wait(), 0) << "the first station holds on";
}

}  // namespace
}  // namespace qv::sharetest
