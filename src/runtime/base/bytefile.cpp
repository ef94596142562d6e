/*
 * Reads and writes a regular file at byte offsets through one descriptor, fd_, which is -1 while
 * closed. Both opens first drop what the object held; Fresh then works on a file under a name of
 * its own, while the other modes go through take(). A non-empty made_ marks a file still waiting
 * for its name, and dir_ holds its folder until place() or discard() settles it. Reads leave the
 * file position alone, while writes set it first.
 */
#include "runtime/base/bytefile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

#include "runtime/base/filemode.h"
#include "runtime/base/freshfile.h"
#include "runtime/base/textfile.h"

namespace qv::base {

namespace {

// Never through a link at the name, nor held up by a pipe there.
int flagsFor(ByteFile::Mode mode) {
  // O_NONBLOCK matters only while opening; take() clears it again. O_CLOEXEC keeps the descriptor
  // from programs started later.
  int flags = O_CLOEXEC | O_NONBLOCK | O_NOFOLLOW;
  switch (mode) {
    case ByteFile::Mode::ReadOnly:
      flags |= O_RDONLY;
      break;
    case ByteFile::Mode::ReadWrite:
      flags |= O_RDWR;
      break;
    case ByteFile::Mode::Create:
      flags |= O_RDWR | O_CREAT | O_TRUNC;
      break;
    // Both opens deal with Fresh before they would ask for flags.
    case ByteFile::Mode::Fresh:
      break;
  }
  return flags;
}

}  // namespace

// A Fresh file that never got its name is thrown away with the object.
ByteFile::~ByteFile() { discard(); }

FileError ByteFile::open(std::string_view name, std::size_t recordSize, Mode mode) {
  discard();
  const std::string path = resolveName(name);
  // A size of 0 is taken as 1, because records() divides by it.
  recordSize_ = recordSize > 0 ? recordSize : 1;
  const unsigned access = newFileMode(path);
  if (mode == Mode::Fresh) {
    FreshFile made;
    if (auto e = makeFresh(path, "-making", access, made)) return e;
    // The object keeps its own copy of the folder's descriptor, as `made` ends with this block.
    dir_ = ::fcntl(made.folderFd(), F_DUPFD_CLOEXEC, 0);
    made_ = made.leaf();
    const std::size_t slash = path.rfind('/');
    // The leaf alone, since place() renames within dir_: "data/a.bak" gives "a.bak".
    name_ = slash == std::string::npos ? path : path.substr(slash + 1);
    fd_ = made.release();
    return {};
  }
  return take(::open(path.c_str(), flagsFor(mode), access), mode, access);
}

FileError ByteFile::open(int dir, std::string_view leaf, std::size_t recordSize, Mode mode) {
  discard();
  recordSize_ = recordSize > 0 ? recordSize : 1;
  const unsigned access = newFileMode(dir, leaf);
  if (mode == Mode::Fresh) {
    FreshFile made;
    if (auto e = makeFresh(dir, leaf, "-making", access, made)) return e;
    dir_ = ::fcntl(made.folderFd(), F_DUPFD_CLOEXEC, 0);
    made_ = made.leaf();
    name_ = std::string(leaf);
    fd_ = made.release();
    return {};
  }
  // openat needs a closing zero byte, which a string_view need not have, hence the copy.
  return take(::openat(dir, std::string(leaf).c_str(), flagsFor(mode), access), mode, access);
}

// Takes over a descriptor just opened, or reports why there is none. Only regular files are kept:
// a folder is reported as EISDIR, a pipe or device as EINVAL.
FileError ByteFile::take(int fd, Mode mode, unsigned access) {
  if (fd < 0) return FileError::fromErrno(errno, mode == Mode::Create);
  struct stat st;
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    const int err = S_ISDIR(st.st_mode) ? EISDIR : EINVAL;
    ::close(fd);
    return FileError::fromErrno(err);
  }
  ::fcntl(fd, F_SETFL, 0);
  // The mode given to open is cut by the umask and ignored for a file that already exists, so it
  // is set again here.
  if (mode == Mode::Create) setFileMode(fd, access);
  fd_ = fd;
  return {};
}

FileError ByteFile::close() {
  if (fd_ < 0) return {};
  const int fd = fd_;
  // Forgotten before the call, so a failed close is not tried again on a number that may since
  // belong to another file.
  fd_ = -1;
  if (::close(fd) != 0) return FileError::fromErrno(errno);
  return {};
}

// Closing comes first because it may report a failed write; the rename is then skipped and the
// file holding the name stays. Without a Fresh open this is just close().
FileError ByteFile::place() {
  FileError e = close();
  if (made_.empty()) return e;
  if (!e && ::renameat(dir_, made_.c_str(), dir_, name_.c_str()) != 0) e = FileError::fromErrno(errno);
  if (e) ::unlinkat(dir_, made_.c_str(), 0);
  // From here the destructor has nothing to remove, whether the rename worked or not.
  made_.clear();
  ::close(std::exchange(dir_, -1));
  return e;
}

void ByteFile::discard() {
  close();
  if (!made_.empty()) ::unlinkat(dir_, made_.c_str(), 0);
  made_.clear();
  if (dir_ >= 0) ::close(std::exchange(dir_, -1));
}

FileError ByteFile::sync() {
  if (fd_ < 0) return FileError::fromErrno(EBADF);
  if (::fsync(fd_) != 0) return FileError::fromErrno(errno);
  return {};
}

FileError ByteFile::readRecord(std::int64_t k, void* buf, std::size_t* got) {
  if (k < 1) {
    if (got) *got = 0;
    return FileError::make(33);
  }
  // With 1024-byte records, record 3 starts at byte 2048.
  return readAt(static_cast<std::uint64_t>(k - 1) * recordSize_, buf, recordSize_, got);
}

// A read that starts inside the file but runs past its end succeeds with a smaller *got: in a file
// of 2500 bytes, 1024 from offset 2048 give 452. After a read error *got stays 0.
FileError ByteFile::readAt(std::uint64_t offset, void* buf, std::size_t n, std::size_t* got) {
  if (got) *got = 0;
  if (fd_ < 0) return FileError::fromErrno(EBADF);
  if (offset >= size() || offset > static_cast<std::uint64_t>(INT64_MAX)) return FileError::make(33);
  std::size_t done = 0;
  auto* p = static_cast<char*>(buf);
  // pread may return fewer bytes than asked or be interrupted, so it is repeated until n are read
  // or the file ends.
  while (done < n) {
    const ssize_t r = ::pread(fd_, p + done, n - done, static_cast<off_t>(offset + done));
    if (r < 0) {
      if (errno == EINTR) continue;
      return FileError::fromErrno(errno);
    }
    if (r == 0) break;
    done += static_cast<std::size_t>(r);
  }
  if (got) *got = done;
  return {};
}

FileError ByteFile::append(const void* data, std::size_t n) {
  if (fd_ < 0) return FileError::fromErrno(EBADF);
  // Sought each time, because writeAt() leaves the position elsewhere.
  if (::lseek(fd_, 0, SEEK_END) < 0) return FileError::fromErrno(errno);
  return writeAll(fd_, std::string_view(static_cast<const char*>(data), n));
}

FileError ByteFile::writeAt(std::uint64_t offset, const void* data, std::size_t n) {
  if (fd_ < 0) return FileError::fromErrno(EBADF);
  if (offset > static_cast<std::uint64_t>(INT64_MAX)) return FileError::fromErrno(EINVAL);
  if (::lseek(fd_, static_cast<off_t>(offset), SEEK_SET) < 0) return FileError::fromErrno(errno);
  return writeAll(fd_, std::string_view(static_cast<const char*>(data), n));
}

std::uint64_t ByteFile::size() const {
  struct stat st;
  // 0 also stands for a closed file or a failed fstat.
  if (fd_ < 0 || ::fstat(fd_, &st) != 0) return 0;
  return static_cast<std::uint64_t>(st.st_size);
}

std::int64_t ByteFile::records() const {
  const std::uint64_t s = size();
  // Rounds up: 2500 bytes of 1024-byte records are 3523 / 1024 = 3.
  return static_cast<std::int64_t>((s + recordSize_ - 1) / recordSize_);
}

}  // namespace qv::base
