// The one door between SQLite and the data folder: a thin file system layer
// over SQLite's own, through which every file SQLite reaches for a
// connection is reached.
//
// Another account of the club's group can write the shared folder. It can
// put a link or a named pipe at any name SQLite opens long after the data
// file was opened (a journal, at a transaction's first write or at a read
// that finds one a station cut off mid-commit left behind), and a journal
// it writes may name any path as its commit journal, which SQLite opens,
// reads and deletes by that name. So SQLite reaches no file by its path:
// every open, delete and look at a name goes to the held descriptor of the
// data folder (base::homeFolderFd), the name's last part beneath it, with
// no link in any part (openat2 RESOLVE_BENEATH|RESOLVE_NO_SYMLINKS,
// unlinkat, fstatat and faccessat with AT_SYMLINK_NOFOLLOW). A name whose
// folder is not the held one (another path to the same folder, as the
// station that wrote a journal saw it, is the held one: the same device and
// inode) is refused, whatever it leads to: however a link above it is
// switched, nothing outside the folder is opened, read or deleted. Only
// SQLite's own temporary files (no name of the folder, made anew with
// O_EXCL) are made where SQLite keeps them.
//
// And every write goes through a gate: once this station may write no more
// in its folder (its place taken, or it was stopped past the watch:
// base/presence.h), no page, truncation or removal of a journal reaches the
// disk, even from a commit that was under way when the station was stopped.
//
// Every statement of a connection opened here runs under a bound: past it,
// the statement is ended (SQLITE_INTERRUPT), which the layer says naming
// the file. A data file's schema is the program's own, but another account
// can add to it (a trigger or view with an endless query) while the file is
// open anywhere.
#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <memory>
#include <mutex>
#include <unordered_map>
#include <utility>

#include "runtime/base/infolder.h"
#include "runtime/base/presence.h"
#include "runtime/db/files.h"

namespace qv::db {

// ---- the folder held ----------------------------------------------------------

namespace {

// A folder a caller holds for a moment besides the data folder (a restore's
// destination chosen by the user), on this thread only.
struct AlsoHeld {
  int fd = -1;
  std::string path;
};
thread_local AlsoHeld alsoHeld;

bool sameFolder(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

bool statOfFolder(int fd, struct stat& st) {
  return fd == AT_FDCWD ? ::stat(".", &st) == 0 : ::fstat(fd, &st) == 0;
}

// Whether the folder named `text` is the folder held by `fd`, named `held`.
// Looked at through its name (which may well pass a link: it is only
// compared, never used); the answer decides whether anything is done, and
// what is done is done beneath fd alone.
bool isFolder(const std::string& text, int fd, const std::string& held) {
  if (text.empty()) return held.empty();  // a name without a folder lies in the working folder
  if (!held.empty() && text == held) return true;
  // SQLite names files by their full path, links resolved, which need not
  // be the text the folder was set by.
  struct stat there, ours;
  return ::stat(text.c_str(), &there) == 0 && S_ISDIR(there.st_mode) && statOfFolder(fd, ours) &&
         sameFolder(there, ours);
}

}  // namespace

namespace {

// Whether `rel` is a name beneath a folder: parts neither empty, "." nor "..".
bool plainParts(const std::string& rel) {
  std::size_t at = 0;
  for (;;) {
    const std::size_t slash = rel.find('/', at);
    const std::string part = rel.substr(at, slash == std::string::npos ? std::string::npos : slash - at);
    if (part.empty() || part == "." || part == "..") return false;
    if (slash == std::string::npos) return true;
    at = slash + 1;
  }
}

// The folders on the name's way up, nearest first, until the one held by
// fd: the name beneath it is rel. A few levels at most (a restore stages
// its files one folder down).
bool beneath(const std::string& p, int fd, const std::string& held, std::string& rel) {
  constexpr int kLevels = 4;
  std::size_t end = p.size();
  for (int level = 0; level < kLevels && end > 0; ++level) {
    const std::size_t slash = p.rfind('/', end - 1);
    const std::string folder =
        slash == std::string::npos ? std::string() : slash == 0 ? std::string("/") : p.substr(0, slash);
    rel = slash == std::string::npos ? p : p.substr(slash + 1);
    if (isFolder(folder, fd, held)) return plainParts(rel);
    if (slash == std::string::npos || slash == 0) return false;
    end = slash;
  }
  return false;
}

}  // namespace

bool inHeldFolder(std::string_view path, int& dir, std::string& rel) {
  std::string p(path);
  for (char& c : p)
    if (c == '\\') c = '/';
  if (alsoHeld.fd != -1 && beneath(p, alsoHeld.fd, alsoHeld.path, rel)) {
    dir = alsoHeld.fd;
    return true;
  }
  const int home = base::homeFolderFd();
  if (home == -1) return false;
  std::string held = folderRef();
  for (char& c : held)
    if (c == '\\') c = '/';
  while (held.size() > 1 && held.back() == '/') held.pop_back();
  if (!beneath(p, home, held, rel)) return false;
  dir = home;
  return true;
}

InFolder::InFolder(std::string_view path) {
  int held = -1;
  std::string rel;
  if (!inHeldFolder(path, held, rel)) {
    err_ = EXDEV;
    return;
  }
  const std::size_t slash = rel.rfind('/');
  leaf_ = slash == std::string::npos ? rel : rel.substr(slash + 1);
  if (slash == std::string::npos) {
    dir_ = held;
    return;
  }
  // The folder on the way opened without a link in any part.
  dir_ = base::openBeneath(held, rel.substr(0, slash), O_PATH | O_DIRECTORY);
  if (dir_ < 0) {
    err_ = errno;
    dir_ = -1;
    return;
  }
  owned_ = true;
}
InFolder::~InFolder() {
  if (owned_) ::close(dir_);
}
int InFolder::stat(struct stat& st) const {
  if (err_) {
    errno = err_;
    return -1;
  }
  return ::fstatat(dir_, leaf_.c_str(), &st, AT_SYMLINK_NOFOLLOW);
}
int InFolder::open(int flags, unsigned mode) const {
  if (err_) {
    errno = err_;
    return -1;
  }
  return base::openBeneath(dir_, leaf_, flags, mode);
}
int InFolder::access(int how) const {
  if (err_) {
    errno = err_;
    return -1;
  }
  return ::faccessat(dir_, leaf_.c_str(), how, AT_SYMLINK_NOFOLLOW);
}
int InFolder::unlink() const {
  if (err_) {
    errno = err_;
    return -1;
  }
  return ::unlinkat(dir_, leaf_.c_str(), 0);
}

FolderHeldHere::FolderHeldHere(int fd, std::string path) : before_(alsoHeld.fd), beforePath_(alsoHeld.path) {
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  alsoHeld = {fd, std::move(path)};
}
FolderHeldHere::~FolderHeldHere() { alsoHeld = {before_, std::move(beforePath_)}; }

bool isCommitJournalName(std::string_view leaf) {
  // <first file>-mj<hex>, as SQLite names it.
  std::string upper(leaf);
  for (char& c : upper) c = char(std::toupper(static_cast<unsigned char>(c)));
  const std::size_t mj = upper.rfind("-MJ");
  if (mj == std::string::npos || mj == 0 || mj + 3 >= upper.size()) return false;
  for (std::size_t i = mj + 3; i < upper.size(); ++i)
    if (!std::isxdigit(static_cast<unsigned char>(upper[i]))) return false;
  return true;
}

int openFolderForSync(int dir) { return ::openat(dir, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC); }

namespace {

// ---- SQLite's system calls, each through the door -----------------------------

using OpenCall = int (*)(const char*, int, int);
using AccessCall = int (*)(const char*, int);
using StatCall = int (*)(const char*, struct stat*);
using UnlinkCall = int (*)(const char*);
OpenCall systemOpen = nullptr;
AccessCall systemAccess = nullptr;
StatCall systemStat = nullptr;
UnlinkCall systemUnlink = nullptr;

// What this thread's SQLite is opening through its open of a file: a file
// of the folder, or a temporary file of its own (made anew, by a name of
// SQLite's choosing outside the folder), whose name it then removes.
enum class Opening { Nothing, FolderFile, TempFile };
thread_local Opening opening = Opening::Nothing;
thread_local std::string tempMade;
thread_local RefusedOpen refused;

int guardedOpen(const char* path, int flags, int mode) {
  if (opening == Opening::TempFile) {
    const int fd = systemOpen(path, flags | O_NOFOLLOW, mode);
    if (fd >= 0) tempMade = path;
    return fd;
  }
  // SQLite keeps its lowest descriptors away from files, and seeds its
  // randomness.
  if (path && (std::strcmp(path, "/dev/null") == 0 || std::strcmp(path, "/dev/urandom") == 0) &&
      (flags & O_ACCMODE) == O_RDONLY && !(flags & O_CREAT))
    return systemOpen(path, flags, mode);
  const InFolder name(path ? path : "");
  if (name.error() == EXDEV) {
    refused = {path ? std::string(path) : std::string(), EXDEV};
    errno = EACCES;
    return -1;
  }
  const int fd = name.open(flags, unsigned(mode));
  if (fd < 0) {
    const int err = errno;
    // A link, a folder opened for writing, a pipe nobody reads.
    if (err == ELOOP || err == EISDIR || err == ENXIO || err == EXDEV)
      refused = {name.leaf(), err == ELOOP ? ELOOP : err == EXDEV ? EXDEV : EINVAL};
    errno = err;
    return -1;
  }
  struct stat st;
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    refused = {name.leaf(), EINVAL};
    errno = EINVAL;
    return -1;
  }
  ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  return fd;
}

// SQLite looks at names of the folder (a journal's data file, for its mode
// and whether it has moved) and at the folders it may keep temporary files
// in, which are only looked at.
int guardedStat(const char* path, struct stat* st) {
  const InFolder name(path ? path : "");
  if (name.error() != EXDEV) return name.stat(*st);
  return systemStat(path, st);
}

int guardedAccess(const char* path, int how) {
  const InFolder name(path ? path : "");
  if (name.error() != EXDEV) return name.access(how);
  return systemAccess(path, how);
}

int guardedUnlink(const char* path) {
  const InFolder name(path ? path : "");
  if (name.error() != EXDEV) {
    if (!base::writesAllowed()) {
      errno = EACCES;
      return -1;
    }
    return name.unlink();
  }
  // A temporary file of SQLite's own, just made.
  if (path && !tempMade.empty() && tempMade == path) {
    tempMade.clear();
    return systemUnlink(path);
  }
  errno = EACCES;
  return -1;
}

// SQLite opens the folder of a file to sync it after a journal is made or
// removed: the folder it lies in beneath the held one, never one by name.
int guardedOpenDirectory(const char* path, int* out) {
  const InFolder name(path ? path : "");
  *out = name.ok() ? openFolderForSync(name.dir()) : -1;
  return *out >= 0 ? SQLITE_OK : SQLITE_CANTOPEN;
}

// ---- the file layer -----------------------------------------------------------

struct GatedFile {
  sqlite3_file base;
  sqlite3_file* real;  // SQLite's own file, just after this
};

sqlite3_vfs* underlying = nullptr;
sqlite3_io_methods methods[4];  // one for each version of SQLite's own methods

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

bool isJournalName(const std::string& leaf) { return leaf.size() > 8 && leaf.ends_with("-journal"); }

std::string lastPart(const char* path) {
  const std::string p(path ? path : "");
  return p.substr(p.rfind('/') + 1);
}

int gatedOpen(sqlite3_vfs*, sqlite3_filename name, sqlite3_file* f, int flags, int* outFlags) {
  auto* g = reinterpret_cast<GatedFile*>(f);
  g->real = reinterpret_cast<sqlite3_file*>(g + 1);
  g->real->pMethods = nullptr;
  f->pMethods = nullptr;
  // A commit journal, and the journals it lists, are only ever of SQLite's
  // own making, by their names: whatever else a journal names (a data file,
  // a file of the user's) is neither read nor removed as one.
  if ((flags & SQLITE_OPEN_SUPER_JOURNAL) && !isCommitJournalName(lastPart(name)) && !isJournalName(lastPart(name))) {
    refused = {lastPart(name), EINVAL};
    return SQLITE_CANTOPEN;
  }
  opening = name ? Opening::FolderFile : Opening::TempFile;
  const int rc = underlying->xOpen(underlying, name, g->real, flags, outFlags);
  opening = Opening::Nothing;
  if (rc != SQLITE_OK || !g->real->pMethods) return rc;
  f->pMethods = &methods[std::min(g->real->pMethods->iVersion, 3)];
  return SQLITE_OK;
}

// SQLite removes a journal, a commit journal or a log of its own beside a
// data file, never anything else.
bool sqliteRemoves(const std::string& leaf) {
  return isJournalName(leaf) || (leaf.size() > 4 && leaf.ends_with("-wal")) || isCommitJournalName(leaf);
}

int gatedDelete(sqlite3_vfs*, const char* name, int syncDir) {
  if (!base::writesAllowed()) return SQLITE_IOERR_DELETE;
  const InFolder file(name ? name : "");
  if (!file.ok() || !sqliteRemoves(file.leaf())) return SQLITE_IOERR_DELETE;
  if (file.unlink() != 0) return errno == ENOENT ? SQLITE_IOERR_DELETE_NOENT : SQLITE_IOERR_DELETE;
  if (syncDir & 1) {
    const int d = openFolderForSync(file.dir());
    if (d >= 0) {
      const bool synced = ::fsync(d) == 0;
      ::close(d);
      if (!synced) return SQLITE_IOERR_DIR_FSYNC;
    }
  }
  return SQLITE_OK;
}

// Whether a name is there (a journal, a log, a commit journal a journal
// names, the journals a commit journal lists). A name outside the folder is
// nothing SQLite may look at, and no answer is given: a journal naming a
// commit journal outside is neither played back nor taken for committed
// and removed, and the read that found it fails, naming it.
int gatedAccess(sqlite3_vfs*, const char* name, int flags, int* out) {
  *out = 0;
  const InFolder file(name ? name : "");
  if (file.error() == EXDEV) {
    refused = {name ? std::string(name) : std::string(), EXDEV};
    return SQLITE_IOERR_ACCESS;
  }
  if (flags == SQLITE_ACCESS_EXISTS) {
    struct stat st;
    *out = file.stat(st) == 0 && (!S_ISREG(st.st_mode) || st.st_size > 0);
  } else {
    *out = file.access(flags == SQLITE_ACCESS_READWRITE ? R_OK | W_OK : R_OK) == 0;
  }
  return SQLITE_OK;
}
int gatedFullPath(sqlite3_vfs*, const char* n, int size, char* out) {
  return underlying->xFullPathname(underlying, n, size, out);
}
void* gatedDlOpen(sqlite3_vfs*, const char*) { return nullptr; }  // no extension is ever loaded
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

template <class Call>
Call replaceCall(const char* name, Call ours) {
  auto was = reinterpret_cast<Call>(underlying->xGetSystemCall(underlying, name));
  if (was) underlying->xSetSystemCall(underlying, name, reinterpret_cast<sqlite3_syscall_ptr>(ours));
  return was;
}

// ---- the statement bound ------------------------------------------------------

std::atomic<std::int64_t> boundMs{kStatementBoundMs};

std::int64_t nowMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

// One for each connection, from its open to its close: when the statement
// running on it began, and who else watches its statements (tests).
struct Bound {
  std::int64_t startedMs = 0;
  StatementWatch watch = nullptr;
};

// Every open connection's Bound, so that one is found by its connection and
// none is lost with a connection the program still holds when it ends.
std::mutex boundsMutex;
std::unordered_map<sqlite3*, std::unique_ptr<Bound>>& bounds() {
  static auto* all = new std::unordered_map<sqlite3*, std::unique_ptr<Bound>>;
  return *all;
}

// The VM instructions between two looks at the clock: a look costs a
// fraction of what they do.
constexpr int kLookEvery = 20000;

int pastBound(void* p) {
  auto* b = static_cast<Bound*>(p);
  return nowMs() - b->startedMs > boundMs.load(std::memory_order_relaxed) ? 1 : 0;
}

int traced(unsigned what, void* p, void* subject, void* x) {
  auto* b = static_cast<Bound*>(p);
  if (what == SQLITE_TRACE_CLOSE) {
    const std::lock_guard lock(boundsMutex);
    bounds().erase(static_cast<sqlite3*>(subject));
    return 0;
  }
  if (b->watch) b->watch(static_cast<sqlite3_stmt*>(subject));
  // A statement begins; a trigger's program (its text "-- TRIGGER ...")
  // runs inside the statement that fired it and is bound with it.
  const char* sql = static_cast<const char*>(x);
  if (sql && sql[0] == '-' && sql[1] == '-') return 0;
  b->startedMs = nowMs();
  return 0;
}

}  // namespace

RefusedOpen takeRefusedOpen() { return std::exchange(refused, RefusedOpen{}); }

void installWriteGate() {
  static std::once_flag once;
  std::call_once(once, [] {
    underlying = sqlite3_vfs_find(nullptr);
    if (underlying->iVersion >= 3 && underlying->xGetSystemCall && underlying->xSetSystemCall) {
      systemOpen = replaceCall<OpenCall>("open", guardedOpen);
      systemAccess = replaceCall<AccessCall>("access", guardedAccess);
      systemStat = replaceCall<StatCall>("stat", guardedStat);
      systemUnlink = replaceCall<UnlinkCall>("unlink", guardedUnlink);
      replaceCall("openDirectory", guardedOpenDirectory);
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

int openThroughDoor(const std::string& path, int flags, sqlite3** out) {
  installWriteGate();
  *out = nullptr;
  const int rc = sqlite3_open_v2(path.c_str(), out, flags, "qv-gated");
  if (rc != SQLITE_OK) return rc;
  sqlite3_extended_result_codes(*out, 1);
  // What a file's own schema holds (a view, a trigger another account put
  // there) may use no function with effects outside the file.
  sqlite3_db_config(*out, SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0, nullptr);
  Bound* b = nullptr;
  {
    const std::lock_guard lock(boundsMutex);
    auto& slot = bounds()[*out];
    slot = std::make_unique<Bound>();
    b = slot.get();
  }
  b->startedMs = nowMs();
  sqlite3_trace_v2(*out, SQLITE_TRACE_STMT | SQLITE_TRACE_CLOSE, traced, b);
  sqlite3_progress_handler(*out, kLookEvery, pastBound, b);
  return SQLITE_OK;
}

void watchStatements(sqlite3* conn, StatementWatch watch) {
  const std::lock_guard lock(boundsMutex);
  const auto it = bounds().find(conn);
  if (it != bounds().end()) it->second->watch = watch;
}

void setStatementBound(std::int64_t ms) { boundMs.store(ms > 0 ? ms : kStatementBoundMs); }
std::int64_t statementBound() { return boundMs.load(); }

}  // namespace qv::db
