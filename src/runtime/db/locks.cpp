// Share modes: open-file-description locks on the side file "<name>-lock".
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <optional>
#include <utility>
#include <vector>

#include "runtime/base/filemode.h"
#include "runtime/base/freshfile.h"
#include "runtime/db/files.h"

namespace qv::db {

bool ofdLock(int fd, short type, int byte) {
  struct flock fl;
  std::memset(&fl, 0, sizeof fl);
  fl.l_type = type;
  fl.l_whence = SEEK_SET;
  fl.l_start = byte;
  fl.l_len = 1;
  return fcntl(fd, F_OFD_SETLK, &fl) == 0;
}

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

void giveWaitersTheirTurn(int lockFd) {
  if (lockFd < 0) return;
  for (int waited = 0; waited < kTurnMs && heldByOthers(lockFd, Waiting); waited += kTurnStepMs) pauseForBusy(kTurnStepMs);
}

WaitingTurn::WaitingTurn(std::vector<int> lockFds) : fds(std::move(lockFds)) {
  // A writer's look at the byte holds it for a moment only.
  for (int fd : fds)
    if (fd >= 0)
      for (int tries = 0; tries < 50 && !ofdLock(fd, F_RDLCK, Waiting); ++tries) blockingPause(1);
}

WaitingTurn::~WaitingTurn() {
  for (int fd : fds)
    if (fd >= 0) ofdLock(fd, F_UNLCK, Waiting);
}

int beginWriting(Conn& c, const std::vector<int>& lockFds, int waitMs) {
  for (int fd : lockFds) giveWaitersTheirTurn(fd);
  std::optional<WaitingTurn> waiting;
  for (int waited = 0;; waited += kTurnStepMs) {
    const int rc = c.execKept("BEGIN IMMEDIATE");
    if (((rc & 0xff) != SQLITE_BUSY && (rc & 0xff) != SQLITE_LOCKED) || waited >= waitMs) return rc;
    if (!waiting) waiting.emplace(lockFds);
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
