// Defined in the test program, so that it stands in front of the C
// library's fcntl for the program and for the shared libraries it uses
// (SQLite's locks). No header declaring fcntl is included: the C library's
// declaration may name it otherwise (fcntl64); the few commands and the
// lock's layout are spelled out here as Linux has them.
#include "grantall.h"

#include <sys/syscall.h>
#include <sys/types.h>

#include <cstdarg>

extern "C" long syscall(long number, ...);

namespace qv::sharetest {

namespace {

bool granting = false;

constexpr int kGetLk = 5, kSetLk = 6, kSetLkW = 7;
constexpr int kOfdGetLk = 36, kOfdSetLk = 37, kOfdSetLkW = 38;
constexpr short kUnlocked = 2;

struct Lock {
  short type;
  short whence;
  off_t start;
  off_t length;
  pid_t pid;
};

}  // namespace

void grantEveryLock(bool on) { granting = on; }

long standIn(int fd, int cmd, long arg) {
  if (granting) {
    switch (cmd) {
      case kSetLk:
      case kSetLkW:
      case kOfdSetLk:
      case kOfdSetLkW:
        return 0;
      case kGetLk:
      case kOfdGetLk:
        reinterpret_cast<Lock*>(arg)->type = kUnlocked;
        return 0;
      default:
        break;
    }
  }
  return syscall(SYS_fcntl, fd, cmd, arg);
}

}  // namespace qv::sharetest

extern "C" {

int fcntl(int fd, int cmd, ...) {
  va_list ap;
  va_start(ap, cmd);
  const long arg = va_arg(ap, long);
  va_end(ap);
  return int(qv::sharetest::standIn(fd, cmd, arg));
}

// The same call under its large-file name.
int fcntl64(int fd, int cmd, ...) __attribute__((alias("fcntl")));

}  // extern "C"
