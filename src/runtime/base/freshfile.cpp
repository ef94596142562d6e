#include "runtime/base/freshfile.h"

#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>

#include "runtime/base/filemode.h"

namespace qv::base {

namespace {

struct Place {
  std::string folder;  // "" for the working folder
  std::string leaf;
};

Place placeOf(std::string_view beside) {
  std::string p(beside);
  for (char& c : p)
    if (c == '\\') c = '/';
  const std::size_t slash = p.rfind('/');
  if (slash == std::string::npos) return {"", p};
  return {p.substr(0, slash + 1), p.substr(slash + 1)};
}

// Sixteen hex digits nobody can foresee: from the kernel's random source,
// never from the process id or the clock.
std::string randomPart() {
  std::uint64_t r = 0;
  std::size_t got = 0;
  while (got < sizeof r) {
    const ssize_t n = ::getrandom(reinterpret_cast<char*>(&r) + got, sizeof r - got, 0);
    if (n > 0)
      got += std::size_t(n);
    else if (errno != EINTR)
      break;
  }
  char buf[24];
  std::snprintf(buf, sizeof buf, "%016llx", static_cast<unsigned long long>(r));
  return buf;
}

int openFolder(const Place& at) {
  return ::open(at.folder.empty() ? "." : at.folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
}

}  // namespace

FreshFile::~FreshFile() { close(); }

FreshFile::FreshFile(FreshFile&& o) noexcept : fd_(o.fd_), path_(std::move(o.path_)) { o.fd_ = -1; }

FreshFile& FreshFile::operator=(FreshFile&& o) noexcept {
  if (this != &o) {
    close();
    fd_ = o.fd_;
    path_ = std::move(o.path_);
    o.fd_ = -1;
  }
  return *this;
}

int FreshFile::release() {
  const int fd = fd_;
  fd_ = -1;
  return fd;
}

int FreshFile::close() {
  if (fd_ < 0) return 0;
  const int rc = ::close(fd_) == 0 ? 0 : errno;
  fd_ = -1;
  return rc;
}

void FreshFile::drop() {
  close();
  if (!path_.empty()) ::unlink(path_.c_str());
  path_.clear();
}

std::string freshName(std::string_view beside, std::string_view tag) {
  const Place at = placeOf(beside);
  return at.folder + at.leaf + std::string(tag) + randomPart();
}

namespace {

// Makes an entry beside `beside` by `make(folder descriptor, leaf)` (0 or
// errno) under names drawn until one is free. A clash with a random name
// is something planted by guessing, or chance: another name is drawn, and
// what holds the name is never opened. The entry's path, or "" with errno.
template <class Make>
std::string drawFresh(std::string_view beside, std::string_view tag, Make make) {
  const Place at = placeOf(beside);
  const int dir = openFolder(at);
  if (dir < 0) return {};
  int err = EEXIST;
  std::string leaf;
  for (int tries = 0; tries < 8 && err == EEXIST; ++tries) {
    leaf = at.leaf + std::string(tag) + randomPart();
    err = make(dir, leaf);
  }
  ::close(dir);
  errno = err;
  return err ? std::string() : at.folder + leaf;
}

}  // namespace

FileError makeFresh(std::string_view beside, std::string_view tag, unsigned mode, FreshFile& out) {
  out.drop();
  int fd = -1;
  const std::string path = drawFresh(beside, tag, [&](int dir, const std::string& leaf) {
    fd = ::openat(dir, leaf.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode & 0777);
    return fd < 0 ? errno : 0;
  });
  if (path.empty()) return FileError::fromErrno(errno, true);
  setFileMode(fd, mode);
  out.fd_ = fd;
  out.path_ = path;
  return {};
}

FileError makeFreshFolder(std::string_view beside, std::string_view tag, unsigned mode, std::string& out) {
  out = drawFresh(beside, tag, [&](int dir, const std::string& leaf) {
    if (::mkdirat(dir, leaf.c_str(), mode & 0777) != 0) return errno;
    // Made by this call, yet proven so on the folder itself: owned by this
    // user and no link (opened without following one).
    const int made = ::openat(dir, leaf.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (made < 0) return errno;
    struct stat st;
    const bool own = ::fstat(made, &st) == 0 && st.st_uid == ::geteuid();
    // Past the umask, which would take the group's part away in a shared folder.
    if (own) ::fchmod(made, mode & 0777);
    ::close(made);
    return own ? 0 : EPERM;
  });
  return FileError::fromErrno(out.empty() ? errno : 0, true);
}

int openSideFile(const std::string& path, unsigned mode) {
  for (int tries = 0; tries < 8; ++tries) {
    // Non-blocking: a pipe put at the name must not hold the program.
    const int fd = ::open(path.c_str(), O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd >= 0) {
      struct stat st;
      if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) {
        ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
        return fd;
      }
      ::close(fd);
      errno = EINVAL;
      return -1;
    }
    if (errno != ENOENT) return -1;
    FreshFile made;
    if (auto e = makeFresh(path, "-making", mode, made)) {
      errno = e.systemCode ? e.systemCode : EIO;
      return -1;
    }
    const int err = moveToFreshName(made.path(), path);
    if (err == 0) return made.release();
    made.drop();
    // Taken meanwhile by another station's: that one is opened.
    if (err != EEXIST) {
      errno = err;
      return -1;
    }
  }
  errno = EEXIST;
  return -1;
}

}  // namespace qv::base
