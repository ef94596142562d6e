// Data files on SQLite: the data folder, handles, open, create, close and
// the file's driver requests.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "runtime/base/filemode.h"
#include "runtime/base/folder.h"
#include "runtime/base/infolder.h"
#include "runtime/base/text.h"
#include "runtime/db/files.h"

namespace qv::db {

// ---- folder ---------------------------------------------------------------------

void setDataFolder(std::string folder) {
  // Every name of the folder is reached beneath one descriptor of it.
  base::setHomeFolder(folder);
  folderRef() = std::move(folder);
}
const std::string& dataFolder() { return folderRef(); }

std::string findInFolder(std::string_view name) {
  std::string n(name);
  for (char& c : n)
    if (c == '\\') c = '/';
  if (!folderRef().empty() && (n.empty() || n[0] != '/')) n = folderRef() + "/" + n;
  return base::resolveName(n);
}

bool exists(std::string_view diskName) { return existsAt(findInFolder(diskName)); }

// A link, pipe, device or folder another account put at a data file's name
// is no missing file, to be made anew, but refused by name.
int refuseOddFile(const std::string& path, std::string_view file) {
  struct stat st;
  if (InFolder(path).stat(st) != 0 || S_ISREG(st.st_mode)) return 0;
  const int err = S_ISLNK(st.st_mode) ? ELOOP : EINVAL;
  return fail(FileSystemError, file, {}, err, oddFileText(std::string(file), err));
}

// After exists() said no: a file that is not there, or one that could not
// be looked at (the descriptors run out, its folder unreadable), each said
// as it is, never the one for the other.
int notThere(std::string_view file) {
  const int err = errno;
  if (err == 0 || err == ENOENT || err == ENOTDIR) return fail(FileNotFound, file);
  return fail(FileSystemError, file, {}, err, std::string(file) + " cannot be looked at: " + std::strerror(err));
}

int plainFileThere(std::string_view diskName) {
  if (int err = refuseOddFile(findInFolder(diskName), diskName)) return err;
  return exists(diskName) ? 0 : notThere(diskName);
}

bool existsAt(const std::string& path) {
  struct stat st;
  if (InFolder(path).stat(st) != 0) {
    const int err = errno;
    // The mark of a file made for a build that never took its name goes.
    if (err == ENOENT) unfinished(path);
    errno = err;
    return false;
  }
  const bool is = S_ISREG(st.st_mode) && !unfinished(path);
  if (!is) errno = ENOENT;
  return is;
}

// ---- handle -------------------------------------------------------------------------

FileHandle::FileHandle(const Layout& layout, void* record)
    : layout_(&layout), record_(record), name_(layout.diskName), st_(std::make_unique<HandleState>()) {}

FileHandle::~FileHandle() {
  if (auto& t = txn())
    std::erase_if(t->asRead, [this](const Txn::AsRead& a) { return a.f == this; });
  if (isOpen()) close(*this);
}

bool FileHandle::isOpen() const { return st_->db != nullptr; }
int FileHandle::mode() const { return st_->mode; }

void* FileHandle::field(int index) { return static_cast<char*>(record_) + layout_->fields[std::size_t(index)].offset; }
const void* FileHandle::field(int index) const {
  return static_cast<const char*>(record_) + layout_->fields[std::size_t(index)].offset;
}

Route routeOf(FileHandle& f) {
  if (auto& t = txn()) {
    auto it = t->schemas.find(stateOf(f).db.get());
    if (it != t->schemas.end()) return {t->conn, it->second};
  }
  // Every statement on the handle's own connection is prepared or run
  // through here: the first after the event loop turned looks at the file.
  lookOnDisk(*stateOf(f).db);
  return {&stateOf(f).db->conn, "main"};
}

Database* databaseOf(FileHandle& f) { return stateOf(f).db.get(); }

// A sweep reads every page of its table, and a pass counts them all first
// (its percentage's base) and again at the end (the end check): in SQLite's
// usual page cache (2 MB) each of those reads every page from the disk
// anew. While a handle sweeps, the file's connection keeps up to kSweepCacheKiB
// of it, so that the sweep reads each page from the disk once; after the
// last sweep the cache is as large as before, the pages above that freed.
namespace {
// Only a cache set in KiB (SQLite's own is -2000) and smaller than the sweep's is raised.
bool raisedForSweep(std::int64_t before) { return before < 0 && -before < kSweepCacheKiB; }
}  // namespace

void beginSweep(Database& d) {
  if (d.sweeps++ > 0) return;
  d.cacheBeforeSweep = 0;
  if (sqlite3_stmt* st = d.conn.prepare("PRAGMA main.cache_size")) {
    if (sqlite3_step(st) == SQLITE_ROW) d.cacheBeforeSweep = sqlite3_column_int64(st, 0);
    sqlite3_reset(st);
  }
  // A file larger than the sweep's cache is read once through it, each page
  // gone before it is read again: a cache raised for it would only take
  // memory for a page at every read, where the usual one takes its pages
  // back in turn.
  std::int64_t fileKiB = 0;
  if (sqlite3_stmt* st =
          d.conn.prepare("SELECT page_count * page_size / 1024 FROM pragma_page_count, pragma_page_size")) {
    if (sqlite3_step(st) == SQLITE_ROW) fileKiB = sqlite3_column_int64(st, 0);
    sqlite3_reset(st);
  }
  if (fileKiB > kSweepCacheKiB) d.cacheBeforeSweep = 0;
  if (raisedForSweep(d.cacheBeforeSweep)) d.conn.exec("PRAGMA main.cache_size=" + std::to_string(-kSweepCacheKiB));
}

void endSweep(Database& d) {
  if (d.sweeps <= 0 || --d.sweeps > 0) return;
  if (raisedForSweep(d.cacheBeforeSweep)) d.conn.exec("PRAGMA main.cache_size=" + std::to_string(d.cacheBeforeSweep));
}

// ---- open and close ---------------------------------------------------------------

int open(FileHandle& f, int mode) {
  if (f.isOpen()) return fail(AlreadyOpen, f.name());
  int code;
  if (takeFault(FaultOp::Open, f.layout().label, f.name(), &code)) return fail(code, f.name());
  const std::string path = findInFolder(f.name());
  // A restore cut off in this folder is finished (or undone) before any of
  // its files is read.
  if (int err = finishSwapFor(path)) return err;
  if (int err = refuseOddFile(path, f.name())) return err;
  if (!exists(f.name())) return notThere(f.name());
  const int waitMs = readWait(f);
  stateOf(f).busyWaitMs = 0;

  int fd = openLockFile(path);
  if (fd < 0) return lockFileRefused(errno, f.name());
  for (int waited = 0; !takeShareLocks(fd, mode); waited += 100) {
    if (waited >= kDefaultWaitMs) {
      ::close(fd);
      return fail(AccessDenied, f.name());
    }
    pauseForBusy(100);
  }

  if (int err = refuseOddJournal(path, f.name())) {
    ::close(fd);
    return err;
  }
  removeStaleCommitJournals(path);

  std::shared_ptr<Database> db = openDatabase(path);
  bool fresh = !db;
  // A file nobody in this process has open may have been cut off in another
  // station's commit meanwhile.
  if (fresh || db.use_count() == 1) {
    if (int err = checkCommitJournal(path, f.name())) {
      ::close(fd);
      return err;
    }
  }
  if (fresh) {
    db = std::make_shared<Database>();
    db->path = path;
    if (int rc = openConnection(path, false, &db->conn.db); rc != SQLITE_OK) {
      ::close(fd);
      return schemaFail(rc, db->conn.db, f.name());
    }
  }
  // The reads that need the file's lock: a short try, then the rest of the
  // wait as an open waiting its turn.
  auto ready = [&](int wait) {
    const int rc = fresh ? setPragmas(db->conn, wait) : SQLITE_OK;
    return rc != SQLITE_OK ? schemaFail(rc, db->conn.db, f.name()) : checkSchema(*db, f.layout(), f.name(), wait);
  };
  constexpr int kFirstTryMs = 40;
  int err = ready(std::min(waitMs, kFirstTryMs));
  if (err == IsLocked && waitMs > kFirstTryMs) {
    WaitingTurn waiting({fd});
    err = ready(waitMs - kFirstTryMs);
  }
  if (err) {
    ::close(fd);
    return err;
  }
  // Its first read played a hot journal back: a commit journal that only
  // that journal named is left to nobody now.
  if (fresh) removeStaleCommitJournals(path);
  if (fresh) registry()[path] = db;
  if (fresh) noteOnDisk(*db);
  stateOf(f).db = db;
  stateOf(f).lockFd = fd;
  stateOf(f).mode = mode;
  stateOf(f).key = -1;
  stateOf(f).seek = HandleState::Seek::Start;
  stateOf(f).walked = -1;
  stateOf(f).current = {};
  stateOf(f).forgetKept();
  stateOf(f).watched = stateOf(f).watchNext = false;
  return succeed();
}

int close(FileHandle& f) {
  if (!f.isOpen()) return fail(NotOpen, f.name());
  // A build left unfinished goes back before the file is let go.
  if (stateOf(f).db->scratch) dropScratch(f);
  if (stateOf(f).lockFd >= 0) ::close(stateOf(f).lockFd);
  stateOf(f).lockFd = -1;
  if (stateOf(f).quickScan) endSweep(*stateOf(f).db);
  stateOf(f).quickScan = false;
  stateOf(f).ahead.reset();
  std::shared_ptr<Database> db = std::move(stateOf(f).db);
  stateOf(f).db.reset();
  // A builder's own connection that another took the file's place from
  // meanwhile is nobody's to take back.
  auto it = registry().find(db->path);
  if (db.use_count() == 1 && it != registry().end() && it->second.lock() == db)
    keepIdle(std::move(db));
  else
    db.reset();
  stateOf(f).current = {};
  stateOf(f).forgetKept();
  return succeed();
}

int create(FileHandle& f) { return createFile(f, false); }

int createFile(FileHandle& f, bool forBuild) {
  if (f.isOpen()) return fail(AlreadyOpen, f.name());
  if (int err = locksRefused(f.name())) return err;
  const std::string path = findInFolder(f.name());
  if (int err = refuseOddFile(path, f.name())) return err;
  // Replacing a table needs the file unused; adding the table of another
  // record type to an existing file does not.
  bool replacing = exists(f.name());
  // A new file is nobody's unfinished build.
  struct stat there;
  if (!replacing && InFolder(path).stat(there) != 0) forgetUnfinished(path);
  if (replacing) {
    Conn probe;
    if (openConnection(path, false, &probe.db) == SQLITE_OK) {
      sqlite3_stmt* st = probe.prepare("SELECT count(*) FROM qv_meta WHERE name = ?1");
      if (st) {
        std::string n = "fields:" + f.layout().table;
        sqlite3_bind_text(st, 1, n.c_str(), -1, SQLITE_TRANSIENT);
        replacing = stepRead(st, kDefaultWaitMs) == SQLITE_ROW && sqlite3_column_int(st, 0) > 0;
        sqlite3_reset(st);
      }
    }
  }
  std::unique_ptr<ExclusiveUse> use;
  if (replacing) {
    use = std::make_unique<ExclusiveUse>(path);
    if (!use->ok()) return use->refused(f.name());
  }
  evictPath(path);
  // A file new to the folder is made whole before it takes its name.
  const bool fresh = InFolder(path).stat(there) != 0;
  std::unique_ptr<ExclusiveUse> making;
  std::string madeAt;
  if (fresh) {
    making = std::make_unique<ExclusiveUse>(path);
    if (!making->ok()) return making->refused(f.name());
    dropMaking(path);
    // Made here with its mode (SQLite would make it for every account to
    // read); its journals take the mode of the file.
    madeAt = makeMaking(path, base::newFileMode(path));
    if (madeAt.empty()) return fail(FileSystemError, f.name(), {}, errno, std::strerror(errno));
  }
  {
    Conn c;
    int rc = openConnection(fresh ? madeAt : path, true, &c.db);
    if (rc == SQLITE_OK) rc = setPragmas(c, kDefaultWaitMs);
    if (rc == SQLITE_OK) rc = execWaiting(c, "BEGIN IMMEDIATE", kDefaultWaitMs);
    if (rc == SQLITE_OK) {
      rc = createSchema(c, f.layout());
      if (rc == SQLITE_OK) rc = c.exec("COMMIT");
      if (rc != SQLITE_OK) c.exec("ROLLBACK");
    }
    if (rc != SQLITE_OK) {
      const int code = sqlFail(rc, c.db, f.name());
      if (fresh) dropMaking(path);
      return code;
    }
  }
  if (fresh && forBuild)
    if (int err = markBorn(path)) {
      dropMaking(path);
      // What stands at the mark's name (a folder, a pipe, a link), by name.
      const int why = err == EISDIR ? EINVAL : err;
      return fail(FileSystemError, f.name(), {}, why, oddFileText(f.name() + "-unfinished", why));
    }
  if (fresh)
    if (int err = moveIntoPlace(madeAt, path)) {
      if (forBuild) forgetUnfinished(path);
      return fail(FileSystemError, f.name(), {}, err, std::strerror(err));
    }
  // A database already open in this process must see the new table.
  if (auto db = registry()[path].lock()) ++db->changes;
  return succeed();
}

int empty(FileHandle& f) {
  if (!f.isOpen()) return fail(NotOpen, f.name());
  if ((stateOf(f).mode & 0x0F) == ReadOnly) return fail(AccessDenied, f.name());
  // Used by nobody else: our shared "in use" lock becomes exclusive.
  if (!ofdLock(stateOf(f).lockFd, F_WRLCK, InUse)) return fail(AccessDenied, f.name());
  int code = writeOp(f, [&](Route& r) {
    int rc = r.conn->exec("DELETE FROM " + tableSql(f.layout(), r.schema).table);
    return rc == SQLITE_OK ? 0 : sqlFail(rc, r.conn->db, f.name());
  });
  ofdLock(stateOf(f).lockFd, F_RDLCK, InUse);
  noteChange(f);
  stateOf(f).current = {};
  stateOf(f).forgetKept();
  stateOf(f).seek = HandleState::Seek::Start;
  stateOf(f).walked = -1;
  return code ? code : succeed();
}

std::int64_t records(FileHandle& f) {
  if (!f.isOpen()) return fail(NotOpen, f.name()), -1;
  Route r = routeOf(f);
  // Counted once per change of the file (a report's count of the file as
  // it opened it, the run after it paying nothing), afresh in a transaction.
  int rc = 0;
  const std::int64_t n = countWhileUnchanged(f, r, tableSql(f.layout(), r.schema).count, rc);
  if (rc != SQLITE_ROW) return sqlFail(rc, r.conn->db, f.name()), -1;
  succeed();
  return n;
}

std::int64_t recordsAbout(FileHandle& f) {
  if (!f.isOpen()) return fail(NotOpen, f.name()), -1;
  const std::int64_t size = bytes(f);
  Route r = routeOf(f);
  // The rows, counted from the cell counts of the table's smallest tree
  // with no row decoded (rows another station is still adding count too:
  // a base, not a tally); for a file larger than the sweep's cache, whose
  // pages that count would read for nothing, the highest record number.
  const std::string& table = tableSql(f.layout(), r.schema).table;
  const bool large = size > kSweepCacheKiB * 1024;
  // Counted once per change of the file (a run after another pays nothing).
  int rc = 0;
  const std::int64_t n =
      countWhileUnchanged(f, r, large ? "SELECT max(pos) FROM " + table : "SELECT count(*) FROM " + table, rc);
  if (rc != SQLITE_ROW) return sqlFail(rc, r.conn->db, f.name()), -1;
  succeed();
  return n;
}

std::int64_t bytes(FileHandle& f) {
  struct stat st;
  if (InFolder(findInFolder(f.name())).stat(st) != 0) return fail(FileNotFound, f.name()), -1;
  return std::int64_t(st.st_size);
}

std::string send(FileHandle& f, std::string_view request) {
  std::string r = base::upper(request);
  if (r.rfind("RECOVER=", 0) == 0) {
    int seconds = std::atoi(r.c_str() + 8);
    stateOf(f).busyWaitMs = seconds * 1000;
  } else if (r == "QUICKSCAN=ON") {
    if (!stateOf(f).quickScan && f.isOpen()) beginSweep(*stateOf(f).db);
    stateOf(f).quickScan = true;
  } else if (r == "QUICKSCAN=OFF") {
    if (stateOf(f).quickScan && f.isOpen()) endSweep(*stateOf(f).db);
    stateOf(f).quickScan = false;
    stateOf(f).ahead.reset();
  } else if (r == "SCRATCH=ON") {
    beginScratch(f);
  } else if (r == "SCRATCH=OFF") {
    keepScratch(f);
  }
  return "";
}

void releaseIdleConnections() {
  if (txn()) return;
  txnCache().clear();
  releaseIdleDatabases();
}

bool quiescent() {
  // A transaction kept over its owner's waits (keepOpen) is the one open
  // transaction allowed: no statement of its connection may be stepping.
  Conn* kept = txn() && txn()->keptFor ? txn()->conn : nullptr;
  if (txn() && !kept) return false;
  // A statement part way through its rows holds its file as an open read
  // transaction: asked of each connection at once.
  auto busy = [](sqlite3* db) { return sqlite3_txn_state(db, nullptr) != SQLITE_TXN_NONE; };
  // A build's connection holds its write transaction throughout: its
  // statements are asked one by one.
  auto stepping = [](sqlite3* db) {
    for (sqlite3_stmt* st = sqlite3_next_stmt(db, nullptr); st; st = sqlite3_next_stmt(db, st))
      if (sqlite3_stmt_busy(st)) return true;
    return false;
  };
  // A read span holds its file's lock: it ends before the thread yields.
  auto held = [&](Conn& c) { return &c == kept ? stepping(c.db) : busy(c.db) || !sqlite3_get_autocommit(c.db); };
  for (auto& [path, weak] : registry())
    if (auto db = weak.lock(); db && held(db->conn)) return false;
  for (auto& [key, tc] : txnCache())
    if (&tc->conn == kept ? stepping(tc->conn.db) : busy(tc->conn.db)) return false;
  // A build's transaction stays open while its builder waits: nobody else
  // can read the file meanwhile.
  for (auto& weak : scratchDatabases())
    if (auto db = weak.lock(); db && stepping(db->conn.db)) return false;
  return true;
}

}  // namespace qv::db
