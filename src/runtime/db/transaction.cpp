// Transactions over one or several files.
#include <algorithm>
#include <cassert>
#include <map>
#include <optional>
#include <utility>

#include "runtime/db/files.h"
#include "runtime/db/transaction.h"

namespace qv::db {

std::unique_ptr<Txn>& txn() {
  static auto* t = new std::unique_ptr<Txn>;
  return *t;
}
Conn* txnConn() { return txn() ? txn()->conn : nullptr; }

void rememberAsRead(FileHandle& f) {
  auto& v = txn()->asRead;
  for (auto& a : v)
    if (a.f == &f) return;
  v.push_back({&f, stateOf(f).current, stateOf(f).rowver, stateOf(f).watched, stateOf(f).watchNext});
}

void restoreAsRead(Txn& t) {
  for (auto& a : t.asRead) {
    stateOf(*a.f).current = a.current;
    stateOf(*a.f).rowver = a.rowver;
    stateOf(*a.f).keptRowver = -1;  // a buffer read in part stays so
    stateOf(*a.f).watched = a.watched;
    stateOf(*a.f).watchNext = a.watchNext;
  }
  t.asRead.clear();
}

namespace {

bool busy(int rc) { return (rc & 0xff) == SQLITE_BUSY || (rc & 0xff) == SQLITE_LOCKED; }

// Attaches `path` as schema `name`. Reading its schema waits, by yielding,
// while another station commits on it, as BEGIN IMMEDIATE does.
int attachWaiting(Conn& c, const std::string& path, const std::string& name, int& waited, int waitMs) {
  for (;;) {
    sqlite3_stmt* st = nullptr;
    int rc = sqlite3_prepare_v2(c.db, ("ATTACH ?1 AS " + name).c_str(), -1, &st, nullptr);
    if (rc == SQLITE_OK) {
      sqlite3_bind_text(st, 1, path.c_str(), -1, SQLITE_TRANSIENT);
      rc = sqlite3_step(st) == SQLITE_DONE ? SQLITE_OK : sqlite3_errcode(c.db);
    }
    sqlite3_finalize(st);
    if (rc == SQLITE_OK) rc = execWaiting(c, "PRAGMA " + name + ".synchronous=FULL", waitMs - waited);
    if (rc == SQLITE_OK || !busy(rc) || waited >= waitMs) return rc;
    c.exec("DETACH " + name);
    pauseForBusy(20);
    waited += 20;
  }
}

// A connection on the first file with the others attached.
int openTxnConn(const std::vector<std::shared_ptr<Database>>& dbs, int waitMs, const std::string& file,
                std::unique_ptr<TxnConn>& out) {
  auto tc = std::make_unique<TxnConn>();
  int waited = 0;
  int rc = openConnection(dbs[0]->path, false, &tc->conn.db);
  if (rc == SQLITE_OK) rc = setPragmas(tc->conn, waitMs);
  for (std::size_t i = 1; rc == SQLITE_OK && i < dbs.size(); ++i)
    rc = attachWaiting(tc->conn, dbs[i]->path, "a" + std::to_string(i), waited, waitMs);
  if (rc != SQLITE_OK) return sqlFail(rc, tc->conn.db, file);
  for (auto& d : dbs) {
    tc->paths.push_back(d->path);
    tc->ids.push_back(fileId(d->path));
  }
  out = std::move(tc);
  return 0;
}

}  // namespace

int begin(const std::vector<FileHandle*>& files, int waitSeconds) {
  if (txn()) return fail(TransactionActive, files.empty() ? "" : files.front()->name());
  if (files.empty()) return fail(NotOpen, "");
  if (int err = locksRefused(files.front()->name())) return err;
  std::vector<std::shared_ptr<Database>> dbs;
  for (FileHandle* f : files) {
    if (!f->isOpen()) return fail(NotOpen, f->name());
    // A file being built is in its build's own transaction.
    if (stateOf(*f).db->scratch) return fail(TransactionActive, f->name());
    bool seen = false;
    for (auto& d : dbs) seen = seen || d == stateOf(*f).db;
    if (!seen) dbs.push_back(stateOf(*f).db);
  }
  if (dbs.size() > 11) return fail(TooManyFiles, files.front()->name());
  // Before a connection of the transaction is taken: one of several files
  // holds pages of the file as the last one on this path left it.
  for (auto& d : dbs) lookOnDisk(*d);
  auto t = std::make_unique<Txn>();
  t->file = files.front()->name();
  t->dbs = dbs;
  for (FileHandle* f : files) t->names.emplace_back(f->layout().label, f->name());
  if (dbs.size() == 1) {
    t->conn = &dbs[0]->conn;
    t->schemas[dbs[0].get()] = "main";
  } else {
    std::string cacheKey;
    for (auto& d : dbs) cacheKey += d->path + "\n";
    auto& cache = txnCache();
    auto it = cache.find(cacheKey);
    if (it != cache.end()) {
      // A file replaced on disk since (a restore, a purge) needs a new connection.
      for (std::size_t i = 0; i < it->second->paths.size(); ++i)
        if (!(fileId(it->second->paths[i]) == it->second->ids[i])) {
          cache.erase(it);
          it = cache.end();
          break;
        }
    }
    if (it == cache.end()) {
      std::unique_ptr<TxnConn> tc;
      if (int err = openTxnConn(dbs, waitSeconds * 1000, t->file, tc)) return err;
      it = cache.emplace(cacheKey, std::move(tc)).first;
    }
    t->conn = &it->second->conn;
    for (std::size_t i = 0; i < dbs.size(); ++i) t->schemas[dbs[i].get()] = i ? "a" + std::to_string(i) : "main";
  }
  std::vector<int> lockFds;
  for (FileHandle* f : files) lockFds.push_back(stateOf(*f).lockFd);
  // Other stations' transactions are waited for by yielding: no lock is held yet.
  // A transaction may be kept open long: its turn ends with its begin.
  std::unique_ptr<WaitingTurn> turn;
  if (int rc = beginWriting(*t->conn, lockFds, waitSeconds * 1000, turn); rc != SQLITE_OK)
    return sqlFail(rc, t->conn->db, t->file);
  turn.reset();
  assert(!sqlite3_get_autocommit(t->conn->db));
  for (auto& d : dbs) t->disk.emplace_back(t->schemas[d.get()], d->path);
  t->marks = noteDisk(t->conn->db, t->disk);
  // A copy over a file between two transactions of this process takes no
  // lock either: the file, the same one on disk, then holds a change
  // counter from before this process's last commit, and whatever that
  // commit wrote is gone from it. Every other station's commit moves the
  // counter on.
  for (std::size_t i = 0; i < dbs.size() && i < t->marks.size(); ++i) {
    const Database& d = *dbs[i];
    const DiskMark& is = t->marks[i];
    if (d.writtenCounter < 0 || is.counter < 0 || is.counter >= d.writtenCounter ||
        std::uint64_t(is.id.dev) != d.writtenDev || std::uint64_t(is.id.ino) != d.writtenIno)
      continue;
    const std::string name = d.path.substr(d.path.rfind('/') + 1);
    t->conn->exec("ROLLBACK");
    return fail(FileSystemError, name, {}, kReplacedWhileOpen,
                name + " was copied over by another program with an older file: what this station wrote in it "
                       "before is gone from it");
  }
  t->lockFds = std::move(lockFds);
  static std::uint64_t serials = 0;
  t->serial = ++serials;
  txn() = std::move(t);
  return succeed();
}

int begin(std::initializer_list<FileHandle*> files, int waitSeconds) {
  return begin(std::vector<FileHandle*>(files), waitSeconds);
}

bool inTransaction() { return txn() != nullptr; }

std::int64_t changedBytes() {
  auto& t = txn();
  if (!t) return 0;
  std::int64_t bytes = 0;
  for (auto& [d, schema] : t->schemas) {
    sqlite3_file* journal = nullptr;
    sqlite3_file_control(t->conn->db, schema.c_str(), SQLITE_FCNTL_JOURNAL_POINTER, &journal);
    sqlite3_int64 size = 0;
    if (journal && journal->pMethods && journal->pMethods->xFileSize(journal, &size) == SQLITE_OK) bytes += size;
  }
  return bytes;
}

std::uint64_t transactionSerial() { return txn() ? txn()->serial : 0; }

bool changesNearSpill() {
  auto& t = txn();
  if (!t) return false;
  if (t->pageSize <= 0) {
    // A pragma's statement is prepared again at every step: asked once.
    sqlite3_stmt* st = t->conn->prepare("PRAGMA main.page_size");
    t->pageSize = st && sqlite3_step(st) == SQLITE_ROW ? sqlite3_column_int64(st, 0) : 4096;
    if (st) sqlite3_reset(st);
  }
  const std::int64_t pageSize = t->pageSize;
  // The journal holds each changed page once (with a few bytes of its own);
  // pages added at the file's end are changed too without being journalled,
  // so half the limit leaves room for them.
  return changedBytes() >= std::int64_t(kSpillPages) * pageSize / 2;
}

namespace {

// By owner: two passes of the program may keep theirs in turn.
std::map<const void*, FileError>& keptOutcomes() {
  static auto* o = new std::map<const void*, FileError>;
  return *o;
}

}  // namespace

void keepOpen(const void* owner) {
  if (auto& t = txn()) t->keptFor = owner;
}

const void* keptFor() { return txn() ? txn()->keptFor : nullptr; }

void commitKeptUnless(const void* running) {
  auto& t = txn();
  if (!t || !t->keptFor || t->keptFor == running) return;
  const void* owner = t->keptFor;
  commit();
  keptOutcomes()[owner] = lastError();
}

std::optional<FileError> takeKeptOutcome(const void* owner) {
  auto it = keptOutcomes().find(owner);
  if (it == keptOutcomes().end()) return std::nullopt;
  FileError e = std::move(it->second);
  keptOutcomes().erase(it);
  return e;
}

bool othersWaiting() {
  auto& t = txn();
  if (!t) return false;
  for (int fd : t->lockFds)
    if (fd >= 0 && heldByOthers(fd, Waiting)) return true;
  return false;
}

// A logical thread's transaction holds its connection's BEGIN from begin()
// until commit() or rollback() ends it; nothing else ends it.
int rollback() {
  auto& t = txn();
  if (!t) return fail(NoTransaction, "");
  assert(!sqlite3_get_autocommit(t->conn->db) && "the transaction's BEGIN holds until it ends");
  t->conn->exec("ROLLBACK");
  restoreAsRead(*t);
  for (auto& d : t->dbs) {
    ++d->changes;
    noteOnDisk(*d);  // a rollback writes back any page the transaction had written
  }
  t.reset();
  return succeed();
}

namespace {

// A file another program emptied as the transaction began on it (a copy
// over it, which takes no lock) was begun by SQLite as a new database: its
// commit would write an empty database's first page over whatever the copy
// has put there since, and every record would be gone. A data file holds
// its table's page beside the first. The name of such a file, or "".
std::string emptiedUnderneath(Txn& t) {
  for (auto& [d, schema] : t.schemas) {
    sqlite3_stmt* st = t.conn->prepare("PRAGMA " + schema + ".page_count");
    if (!st) continue;
    const bool emptied = sqlite3_step(st) == SQLITE_ROW && sqlite3_column_int64(st, 0) < 2;
    sqlite3_reset(st);
    if (emptied) return d->path.substr(d->path.rfind('/') + 1);
  }
  return {};
}

}  // namespace

std::function<void(const std::string&)>& afterCommitSeam() {
  static std::function<void(const std::string&)> seam;
  return seam;
}

int commit() {
  auto& t = txn();
  if (!t) return fail(NoTransaction, "");
  assert(!sqlite3_get_autocommit(t->conn->db) && "the transaction's BEGIN holds until it ends");
  int code;
  for (auto& [label, disk] : t->names) {
    if (takeFault(FaultOp::Commit, label, disk, &code)) {
      std::string file = t->file;
      rollback();
      return fail(code, file);
    }
  }
  if (const std::string emptied = emptiedUnderneath(*t); !emptied.empty()) {
    rollback();
    return fail(FileSystemError, emptied, {}, kReplacedWhileOpen, replacedText(emptied));
  }
  if (refusedAtCommit(t->conn->db, t->disk, t->marks, t->file) != 0) {
    const FileError e = lastError();
    rollback();
    return fail(e.code, e.file, e.key, e.systemCode, e.systemText);
  }
  int rc;
  for (int w = 0;; w += 2) {
    rc = t->conn->execKept("COMMIT");
    if (rc == SQLITE_OK) break;
    if ((rc & 0xff) != SQLITE_BUSY || w >= kCommitWaitMs) break;
    blockingPause(2);
  }
  if (rc == SQLITE_OK && afterCommitSeam()) afterCommitSeam()(t->file);
  if (rc != SQLITE_OK) {
    int err = sqlFail(rc, t->conn->db, t->file);
    t->conn->exec("ROLLBACK");
    restoreAsRead(*t);
    for (auto& d : t->dbs) ++d->changes;
    t.reset();
    return err;
  }
  // A copy over a file that landed inside the commit's own writes takes no
  // lock, so nothing stopped it: the file is looked at once the commit has
  // returned. Another file at the name, or a header whose change counter went
  // back, is another program's bytes among the commit's.
  const std::vector<DiskMark> after = noteDisk(t->conn->db, t->disk);
  std::string landed;
  for (std::size_t i = 0; i < after.size() && i < t->marks.size() && i < t->disk.size() && landed.empty(); ++i) {
    const DiskMark& was = t->marks[i];
    const DiskMark& is = after[i];
    if (!(is.id == was.id) || (is.counter >= 0 && was.counter >= 0 && is.counter < was.counter))
      landed = t->disk[i].second.substr(t->disk[i].second.rfind('/') + 1);
  }
  for (std::size_t i = 0; i < t->dbs.size(); ++i) {
    Database& d = *t->dbs[i];
    ++d.changes;
    noteOnDisk(d);
    const bool known = i < after.size() && landed.empty();
    d.writtenDev = known ? std::uint64_t(after[i].id.dev) : 0;
    d.writtenIno = known ? std::uint64_t(after[i].id.ino) : 0;
    d.writtenCounter = known ? after[i].counter : -1;
  }
  t.reset();
  if (!landed.empty())
    return fail(FileSystemError, landed, {}, kLandedInCommit,
                landed + " was copied over by another program while the last step was written: that step may be "
                         "lost and the file damaged");
  return succeed();
}

namespace {

// One prepared statement of the connection, stepped once.
int stepOnce(Conn& c, const char* sql) {
  sqlite3_stmt* st = c.prepare(sql);
  if (!st) return SQLITE_ERROR;
  const int rc = sqlite3_step(st);
  sqlite3_reset(st);
  return rc;
}

}  // namespace

ReadSpan::ReadSpan(FileHandle& f) {
  if (!f.isOpen()) return;
  if (auto& t = txn(); t && t->schemas.count(stateOf(f).db.get())) return;
  Database& db = *stateOf(f).db;
  lookOnDisk(db);
  Conn& c = db.conn;
  if (!sqlite3_get_autocommit(c.db) || stepOnce(c, "BEGIN") != SQLITE_DONE) return;
  // The lock is taken now, so that no read inside the span meets a busy file.
  if (stepOnce(c, "SELECT count(*) FROM sqlite_master") != SQLITE_ROW) {
    stepOnce(c, "ROLLBACK");
    return;
  }
  db_ = &db;
  static std::uint64_t spans = 0;
  db.spanSerial = ++spans;
  db.spanHeld = true;
  db.counterReadInSpan = false;
  ++openReadSpans();
}

ReadSpan::~ReadSpan() {
  if (!db_) return;
  --openReadSpans();
  db_->spanHeld = db_->counterReadInSpan = false;
  db_->spanSerial = 0;
  if (!sqlite3_get_autocommit(db_->conn.db)) stepOnce(db_->conn, "COMMIT");
}

}  // namespace qv::db
