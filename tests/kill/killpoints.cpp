// The system calls that change a file, defined in the test program so that
// they stand in front of the C library's for the program and for the shared
// libraries it uses (SQLite's pwrite64, fdatasync, unlink ...). Each counts
// as a step while armed and then does the call itself. No header declaring
// these calls is included: the C library declares them with a noexcept
// of its own, which these definitions would clash with.
#include "kill/killpoints.h"

#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <stdarg.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/types.h>

#include <cstdio>
#include <string_view>

extern "C" long syscall(long number, ...);

namespace qv::killtest {

namespace {

bool gArmed = false;
long gKillAt = -1;
long gSteps = 0;
Refusal gRefusal = Refusal::None;
int (*gOnSync)(int) = nullptr;

bool regular(int fd) {
  struct stat st;
  return syscall(SYS_fstat, fd, &st) == 0 && S_ISREG(st.st_mode);
}

void step() {
  if (!gArmed) return;
  if (gSteps++ == gKillAt) {
    raise(SIGKILL);
    for (;;) {
    }
  }
}

// The presence file's records (base/presence.h) are no data: a station's
// beat writes one from a thread of its own every second, whenever the
// run's work has got to, so its writes are no steps of that work.
bool presenceFile(int fd) {
  char link[32], target[4096];
  std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
  const long length = syscall(SYS_readlink, link, target, sizeof target - 1);
  if (length < 0) return false;
  target[length] = '\0';
  constexpr std::string_view kName = "/running-lock";
  return std::string_view(target, std::size_t(length)).ends_with(kName);
}

void stepOn(int fd) {
  if (gArmed && regular(fd) && !presenceFile(fd)) step();
}

}  // namespace

void arm(long n) {
  gSteps = 0;
  gKillAt = n;
  gArmed = true;
}

long disarm() {
  gArmed = false;
  return gSteps;
}

void refuseRenames(Refusal r) { gRefusal = r; }

void onSync(int (*f)(int fd)) { gOnSync = f; }

int syncing(int fd) {
  int err = 0;
  if (auto f = gOnSync; f && regular(fd)) {
    gOnSync = nullptr;
    err = f(fd);
    gOnSync = f;
  }
  return err;
}

bool refused(bool link, int err) {
  if (gRefusal == Refusal::None || (link && gRefusal != Refusal::FlagsAndLinks)) return false;
  errno = err;
  return true;
}

}  // namespace qv::killtest

using qv::killtest::refused;
using qv::killtest::step;
using qv::killtest::stepOn;
using qv::killtest::syncing;

extern "C" {

// An open that creates or empties a file changes the folder too, relative
// to a folder's descriptor (every new file of the folder is made so) or not.
int openat(int dir, const char* path, int flags, ...) {
  mode_t mode = 0;
  if (flags & (O_CREAT | O_TMPFILE)) {
    va_list ap;
    va_start(ap, flags);
    mode = va_arg(ap, mode_t);
    va_end(ap);
  }
  if (flags & (O_CREAT | O_TRUNC)) step();
  return static_cast<int>(syscall(SYS_openat, dir, path, flags, mode));
}
int openat64(int dir, const char* path, int flags, ...) __attribute__((alias("openat")));

int open(const char* path, int flags, ...) {
  va_list ap;
  va_start(ap, flags);
  const mode_t mode = flags & (O_CREAT | O_TMPFILE) ? va_arg(ap, mode_t) : 0;
  va_end(ap);
  return openat(AT_FDCWD, path, flags, mode);
}
// The same call under its large-file name.
int open64(const char* path, int flags, ...) __attribute__((alias("open")));

ssize_t write(int fd, const void* buf, size_t n) {
  stepOn(fd);
  return syscall(SYS_write, fd, buf, n);
}
ssize_t pwrite(int fd, const void* buf, size_t n, off_t offset) {
  stepOn(fd);
  return syscall(SYS_pwrite64, fd, buf, n, offset);
}
ssize_t pwrite64(int fd, const void* buf, size_t n, off_t offset) {
  stepOn(fd);
  return syscall(SYS_pwrite64, fd, buf, n, offset);
}
int fsync(int fd) {
  if (const int err = syncing(fd)) {
    errno = err;
    return -1;
  }
  stepOn(fd);
  return static_cast<int>(syscall(SYS_fsync, fd));
}
int fdatasync(int fd) {
  stepOn(fd);
  return static_cast<int>(syscall(SYS_fdatasync, fd));
}
int ftruncate(int fd, off_t length) {
  stepOn(fd);
  return static_cast<int>(syscall(SYS_ftruncate, fd, length));
}
int ftruncate64(int fd, off_t length) {
  stepOn(fd);
  return static_cast<int>(syscall(SYS_ftruncate, fd, length));
}
int rename(const char* from, const char* to) {
  step();
  return static_cast<int>(syscall(SYS_renameat2, AT_FDCWD, from, AT_FDCWD, to, 0));
}
int renameat(int fromDir, const char* from, int toDir, const char* to) {
  step();
  return static_cast<int>(syscall(SYS_renameat2, fromDir, from, toDir, to, 0));
}
int renameat2(int fromDir, const char* from, int toDir, const char* to, unsigned int flags) {
  if (flags != 0 && refused(false, EINVAL)) return -1;
  step();
  return static_cast<int>(syscall(SYS_renameat2, fromDir, from, toDir, to, flags));
}
int link(const char* from, const char* to) {
  if (refused(true, EPERM)) return -1;
  step();
  return static_cast<int>(syscall(SYS_linkat, AT_FDCWD, from, AT_FDCWD, to, 0));
}
int linkat(int fromDir, const char* from, int toDir, const char* to, int flags) {
  if (refused(true, EPERM)) return -1;
  step();
  return static_cast<int>(syscall(SYS_linkat, fromDir, from, toDir, to, flags));
}
int unlink(const char* path) {
  step();
  return static_cast<int>(syscall(SYS_unlinkat, AT_FDCWD, path, 0));
}
int unlinkat(int dir, const char* path, int flags) {
  step();
  return static_cast<int>(syscall(SYS_unlinkat, dir, path, flags));
}

}  // extern "C"
