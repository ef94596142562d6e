/*
 * Turns a path into a folder descriptor and a name below it, and opens, makes, lists or renames
 * entries from there. Place picks the descriptor, partsBelow cuts the name, and openBeneath lets
 * the kernel check the parts in one call or walks them singly; openIn joins these steps for the
 * functions that take a whole path. Failures travel as errno until refusal() words them for a
 * FileError, while OpenFolder hands errno on to its caller. The home folder is state of the whole
 * process behind one mutex, and it decides which descriptor an absolute path is opened from, so
 * set it first.
 */
#include "runtime/base/infolder.h"

#include <dirent.h>
#include <fcntl.h>
#include <linux/openat2.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <set>
#include <utility>

#include "runtime/base/filemode.h"

namespace qv::base {

namespace {

// m guards both path and fd. A negative fd beside a non-empty path means the folder is still to be
// opened.
struct Home {
  std::mutex m;
  std::string path;
  int fd = -1;
};

Home& home() {
  static Home h;
  return h;
}

std::string slashed(std::string_view path) {
  std::string p(path);
  for (char& c : p)
    if (c == '\\') c = '/';
  return p;
}

// Known to be missing from the kernel: every later open goes part by part.
bool& noOpenat2() {
  static bool none = false;
  return none;
}

int openWithOpenat2(int dir, const std::string& name, int flags, unsigned mode) {
  open_how how{};
  how.flags = static_cast<std::uint64_t>(flags);
  how.mode = (flags & (O_CREAT | O_TMPFILE)) ? (mode & 07777) : 0;
  // The kernel itself fails the open with ELOOP for a link and EXDEV for a way out of dir, the two
  // codes refusal() has its own words for.
  how.resolve = RESOLVE_BENEATH | RESOLVE_NO_SYMLINKS | RESOLVE_NO_MAGICLINKS;
  for (;;) {
    const long fd = ::syscall(SYS_openat2, dir, name.c_str(), &how, sizeof how);
    if (fd >= 0) return static_cast<int>(fd);
    // EAGAIN: a rename in the folder meanwhile; the look is made again.
    if (errno != EINTR && errno != EAGAIN) return -1;
  }
}

// Without openat2: each folder on the way opened by itself, none a link.
int openPartByPart(int dir, const std::vector<std::string>& parts, int flags, unsigned mode) {
  // No parts means the folder itself, and "." opens it anew, so the caller gets a descriptor of
  // its own to close.
  if (parts.empty()) return ::openat(dir, ".", flags, mode & 07777);
  int at = dir;
  int owned = -1;
  // For a/b/c, a is opened from dir and b from a, each held only until the next one is open; c
  // alone gets the caller's flags and mode. dir belongs to the caller, so owned tracks just what
  // was opened here.
  for (std::size_t i = 0;; ++i) {
    const std::string& part = parts[i];
    if (i + 1 == parts.size()) {
      const int fd = ::openat(at, part.c_str(), flags, mode & 07777);
      // Kept across close(), which may set errno itself.
      const int err = errno;
      if (owned >= 0) ::close(owned);
      errno = err;
      return fd;
    }
    const int next = ::openat(at, part.c_str(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    int err = errno;
    if (next < 0) {
      // O_DIRECTORY together with O_NOFOLLOW reports a link as ENOTDIR, the same as an ordinary
      // file. A look at the entry itself tells them apart, and must come before the folder it is
      // looked up in is closed.
      struct stat st;
      if (err == ENOTDIR && ::fstatat(at, part.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(st.st_mode))
        err = ELOOP;
    }
    if (owned >= 0) ::close(owned);
    if (next < 0) {
      errno = err;
      return -1;
    }
    at = owned = next;
  }
}

// Gives the name back in one spelling: a\.//b arrives as the parts a and b and leaves as a/b. An
// empty list becomes ".", as the system call takes no empty path.
std::string joined(const std::vector<std::string>& parts) {
  std::string out;
  for (const std::string& p : parts) out += (out.empty() ? "" : "/") + p;
  return out.empty() ? std::string(".") : out;
}

// Only the text is replaced; systemCode is what isRefusal() and openOrMakeFolderIn() go by. cap
// matters for EFBIG alone.
FileError refusal(std::string_view path, int err, std::uint64_t cap = 0) {
  FileError e = FileError::fromErrno(err);
  const std::string name(path);
  switch (err) {
    case ELOOP:
      e.systemText = name + " is a link or lies behind one; it is not followed";
      break;
    case EXDEV:
      e.systemText = name + " lies outside its folder; it is not used";
      break;
    case EINVAL:
      e.systemText = name + " is not a plain file (a pipe, a device or a folder); it is not used";
      break;
    case ENOTDIR:
      e.systemText = name + " is not a folder; it is not used";
      break;
    case EFBIG:
      e.systemText = name + " is larger than " + std::to_string(cap) + " bytes; it is not read";
      break;
    default:
      e.systemText = name + ": " + std::strerror(err);
      break;
  }
  return e;
}

}  // namespace

void setHomeFolder(std::string path) {
  Home& h = home();
  std::lock_guard lock(h.m);
  // The old descriptor ends here, so a number got earlier from homeFolderFd(), or a Place still
  // holding it, must not be used after this call.
  if (h.fd >= 0) ::close(h.fd);
  h.fd = -1;
  h.path = slashed(path);
  while (h.path.size() > 1 && h.path.back() == '/') h.path.pop_back();
}

// A failed open leaves fd at -1, so the next call tries again: a folder that appears later is
// still found.
int homeFolderFd() {
  Home& h = home();
  std::lock_guard lock(h.m);
  // The working folder is held by the process already, by descriptor.
  if (h.path.empty()) return AT_FDCWD;
  // The home folder's own name is the user's choice, and followed.
  if (h.fd < 0) h.fd = ::open(h.path.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
  return h.fd;
}

Place::Place(std::string_view path) : name_(slashed(path)) {
  while (name_.size() > 1 && name_.back() == '/') name_.pop_back();
  // Copied under the lock, which is then let go: homeFolderFd() below takes the same mutex, and it
  // is not recursive.
  std::string homePath;
  {
    Home& h = home();
    std::lock_guard lock(h.m);
    homePath = h.path;
  }
  const bool absolute = !name_.empty() && name_[0] == '/';
  // The character after the prefix must be a slash. With the home folder /srv/club,
  // /srv/club/a/b.ini becomes a/b.ini, while /srv/clubs/x has an "s" there and counts as outside.
  // The comparison is of text only; a ".." left in the name is refused later by partsBelow.
  if (!homePath.empty() && name_.size() > homePath.size() && name_.compare(0, homePath.size(), homePath) == 0 &&
      name_[homePath.size()] == '/') {
    name_.erase(0, homePath.size() + 1);
    dir_ = homeFolderFd();
  } else if (name_ == homePath && !homePath.empty()) {
    name_.clear();  // the folder itself
    dir_ = homeFolderFd();
  } else if (!absolute) {
    // An empty path comes here too and, like ".", means the working folder itself.
    dir_ = AT_FDCWD;
    if (name_ == ".") name_.clear();
  } else {
    // /media/disk/a.txt is split into /media/disk, opened here, and a.txt; for /a.txt the folder
    // is the root.
    const std::size_t slash = name_.rfind('/');
    const std::string folder = slash == 0 ? "/" : name_.substr(0, slash);
    name_.erase(0, slash + 1);
    dir_ = ::open(folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    owned_ = dir_ >= 0;
  }
  // AT_FDCWD is itself a negative number, so a negative dir_ alone does not mean failure.
  if (dir_ < 0 && dir_ != AT_FDCWD) err_ = errno;
}

Place::~Place() {
  if (owned_) ::close(dir_);
}

bool partsBelow(std::string_view name, std::vector<std::string>& parts) {
  parts.clear();
  if (!name.empty() && (name.front() == '/' || name.front() == '\\')) return false;
  while (!name.empty()) {
    const std::size_t j = name.find_first_of("/\\");
    const std::string_view part = name.substr(0, j);
    // At the last part j is npos, and npos + 1 wraps to 0: without this case the same name would
    // come round again without end.
    name = j == std::string_view::npos ? std::string_view() : name.substr(j + 1);
    if (part.empty() || part == ".") continue;
    // Refused even where it would stay inside, as in a/../b; the parts gathered so far are
    // dropped, so no caller acts on half a name.
    if (part == "..") {
      parts.clear();
      return false;
    }
    parts.emplace_back(part);
  }
  return true;
}

int openBeneath(int dir, std::string_view name, int flags, unsigned mode) {
  // openat2 takes no other flag with O_PATH, which waits for nothing.
  flags |= O_NOFOLLOW | O_CLOEXEC | ((flags & O_PATH) ? 0 : O_NONBLOCK);
  std::vector<std::string> parts;
  if (!partsBelow(name, parts)) {
    errno = EXDEV;
    return -1;
  }
  // Only ENOSYS leads on to the walk by parts, and this same request is then served by it. Any
  // other error is the answer.
  if (!noOpenat2()) {
    const int fd = openWithOpenat2(dir, joined(parts), flags, mode);
    if (fd >= 0 || errno != ENOSYS) return fd;
    noOpenat2() = true;
  }
  return openPartByPart(dir, parts, flags, mode);
}

int openIn(std::string_view path, int flags, unsigned mode) {
  const Place at(path);
  if (at.error()) {
    errno = at.error();
    return -1;
  }
  return openBeneath(at.dir(), at.name(), flags, mode);
}

FileError openPlainFile(std::string_view path, int flags, std::uint64_t cap, int& fd) {
  fd = -1;
  // The file is opened under the resolved name, but refusals quote the path as the caller gave it.
  const std::string resolved = resolveName(path);
  const int f = openIn(resolved, flags);
  if (f < 0) {
    const int err = errno;
    // A pipe opened for writing with nobody reading it.
    return err == ENXIO ? refusal(path, EINVAL) : refusal(path, err);
  }
  struct stat st;
  // The kind is tested before the size, since st_size means a length in bytes only for a plain
  // file here. A file of exactly cap bytes passes; one byte more is EFBIG.
  int err = 0;
  if (::fstat(f, &st) != 0)
    err = errno;
  else if (!S_ISREG(st.st_mode))
    err = S_ISDIR(st.st_mode) ? EISDIR : EINVAL;
  else if (static_cast<std::uint64_t>(st.st_size) > cap)
    err = EFBIG;
  if (err) {
    ::close(f);
    // A folder can be opened for reading, so it may get as far as the test above; it shares the
    // wording for pipes and devices.
    return refusal(path, err == EISDIR ? EINVAL : err, cap);
  }
  ::fcntl(f, F_SETFL, ::fcntl(f, F_GETFL) & ~O_NONBLOCK);
  fd = f;
  return {};
}

FileError openFolderIn(std::string_view path, int& fd) {
  fd = openIn(resolveName(path), O_RDONLY | O_DIRECTORY);
  if (fd >= 0) return {};
  return refusal(path, errno);
}

FileError openOrMakeFolderIn(std::string_view path, int& fd) {
  FileError e = openFolderIn(path, fd);
  // Only a missing name goes on to be made; success and every other failure are returned as they
  // are.
  if (e.systemCode != ENOENT) return e;
  const std::string p = slashed(resolveName(path));
  // Just the last level is made: for a/b/c the parent a/b must be there already, and if it cannot
  // be opened the refusal names the parent.
  const std::size_t slash = p.rfind('/');
  const std::string parent = slash == std::string::npos ? "." : slash == 0 ? "/" : p.substr(0, slash);
  const std::string leaf = slash == std::string::npos ? p : p.substr(slash + 1);
  const int at = openIn(parent, O_PATH | O_DIRECTORY);
  if (at < 0) return refusal(parent, errno);
  const unsigned mode = newFolderMode(p);
  const bool made = ::mkdirat(at, leaf.c_str(), mode & 0777) == 0;
  // EEXIST means something took the name since the first look. It is not trusted for that:
  // openBeneath below still has to open it as a folder and not a link.
  if (!made && errno != EEXIST) {
    const int err = errno;
    ::close(at);
    return refusal(path, err);
  }
  fd = openBeneath(at, leaf, O_RDONLY | O_DIRECTORY);
  const int err = errno;
  ::close(at);
  if (fd < 0) return refusal(path, err);
  // Past the umask, which would take the group's part away in a shared folder.
  struct stat st;
  // Only a folder made by this call and owned by this user is changed. If 0775 was asked for and a
  // umask of 022 left 0755, this restores 0775. The 07000 bits are kept as found, since a
  // set-group-ID bit may have come from the parent.
  if (made && ::fstat(fd, &st) == 0 && st.st_uid == ::geteuid() && (st.st_mode & 0777) != (mode & 0777))
    ::fchmod(fd, (st.st_mode & 07000) | (mode & 0777));
  return {};
}

// ENOENT is not among these, so loadLines in ini.cpp takes a missing settings file as simply
// missing.
bool isRefusal(const FileError& e) {
  switch (e.systemCode) {
    case ELOOP:
    case EXDEV:
    case EINVAL:
    case EFBIG:
    case ENOTDIR:
    case EPERM: return true;
    default: return false;
  }
}

void noteRefusal(const FileError& e) {
  static std::mutex m;
  static std::set<std::string> said;
  std::lock_guard lock(m);
  // The whole text is the key, so the same name refused for another reason is printed again.
  if (said.insert(e.systemText).second) std::fprintf(stderr, "%s\n", e.systemText.c_str());
}

OpenFolder::OpenFolder(std::string_view path) {
  // The path is used as spelled; unlike openFolderIn, there is no resolveName here.
  fd_ = openIn(path, O_RDONLY | O_DIRECTORY);
  err_ = fd_ < 0 ? errno : 0;
}

OpenFolder::~OpenFolder() {
  if (fd_ >= 0) ::close(fd_);
}

// The object moved from is left with EBADF and no descriptor: its calls fail with that code and
// its destructor closes nothing.
OpenFolder::OpenFolder(OpenFolder&& o) noexcept : fd_(std::exchange(o.fd_, -1)), err_(std::exchange(o.err_, EBADF)) {}

OpenFolder& OpenFolder::operator=(OpenFolder&& o) noexcept {
  // Moving onto itself would otherwise close the descriptor and then keep its number.
  if (this != &o) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = std::exchange(o.fd_, -1);
    err_ = std::exchange(o.err_, EBADF);
  }
  return *this;
}

// An entry of this folder, by its last part alone.
bool OpenFolder::usable(std::string_view leaf) const {
  if (fd_ < 0) {
    errno = err_;
    return false;
  }
  if (leaf.empty() || leaf == "." || leaf == ".." || leaf.find('/') != std::string_view::npos) {
    errno = EXDEV;
    return false;
  }
  return true;
}

int OpenFolder::stat(std::string_view leaf, struct stat& st) const {
  if (!usable(leaf)) return -1;
  // A string_view need not end in a null byte, so the system call gets a copy that does.
  return ::fstatat(fd_, std::string(leaf).c_str(), &st, AT_SYMLINK_NOFOLLOW);
}

bool OpenFolder::has(std::string_view leaf) const {
  struct stat st;
  return stat(leaf, st) == 0;
}

int OpenFolder::open(std::string_view leaf, int flags, unsigned mode) const {
  if (!usable(leaf)) return -1;
  return openBeneath(fd_, leaf, flags, mode);
}

int OpenFolder::remove(std::string_view leaf) const {
  if (!usable(leaf)) return -1;
  // With no AT_REMOVEDIR a folder is not removed, and a link goes itself while its target stays.
  return ::unlinkat(fd_, std::string(leaf).c_str(), 0);
}

int OpenFolder::rename(std::string_view leaf, const OpenFolder& to, std::string_view toLeaf) const {
  if (!usable(leaf) || !to.usable(toLeaf)) return -1;
  // EXDEV can also come from the system call here, when the two folders are on different file
  // systems, and not only from a refused name.
  return ::renameat(fd_, std::string(leaf).c_str(), to.fd_, std::string(toLeaf).c_str());
}

int OpenFolder::link(std::string_view leaf, const OpenFolder& to, std::string_view toLeaf) const {
  if (!usable(leaf) || !to.usable(toLeaf)) return -1;
  // Flag 0 leaves out AT_SYMLINK_FOLLOW, so a link gets a second name itself rather than its
  // target.
  return ::linkat(fd_, std::string(leaf).c_str(), to.fd_, std::string(toLeaf).c_str(), 0);
}

int OpenFolder::sync() const {
  if (fd_ < 0) {
    errno = err_;
    return -1;
  }
  // This needs the descriptor to be opened for reading, as the constructor does; fsync fails on
  // one opened with O_PATH.
  return ::fsync(fd_);
}

std::vector<std::string> OpenFolder::list() const {
  std::vector<std::string> names;
  // The listing reads through a descriptor of its own, from the start.
  const int d = fd_ < 0 ? -1 : ::openat(fd_, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  DIR* dir = d < 0 ? nullptr : ::fdopendir(d);
  if (!dir) {
    // fdopendir takes the descriptor over only when it succeeds, and closedir then closes it; on
    // failure it is still ours.
    if (d >= 0) ::close(d);
    return names;
  }
  while (const dirent* e = ::readdir(dir)) {
    const std::string_view n = e->d_name;
    if (n != "." && n != "..") names.emplace_back(n);
  }
  ::closedir(dir);
  return names;
}

// A path ending in a slash has an empty last part, which usable() refuses, so the answer is false.
bool entryThere(std::string_view path) { return OpenFolder(folderPart(path)).has(lastPart(path)); }

std::string folderPart(std::string_view path) {
  const std::string p = slashed(path);
  const std::size_t slash = p.rfind('/');
  return slash == std::string::npos ? std::string(".") : slash == 0 ? std::string("/") : p.substr(0, slash);
}

std::string lastPart(std::string_view path) {
  const std::string p = slashed(path);
  // Without a slash rfind gives npos, and npos + 1 is 0, so a bare name comes back whole.
  return p.substr(p.rfind('/') + 1);
}

}  // namespace qv::base
