// Share modes: open-file-description locks on the side file "<name>-lock".
#include <fcntl.h>
#include <pthread.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstring>
#include <ctime>
#include <memory>
#include <utility>
#include <vector>

#include "runtime/base/filemode.h"
#include "runtime/base/freshfile.h"
#include "runtime/db/files.h"

namespace qv::db {

namespace {

// One byte's lock request: F_OFD_SETLK, or F_OFD_SETLKW to wait for it.
bool ofdRequest(int fd, int cmd, short type, int byte) {
  struct flock fl;
  std::memset(&fl, 0, sizeof fl);
  fl.l_type = type;
  fl.l_whence = SEEK_SET;
  fl.l_start = byte;
  fl.l_len = 1;
  return fcntl(fd, cmd, &fl) == 0;
}

}  // namespace

bool ofdLock(int fd, short type, int byte) { return ofdRequest(fd, F_OFD_SETLK, type, byte); }

// True when anyone (another description) holds byte.
bool heldByOthers(int fd, int byte) {
  if (!ofdLock(fd, F_WRLCK, byte)) return true;
  ofdLock(fd, F_UNLCK, byte);
  return false;
}

std::string lockPath(const std::string& dataPath) { return dataPath + "-lock"; }

// Made when missing: every station that may open the data file must open
// it. Never through a link planted at its name.
int openLockFile(const std::string& dataPath) {
  const std::string path = lockPath(dataPath);
  return base::openSideFile(path, base::newFileMode(path));
}

// Takes the locks of an open in `mode`; false when the file's present users
// exclude it.
bool takeShareLocks(int fd, int mode) {
  const bool write = (mode & 0x0F) != ReadOnly;
  const int share = mode & 0xF0;
  const bool denyWrite = share == DenyWrite || share == DenyAll || share == 0;
  const bool denyRead = share == DenyRead || share == DenyAll || share == 0;
  if (!ofdLock(fd, F_WRLCK, Guard)) return false;
  bool ok = !heldByOthers(fd, DenyReadByte) && !(write && heldByOthers(fd, DenyWriteByte)) &&
            !(denyWrite && heldByOthers(fd, WriteAccess)) && !(denyRead && heldByOthers(fd, InUse));
  if (ok) {
    ok = ofdLock(fd, F_RDLCK, InUse) && (!write || ofdLock(fd, F_RDLCK, WriteAccess)) &&
         (!denyWrite || ofdLock(fd, F_RDLCK, DenyWriteByte)) && (!denyRead || ofdLock(fd, F_RDLCK, DenyReadByte));
    if (!ok)
      for (int b = InUse; b <= DenyReadByte; ++b) ofdLock(fd, F_UNLCK, b);
  }
  ofdLock(fd, F_UNLCK, Guard);
  return ok;
}

namespace {

std::atomic<int> turnsHeld{0};

// Takes byte for a moment's contention: a writer's look at it holds it for
// a moment only.
void takeShared(int fd, int byte) {
  for (int tries = 0; tries < 50 && !ofdLock(fd, F_RDLCK, byte); ++tries) blockingPause(1);
}

void wakeOnly(int) {}

// The signal that ends a timed lock request; 0 when none can be had (its
// handler is somebody else's).
int timeoutSignal() {
  static const int sig = [] {
    const int s = SIGRTMIN + 4;
    struct sigaction old;
    if (sigaction(s, nullptr, &old) != 0 || old.sa_handler != SIG_DFL) return 0;
    struct sigaction sa;
    std::memset(&sa, 0, sizeof sa);
    sa.sa_handler = wakeOnly;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = 0;  // no restart: the request ends with EINTR
    return sigaction(s, &sa, nullptr) == 0 ? s : 0;
  }();
  return sig;
}

// A timer that signals this thread after ms and every few milliseconds
// after that until it is gone, so that a blocking request made a little
// late still ends; the signal is let through while it lasts.
class ThreadAlarm {
 public:
  explicit ThreadAlarm(int ms) {
    const int sig = timeoutSignal();
    if (sig == 0) return;
    sigset_t one;
    sigemptyset(&one);
    sigaddset(&one, sig);
    if (pthread_sigmask(SIG_UNBLOCK, &one, &before_) != 0) return;
    masked_ = true;
    sigevent ev;
    std::memset(&ev, 0, sizeof ev);
    ev.sigev_notify = SIGEV_THREAD_ID;
    ev.sigev_signo = sig;
    ev._sigev_un._tid = static_cast<pid_t>(::syscall(SYS_gettid));
    if (timer_create(CLOCK_MONOTONIC, &ev, &timer_) != 0) return;
    made_ = true;
    itimerspec when;
    std::memset(&when, 0, sizeof when);
    when.it_value.tv_sec = ms / 1000;
    when.it_value.tv_nsec = long(ms % 1000) * 1000000L + 1;
    when.it_interval.tv_nsec = 2000000L;
    armed_ = timer_settime(timer_, 0, &when, nullptr) == 0;
  }
  ~ThreadAlarm() {
    if (made_) timer_delete(timer_);
    if (masked_) pthread_sigmask(SIG_SETMASK, &before_, nullptr);
  }
  ThreadAlarm(const ThreadAlarm&) = delete;
  ThreadAlarm& operator=(const ThreadAlarm&) = delete;
  bool armed() const { return armed_; }

 private:
  timer_t timer_{};
  sigset_t before_{};
  bool masked_ = false, made_ = false, armed_ = false;
};

}  // namespace

bool turnsEnded(int lockFd, int ms) {
  if (lockFd < 0) return false;
  bool ended = ofdLock(lockFd, F_WRLCK, Turn);
  if (!ended && ms > 0 && (errno == EAGAIN || errno == EACCES)) {
    ThreadAlarm alarm(ms);
    ended = alarm.armed() && ofdRequest(lockFd, F_OFD_SETLKW, F_WRLCK, Turn);
  }
  if (ended) ofdLock(lockFd, F_UNLCK, Turn);
  return ended;
}

void giveWaitersTheirTurn(int lockFd) {
  if (lockFd < 0) return;
  using Clock = std::chrono::steady_clock;
  const auto until = Clock::now() + std::chrono::milliseconds(kTurnMs);
  bool letIn = false;  // a station was found waiting: its turn runs to its write's end
  // Right after the turns ended, a station still waiting is a new one (or
  // one that keeps no turn): it is looked at again after a step.
  bool justEnded = false;
  for (;;) {
    if (heldByOthers(lockFd, Waiting))
      letIn = true;
    else if (!letIn || !heldByOthers(lockFd, Turn)) {
      // A station let in whose watched write was refused (the record it
      // read was changed while it waited) reads it again and writes at
      // once: a moment for that, before the file is taken again and it
      // waits a whole turn anew.
      if (justEnded) pauseForBusy(kRetryMomentMs);
      return;
    }
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - Clock::now()).count();
    if (left <= 0) return;
    const bool mayBlock = !justEnded && WaitingTurn::held() == 0 && !inTransaction() && openReadSpans() == 0;
    justEnded = mayBlock && turnsEnded(lockFd, int(std::min<std::int64_t>(left, kTurnBlockMs)));
    if (!justEnded) pauseForBusy(kTurnStepMs);
  }
}

WaitingTurn::WaitingTurn(std::vector<int> lockFds) : fds_(std::move(lockFds)) {
  ++turnsHeld;
  for (int fd : fds_)
    if (fd >= 0) {
      takeShared(fd, Turn);
      takeShared(fd, Waiting);
    }
}

void WaitingTurn::begun() {
  if (!waiting_) return;
  waiting_ = false;
  for (int fd : fds_)
    if (fd >= 0) ofdLock(fd, F_UNLCK, Waiting);
}

WaitingTurn::~WaitingTurn() {
  begun();
  for (int fd : fds_)
    if (fd >= 0) ofdLock(fd, F_UNLCK, Turn);
  --turnsHeld;
}

int WaitingTurn::held() { return turnsHeld.load(); }

int beginWriting(Conn& c, const std::vector<int>& lockFds, int waitMs, std::unique_ptr<WaitingTurn>& turn) {
  for (int fd : lockFds) giveWaitersTheirTurn(fd);
  for (int waited = 0;; waited += kTurnStepMs) {
    const int rc = c.execKept("BEGIN IMMEDIATE");
    if (((rc & 0xff) != SQLITE_BUSY && (rc & 0xff) != SQLITE_LOCKED) || waited >= waitMs) {
      if (turn && rc == SQLITE_OK)
        turn->begun();
      else
        turn.reset();
      return rc;
    }
    if (!turn) turn = std::make_unique<WaitingTurn>(lockFds);
    pauseForBusy(kTurnStepMs);
  }
}

ExclusiveUse::ExclusiveUse(const std::string& path) {
  fd = openLockFile(path);
  if (fd < 0) {
    openError = errno;
    return;
  }
  int waited = 0;
  while (!ofdLock(fd, F_WRLCK, InUse)) {
    if (waited >= kDefaultWaitMs) {
      ::close(fd);
      fd = -1;
      return;
    }
    pauseForBusy(50);
    waited += 50;
  }
}

int ExclusiveUse::refused(std::string_view file) const {
  return openError ? lockFileRefused(openError, file) : fail(AccessDenied, file);
}

int lockFileRefused(int err, std::string_view file) {
  return fail(FileSystemError, file, {}, err, oddFileText(std::string(file) + "-lock", err == EISDIR ? EINVAL : err));
}

ExclusiveUse::~ExclusiveUse() {
  if (fd >= 0) ::close(fd);
}

}  // namespace qv::db
