// The process-wide connections of data files and of transactions over
// several files.
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <deque>

#include "runtime/base/cooperative.h"
#include "runtime/base/infolder.h"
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
  if (InFolder(path).stat(st) != 0) return {};
  return {st.st_dev, st.st_ino};
}

std::map<std::string, std::unique_ptr<TxnConn>>& txnCache() {
  static auto* c = new std::map<std::string, std::unique_ptr<TxnConn>>;
  return *c;
}

namespace {

bool wholeSecondTimes = false;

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
  if (InFolder(path).stat(st) != 0) return {};
  if (wholeSecondTimes) st.st_mtim.tv_nsec = st.st_ctim.tv_nsec = 0;
  return {std::int64_t(st.st_size),      std::int64_t(st.st_mtim.tv_sec), std::int64_t(st.st_mtim.tv_nsec),
          std::int64_t(st.st_ctim.tv_sec), std::int64_t(st.st_ctim.tv_nsec), std::int64_t(st.st_dev),
          std::int64_t(st.st_ino)};
}

// A file copied over in place keeps its inode, and SQLite trusts its cached
// pages whenever bytes 24..39 of the header read as before, which a copy
// may well match: the connection would then serve, and write back, pages
// of the file that is gone. Any write to the file (this process's own
// included) moves its change time, so a connection whose file still stands
// as it was last seen has seen every change.
bool changedSinceSeen(const Database& d) { return d.seenAs.empty() || diskStamp(d.path) != d.seenAs; }

// A statement of the connection is part way through its rows: it holds the
// file's read lock and pages of it, as an open read transaction. Asked of
// the connection at once, not of each of its statements.
bool stepping(sqlite3* db) { return sqlite3_txn_state(db, nullptr) != SQLITE_TXN_NONE; }

// A file system of this machine's own disks (or memory), whose file times
// this machine's clock sets. A network share's server sets them by its own.
bool onLocalDisk(const std::string& path) {
  struct statfs s;
  if (::statfs(path.c_str(), &s) != 0) return false;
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

void setWholeSecondTimes(bool on) { wholeSecondTimes = on; }

bool settledOnDisk(const Database& d) {
  // The file's last change (its change time) lies so far back that a change
  // made from now on gets another change time: a local file system stamps
  // times from this machine's clock, which moves in steps of a few
  // milliseconds at most. Some keep whole seconds only (ext4 with small
  // inodes, ext2 and ext3): every change within one second carries that
  // second's stamp, so the change must lie a whole second further back. A
  // file whose two times both fall on a whole second is taken for such.
  constexpr std::int64_t kSettledNs = 100'000'000;
  constexpr std::int64_t kSecondNs = 1'000'000'000;
  if (!d.localDisk || d.seenAs.empty()) return false;
  const bool wholeSeconds = d.seenAs[2] == 0 && d.seenAs[4] == 0;
  timespec now;
  ::clock_gettime(CLOCK_REALTIME_COARSE, &now);  // no system call
  const std::int64_t changed = d.seenAs[3] * kSecondNs + d.seenAs[4];
  return std::int64_t(now.tv_sec) * kSecondNs + now.tv_nsec - changed > kSettledNs + (wholeSeconds ? kSecondNs : 0);
}

namespace {

std::int64_t monotonicNs() {
  timespec now;
  ::clock_gettime(CLOCK_MONOTONIC_COARSE, &now);  // no system call
  return std::int64_t(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
}

}  // namespace

void noteOnDisk(Database& d) {
  if (d.seenAs.empty()) d.localDisk = onLocalDisk(d.path);
  // Armed before the stat: a change after it is told.
  if (d.localDisk) watchOnDisk(d.path);
  d.seenAs = diskStamp(d.path);
  d.statAt = monotonicNs();
  d.lookedAt = base::loopTurns();
  d.counterSinceSeen = false;
}

void lookOnDisk(Database& d) {
  const std::uint64_t turns = base::loopTurns();
  if (d.lookedAt == turns) return;
  // A transaction, read span or statement part way through holds the
  // file's lock: the look comes before it. A builder's file is locked
  // against everyone else.
  if (d.scratch || d.spanHeld || txn() || !d.conn.db || !sqlite3_get_autocommit(d.conn.db) || stepping(d.conn.db))
    return;
  d.lookedAt = turns;
  // On a local disk the kernel tells of every write, truncation and rename
  // (diskwatch.cpp): a file it told nothing of is as seen, with no stat. A
  // stat a second still looks for what it does not tell (a folder above
  // renamed, a write through a mapping of the file).
  constexpr std::int64_t kStatEveryNs = 1'000'000'000;
  const bool touched = touchedOnDisk(d.path);
  const std::int64_t now = monotonicNs();
  if (d.localDisk && !touched && now - d.statAt < kStatEveryNs) {
    d.quietAt = turns;
    return;
  }
  d.statAt = now;
  if (!changedSinceSeen(d)) {
    d.quietAt = turns;
    return;
  }
  noteOnDisk(d);
  // Changed by another program since. A commit of another station moved the
  // header's counter, and SQLite drops its cache of its own accord; a file
  // copied over in place may not have. So every page held goes (outside a
  // transaction none is in use), the next statement reads them from the
  // file, and the schema is read again with them (a copy may keep its
  // tables at other pages under the same schema cookie), its statements
  // prepared again. A connection of a transaction over several files holds
  // pages of its own: it is closed.
  sqlite3_db_release_memory(d.conn.db);
  d.conn.exec("PRAGMA writable_schema=RESET");
  evictPath(d.path);
  ++d.changes;
}

std::shared_ptr<Database> openDatabase(const std::string& path) {
  auto it = registry().find(path);
  if (it == registry().end()) return nullptr;
  std::shared_ptr<Database> db = it->second.lock();
  const bool kept = db && std::find(idle().begin(), idle().end(), db) != idle().end();
  if (kept && changedSinceSeen(*db)) {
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
  noteOnDisk(*db);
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

namespace {

// 0, or the errno that refuses what stands at the journal's name.
int journalRefused(const std::string& path) {
  const int fd = base::openIn(path + "-journal", O_RDONLY);
  if (fd < 0) return errno == ENOENT ? 0 : errno == ENXIO ? EINVAL : errno;
  struct stat st;
  const int err = ::fstat(fd, &st) != 0 ? errno : S_ISREG(st.st_mode) ? 0 : EINVAL;
  ::close(fd);
  return err;
}

}  // namespace

std::string oddFileText(const std::string& name, int err) {
  return err == ELOOP    ? name + " is a link; the file is not opened through it"
         : err == EXDEV  ? name + " lies outside the data folder; it is not opened"
         : err == EINVAL ? name + " is not a plain file; the file is not opened"
                         : name + ": " + std::strerror(err);
}

int refuseOddJournal(const std::string& path, std::string_view file) {
  const int err = journalRefused(path);
  if (err == 0) return 0;
  return fail(FileSystemError, file, {}, err, oddFileText(std::string(file) + "-journal", err));
}

int openConnection(const std::string& path, bool createIt, sqlite3** out) {
  // Never a journal SQLite would wait on or play back from elsewhere.
  if (journalRefused(path)) {
    *out = nullptr;
    return SQLITE_CANTOPEN;
  }
  // Never a data file through a link another account put at its name.
  int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX | SQLITE_OPEN_NOFOLLOW | (createIt ? SQLITE_OPEN_CREATE : 0);
  int rc = openThroughDoor(path, flags, out);
  if (rc != SQLITE_OK) return rc;
  addLayerFunctions(*out);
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

int setPragmas(Conn& c, int waitMs) {
  // No page is read through a mapping of the file (SQLite's mmap_size stays
  // 0): another program that empties the file (a copy over it, which takes
  // no lock) would turn the next look at a mapped page into SIGBUS.
  int rc = execWaiting(c, "PRAGMA journal_mode=DELETE", waitMs);
  if (rc == SQLITE_OK) rc = c.exec("PRAGMA synchronous=FULL");
  // A transaction's changed pages stay in memory up to this many (64 MiB of
  // 4 KiB pages) before they are written into the file ahead of its
  // commit: each such spill syncs the journal first, inside the
  // transaction, so a pass tick that spilled held the file for a sync its
  // budget never counted, and made two more syncs than its commit needs.
  // A larger transaction still spills past it.
  if (rc == SQLITE_OK) rc = c.exec("PRAGMA cache_spill=" + std::to_string(kSpillPages));
  // A file of up to kKeptCacheKiB stays in the connection's page cache
  // once read (SQLite keeps it across read locks while nobody changes the
  // file): a count or a check that passes over a member file of 100,000
  // reads its pages from memory the second time, not through a system call
  // a page. Pages are taken only as they are read.
  if (rc == SQLITE_OK) rc = c.exec("PRAGMA cache_size=-" + std::to_string(kKeptCacheKiB));
  return rc;
}

}  // namespace qv::db
