#include "runtime/base/wholetext.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>

#include "runtime/base/filemode.h"
#include "runtime/base/folder.h"
#include "runtime/base/freshfile.h"
#include "runtime/base/infolder.h"
#include "runtime/base/text.h"

namespace qv::base {

namespace {

std::size_t leafAt(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? 0 : slash + 1;
}

// One lock file for every spelling of the name: "EXPORT.CSV" and
// "export.csv" are one file in the folder, so one name here.
std::string lockName(const std::string& path) {
  const std::size_t leaf = leafAt(path);
  return path.substr(0, leaf) + lower(path.substr(leaf)) + "-lock";
}

bool heldElsewhere(int err) { return err == EAGAIN || err == EACCES; }

// The lock file could not be opened (errno says why), as opposed to a lock
// another writer holds.
constexpr int kLockFileUnopened = -2;

// The name's writing lock: its descriptor, or -1 with errno (EAGAIN or
// EACCES while another writer holds it), or kLockFileUnopened. An
// open-file-description lock belongs to this descriptor alone: another
// writer of this process is refused like one of another station, and a
// kill lets it go.
int takeLock(const std::string& path) {
  const std::string name = lockName(path);
  const int fd = openSideFile(name, newFileMode(name));
  if (fd < 0) return kLockFileUnopened;
  struct flock fl {};
  fl.l_type = F_WRLCK;
  fl.l_whence = SEEK_SET;
  fl.l_len = 1;
  if (::fcntl(fd, F_OFD_SETLK, &fl) == 0) return fd;
  const int err = errno;
  ::close(fd);
  errno = err;
  return -1;
}

// The files writers that were killed left beside the name, in any case
// ("<name>-making", an older writer's, among them). Only while the lock is
// held: nobody else writes one of them then.
void sweep(const std::string& path) {
  const std::size_t leaf = leafAt(path);
  const std::string prefix = path.substr(leaf) + "-making";
  // A lock file a killed writer was about to give the name.
  const std::string lockPrefix = lockName(path).substr(leaf) + "-making";
  const OpenFolder dir(folderPart(path));
  for (const std::string& n : dir.list())
    if ((n.size() >= prefix.size() && equalsNoCase(std::string_view(n).substr(0, prefix.size()), prefix)) ||
        n.starts_with(lockPrefix))
      dir.remove(n);
}

// Removes the file at path by its entry in its folder.
void removeEntry(const std::string& path) { OpenFolder(folderPart(path)).remove(lastPart(path)); }

}  // namespace

WholeTextWriter::~WholeTextWriter() {
  abandon();
  if (written_ >= 0) ::close(written_);
}

FileError WholeTextWriter::open(std::string_view name, TextWriter::Writes writes, Over over) {
  abandon();
  path_ = resolveName(name);
  over_ = over;
  lockFd_ = takeLock(path_);
  // A lock file of another account's, which this one may not open, is no
  // writer at work: it is said as it is, for someone to mend.
  if (lockFd_ == kLockFileUnopened && (errno == EACCES || errno == EPERM)) {
    FileError e = FileError::fromErrno(errno, true);
    e.code = 90;
    e.systemText = lockName(path_).substr(leafAt(path_)) + " cannot be opened by this account: " + e.systemText;
    lockFd_ = -1;
    return e;
  }
  if (lockFd_ == -1 && heldElsewhere(errno)) return FileError::make(32);
  lockFd_ = std::max(lockFd_, -1);
  // A folder whose file system keeps no such locks is written without one:
  // nothing there says which of the files beside the name are a live
  // writer's, so none is swept.
  if (lockFd_ >= 0) sweep(path_);
  // No wider than the file it will replace; under a name no other writer,
  // here or at another station, makes at the same time, nor foresees.
  FreshFile made;
  if (const FileError e = makeFresh(path_, "-making-" + std::to_string(::getpid()) + "-", newFileMode(path_), made)) {
    release();
    return e;
  }
  making_ = made.path();
  // Kept to sync the file and hand it on: the name is not looked up again.
  madeFd_ = ::fcntl(made.fd(), F_DUPFD_CLOEXEC, 0);
  out_.adopt(made.release(), writes);
  return {};
}

FileError WholeTextWriter::close() {
  if (!out_.isOpen()) return {};
  FileError e = out_.close();
  // On the disk before it takes the name: a crash after the rename finds
  // the whole new file, never the name over blocks that were lost.
  int fd = madeFd_;
  madeFd_ = -1;
  if (!e && (fd < 0 || ::fsync(fd) != 0)) e = FileError::fromErrno(fd < 0 ? EBADF : errno);
  if (!e) {
    const OpenFolder dir(folderPart(path_));
    if (over_ == Over::Nothing)
      e = renameFile(making_, path_);
    else if (dir.rename(lastPart(making_), dir, lastPart(path_)) != 0)
      e = FileError::fromErrno(errno);
  }
  if (e) {
    removeEntry(making_);
    if (fd >= 0) ::close(fd);
  } else {
    if (written_ >= 0) ::close(written_);
    written_ = fd;
  }
  release();
  return e;
}

void WholeTextWriter::abandon() {
  if (madeFd_ >= 0) ::close(madeFd_);
  madeFd_ = -1;
  if (out_.isOpen()) {
    out_.close();
    removeEntry(making_);
  }
  release();
}

void WholeTextWriter::release() {
  if (lockFd_ >= 0) ::close(lockFd_);
  lockFd_ = -1;
}

int WholeTextWriter::takeWritten() {
  const int fd = written_;
  written_ = -1;
  return fd;
}

void WholeTextWriter::removeIfStill(std::string_view name, int written) {
  if (written < 0) return;
  const std::string path = resolveName(name);
  // Under the writing lock: no writer puts its file in place between the
  // look and the removal. A writer under way puts its file over this one
  // anyway.
  const int lock = takeLock(path);
  if (lock < 0 && heldElsewhere(errno)) return;
  const OpenFolder dir(folderPart(path));
  struct stat own, there;
  if (::fstat(written, &own) == 0 && dir.stat(lastPart(path), there) == 0 && own.st_dev == there.st_dev &&
      own.st_ino == there.st_ino)
    dir.remove(lastPart(path));
  if (lock >= 0) ::close(lock);
}

}  // namespace qv::base
