/*
 * Walks a typed drive path down to one open directory descriptor, and finds names in a folder
 * without regard to case. holdSetFolder opens the drive's folder with hold, then calls enter once
 * per part; enter looks up the part's spelling, opens it relative to fd_ and gives the new
 * descriptor to adopt, which replaces the old one. An fd_ of -1 means no folder is held. Failures
 * travel as errno values, which setFolderRefusal puts into words.
 */
#include "zuvidu/heldfolder.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <utility>
#include <vector>

#include "runtime/base/filemode.h"
#include "runtime/base/infolder.h"
#include "runtime/base/text.h"
#include "zuvidu/zuvidu.h"

namespace qv::zuvidu {

HeldFolder::HeldFolder(HeldFolder&& o) noexcept : fd_(std::exchange(o.fd_, -1)) {}

HeldFolder& HeldFolder::operator=(HeldFolder&& o) noexcept {
  // Moving onto itself would otherwise close the descriptor before taking it.
  if (this != &o) {
    close();
    fd_ = std::exchange(o.fd_, -1);
  }
  return *this;
}

void HeldFolder::close() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
}

// Owns fd from the call on: a refused one is closed here, and the folder held before stays held.
int HeldFolder::adopt(int fd) {
  struct stat held;
  int err = 0;
  if (::fstat(fd, &held) != 0)
    err = errno;
  else if (!S_ISDIR(held.st_mode))
    err = ENOTDIR;
  if (err) {
    ::close(fd);
    return err;
  }
  close();
  fd_ = fd;
  return 0;
}

int HeldFolder::hold(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  return fd < 0 ? errno : adopt(fd);
}

std::string HeldFolder::entry(std::string_view name) const { return entryIn(fd_, name); }

std::string entryIn(int folder, std::string_view name) {
  std::string found(name);
  if (folder < 0) return found;
  struct stat st;
  if (::fstatat(folder, found.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0) return found;
  // A fresh open of "." has its own read position, and closedir can close it without touching the
  // caller's descriptor.
  const int fd = ::openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  DIR* d = fd < 0 ? nullptr : ::fdopendir(fd);
  if (!d) {
    if (fd >= 0) ::close(fd);
    return found;
  }
  // The first in byte order, as names resolve everywhere else.
  std::string best;
  while (const dirent* e = ::readdir(d)) {
    const std::string_view n = e->d_name;
    // With "Backup" and "BACKUP" present, "backup" finds "BACKUP", since 'A' sorts before 'a'.
    if (base::equalsNoCase(n, name) && (best.empty() || n < best)) best = n;
  }
  ::closedir(d);
  return best.empty() ? found : best;
}

int HeldFolder::enter(std::string_view name, bool make) {
  if (fd_ < 0) return EBADF;
  // One part below this folder, as every name below a folder is taken.
  std::vector<std::string> parts;
  if (!base::partsBelow(name, parts) || parts.size() != 1) return EINVAL;
  const std::string leaf = entry(parts.front());
  int fd = base::openBeneath(fd_, leaf, O_RDONLY | O_DIRECTORY);
  if (fd < 0 && errno == ENOENT && make) {
    const unsigned mode = base::newFolderMode(fd_);
    // EEXIST means the name appeared after the first open; the second open decides whether it is a
    // folder.
    if (::mkdirat(fd_, leaf.c_str(), mode) != 0 && errno != EEXIST) return errno;
    fd = base::openBeneath(fd_, leaf, O_RDONLY | O_DIRECTORY);
    // The umask can take bits from mkdirat's mode, so it is set again on the descriptor.
    if (fd >= 0) base::setFileMode(fd, mode);
  }
  if (fd < 0) {
    // What stands at the name, as it is: a link is told apart from
    // anything else that is not a folder.
    const int err = errno;
    struct stat st;
    if (err == ENOTDIR && ::fstatat(fd_, leaf.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(st.st_mode))
      return ELOOP;
    return err;
  }
  return adopt(fd);
}

namespace {

std::string letterOf(std::string_view text) { return text.empty() ? std::string() : std::string(1, text[0]); }

}  // namespace

int holdSetFolder(std::string_view text, bool makeLast, HeldFolder& out, std::string* failedAt) {
  out.close();
  // Lets go of a half-walked path, so a failure never leaves out holding a parent folder.
  auto fail = [&](int err, std::string at) {
    out.close();
    if (failedAt) *failedAt = std::move(at);
    return err;
  };
  if (text.size() < 2 || text[1] != ':') return fail(EINVAL, std::string(text));
  const base::Drive& d = drives().drive(text[0]);
  std::string shown = letterOf(text) + ":";
  if (d.folder.empty()) return fail(ENOENT, shown);
  // The drive's folder is the user's choice: followed as the table names it.
  std::vector<std::string> parts;
  if (!base::partsBelow(base::belowDrive(text), parts)) return fail(EINVAL, std::string(text));
  if (int err = out.hold(d.folder)) return fail(err, shown);
  for (std::size_t i = 0; i < parts.size(); ++i) {
    shown += "\\" + parts[i];
    // For "E:\A\B\" with makeLast only B may be made; a missing A gives ENOENT at "E:\A".
    if (int err = out.enter(parts[i], makeLast && i + 1 == parts.size())) return fail(err, shown);
  }
  return 0;
}

std::string setFolderRefusal(int err, const std::string& failedAt) {
  switch (err) {
    case ELOOP:
      return failedAt + " is a link. Nothing is written or read through a link below a drive's folder.";
    case ENOTDIR:
      return failedAt + " is not a folder.";
    // Also covers a letter without a folder in the table: "E: was not found."
    case ENOENT:
      return failedAt + " was not found.";
    default:
      return failedAt + " cannot be opened: " + base::FileError::fromErrno(err).describe();
  }
}

}  // namespace qv::zuvidu
