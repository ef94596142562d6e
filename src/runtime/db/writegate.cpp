// Every write the record layer's connections make to a file goes through
// this thin file system layer over SQLite's own: once this station may
// write no more in its folder (its place taken, or it was stopped past the
// watch: base/presence.h), no page, truncation or removal of a journal
// reaches the disk, even from a commit that was under way when the station
// was stopped. And every file SQLite opens for a connection (the data file,
// its journal) is opened without following a link at its name and without
// waiting, and taken only when it is a plain file: SQLite opens a journal by
// its name whenever it needs it (at a transaction's first write, and at a
// read that finds one a station cut off mid-commit left behind), long after
// the data file was opened and its journal looked at, and another account
// may have put a link or a named pipe there meanwhile. Everything else is
// SQLite's own.
#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <mutex>
#include <utility>

#include "runtime/base/presence.h"
#include "runtime/db/files.h"

namespace qv::db {

namespace {

struct GatedFile {
  sqlite3_file base;
  sqlite3_file* real;  // SQLite's own file, just after this
};

sqlite3_vfs* underlying = nullptr;
sqlite3_io_methods methods[4];  // one for each version of SQLite's own methods

// SQLite's own open(2), and whether this thread is inside its open of a
// file for a connection (its other opens are of the folder, to sync it).
using OpenCall = int (*)(const char*, int, int);
OpenCall systemOpen = nullptr;
thread_local bool openingFile = false;
thread_local RefusedOpen refused;

std::string lastPart(const char* path) {
  const std::string p(path);
  return p.substr(p.rfind('/') + 1);
}

int guardedOpen(const char* path, int flags, int mode) {
  if (!openingFile) return systemOpen(path, flags, mode);
  const int fd = systemOpen(path, flags | O_NOFOLLOW | O_NONBLOCK, mode);
  if (fd < 0) {
    // A link, or a folder opened for writing.
    if (errno == ELOOP || errno == EISDIR) refused = {lastPart(path), errno == ELOOP ? ELOOP : EINVAL};
    return fd;
  }
  struct stat st;
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    refused = {lastPart(path), EINVAL};
    errno = EINVAL;
    return -1;
  }
  ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  return fd;
}

sqlite3_file* realOf(sqlite3_file* f) { return reinterpret_cast<GatedFile*>(f)->real; }

int gatedClose(sqlite3_file* f) {
  const int rc = realOf(f)->pMethods ? realOf(f)->pMethods->xClose(realOf(f)) : SQLITE_OK;
  f->pMethods = nullptr;
  return rc;
}
int gatedRead(sqlite3_file* f, void* b, int n, sqlite3_int64 at) { return realOf(f)->pMethods->xRead(realOf(f), b, n, at); }
int gatedWrite(sqlite3_file* f, const void* b, int n, sqlite3_int64 at) {
  if (!base::writesAllowed()) return SQLITE_IOERR_WRITE;
  return realOf(f)->pMethods->xWrite(realOf(f), b, n, at);
}
int gatedTruncate(sqlite3_file* f, sqlite3_int64 size) {
  if (!base::writesAllowed()) return SQLITE_IOERR_TRUNCATE;
  return realOf(f)->pMethods->xTruncate(realOf(f), size);
}
int gatedSync(sqlite3_file* f, int flags) { return realOf(f)->pMethods->xSync(realOf(f), flags); }
int gatedSize(sqlite3_file* f, sqlite3_int64* size) { return realOf(f)->pMethods->xFileSize(realOf(f), size); }
int gatedLock(sqlite3_file* f, int l) { return realOf(f)->pMethods->xLock(realOf(f), l); }
int gatedUnlock(sqlite3_file* f, int l) { return realOf(f)->pMethods->xUnlock(realOf(f), l); }
int gatedReserved(sqlite3_file* f, int* out) { return realOf(f)->pMethods->xCheckReservedLock(realOf(f), out); }
int gatedControl(sqlite3_file* f, int op, void* arg) {
  // The file SQLite's callers look at is this one; what it stands for is
  // reached through it.
  return realOf(f)->pMethods->xFileControl(realOf(f), op, arg);
}
int gatedSector(sqlite3_file* f) { return realOf(f)->pMethods->xSectorSize(realOf(f)); }
int gatedTraits(sqlite3_file* f) { return realOf(f)->pMethods->xDeviceCharacteristics(realOf(f)); }
int gatedShmMap(sqlite3_file* f, int i, int size, int extend, void volatile** p) {
  return realOf(f)->pMethods->xShmMap(realOf(f), i, size, extend, p);
}
int gatedShmLock(sqlite3_file* f, int at, int n, int flags) {
  return realOf(f)->pMethods->xShmLock(realOf(f), at, n, flags);
}
void gatedShmBarrier(sqlite3_file* f) { realOf(f)->pMethods->xShmBarrier(realOf(f)); }
int gatedShmUnmap(sqlite3_file* f, int del) { return realOf(f)->pMethods->xShmUnmap(realOf(f), del); }
int gatedFetch(sqlite3_file* f, sqlite3_int64 at, int n, void** p) {
  return realOf(f)->pMethods->xFetch(realOf(f), at, n, p);
}
int gatedUnfetch(sqlite3_file* f, sqlite3_int64 at, void* p) { return realOf(f)->pMethods->xUnfetch(realOf(f), at, p); }

int gatedOpen(sqlite3_vfs*, sqlite3_filename name, sqlite3_file* f, int flags, int* outFlags) {
  auto* g = reinterpret_cast<GatedFile*>(f);
  g->real = reinterpret_cast<sqlite3_file*>(g + 1);
  g->real->pMethods = nullptr;
  f->pMethods = nullptr;
  openingFile = true;
  const int rc = underlying->xOpen(underlying, name, g->real, flags, outFlags);
  openingFile = false;
  if (rc != SQLITE_OK || !g->real->pMethods) return rc;
  f->pMethods = &methods[std::min(g->real->pMethods->iVersion, 3)];
  return SQLITE_OK;
}

int gatedDelete(sqlite3_vfs*, const char* name, int syncDir) {
  if (!base::writesAllowed()) return SQLITE_IOERR_DELETE;
  return underlying->xDelete(underlying, name, syncDir);
}
int gatedAccess(sqlite3_vfs*, const char* n, int flags, int* out) { return underlying->xAccess(underlying, n, flags, out); }
int gatedFullPath(sqlite3_vfs*, const char* n, int size, char* out) {
  return underlying->xFullPathname(underlying, n, size, out);
}
void* gatedDlOpen(sqlite3_vfs*, const char* n) { return underlying->xDlOpen(underlying, n); }
void gatedDlError(sqlite3_vfs*, int n, char* out) { underlying->xDlError(underlying, n, out); }
void (*gatedDlSym(sqlite3_vfs*, void* h, const char* s))(void) { return underlying->xDlSym(underlying, h, s); }
void gatedDlClose(sqlite3_vfs*, void* h) { underlying->xDlClose(underlying, h); }
int gatedRandom(sqlite3_vfs*, int n, char* out) { return underlying->xRandomness(underlying, n, out); }
int gatedSleep(sqlite3_vfs*, int us) { return underlying->xSleep(underlying, us); }
int gatedTime(sqlite3_vfs*, double* out) { return underlying->xCurrentTime(underlying, out); }
int gatedLastError(sqlite3_vfs*, int n, char* out) { return underlying->xGetLastError(underlying, n, out); }
int gatedTime64(sqlite3_vfs*, sqlite3_int64* out) { return underlying->xCurrentTimeInt64(underlying, out); }
int gatedSetCall(sqlite3_vfs*, const char* n, sqlite3_syscall_ptr p) {
  return underlying->xSetSystemCall(underlying, n, p);
}
sqlite3_syscall_ptr gatedGetCall(sqlite3_vfs*, const char* n) { return underlying->xGetSystemCall(underlying, n); }
const char* gatedNextCall(sqlite3_vfs*, const char* n) { return underlying->xNextSystemCall(underlying, n); }

sqlite3_vfs gated;

}  // namespace

RefusedOpen takeRefusedOpen() { return std::exchange(refused, RefusedOpen{}); }

void installWriteGate() {
  static std::once_flag once;
  std::call_once(once, [] {
    underlying = sqlite3_vfs_find(nullptr);
    if (underlying->iVersion >= 3 && underlying->xGetSystemCall && underlying->xSetSystemCall) {
      systemOpen = reinterpret_cast<OpenCall>(underlying->xGetSystemCall(underlying, "open"));
      if (systemOpen)
        underlying->xSetSystemCall(underlying, "open", reinterpret_cast<sqlite3_syscall_ptr>(guardedOpen));
    }
    for (int v = 0; v < 4; ++v) {
      sqlite3_io_methods& m = methods[v];
      m.iVersion = v;
      m.xClose = gatedClose;
      m.xRead = gatedRead;
      m.xWrite = gatedWrite;
      m.xTruncate = gatedTruncate;
      m.xSync = gatedSync;
      m.xFileSize = gatedSize;
      m.xLock = gatedLock;
      m.xUnlock = gatedUnlock;
      m.xCheckReservedLock = gatedReserved;
      m.xFileControl = gatedControl;
      m.xSectorSize = gatedSector;
      m.xDeviceCharacteristics = gatedTraits;
      if (v >= 2) {
        m.xShmMap = gatedShmMap;
        m.xShmLock = gatedShmLock;
        m.xShmBarrier = gatedShmBarrier;
        m.xShmUnmap = gatedShmUnmap;
      }
      if (v >= 3) {
        m.xFetch = gatedFetch;
        m.xUnfetch = gatedUnfetch;
      }
    }
    gated = *underlying;
    gated.szOsFile = int(sizeof(GatedFile)) + underlying->szOsFile;
    gated.zName = "qv-gated";
    gated.pAppData = nullptr;
    gated.xOpen = gatedOpen;
    gated.xDelete = gatedDelete;
    gated.xAccess = gatedAccess;
    gated.xFullPathname = gatedFullPath;
    gated.xDlOpen = gatedDlOpen;
    gated.xDlError = gatedDlError;
    gated.xDlSym = gatedDlSym;
    gated.xDlClose = gatedDlClose;
    gated.xRandomness = gatedRandom;
    gated.xSleep = gatedSleep;
    gated.xCurrentTime = gatedTime;
    gated.xGetLastError = gatedLastError;
    if (underlying->iVersion >= 2) gated.xCurrentTimeInt64 = gatedTime64;
    if (underlying->iVersion >= 3) {
      gated.xSetSystemCall = gatedSetCall;
      gated.xGetSystemCall = gatedGetCall;
      gated.xNextSystemCall = gatedNextCall;
    }
    sqlite3_vfs_register(&gated, 1);
  });
}

}  // namespace qv::db
