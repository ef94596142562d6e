// The presence file meddled with, under a running station and at a start:
// removed, replaced by another file, a link or a pipe, its reads failing
// (EIO, ESTALE, short) or the descriptors run out. Nothing of that is taken
// for another station or for none: no station is refused, none hangs, and
// a start that cannot tell whether it is alone does not say it is.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "data/members.h"
#include "readfault.h"
#include "runtime/base/presence.h"
#include "runtime/db/file.h"
#include "runtime/db/station.h"
#include "support/datafolder.h"

namespace qv::sharetest {
namespace {

namespace fs = std::filesystem;
using base::Presence;
using std::chrono::milliseconds;
using std::chrono::steady_clock;

class RunningLock : public test::DataFolder {
 protected:
  void TearDown() override {
    failRunningLockReads(0, 0);
    base::forgetLocksNotKept();
    DataFolder::TearDown();
  }
  std::string file() const { return dir_ + "/running-lock"; }
  static void beats(int n) { std::this_thread::sleep_for(milliseconds(n * Presence::kBeatMs + 300)); }
  // A save through the record layer, as a program makes one.
  static int save(int number) {
    db::File<Members2> m;
    if (!db::exists(m.name()) && db::create(m) != 0) return -1;
    if (db::open(m) != 0) return -1;
    db::clear(m);
    m.MemberNumber = number;
    const int rc = db::add(m);
    db::close(m);
    return rc;
  }
  void expectStillWriting(int number) {
    EXPECT_FALSE(base::locksFoundNotKept());
    EXPECT_EQ(base::writeRefusal(), "");
    EXPECT_EQ(save(number), 0) << db::lastError().systemText;
  }
};

struct Fault {
  const char* what;
  std::function<void(const std::string&)> apply;
  bool nameLeadsToAFile;  // a plain file stands at the name afterwards
};

const Fault kFaults[] = {
    {"removed", [](const std::string& f) { fs::remove(f); }, true},
    {"replaced by another file",
     [](const std::string& f) {
       std::ofstream(f + ".copy", std::ios::binary) << std::string(4096, '\0');
       fs::rename(f + ".copy", f);
     },
     true},
    {"replaced by a link",
     [](const std::string& f) {
       fs::remove(f);
       std::ofstream(f + ".target") << "x";
       fs::create_symlink(f + ".target", f);
     },
     false},
    {"replaced by a pipe",
     [](const std::string& f) {
       fs::remove(f);
       ASSERT_EQ(::mkfifo(f.c_str(), 0600), 0);
     },
     false},
    {"EIO on a read", [](const std::string&) { failRunningLockReads(EIO, 3); }, true},
    {"ESTALE on a read", [](const std::string&) { failRunningLockReads(ESTALE, 3); }, true},
    {"a short read", [](const std::string&) { failRunningLockReads(0, 3); }, true},
};

// A running station keeps writing whatever is done to its file; a plain
// file made again at the name holds its place again, so a start beside it
// knows it is not alone; at a name that leads to no plain file a start
// cannot tell, and says so rather than "alone". Nothing waits on a pipe.
TEST_F(RunningLock, ARunningStationMeddledWithGoesOnAndIsStillSeen) {
  int number = 0;
  for (const Fault& fault : kFaults) {
    SCOPED_TRACE(fault.what);
    const auto began = steady_clock::now();
    {
      auto running = std::make_unique<Presence>(file());
      ASSERT_TRUE(running->locksKept());
      fault.apply(file());
      beats(2);
      expectStillWriting(++number);
      failRunningLockReads(0, 0);
      {
        Presence starting(file());
        EXPECT_TRUE(starting.locksKept()) << "no refusal";
        EXPECT_EQ(starting.alone(), fault.nameLeadsToAFile ? Presence::Alone::No : Presence::Alone::Unknown);
      }
      struct stat st;
      ASSERT_EQ(::lstat(file().c_str(), &st), 0);
      EXPECT_EQ(S_ISREG(st.st_mode), fault.nameLeadsToAFile);
      running.reset();
    }
    EXPECT_LT(steady_clock::now() - began, milliseconds(4 * Presence::kBeatMs)) << "nothing hung";
    fs::remove(file());
    fs::remove(file() + ".target");
  }
}

// A start beside a running station whose reads of the file fail cannot
// tell: it runs (no refusal) and does not say it is alone; once the reads
// come back its beat holds a place, and the next start sees it.
TEST_F(RunningLock, AStartThatCannotReadTheFileRunsWithoutCallingItselfAlone) {
  for (int err : {EIO, ESTALE, 0}) {
    SCOPED_TRACE(err);
    {
      Presence running(file());
      failRunningLockReads(err, 1000);
      Presence starting(file());
      EXPECT_TRUE(starting.locksKept());
      EXPECT_NE(starting.alone(), Presence::Alone::Yes);
      failRunningLockReads(0, 0);
      beats(1);
      Presence next(file());
      EXPECT_EQ(next.alone(), Presence::Alone::No);
    }
    fs::remove(file());
  }
}

// Out of descriptors, at a start and under a running station whose file is
// removed meanwhile: no refusal, no "alone"; once descriptors are free
// again the file is made again and the place taken.
TEST_F(RunningLock, DescriptorsRunOutAtAStartAndUnderARunningStation) {
#if defined(__SANITIZE_ADDRESS__)
  // The sanitizer's runtime opens files of its own as a thread starts, so
  // a process out of descriptors fails there before the presence is reached.
  GTEST_SKIP() << "the sanitizer needs descriptors of its own";
#endif
  dbtest::Station station([this](dbtest::Station& s) {
    rlimit was{};
    ::getrlimit(RLIMIT_NOFILE, &was);
    std::vector<int> filler;
    auto runOut = [&] {
      rlimit few = was;
      few.rlim_cur = 256;
      ::setrlimit(RLIMIT_NOFILE, &few);
      for (int fd; (fd = ::open("/dev/null", O_RDONLY)) >= 0;) filler.push_back(fd);
    };
    auto giveBack = [&] {
      for (int fd : filler) ::close(fd);
      filler.clear();
      ::setrlimit(RLIMIT_NOFILE, &was);
    };
    int faults = 0;
    {
      runOut();
      Presence starting(file());
      faults += !starting.locksKept();
      faults += starting.alone() == Presence::Alone::Yes ? 2 : 0;
      giveBack();
      beats(1);
      faults += starting.place() < 0 ? 4 : 0;
    }
    {
      Presence running(file());
      faults += save(1) == 0 ? 0 : 128;
      runOut();
      fs::remove(file());
      beats(2);
      faults += base::locksFoundNotKept() || !base::writesAllowed() ? 8 : 0;
      // An open now fails naming the cause it met, never "File Not Found";
      // the next save, descriptors free again, goes through.
      {
        db::File<Members2> m;
        const int rc = db::open(m);
        faults += rc == 0 || db::lastError().code == db::FileNotFound ||
                          db::lastError().systemText.find(std::strerror(EMFILE)) == std::string::npos
                      ? 32
                      : 0;
        if (rc == 0) db::close(m);
      }
      giveBack();
      beats(1);
      faults += fs::is_regular_file(file()) ? 0 : 16;
      faults += save(3) == 0 ? 0 : 64;
    }
    s.signal();
    return faults;
  });
  station.await();
  EXPECT_EQ(station.wait(), 0);
}

}  // namespace
}  // namespace qv::sharetest
