// The process-wide connections of data files and of transactions over
// several files.
#include <sys/stat.h>
#include <sys/vfs.h>

#include <algorithm>
#include <ctime>
#include <deque>

#include "runtime/db/files.h"

namespace qv::db {

std::string& folderRef() {
  static auto* f = new std::string;
  return *f;
}

void blockingPause(int ms) {
  timespec ts{0, long(ms) * 1000000L};
  nanosleep(&ts, nullptr);
}

std::map<std::string, std::weak_ptr<Database>>& registry() {
  // Never destroyed: a process-wide file may still close at exit.
  static auto* r = new std::map<std::string, std::weak_ptr<Database>>;
  return *r;
}

FileId fileId(const std::string& path) {
  struct stat st;
  if (::stat(path.c_str(), &st) != 0) return {};
  return {st.st_dev, st.st_ino};
}

std::map<std::string, std::unique_ptr<TxnConn>>& txnCache() {
  static auto* c = new std::map<std::string, std::unique_ptr<TxnConn>>;
  return *c;
}

namespace {

// The databases of files no handle uses any more, the one closed last at the
// back. Reopening one of them takes back its connection with the schema
// SQLite parsed and the statements prepared on it, which are most of the
// cost of an open; each keeps at most its page cache. Never destroyed, as
// the registry.
constexpr std::size_t kIdleKept = 16;

std::deque<std::shared_ptr<Database>>& idle() {
  static auto* d = new std::deque<std::shared_ptr<Database>>;
  return *d;
}

void dropIdle(const std::string& path) {
  std::erase_if(idle(), [&](const std::shared_ptr<Database>& d) { return d->path == path; });
  auto it = registry().find(path);
  if (it != registry().end() && it->second.expired()) registry().erase(it);
}

// True when the file at the database's path is no longer the one its
// connection opened: renamed over, removed, or made again.
bool replaced(Database& d) {
  int moved = 0;
  return sqlite3_file_control(d.conn.db, "main", SQLITE_FCNTL_HAS_MOVED, &moved) != SQLITE_OK || moved != 0;
}

// What the file on disk looks like from outside: size, modification and
// change times, device and inode (empty when it is not there).
std::vector<std::int64_t> diskStamp(const std::string& path) {
  struct stat st;
  if (::stat(path.c_str(), &st) != 0) return {};
  return {std::int64_t(st.st_size),      std::int64_t(st.st_mtim.tv_sec), std::int64_t(st.st_mtim.tv_nsec),
          std::int64_t(st.st_ctim.tv_sec), std::int64_t(st.st_ctim.tv_nsec), std::int64_t(st.st_dev),
          std::int64_t(st.st_ino)};
}

// A file copied over in place keeps its inode, and SQLite trusts its cached
// pages whenever bytes 24..39 of the header read as before, which a copy
// may well match: the connection would then serve, and write back, pages
// of the file that is gone. Any write to the file (this process's own
// included) moves its change time, so a kept connection whose file still
// stands as it was at the close has seen every change.
bool changedSinceClose(const Database& d) { return d.closedAs.empty() || diskStamp(d.path) != d.closedAs; }

}  // namespace

std::shared_ptr<Database> openDatabase(const std::string& path) {
  auto it = registry().find(path);
  if (it == registry().end()) return nullptr;
  std::shared_ptr<Database> db = it->second.lock();
  const bool kept = db && std::find(idle().begin(), idle().end(), db) != idle().end();
  if (kept && changedSinceClose(*db)) {
    // Closed rather than taken back; a transaction's connection on the
    // file goes with it.
    db.reset();
    evictPath(path);
    it = registry().find(path);
    if (it == registry().end()) return nullptr;
  }
  if (db && replaced(*db)) {
    // Handles still open on the old file keep its database; new opens get a
    // new one.
    db.reset();
    std::erase_if(idle(), [&](const std::shared_ptr<Database>& d) { return d->path == path; });
  }
  if (!db) {
    registry().erase(it);
    return nullptr;
  }
  std::erase_if(idle(), [&](const std::shared_ptr<Database>& d) { return d == db; });
  return db;
}

void keepIdle(std::shared_ptr<Database> db) {
  if (!db || replaced(*db)) return;
  db->closedAs = diskStamp(db->path);
  auto& d = idle();
  d.push_back(std::move(db));
  while (d.size() > kIdleKept) {
    const std::string path = d.front()->path;
    d.pop_front();
    auto it = registry().find(path);
    if (it != registry().end() && it->second.expired()) registry().erase(it);
  }
}

void releaseIdleDatabases() {
  auto& d = idle();
  while (!d.empty()) {
    const std::string path = d.front()->path;  // outlives the database it names
    dropIdle(path);
  }
}

void evictPath(const std::string& path) {
  dropIdle(path);
  auto& c = txnCache();
  for (auto it = c.begin(); it != c.end();) {
    bool uses = false;
    for (auto& p : it->second->paths) uses = uses || p == path;
    // The running transaction's connection stays; it is checked before its next use.
    it = uses && &it->second->conn != txnConn() ? c.erase(it) : std::next(it);
  }
}

int openConnection(const std::string& path, bool createIt, sqlite3** out) {
  int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX | (createIt ? SQLITE_OPEN_CREATE : 0);
  int rc = sqlite3_open_v2(path.c_str(), out, flags, nullptr);
  if (rc != SQLITE_OK) return rc;
  sqlite3_extended_result_codes(*out, 1);
  return SQLITE_OK;
}

// Runs a statement that needs a read lock, yielding while the file is busy.
int execWaiting(Conn& c, const std::string& sql, int waitMs) {
  int waited = 0;
  for (;;) {
    int rc = c.exec(sql);
    if ((rc & 0xff) != SQLITE_BUSY && (rc & 0xff) != SQLITE_LOCKED) return rc;
    if (waited >= waitMs) return rc;
    pauseForBusy(20);
    waited += 20;
  }
}

namespace {

// A file system of this machine's own disks (or memory): a mapping of one of
// its files shows every process's writes the moment they are made. A network
// share's client may keep a mapped page apart from what the server holds.
bool onLocalDisk(const char* path) {
  struct statfs s;
  if (!path || !*path || ::statfs(path, &s) != 0) return false;
  switch (static_cast<unsigned long>(s.f_type)) {
    case 0xEF53UL:      // ext2, ext3, ext4
    case 0x58465342UL:  // xfs
    case 0x9123683EUL:  // btrfs
    case 0xF2F52010UL:  // f2fs
    case 0x2FC12FC1UL:  // zfs
    case 0x3153464AUL:  // jfs
    case 0x794C7630UL:  // overlayfs
    case 0x01021994UL:  // tmpfs
    case 0x858458F6UL:  // ramfs
      return true;
    default:
      return false;
  }
}

}  // namespace

int setPragmas(Conn& c, int waitMs) {
  int rc = execWaiting(c, "PRAGMA journal_mode=DELETE", waitMs);
  if (rc == SQLITE_OK) rc = c.exec("PRAGMA synchronous=FULL");
  // The header's first page is read through a mapping of the file on a local
  // disk: the change counter every list and panel looks at as each event
  // arrives, and the header SQLite checks as it takes the read lock, then
  // cost no system call. Only that page: every other page is read as
  // before, and the page always exists once the file has been written.
  if (rc == SQLITE_OK && onLocalDisk(sqlite3_db_filename(c.db, "main"))) c.exec("PRAGMA mmap_size=4096");
  return rc;
}

}  // namespace qv::db
