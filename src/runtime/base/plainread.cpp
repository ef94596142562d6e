#include "runtime/base/plainread.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>

namespace qv::base {

FileError readPlainFile(std::string_view name, std::size_t cap, std::string& bytes) {
  bytes.clear();
  const std::string path = resolveName(name);
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return FileError::fromErrno(errno);
  struct stat st;
  int err = 0;
  if (::fstat(fd, &st) != 0)
    err = errno;
  else if (!S_ISREG(st.st_mode))
    err = EINVAL;
  else if (static_cast<std::uint64_t>(st.st_size) > cap)
    err = EFBIG;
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
  if (err) bytes.clear();
  return FileError::fromErrno(err);
}

}  // namespace qv::base
