#include "runtime/base/plainread.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>

#include "runtime/base/infolder.h"

namespace qv::base {

FileError readPlainFile(std::string_view name, std::size_t cap, std::string& bytes, FileId* id) {
  bytes.clear();
  int fd = -1;
  if (FileError e = openPlainFile(name, O_RDONLY, cap, fd)) return e;
  int err = 0;
  struct stat st;
  if (id && ::fstat(fd, &st) == 0) *id = FileId{std::uint64_t(st.st_dev), std::uint64_t(st.st_ino)};
  // The size may grow while it is read: never more than the cap.
  char buf[65536];
  while (err == 0) {
    const ssize_t n = ::read(fd, buf, sizeof buf);
    if (n == 0) break;
    if (n < 0) {
      if (errno != EINTR) err = errno;
      continue;
    }
    if (bytes.size() + std::size_t(n) > cap)
      err = EFBIG;
    else
      bytes.append(buf, std::size_t(n));
  }
  ::close(fd);
  if (err == 0) return {};
  bytes.clear();
  FileError e = FileError::fromErrno(err);
  e.systemText = std::string(name) + (err == EFBIG ? " grew past its size while it was read" : ": " + e.systemText);
  return e;
}

}  // namespace qv::base
