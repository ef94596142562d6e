// Whole-file verbs: remove, copy, rename, replace, and whether a file is used.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

#include "runtime/base/folder.h"
#include "runtime/db/files.h"

namespace qv::db {

int removeHeld(const std::string& path, std::string_view diskName) {
  evictPath(path);
  // The journal first: left behind, it would be played into the next file
  // given this name.
  if (::unlink((path + "-journal").c_str()) != 0 && errno != ENOENT)
    return fail(FileSystemError, diskName, {}, errno, std::strerror(errno));
  if (::unlink(path.c_str()) != 0) return fail(FileSystemError, diskName, {}, errno, std::strerror(errno));
  forgetUnfinished(path);
  removeStaleCommitJournals(path);
  return succeed();
}

std::string makingName(const std::string& path) { return path + "-making"; }

void dropMaking(const std::string& path) {
  const std::string making = makingName(path);
  ::unlink((making + "-journal").c_str());
  ::unlink(making.c_str());
}

int moveIntoPlace(const std::string& path) {
  const std::string making = makingName(path);
  if (::renameat2(AT_FDCWD, making.c_str(), AT_FDCWD, path.c_str(), RENAME_NOREPLACE) == 0) return 0;
  const int err = errno;
  dropMaking(path);
  return err == EEXIST ? 0 : err;
}

namespace {

// A consistent copy of `source` through SQLite's backup API; the target must
// not be in use. An old target takes the copy in one commit of its own
// journal; a new one is made whole before it takes its name.
int copyFile(std::string_view source, std::string_view target) {
  const std::string from = findInFolder(source), to = findInFolder(target);
  ExclusiveUse use(to);
  if (!use.ok()) return fail(AccessDenied, target);
  evictPath(to);
  const bool fresh = ::access(to.c_str(), F_OK) != 0;
  if (fresh) dropMaking(to);
  const std::string into = fresh ? makingName(to) : to;
  sqlite3* src = nullptr;
  sqlite3* dst = nullptr;
  int rc = sqlite3_open_v2(from.c_str(), &src, SQLITE_OPEN_READONLY, nullptr);
  if (rc == SQLITE_OK) rc = sqlite3_open_v2(into.c_str(), &dst, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
  int code = 0;
  if (rc == SQLITE_OK) {
    sqlite3_backup* b = sqlite3_backup_init(dst, "main", src, "main");
    if (!b) {
      code = sqlFail(sqlite3_errcode(dst), dst, std::string(target));
    } else {
      int waited = 0;
      for (;;) {
        rc = sqlite3_backup_step(b, -1);
        if (rc == SQLITE_DONE) break;
        if ((rc == SQLITE_BUSY || rc == SQLITE_LOCKED) && waited < kDefaultWaitMs) {
          pauseForBusy(20);
          waited += 20;
          continue;
        }
        break;
      }
      sqlite3_backup_finish(b);
      if (rc != SQLITE_DONE) code = sqlFail(rc, dst, std::string(target));
    }
  } else {
    code = sqlFail(rc, dst ? dst : src, std::string(dst ? target : source));
  }
  sqlite3_close_v2(src);
  sqlite3_close_v2(dst);
  if (fresh && code == 0) {
    if (int err = moveIntoPlace(to)) return fail(FileSystemError, target, {}, err, std::strerror(err));
  } else if (fresh) {
    dropMaking(to);
  }
  return code ? code : succeed();
}

}  // namespace

int remove(std::string_view diskName) {
  if (!exists(diskName)) return fail(FileNotFound, diskName);
  const std::string path = findInFolder(diskName);
  ExclusiveUse use(path);
  if (!use.ok()) return fail(AccessDenied, diskName);
  return removeHeld(path, diskName);
}

int remove(FileHandle& f) {
  if (f.isOpen()) return fail(AlreadyOpen, f.name());
  return remove(std::string_view(f.name()));
}

int copy(std::string_view source, std::string_view target) {
  if (!exists(source)) return fail(FileNotFound, source);
  return copyFile(source, target);
}

int copy(FileHandle& f, std::string_view target) { return copy(std::string_view(f.name()), target); }

int copyAndRemove(std::string_view diskName, std::string_view target) {
  if (!exists(diskName)) return fail(FileNotFound, diskName);
  const std::string path = findInFolder(diskName);
  // Held from here until the file is gone: an open anywhere fails meanwhile.
  ExclusiveUse use(path);
  if (!use.ok()) return fail(AccessDenied, diskName);
  evictPath(path);
  if (int rc = copyFile(diskName, target); rc != 0) return rc;
  return removeHeld(path, diskName);
}

int rename(std::string_view from, std::string_view to) {
  if (!exists(from)) return fail(FileNotFound, from);
  if (exists(to)) return fail(AccessDenied, to);
  const std::string a = findInFolder(from), b = findInFolder(to);
  ExclusiveUse use(a);
  if (!use.ok()) return fail(AccessDenied, from);
  evictPath(a);
  // A journal left under the new name belongs to a file that is gone.
  if (::unlink((b + "-journal").c_str()) != 0 && errno != ENOENT)
    return fail(FileSystemError, to, {}, errno, std::strerror(errno));
  if (::rename(a.c_str(), b.c_str()) != 0) return fail(FileSystemError, from, {}, errno, std::strerror(errno));
  ::rename((a + "-journal").c_str(), (b + "-journal").c_str());
  removeStaleCommitJournals(a);
  return succeed();
}

int replace(std::string_view target, std::string_view source) {
  const std::string to = findInFolder(target);
  ExclusiveUse use(to);
  if (!use.ok()) return fail(AccessDenied, target);
  evictPath(to);
  // The old file's journal goes before the new file takes its name.
  if (::unlink((to + "-journal").c_str()) != 0 && errno != ENOENT)
    return fail(FileSystemError, target, {}, errno, std::strerror(errno));
  base::FileError e = base::copyFile(source, to);
  if (e) return fail(e.code, target, {}, e.systemCode, e.systemText);
  return succeed();
}

bool inUse(std::string_view diskName) {
  if (!exists(diskName)) return false;
  int fd = openLockFile(findInFolder(diskName));
  if (fd < 0) return false;
  bool used = heldByOthers(fd, InUse);
  ::close(fd);
  return used;
}

}  // namespace qv::db
