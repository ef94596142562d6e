// Two stations saving members on a folder whose file system keeps no locks
// between them (every lock granted, or two user-space mounts of one
// folder), each a machine of its own: one paused, both released in the same
// moment, one whose clock runs behind. However they meet, no save either
// was told had succeeded is lost, and the file stays whole.
#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "data/members.h"
#include "bindmounts.h"
#include "grantall.h"
#include "readfault.h"
#include "runtime/base/presence.h"
#include "runtime/db/file.h"
#include "runtime/db/station.h"
#include "support/datafolder.h"

namespace qv::sharetest {
namespace {

namespace fs = std::filesystem;
using dbtest::Station;
using std::chrono::milliseconds;
using std::chrono::seconds;

constexpr int kRefused = 3;
// Ran, then found its place taken and wrote nothing more.
constexpr int kStopped = 4;

struct Machine {
  std::string host;
  std::string folder;       // the data folder as this machine reaches it
  bool grantAll = true;     // the share grants every lock
  int watchMs = 0;          // 0: the program's own
  std::int64_t behindMs = 0;
  std::string hostName = {};  // the name shown ("": this machine's own)
  int unreadAtStart = 0;    // reads of the presence file failing (EIO) from the start on
  int holdAfterMs = -1;     // after saving this long, the next read of the presence file
  int holdMs = 0;           // is held this long, as a share that stops answering holds it
  bool holdData = false;    // and so is the next read of the data file
  bool holdWrite = false;   // the next write of the presence file is held instead of its read
  int startReadHeldMs = 0;  // the start's second read of the presence file is held this long
};

class Pauses : public test::DataFolder {
 protected:
  void SetUp() override {
    DataFolder::SetUp();
    // A station refused has ended before it is told to stop.
    ::signal(SIGPIPE, SIG_IGN);
    db::File<Members2> m;
    ASSERT_EQ(db::create(m), 0);
    db::releaseIdleConnections();
  }
  void TearDown() override {
    base::forgetLocksNotKept();
    DataFolder::TearDown();
  }

  // A station that, once released, takes its place and saves members
  // numbered from `first` one after another until told to stop, noting each
  // save whose add answered 0 after it answered.
  std::unique_ptr<Station> saver(const Machine& at, int first) {
    const std::string acks = dir_ + "/acks-" + at.host, pid = dir_ + "/pid-" + at.host;
    return std::make_unique<Station>([=](Station& s) {
      grantEveryLock(at.grantAll);
      base::setPresenceSeam({at.host, at.watchMs, at.behindMs, at.hostName});
      db::setDataFolder(at.folder);
      std::ofstream(pid) << ::getpid();
      s.await();
      if (at.unreadAtStart) failRunningLockReads(EIO, at.unreadAtStart);
      if (at.startReadHeldMs) holdRunningLockReads(at.startReadHeldMs, 1, 1);
      base::Presence p(at.folder + "/running-lock");
      if (!p.locksKept()) return kRefused;
      // The test is told once the start is proven or stopped (a refused
      // start tells it by ending).
      bool told = false;
      auto tell = [&] {
        if (!told && (p.proven() || base::locksFoundNotKept())) {
          s.signal();
          told = true;
        }
      };
      tell();
      std::ofstream noted(acks, std::ios::app);
      db::File<Members2> m;
      // A station stopped inside its transaction holds the file where the
      // locks are kept: the open is tried again until it is let go.
      while (db::open(m) != 0) {
        if (s.ready()) return 0;
        std::this_thread::sleep_for(milliseconds(50));
      }
      const auto began = std::chrono::steady_clock::now();
      bool held = at.holdAfterMs < 0;
      for (int n = first; !s.ready(); ++n) {
        tell();
        if (!held && std::chrono::steady_clock::now() - began >= milliseconds(at.holdAfterMs)) {
          if (at.holdWrite)
            holdRunningLockWrite(at.holdMs);
          else
            holdRunningLockReads(at.holdMs, 1);
          if (at.holdData) holdDataReads(at.holdMs, 1);
          held = true;
        }
        db::clear(m);
        m.MemberNumber = n;
        if (db::add(m) == 0)
          noted << n << std::endl;
        else
          std::this_thread::sleep_for(milliseconds(20));
      }
      db::close(m);
      return base::locksFoundNotKept() ? kStopped : 0;
    });
  }
  pid_t pidOf(const std::string& host) {
    pid_t pid = 0;
    for (int i = 0; i < 100 && pid == 0; ++i) {
      std::ifstream(dir_ + "/pid-" + host) >> pid;
      if (pid == 0) std::this_thread::sleep_for(milliseconds(10));
    }
    return pid;
  }

  // Saves acknowledged to any station and not in the file now.
  int lost() {
    std::set<int> acked;
    for (const auto& e : fs::directory_iterator(dir_))
      if (e.path().filename().string().starts_with("acks-")) {
        std::ifstream in(e.path());
        for (int n; in >> n;) acked.insert(n);
      }
    EXPECT_FALSE(acked.empty()) << "nothing was saved";
    db::File<Members2> m;
    EXPECT_EQ(db::open(m), 0);
    std::set<int> there;
    db::set(m);
    while (db::next(m) == 0) there.insert(m.MemberNumber);
    db::close(m);
    db::releaseIdleConnections();
    int missing = 0;
    for (int n : acked) missing += there.count(n) ? 0 : 1;
    if (missing) {
      std::string which;
      for (int n : acked) if (!there.count(n)) which += std::to_string(n) + " ";
      ADD_FAILURE() << "lost: " << which.substr(0, 400) << " acked " << acked.size() << " there " << there.size();
    }
    return missing;
  }
  // Saves acknowledged to the station of `host`.
  int acked(const std::string& host) {
    std::ifstream in(dir_ + "/acks-" + host);
    int count = 0;
    for (int n; in >> n;) ++count;
    return count;
  }
  void forget() {
    for (const auto& e : fs::directory_iterator(dir_)) {
      const std::string name = e.path().filename().string();
      if (name.starts_with("acks-") || name.starts_with("pid-") || name == "running-lock") fs::remove(e.path());
    }
  }
  std::string integrity() {
    sqlite3* c = nullptr;
    std::string out = "cannot open";
    if (sqlite3_open_v2(db::findInFolder("members2.tps").c_str(), &c, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK)
      sqlite3_exec(
          c, "PRAGMA integrity_check",
          [](void* o, int, char** v, char**) {
            *static_cast<std::string*>(o) = v[0] ? v[0] : "";
            return 0;
          },
          &out, nullptr);
    sqlite3_close(c);
    return out;
  }

  // The first station saves; it is stopped for `pause` while the second
  // starts, then goes on.
  // `round` keeps each run's member numbers apart from an earlier run's.
  void pausedWhileAnotherStarts(const Machine& one, const Machine& two, milliseconds pause, int secondEnds,
                                int round = 0, int firstEnds = 0) {
    auto first = saver(one, 1 + round * 100'000);
    auto second = saver(two, 1'000'000 + round * 100'000);
    first->signal();
    std::this_thread::sleep_for(milliseconds(1500));
    const pid_t stopped = pidOf(one.host);
    ASSERT_GT(stopped, 0);
    ::kill(stopped, SIGSTOP);
    second->signal();
    std::this_thread::sleep_for(pause);
    ::kill(stopped, SIGCONT);
    std::this_thread::sleep_for(milliseconds(2500));
    first->signal();
    second->signal();
    EXPECT_EQ(first->wait(), firstEnds);
    EXPECT_EQ(second->wait(), secondEnds);
    EXPECT_EQ(lost(), 0);
    EXPECT_EQ(integrity(), "ok");
  }

  // Three released in the same moment, `rounds` times: exactly one is let
  // in, and nothing is lost.
  void threeReleasedTogether(const std::vector<Machine>& at, int rounds) {
    for (int run = 0; run < rounds; ++run) {
      SCOPED_TRACE(run);
      std::vector<std::unique_ptr<Station>> stations;
      for (std::size_t i = 0; i < at.size(); ++i) stations.push_back(saver(at[i], int(i + 1) * 1'000'000 + run * 100'000));
      std::this_thread::sleep_for(milliseconds(100));
      for (auto& s : stations) s->signal();
      std::this_thread::sleep_for(milliseconds(1000));
      // A start slowed by a loaded machine may end after the one let in
      // has: it is let in rightly then. Each start is waited for.
      for (auto& s : stations) EXPECT_TRUE(s->await(40'000)) << "a start that never ended";
      for (auto& s : stations) s->signal();
      int admitted = 0;
      for (auto& s : stations) {
        const int rc = s->wait();
        EXPECT_TRUE(rc == 0 || rc == kRefused) << rc;
        admitted += rc == 0 ? 1 : 0;
      }
      EXPECT_EQ(admitted, 1);
      EXPECT_EQ(lost(), 0);
      EXPECT_EQ(integrity(), "ok");
      fs::remove(at.front().folder + "/running-lock");
    }
  }

  // Both released in the same moment, or the second while the first
  // settles (each then takes a place of its own and watches the other's
  // record move): one is let in, and nothing is lost.
  void releasedTogether(const Machine& one, const Machine& two) {
    for (int run = 0; run < 6; ++run) {
      SCOPED_TRACE(run);
      auto first = saver(one, 1 + run * 100'000);
      auto second = saver(two, 1'000'000 + run * 100'000);
      std::this_thread::sleep_for(milliseconds(100));
      first->signal();
      if (run % 2) std::this_thread::sleep_for(milliseconds(40));
      second->signal();
      std::this_thread::sleep_for(milliseconds(1500));
      for (auto* s : {first.get(), second.get()}) EXPECT_TRUE(s->await(40'000)) << "a start that never ended";
      first->signal();
      second->signal();
      const int a = first->wait(), b = second->wait();
      EXPECT_TRUE((a == 0 && b == kRefused) || (a == kRefused && b == 0)) << a << " " << b;
      EXPECT_EQ(lost(), 0);
      EXPECT_EQ(integrity(), "ok");
      fs::remove(one.folder + "/running-lock");
    }
  }
};

// Paused for less than the watch: the station starting meanwhile sees its
// beat come back and is refused; the program's own constants.
TEST_F(Pauses, AStationPausedFiveAndFifteenSecondsKeepsItsPlace) {
  int round = 0;
  for (int pause : {5, 15}) {
    SCOPED_TRACE(pause);
    pausedWhileAnotherStarts({"one", dir_}, {"two", dir_}, seconds(pause), kRefused, round++);
    for (const char* f : {"acks-one", "acks-two", "pid-one", "pid-two", "running-lock"}) fs::remove(dir_ + "/" + f);
  }
}

// Paused for longer than the watch (shortened here, as a minute's pause
// is to the program's): the other station takes its place, and the paused
// one, waking, writes nothing more, not even the rest of a commit it was
// stopped in.
TEST_F(Pauses, AStationPausedLongerThanTheWatchWritesNothingMore) {
  pausedWhileAnotherStarts({"one", dir_, true, 3000}, {"two", dir_, true, 3000}, seconds(8), 0, 0, kStopped);
}

TEST_F(Pauses, TwoStationsReleasedInTheSameMoment) { releasedTogether({"one", dir_}, {"two", dir_}); }

// A station whose clock is 15 s behind is alive as long as its beat moves.
TEST_F(Pauses, AStationWhoseClockIsBehindIsStillWatched) {
  auto first = saver({"one", dir_, true, 0, 15'000}, 1);
  first->signal();
  std::this_thread::sleep_for(milliseconds(1500));
  auto second = saver({"two", dir_}, 1'000'000);
  second->signal();
  EXPECT_EQ(second->wait(), kRefused);
  first->signal();
  EXPECT_EQ(first->wait(), 0);
  EXPECT_EQ(lost(), 0);
}

// A lapse alone stops nothing: a station stopped for longer than the time
// it may write without looking at its place (the watch shortened to 3 s,
// so that 2.5 s and 6 s stand for stops of 25 s and 60 s), on a folder
// whose locks are kept or on one that grants every lock, alone or while
// another starts where the locks keep it from this one's place. On waking
// it reads its place, finds it its own, and goes on saving.
TEST_F(Pauses, ALapseAloneStopsNothing) {
  struct Case {
    const char* what;
    bool grantAll;
    bool anotherStarts;
    int pauseMs;
  };
  const Case cases[] = {
      {"locks kept, alone, a 25 s stop", false, false, 2500},
      {"locks kept, another starting meanwhile, a 60 s stop", false, true, 6000},
      {"every lock granted, alone, a 25 s stop", true, false, 2500},
      {"every lock granted, alone, a 60 s stop", true, false, 6000},
  };
  int round = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const Machine one{"one", dir_, c.grantAll, 3000}, two{"two", dir_, c.grantAll, 3000};
    auto first = saver(one, 1 + round * 100'000);
    std::unique_ptr<Station> second;
    if (c.anotherStarts) second = saver(two, 1'000'000 + round * 100'000);
    ++round;
    first->signal();
    std::this_thread::sleep_for(milliseconds(1500));
    const pid_t stopped = pidOf("one");
    ASSERT_GT(stopped, 0);
    ::kill(stopped, SIGSTOP);
    if (second) second->signal();
    std::this_thread::sleep_for(milliseconds(c.pauseMs));
    const int before = acked("one");
    ::kill(stopped, SIGCONT);
    // Saves go on after the stop: looked for until one lands (a loaded
    // machine may take its time), at least 1.5 s.
    std::this_thread::sleep_for(milliseconds(1500));
    for (int i = 0; i < 150 && acked("one") <= before; ++i) std::this_thread::sleep_for(milliseconds(100));
    first->signal();
    EXPECT_EQ(first->wait(), 0) << "no refusal";
    EXPECT_GT(acked("one"), before) << "saves go on after the stop";
    if (second) {
      second->signal();
      EXPECT_EQ(second->wait(), 0) << "the locks kept it from the first's place";
    }
    EXPECT_EQ(lost(), 0);
    EXPECT_EQ(integrity(), "ok");
    forget();
  }
}

// A share that stops answering inside a beat (its read of the presence file
// held 5 s, longer than the 3 s watch, as a 40 s stall is to the program's
// own): the other station takes the silent one for cut off and its place
// over; the silent one, once the read returns, finds its record cleared,
// takes that for its place taken and writes nothing more.
// The same with the save's own read of the data file held as long: the
// save under way when the share stopped answering is refused at its commit.
TEST_F(Pauses, AShareStalledInsideABeat) {
  int round = 0;
  for (bool holdData : {false, true}) {
    SCOPED_TRACE(holdData ? "data reads held too" : "presence reads held");
    Machine one{"one", dir_, true, 3000};
    one.holdAfterMs = 1000;
    one.holdMs = 5000;
    one.holdData = holdData;
    auto first = saver(one, 1 + round * 100'000);
    auto second = saver({"two", dir_, true, 3000}, 1'000'000 + round * 100'000);
    ++round;
    first->signal();
    std::this_thread::sleep_for(milliseconds(1500));
    second->signal();
    std::this_thread::sleep_for(milliseconds(7000));
    first->signal();
    second->signal();
    EXPECT_EQ(first->wait(), kStopped);
    EXPECT_EQ(second->wait(), 0);
    EXPECT_GT(acked("two"), 0);
    EXPECT_EQ(lost(), 0);
    EXPECT_EQ(integrity(), "ok");
    forget();
  }
}

// A share that stops answering while a beat's write is on its way (held 7
// s, the watch 3 s): the second station takes the silent one for cut off
// and clears its place, and a third takes that place, the beat landing on
// its record: beside the second while it starts (its read after settling
// held until then), or once the second has ended and it runs. The silent
// station finds another's record in its place and writes nothing more,
// and marks nothing (its stop explains its place taken): the third goes on,
// refused beside the second as any start is.
TEST_F(Pauses, AStalledBeatLandingInAThirdStationsPlace) {
  struct Case {
    const char* what;
    bool secondEnds;
  };
  int round = 0;
  for (const Case c : {Case{"beside the second", false}, Case{"the second gone", true}}) {
    SCOPED_TRACE(c.what);
    Machine one{"one", dir_, true, 3000}, three{"three", dir_, true, 3000};
    one.holdAfterMs = 1000;
    one.holdMs = 7000;
    one.holdWrite = true;
    if (!c.secondEnds) three.startReadHeldMs = 6000;
    auto first = saver(one, 1 + round * 100'000);
    auto second = saver({"two", dir_, true, 3000}, 1'000'000 + round * 100'000);
    auto third = saver(three, 2'000'000 + round * 100'000);
    ++round;
    first->signal();
    std::this_thread::sleep_for(milliseconds(1500));
    second->signal();
    std::this_thread::sleep_for(milliseconds(4500));
    if (c.secondEnds) {
      second->signal();
      EXPECT_EQ(second->wait(), 0);
    }
    third->signal();
    std::this_thread::sleep_for(milliseconds(7000));
    first->signal();
    third->signal();
    EXPECT_EQ(first->wait(), kStopped);
    EXPECT_EQ(third->wait(), c.secondEnds ? 0 : kRefused);
    if (!c.secondEnds) {
      second->signal();
      EXPECT_EQ(second->wait(), 0);
    }
    EXPECT_GT(acked("two"), 0);
    EXPECT_EQ(acked("three") > 0, c.secondEnds);
    EXPECT_EQ(lost(), 0);
    EXPECT_EQ(integrity(), "ok");
    forget();
  }
}

// A start that cannot read the presence file (EIO on its first reads) reads
// the data but writes only once it has proven its place, tried again at
// every beat: beside a live station of another machine on a share that
// grants every lock it never writes and, once it can read, is refused; alone
// it writes once the proof is made.
TEST_F(Pauses, AStartThatCannotReadWritesOnlyOnceProven) {
  struct Case {
    const char* what;
    bool besideAnother;
  };
  int round = 0;
  for (const Case c : {Case{"beside a live station", true}, Case{"alone", false}}) {
    SCOPED_TRACE(c.what);
    std::unique_ptr<Station> live;
    if (c.besideAnother) {
      live = saver({"one", dir_, true, 3000}, 1 + round * 100'000);
      live->signal();
      std::this_thread::sleep_for(milliseconds(1500));
    }
    Machine starting{"two", dir_, true, 3000};
    starting.unreadAtStart = 2;
    auto second = saver(starting, 1'000'000 + round * 100'000);
    ++round;
    second->signal();
    std::this_thread::sleep_for(milliseconds(6000));
    second->signal();
    if (c.besideAnother) {
      EXPECT_EQ(second->wait(), kStopped) << "refused once it could read";
      EXPECT_EQ(acked("two"), 0) << "nothing written unproven";
      live->signal();
      EXPECT_EQ(live->wait(), 0);
    } else {
      EXPECT_EQ(second->wait(), 0);
      EXPECT_GT(acked("two"), 0) << "written once proven";
    }
    EXPECT_EQ(lost(), 0);
    EXPECT_EQ(integrity(), "ok");
    forget();
  }
}

// Three stations released together on a share that grants every lock,
// and through three user-space mounts of one folder where the machine can
// mount them: a start that lengthens the file while another reads it is no
// short read, and exactly one is let in each time.
TEST_F(Pauses, ThreeStationsReleasedTogether) {
  threeReleasedTogether({{"one", dir_}, {"two", dir_}, {"three", dir_}}, 20);
}

TEST_F(Pauses, ThreeStationsReleasedTogetherThroughThreeMounts) {
  if (!canBindMount()) GTEST_SKIP() << "no user-space file system here";
  std::vector<Machine> at;
  BindMounts mounts;
  for (const char* m : {"one", "two", "three"}) {
    const std::string point = dir_ + "/" + m;
    fs::create_directory(point);
    if (!mounts.mount(dir_, point)) GTEST_SKIP() << "bindfs cannot mount here";
    at.push_back({std::string("m-") + m, point, false});
  }
  threeReleasedTogether(at, 20);
}

// Two machines that go by one host name ("debian" on both), each with its
// machine identity: neither takes the other's record for one of its own
// machine whose process has gone. Started one after the other, or in the
// same moment, one is let in and nothing is lost.
TEST_F(Pauses, TwoMachinesOfOneHostName) {
  const Machine one{"one", dir_, true, 0, 0, "debian"}, two{"two", dir_, true, 0, 0, "debian"};
  auto first = saver(one, 900'000);
  auto second = saver(two, 1'900'000);
  first->signal();
  std::this_thread::sleep_for(milliseconds(1000));
  second->signal();
  EXPECT_EQ(second->wait(), kRefused) << "one after the other";
  std::this_thread::sleep_for(milliseconds(500));
  first->signal();
  EXPECT_EQ(first->wait(), 0);
  EXPECT_EQ(lost(), 0);
  EXPECT_EQ(integrity(), "ok");
  forget();
  releasedTogether(one, two);
}

// The same through two user-space mounts of one folder, where the kernel
// keeps each mount's locks apart. Skipped where the machine cannot mount.
TEST_F(Pauses, ThroughTwoMountsOfOneFolder) {
  if (!canBindMount()) GTEST_SKIP() << "no user-space file system here";
  const std::string one = dir_ + "/one", two = dir_ + "/two";
  for (const auto& d : {one, two}) fs::create_directory(d);
  BindMounts mounts;
  for (const auto& m : {one, two})
    if (!mounts.mount(dir_, m)) GTEST_SKIP() << "bindfs cannot mount here";
  releasedTogether({"one", one, false}, {"two", two, false});
  fs::remove(dir_ + "/acks-one");
  fs::remove(dir_ + "/acks-two");
  pausedWhileAnotherStarts({"one", one, false}, {"two", two, false}, seconds(5), kRefused, 6);
}

// A share's client keeps a file's attributes for a while (30 s here, as a
// network client may): the presence file removed and made again through
// another machine's mount still has, through this one, the size the old
// file had. A start meets the new file's end before that size; that is no
// short read, and the start is refused beside the live station at once.
TEST_F(Pauses, AShareThatKeepsAnOldFilesSize) {
  if (!canBindMount()) GTEST_SKIP() << "no user-space file system here";
  const std::string one = dir_ + "/one", two = dir_ + "/two";
  for (const auto& d : {one, two}) fs::create_directory(d);
  BindMounts mounts;
  if (!mounts.mount(dir_, one) || !mounts.mount(dir_, two, "attr_timeout=30,entry_timeout=30"))
    GTEST_SKIP() << "bindfs cannot mount here";
  // The old file, as the second machine last saw it: nine places long.
  std::ofstream(two + "/running-lock") << std::string(9 * 128, '\0');
  ASSERT_EQ(fs::file_size(two + "/running-lock"), 9u * 128);
  fs::remove(dir_ + "/running-lock");
  auto first = saver({"one", one, false}, 1);
  first->signal();
  std::this_thread::sleep_for(milliseconds(1000));
  auto second = saver({"two", two, false}, 1'000'000);
  second->signal();
  std::this_thread::sleep_for(milliseconds(2500));
  second->signal();
  EXPECT_EQ(second->wait(), kRefused);
  EXPECT_EQ(acked("two"), 0);
  first->signal();
  EXPECT_EQ(first->wait(), 0);
  EXPECT_EQ(lost(), 0);
  EXPECT_EQ(integrity(), "ok");
}

}  // namespace
}  // namespace qv::sharetest
