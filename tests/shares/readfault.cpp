// Defined in the test program, so that it stands in front of the C
// library's pread and pwrite for the program and the libraries it uses;
// only reads and writes of the presence file are touched (and reads of the
// data files), and only while asked.
#include "readfault.h"

#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <cerrno>
#include <string>
#include <string_view>

namespace qv::sharetest {

namespace {

// Each count below is a ticket counter: a setter stores how many calls are to be affected, and
// each affected call takes one with fetch_sub. A test thread sets them while station threads read,
// hence the atomics.
std::atomic<int> toFail{0};
std::atomic<int> failWith{0};
std::atomic<int> toHold{0};
std::atomic<int> toPass{0};
std::atomic<int> writeToHold{0};
std::atomic<int> writeHoldMs{0};
std::atomic<int> holdMs{0};

std::atomic<int> dataToHold{0};
std::atomic<int> dataHoldMs{0};

// Asks the kernel which path the descriptor was opened on, since a read is given a number and no
// name. For a file removed while open Linux appends " (deleted)", ten characters, cut off here so
// that a removed running-lock still matches. An unreadable link counts as no match.
bool named(int fd, std::string_view ending) {
  char link[4096];
  const ssize_t n = ::readlink(("/proc/self/fd/" + std::to_string(fd)).c_str(), link, sizeof link - 1);
  if (n <= 0) return false;
  std::string_view name(link, std::size_t(n));
  if (name.ends_with(" (deleted)")) name.remove_suffix(10);
  return name.ends_with(ending);
}

bool ofRunningLock(int fd) { return named(fd, "/running-lock"); }

}  // namespace

// The error goes in before the count, because a positive count is what lets a read look at
// failWith.
void failRunningLockReads(int err, int count) {
  failWith = err;
  toFail = count;
}

int runningLockReadsToFail() { return toFail.load(); }

// With passing 2 and count 1, the first two reads take toPass from 2 to 0 and go straight through,
// the third is held, and the fourth finds toHold at 0. The count is again stored last.
void holdRunningLockReads(int ms, int count, int passing) {
  holdMs = ms;
  toPass = passing;
  toHold = count;
}

void holdRunningLockWrite(int ms) {
  writeHoldMs = ms;
  writeToHold = 1;
}

void holdDataReads(int ms, int count) {
  dataHoldMs = ms;
  dataToHold = count;
}

// The count is tested first, so that with nothing asked for a read costs no readlink. The second
// test, on what fetch_sub returns, settles which of several threads gets the last ticket. Holding
// comes before failing, so one read can be both held and failed.
long standInRead(int fd, void* buf, std::size_t n, off_t at) {
  if (dataToHold.load() > 0 && named(fd, ".tps") && dataToHold.fetch_sub(1) > 0)
    std::this_thread::sleep_for(std::chrono::milliseconds(dataHoldMs.load()));
  if (toHold.load() > 0 && ofRunningLock(fd) && (toPass.load() <= 0 || toPass.fetch_sub(1) <= 0) &&
      toHold.fetch_sub(1) > 0)
    std::this_thread::sleep_for(std::chrono::milliseconds(holdMs.load()));
  if (toFail.load() > 0 && ofRunningLock(fd) && toFail.fetch_sub(1) > 0) {
    if (failWith.load() != 0) {
      errno = failWith.load();
      return -1;
    }
    // An error of 0 means a short read: a request for 128 bytes is made for 64 and returns at most
    // that.
    n /= 2;
  }
  // The system call is made directly, as calling pread here would come back into this function.
  return syscall(SYS_pread64, fd, buf, n, at);
}

long standInWrite(int fd, const void* buf, std::size_t n, off_t at) {
  // The sleep comes before the write, so the bytes land on the file as it stands after the wait.
  if (writeToHold.load() > 0 && ofRunningLock(fd) && writeToHold.fetch_sub(1) > 0)
    std::this_thread::sleep_for(std::chrono::milliseconds(writeHoldMs.load()));
  return syscall(SYS_pwrite64, fd, buf, n, at);
}

}  // namespace qv::sharetest

extern "C" {

ssize_t pread(int fd, void* buf, size_t n, off_t at) noexcept { return qv::sharetest::standInRead(fd, buf, n, at); }
ssize_t pread64(int fd, void* buf, size_t n, off64_t at) noexcept __attribute__((alias("pread")));
ssize_t pwrite(int fd, const void* buf, size_t n, off_t at) noexcept {
  return qv::sharetest::standInWrite(fd, buf, n, at);
}
ssize_t pwrite64(int fd, const void* buf, size_t n, off64_t at) noexcept __attribute__((alias("pwrite")));

}  // extern "C"
