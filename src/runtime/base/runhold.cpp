#include "runtime/base/runhold.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "runtime/base/filemode.h"
#include "runtime/base/folder.h"
#include "runtime/base/freshfile.h"

namespace qv::base {

namespace {

int lockWhole(int fd, short type, int cmd) {
  struct flock fl;
  std::memset(&fl, 0, sizeof fl);
  fl.l_type = type;
  fl.l_whence = SEEK_SET;
  fl.l_start = 0;
  fl.l_len = 1;
  int rc;
  while ((rc = ::fcntl(fd, cmd, &fl)) != 0 && errno == EINTR) {
  }
  return rc;
}

}  // namespace

RunHold::RunHold(const std::string& path) {
  const std::string name = resolveName(path);
  fd_ = openSideFile(name, newFileMode(name));
  // Another program's exclusive hold lasts only for its start's check.
  if (fd_ >= 0 && lockWhole(fd_, F_RDLCK, F_OFD_SETLKW) != 0) {
    ::close(fd_);
    fd_ = -1;
  }
}

RunHold::~RunHold() {
  if (fd_ >= 0) ::close(fd_);
}

bool RunHold::alone() {
  if (fd_ < 0) return true;
  // Our own shared hold turns exclusive only while nobody else holds it.
  const bool alone = lockWhole(fd_, F_WRLCK, F_OFD_SETLK) == 0;
  if (alone) lockWhole(fd_, F_RDLCK, F_OFD_SETLK);
  return alone;
}

}  // namespace qv::base
