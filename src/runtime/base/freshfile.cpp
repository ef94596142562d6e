#include "runtime/base/freshfile.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "runtime/base/filemode.h"
#include "runtime/base/infolder.h"

namespace qv::base {

namespace {

struct Spot {
  std::string folder;  // "" for the working folder
  std::string leaf;
};

Spot placeOf(std::string_view beside) {
  std::string p(beside);
  for (char& c : p)
    if (c == '\\') c = '/';
  const std::size_t slash = p.rfind('/');
  if (slash == std::string::npos) return Spot{"", p};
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

// The folder's own name is followed no more than any other name of the
// data folder (infolder.h).
int openFolder(const Spot& at) { return openIn(at.folder.empty() ? "." : at.folder, O_PATH | O_DIRECTORY); }

}  // namespace

FreshFile::~FreshFile() {
  close();
  if (dir_ >= 0) ::close(dir_);
}

FreshFile::FreshFile(FreshFile&& o) noexcept
    : fd_(o.fd_), dir_(o.dir_), path_(std::move(o.path_)), leaf_(std::move(o.leaf_)) {
  o.fd_ = o.dir_ = -1;
}

FreshFile& FreshFile::operator=(FreshFile&& o) noexcept {
  if (this != &o) {
    close();
    if (dir_ >= 0) ::close(dir_);
    fd_ = o.fd_;
    dir_ = o.dir_;
    path_ = std::move(o.path_);
    leaf_ = std::move(o.leaf_);
    o.fd_ = o.dir_ = -1;
  }
  return *this;
}

int FreshFile::giveName(std::string_view leaf) {
  if (dir_ < 0 || leaf_.empty()) return EINVAL;
  if (::renameat(dir_, leaf_.c_str(), dir_, std::string(leaf).c_str()) != 0) return errno;
  leaf_.clear();
  path_.clear();
  return 0;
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

int FreshFile::syncFolder() const {
  if (dir_ < 0) return EBADF;
  const int d = ::openat(dir_, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (d < 0) return errno;
  const int rc = ::fsync(d) == 0 ? 0 : errno;
  ::close(d);
  return rc;
}

void FreshFile::drop() {
  close();
  if (!leaf_.empty()) ::unlinkat(dir_ >= 0 ? dir_ : AT_FDCWD, (dir_ >= 0 ? leaf_ : path_).c_str(), 0);
  path_.clear();
  leaf_.clear();
}

std::string freshName(std::string_view beside, std::string_view tag) {
  const Spot at = placeOf(beside);
  return at.folder + at.leaf + std::string(tag) + randomPart();
}

namespace {

// Makes an entry beside `beside` by `make(folder descriptor, leaf)` (0 or
// errno) under names drawn until one is free. A clash with a random name
// is something planted by guessing, or chance: another name is drawn, and
// what holds the name is never opened. The entry's leaf, or "" with errno.
template <class Make>
std::string drawFreshAt(int dir, std::string_view beside, std::string_view tag, Make make) {
  int err = EEXIST;
  std::string leaf;
  for (int tries = 0; tries < 8 && err == EEXIST; ++tries) {
    leaf = std::string(beside) + std::string(tag) + randomPart();
    err = make(dir, leaf);
  }
  errno = err;
  return err ? std::string() : leaf;
}

bool emptyFolder(int dir) {
  const int fd = ::openat(dir, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  DIR* d = fd < 0 ? nullptr : ::fdopendir(fd);
  if (!d) {
    if (fd >= 0) ::close(fd);
    return false;
  }
  bool empty = true;
  while (const dirent* e = ::readdir(d))
    if (std::strcmp(e->d_name, ".") != 0 && std::strcmp(e->d_name, "..") != 0) empty = false;
  ::closedir(d);
  return empty;
}

int openFreshFile(int dir, const std::string& leaf, unsigned mode, int& fd) {
  fd = ::openat(dir, leaf.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode & 0777);
  return fd < 0 ? errno : 0;
}

}  // namespace

FileError makeFresh(std::string_view beside, std::string_view tag, unsigned mode, FreshFile& out) {
  const Spot at = placeOf(beside);
  const int dir = openFolder(at);
  if (dir < 0) return FileError::fromErrno(errno, true);
  FileError e = makeFresh(dir, at.leaf, tag, mode, out);
  ::close(dir);
  if (!e) out.path_ = at.folder + out.leaf_;
  return e;
}

FileError makeFresh(int dir, std::string_view leaf, std::string_view tag, unsigned mode, FreshFile& out) {
  out.drop();
  out = FreshFile();
  int fd = -1;
  const std::string made =
      drawFreshAt(dir, leaf, tag, [&](int d, const std::string& l) { return openFreshFile(d, l, mode, fd); });
  if (made.empty()) return FileError::fromErrno(errno, true);
  setFileMode(fd, mode);
  out.fd_ = fd;
  out.dir_ = dir == AT_FDCWD ? openBeneath(AT_FDCWD, "", O_PATH | O_DIRECTORY) : ::fcntl(dir, F_DUPFD_CLOEXEC, 0);
  out.leaf_ = made;
  out.path_ = made;
  return {};
}

FileError makeFreshFolder(int dir, std::string_view leaf, std::string_view tag, unsigned mode, int& fd,
                          std::string& made) {
  fd = -1;
  made = drawFreshAt(dir, leaf, tag, [&](int d, const std::string& l) {
    if (::mkdirat(d, l.c_str(), mode & 0777) != 0) return errno;
    // Made by this call, yet proven so on the folder itself before it is
    // used: opened without following a link, owned by this user and empty
    // (a folder of another's renamed in meanwhile is neither).
    const int held = ::openat(d, l.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (held < 0) return errno;
    struct stat st;
    if (::fstat(held, &st) != 0 || st.st_uid != ::geteuid() || !emptyFolder(held)) {
      ::close(held);
      return EPERM;
    }
    // Past the umask, which would take the group's part away in a shared
    // folder; the set-group-id it took from its folder stays, so that what
    // is made in it goes on taking the folder's group.
    ::fchmod(held, (mode & 0777) | (st.st_mode & S_ISGID));
    fd = held;
    return 0;
  });
  return FileError::fromErrno(made.empty() ? errno : 0, true);
}

int openSideFile(const std::string& path, unsigned mode) {
  for (int tries = 0; tries < 8; ++tries) {
    // Non-blocking: a pipe put at the name must not hold the program; and
    // no link in any part of its name.
    const int fd = openIn(path, O_RDWR);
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
    // Named in the folder it was made in, as it stands: never by its path.
    const int err = moveToFreshName(made.folderFd(), made.leaf(), made.folderFd(), lastPart(path));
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
