// Data files on SQLite: connections, share modes, schema, verbs and
// transactions.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <ctime>
#include <map>
#include <set>

#include "runtime/base/cooperative.h"
#include "runtime/base/folder.h"
#include "runtime/base/text.h"
#include "runtime/db/internal.h"

namespace qv::db {

std::string quoteName(std::string_view name);  // layout.cpp

namespace {

constexpr int kDefaultWaitMs = 2000;  // busy files and share conflicts
constexpr int kCommitWaitMs = 2000;   // blocking wait for the commit's upgrade

std::string& folderRef() {
  static auto* f = new std::string;
  return *f;
}

void blockingPause(int ms) {
  timespec ts{0, long(ms) * 1000000L};
  nanosleep(&ts, nullptr);
}

// ---- open-file-description locks on the side file --------------------------

enum LockByte { InUse = 0, WriteAccess = 1, DenyWriteByte = 2, DenyReadByte = 3, Guard = 4 };

bool ofdLock(int fd, short type, int byte) {
  struct flock fl;
  std::memset(&fl, 0, sizeof fl);
  fl.l_type = type;
  fl.l_whence = SEEK_SET;
  fl.l_start = byte;
  fl.l_len = 1;
  return fcntl(fd, F_OFD_SETLK, &fl) == 0;
}

// True when anyone (another description) holds byte.
bool heldByOthers(int fd, int byte) {
  if (!ofdLock(fd, F_WRLCK, byte)) return true;
  ofdLock(fd, F_UNLCK, byte);
  return false;
}

std::string lockPath(const std::string& dataPath) { return dataPath + "-lock"; }

int openLockFile(const std::string& dataPath) {
  return ::open(lockPath(dataPath).c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
}

// Takes the locks of an open in `mode`; false when the file's present users
// exclude it.
bool takeShareLocks(int fd, int mode) {
  const bool write = (mode & 0x0F) != ReadOnly;
  const int share = mode & 0xF0;
  const bool denyWrite = share == DenyWrite || share == DenyAll || share == 0;
  const bool denyRead = share == DenyRead || share == DenyAll || share == 0;
  if (!ofdLock(fd, F_WRLCK, Guard)) return false;
  bool ok = !heldByOthers(fd, DenyReadByte) && !(write && heldByOthers(fd, DenyWriteByte)) &&
            !(denyWrite && heldByOthers(fd, WriteAccess)) && !(denyRead && heldByOthers(fd, InUse));
  if (ok) {
    ok = ofdLock(fd, F_RDLCK, InUse) && (!write || ofdLock(fd, F_RDLCK, WriteAccess)) &&
         (!denyWrite || ofdLock(fd, F_RDLCK, DenyWriteByte)) && (!denyRead || ofdLock(fd, F_RDLCK, DenyReadByte));
    if (!ok)
      for (int b = InUse; b <= DenyReadByte; ++b) ofdLock(fd, F_UNLCK, b);
  }
  ofdLock(fd, F_UNLCK, Guard);
  return ok;
}

// Holds a file unused by anyone else for a whole-file operation.
struct ExclusiveUse {
  int fd = -1;
  explicit ExclusiveUse(const std::string& path) {
    fd = openLockFile(path);
    if (fd < 0) return;
    int waited = 0;
    while (!ofdLock(fd, F_WRLCK, InUse)) {
      if (waited >= kDefaultWaitMs) {
        ::close(fd);
        fd = -1;
        return;
      }
      pauseForBusy(50);
      waited += 50;
    }
  }
  ~ExclusiveUse() {
    if (fd >= 0) ::close(fd);
  }
  bool ok() const { return fd >= 0; }
};

// ---- connections ------------------------------------------------------------

std::map<std::string, std::weak_ptr<Database>>& registry() {
  // Never destroyed: a process-wide file may still close at exit.
  static auto* r = new std::map<std::string, std::weak_ptr<Database>>;
  return *r;
}

struct FileId {
  dev_t dev = 0;
  ino_t ino = 0;
  bool operator==(const FileId&) const = default;
};
FileId fileId(const std::string& path) {
  struct stat st;
  if (::stat(path.c_str(), &st) != 0) return {};
  return {st.st_dev, st.st_ino};
}

// A cached connection for transactions over several files.
struct TxnConn {
  Conn conn;
  std::vector<std::string> paths;
  std::vector<FileId> ids;
};
std::map<std::string, std::unique_ptr<TxnConn>>& txnCache() {
  static auto* c = new std::map<std::string, std::unique_ptr<TxnConn>>;
  return *c;
}

struct Txn;
std::unique_ptr<Txn>& txn();
Conn* txnConn();

void evictPath(const std::string& path) {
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

int setPragmas(Conn& c, int waitMs) {
  int rc = execWaiting(c, "PRAGMA journal_mode=DELETE", waitMs);
  if (rc == SQLITE_OK) rc = c.exec("PRAGMA synchronous=FULL");
  return rc;
}

// ---- the current transaction ----------------------------------------------

struct Txn {
  // A handle's record state before its first write in the transaction: a
  // rollback takes the writes back, so the handle must again name the
  // record (and the version and watch) it named before them, or the next
  // put would fail with 89 against its own undone write and a delete tried
  // again would find no record.
  struct AsRead {
    FileHandle* f;
    Position current;
    std::int64_t rowver;
    bool watched, watchNext;
  };
  std::vector<AsRead> asRead;
  Conn* conn = nullptr;
  std::map<const Database*, std::string> schemas;
  std::vector<std::shared_ptr<Database>> dbs;
  std::string file;  // first file, for error texts
  std::vector<std::pair<std::string, std::string>> names;  // label, disk name of each file
};
std::unique_ptr<Txn>& txn() {
  static auto* t = new std::unique_ptr<Txn>;
  return *t;
}
Conn* txnConn() { return txn() ? txn()->conn : nullptr; }

void rememberAsRead(FileHandle& f) {
  auto& v = txn()->asRead;
  for (auto& a : v)
    if (a.f == &f) return;
  v.push_back({&f, f.st.current, f.st.rowver, f.st.watched, f.st.watchNext});
}

void restoreAsRead(Txn& t) {
  for (auto& a : t.asRead) {
    a.f->st.current = a.current;
    a.f->st.rowver = a.rowver;
    a.f->st.watched = a.watched;
    a.f->st.watchNext = a.watchNext;
  }
  t.asRead.clear();
}

// ---- schema -----------------------------------------------------------------

std::string indexName(const Layout& l, const KeyInfo& k) { return quoteName(l.table + "_" + k.name); }

std::string indexSql(const Layout& l, const KeyInfo& k, const std::string& schema) {
  std::string s = std::string("CREATE ") + (k.unique() ? "UNIQUE " : "") + "INDEX " + quoteName(schema) + "." +
                  indexName(l, k) + " ON " + quoteName(l.table) + " (";
  for (std::size_t i = 0; i < k.parts.size(); ++i)
    s += (i ? ", " : "") + partExpr(l, k, i) + (k.parts[i].descending ? " DESC" : "");
  s += ")";
  if (k.optional()) s += " WHERE " + k.predicate;
  return s;
}

int createSchema(Conn& c, const Layout& l) {
  std::string s = "CREATE TABLE IF NOT EXISTS qv_meta (name TEXT PRIMARY KEY, value TEXT);";
  s += "DROP TABLE IF EXISTS " + quoteName(l.table) + ";";
  s += "CREATE TABLE " + quoteName(l.table) + " (pos INTEGER PRIMARY KEY AUTOINCREMENT, rowver INTEGER NOT NULL DEFAULT 0";
  for (auto& f : l.fields)
    s += ", " + quoteName(f.name) + (f.isText() ? " TEXT NOT NULL DEFAULT ''" : " INTEGER NOT NULL DEFAULT 0");
  s += ");";
  for (auto& k : l.keys) s += indexSql(l, k, "main") + ";";
  int rc = c.exec(s);
  if (rc != SQLITE_OK) return rc;
  sqlite3_stmt* st = c.prepare("INSERT OR REPLACE INTO qv_meta (name, value) VALUES (?1, ?2)");
  if (!st) return sqlite3_errcode(c.db);
  for (auto [name, value] : {std::pair{"fields:", &l.fieldSignature}, std::pair{"keys:", &l.keySignature}}) {
    std::string n = name + l.table;
    sqlite3_bind_text(st, 1, n.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(st, 2, value->c_str(), -1, SQLITE_TRANSIENT);
    rc = sqlite3_step(st);
    sqlite3_reset(st);
    if (rc != SQLITE_DONE) return rc;
  }
  return SQLITE_OK;
}

// Checks that the file holds this layout's table with its keys.
int checkSchema(Conn& c, const Layout& l, const std::string& file, int waitMs) {
  sqlite3_stmt* st = c.prepare("SELECT name, value FROM qv_meta WHERE name IN (?1, ?2)");
  if (!st) {
    // No meta table: an empty database is a file that was never made;
    // anything else is not one of ours.
    sqlite3_stmt* probe = nullptr;
    int rc = sqlite3_prepare_v2(c.db, "SELECT count(*) FROM sqlite_master", -1, &probe, nullptr);
    if (rc != SQLITE_OK) return sqlFail(rc, c.db, file);
    rc = stepRead(probe, waitMs);
    std::int64_t n = rc == SQLITE_ROW ? sqlite3_column_int64(probe, 0) : -1;
    sqlite3_finalize(probe);
    if (rc != SQLITE_ROW) return sqlFail(rc, c.db, file);
    return fail(n == 0 ? FileNotFound : BadDeclaration, file);
  }
  std::string fields, keys;
  bool haveFields = false;
  const std::string fn = "fields:" + l.table, kn = "keys:" + l.table;
  sqlite3_bind_text(st, 1, fn.c_str(), -1, SQLITE_TRANSIENT);
  sqlite3_bind_text(st, 2, kn.c_str(), -1, SQLITE_TRANSIENT);
  int rc;
  while ((rc = stepRead(st, waitMs)) == SQLITE_ROW) {
    std::string name = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
    const unsigned char* v = sqlite3_column_text(st, 1);
    if (name == fn) fields = v ? reinterpret_cast<const char*>(v) : "", haveFields = true;
    else keys = v ? reinterpret_cast<const char*>(v) : "";
  }
  sqlite3_reset(st);
  if (rc != SQLITE_DONE) return sqlFail(rc, c.db, file);
  if (!haveFields) return fail(FileNotFound, file);
  if (fields != l.fieldSignature) return fail(BadDeclaration, file);
  if (keys != l.keySignature) return fail(BadKeyFile, file);
  // Every index must be there.
  sqlite3_stmt* ix = c.prepare("SELECT count(*) FROM sqlite_master WHERE type = 'index' AND name = ?1");
  for (auto& k : l.keys) {
    std::string n = l.table + "_" + k.name;
    sqlite3_bind_text(ix, 1, n.c_str(), -1, SQLITE_TRANSIENT);
    rc = stepRead(ix, waitMs);
    bool present = rc == SQLITE_ROW && sqlite3_column_int(ix, 0) == 1;
    sqlite3_reset(ix);
    if (rc != SQLITE_ROW) return sqlFail(rc, c.db, file);
    if (!present) return fail(BadKeyFile, file);
  }
  return 0;
}

// ---- single writes ----------------------------------------------------------

// Runs body inside the caller's transaction, or inside a short one of its
// own on the file's connection.
template <class Body>
int writeOp(FileHandle& f, Body body) {
  if ((f.st.mode & 0x0F) == ReadOnly) return fail(AccessDenied, f.name());
  Route r = routeOf(f);
  if (txn() && r.conn == txn()->conn) {
    rememberAsRead(f);
    return body(r);
  }
  Conn& c = *r.conn;
  int waited = 0;
  int rc;
  for (;;) {
    rc = c.exec("BEGIN IMMEDIATE");
    if (rc == SQLITE_OK) break;
    if (((rc & 0xff) != SQLITE_BUSY && (rc & 0xff) != SQLITE_LOCKED) || waited >= kDefaultWaitMs)
      return sqlFail(rc, c.db, f.name());
    pauseForBusy(20);
    waited += 20;
  }
  int code = body(r);
  if (code != 0) {
    c.exec("ROLLBACK");
    return code;
  }
  // Only other processes' brief reads can hold the upgrade up: wait for
  // them without yielding, since the write lock is held.
  for (int w = 0;; w += 2) {
    rc = c.exec("COMMIT");
    if (rc == SQLITE_OK) return 0;
    if ((rc & 0xff) != SQLITE_BUSY || w >= kCommitWaitMs) break;
    blockingPause(2);
  }
  int err = sqlFail(rc, c.db, f.name());
  c.exec("ROLLBACK");
  return err;
}

std::string keyLabel(const Layout& l, const KeyInfo& k) { return l.prefix + ":" + k.name; }

// 40 when a unique key of the buffer is held by another record.
int checkUnique(FileHandle& f, const Route& r, std::int64_t ownPos) {
  const Layout& l = f.layout();
  const TableSql& t = tableSql(l, r.schema);
  for (auto& k : l.keys) {
    if (!k.unique()) continue;
    if (k.optional()) {
      bool blank = true;
      for (auto& p : k.parts) blank = blank && fieldIsBlank(l.fields[std::size_t(p.field)], f.record());
      if (blank) continue;
    }
    std::string sql = "SELECT pos FROM " + t.table + " WHERE ";
    if (k.optional()) sql += k.predicate + " AND ";
    for (std::size_t i = 0; i < k.parts.size(); ++i) sql += partExpr(l, k, i) + " = ?" + std::to_string(i + 1) + " AND ";
    sql += "pos <> ?" + std::to_string(k.parts.size() + 1) + " LIMIT 1";
    sqlite3_stmt* st = r.conn->prepare(sql);
    if (!st) return sqlFail(sqlite3_errcode(r.conn->db), r.conn->db, f.name());
    auto values = keyValues(l, k, f.record());
    for (std::size_t i = 0; i < values.size(); ++i) bindValue(st, int(i + 1), values[i]);
    sqlite3_bind_int64(st, int(values.size() + 1), ownPos);
    int rc = sqlite3_step(st);
    sqlite3_reset(st);
    if (rc == SQLITE_ROW) return fail(DuplicateKey, f.name(), keyLabel(l, k));
    if (rc != SQLITE_DONE) return sqlFail(rc, r.conn->db, f.name());
  }
  return 0;
}

void noteChange(FileHandle& f) {
  if (f.st.db) ++f.st.db->changes;
}

Position positionOf(const FileHandle& f, std::int64_t pos, int key) {
  Position p;
  p.pos = pos;
  p.key = key;
  if (key >= 0) p.values = keyValues(f.layout(), f.layout().keys[std::size_t(key)], f.record());
  return p;
}

// Reads one row of a SELECT of TableSql::columns into the buffer.
void takeRow(FileHandle& f, sqlite3_stmt* st, int key) {
  readRecord(st, 2, f.layout(), f.record());
  f.st.current = positionOf(f, sqlite3_column_int64(st, 0), key);
  f.st.rowver = sqlite3_column_int64(st, 1);
  f.st.watched = f.st.watchNext;
  f.st.watchNext = false;
}

int readWait(const FileHandle& f) { return f.st.busyWaitMs > kDefaultWaitMs ? f.st.busyWaitMs : kDefaultWaitMs; }

constexpr std::size_t kReadAhead = 64;

}  // namespace

// Rows read ahead in one statement for sequential reading; valid while the
// file is unchanged in this process and the reading goes on the same way.
struct FileHandle::State::ReadAhead {
  const Layout* layout = nullptr;
  std::vector<void*> records;
  std::vector<std::int64_t> pos, rowver;
  std::size_t used = 0, idx = 0;
  std::size_t size = 1;  // rows per read: grows while nothing disturbs the reading
  bool valid = false, forward = true, exhausted = false;
  int key = -1;
  std::uint64_t changes = 0;
  ~ReadAhead() {
    for (void* r : records) layout->destroy(r);
  }
};

namespace {

void dropReadAhead(FileHandle& f) {
  if (f.st.ahead) {
    f.st.ahead->valid = false;
    f.st.ahead->size = 1;
  }
}

int readSequential(FileHandle& f, bool forward) {
  if (!f.isOpen()) return fail(NotOpen, f.name());
  const Layout& l = f.layout();
  auto& s = f.st;
  using Ahead = FileHandle::State::ReadAhead;
  Ahead* a = nullptr;
  if (s.quickScan) {
    if (!s.ahead) {
      s.ahead = std::make_shared<Ahead>();
      s.ahead->layout = &l;
    }
    a = s.ahead.get();
    if (a->valid && (a->forward != forward || a->key != s.key || a->changes != s.db->changes)) {
      a->valid = false;
      a->size = 1;
    }
    if (a->valid && a->idx >= a->used && a->exhausted) return fail(NoRecord, f.name());
  }
  if (!a || !a->valid || a->idx >= a->used) {
    const std::size_t limit = a ? a->size : 1;
    if (a) a->size = std::min(a->size * 4, kReadAhead);
    Route r = routeOf(f);
    const TableSql& t = tableSql(l, r.schema);
    std::string sql = "SELECT " + t.columns + " FROM " + t.table + " WHERE ";
    std::vector<KeyValue> params;
    if (s.key < 0) {
      bool after = s.seek == FileHandle::State::Seek::After;
      std::string op = forward ? (after && s.inclusive ? " >= " : " > ") : (after && s.inclusive ? " <= " : " < ");
      sql += "pos" + op + "?1 ORDER BY pos" + (forward ? "" : " DESC");
      params.push_back(after ? s.seq.pos : (forward ? std::int64_t(0) : std::int64_t(INT64_MAX)));
    } else {
      const KeyInfo& k = l.keys[std::size_t(s.key)];
      std::string cond = "1";
      if (s.seek == FileHandle::State::Seek::Values) {
        cond = keysetCondition(l, k, k.parts.size(), false, !forward, true, 1);
        params = s.seekValues;
      } else if (s.seek == FileHandle::State::Seek::After) {
        cond = keysetCondition(l, k, k.parts.size(), true, !forward, s.inclusive, 1);
        params = s.seq.values;
        params.push_back(s.seq.pos);
      }
      sql += (k.optional() ? k.predicate + " AND " : std::string()) + cond + " ORDER BY " + keyOrder(l, k, !forward);
    }
    sql += " LIMIT " + std::to_string(limit);
    sqlite3_stmt* st = r.conn->prepare(sql);
    if (!st) return sqlFail(sqlite3_errcode(r.conn->db), r.conn->db, f.name());
    for (std::size_t i = 0; i < params.size(); ++i) bindValue(st, int(i + 1), params[i]);
    int rc = stepRead(st, readWait(f));
    if (!a) {
      if (rc == SQLITE_ROW) {
        takeRow(f, st, s.key);
        sqlite3_reset(st);
        s.seq = s.current;
        s.seek = FileHandle::State::Seek::After;
        s.inclusive = false;
        return succeed();
      }
      if (rc == SQLITE_DONE) return fail(NoRecord, f.name());
      return sqlFail(rc, r.conn->db, f.name());
    }
    a->used = a->idx = 0;
    while (rc == SQLITE_ROW) {
      if (a->records.size() <= a->used) {
        a->records.push_back(l.make());
        a->pos.push_back(0);
        a->rowver.push_back(0);
      }
      readRecord(st, 2, l, a->records[a->used]);
      a->pos[a->used] = sqlite3_column_int64(st, 0);
      a->rowver[a->used] = sqlite3_column_int64(st, 1);
      ++a->used;
      rc = sqlite3_step(st);
    }
    sqlite3_reset(st);
    if (rc != SQLITE_DONE) {
      a->valid = false;
      return sqlFail(rc, r.conn->db, f.name());
    }
    a->valid = true;
    a->forward = forward;
    a->key = s.key;
    a->changes = s.db->changes;
    a->exhausted = a->used < limit;
    if (a->used == 0) return fail(NoRecord, f.name());
  }
  const std::size_t i = a->idx++;
  l.assign(f.record(), a->records[i]);
  s.current = positionOf(f, a->pos[i], s.key);
  s.rowver = a->rowver[i];
  s.watched = s.watchNext;
  s.watchNext = false;
  s.seq = s.current;
  s.seek = FileHandle::State::Seek::After;
  s.inclusive = false;
  return succeed();
}

}  // namespace

// ---- folder ---------------------------------------------------------------------

void setDataFolder(std::string folder) { folderRef() = std::move(folder); }
const std::string& dataFolder() { return folderRef(); }

std::string findInFolder(std::string_view name) {
  std::string n(name);
  for (char& c : n)
    if (c == '\\') c = '/';
  if (!folderRef().empty() && (n.empty() || n[0] != '/')) n = folderRef() + "/" + n;
  return base::resolveName(n);
}

bool exists(std::string_view diskName) {
  struct stat st;
  return ::stat(findInFolder(diskName).c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// ---- handle -------------------------------------------------------------------------

FileHandle::FileHandle(const Layout& layout, void* record) : layout_(&layout), record_(record), name_(layout.diskName) {}

FileHandle::~FileHandle() {
  if (auto& t = txn())
    std::erase_if(t->asRead, [this](const Txn::AsRead& a) { return a.f == this; });
  if (isOpen()) close(*this);
}

void* FileHandle::field(int index) { return static_cast<char*>(record_) + layout_->fields[std::size_t(index)].offset; }
const void* FileHandle::field(int index) const {
  return static_cast<const char*>(record_) + layout_->fields[std::size_t(index)].offset;
}

Route routeOf(FileHandle& f) {
  if (auto& t = txn()) {
    auto it = t->schemas.find(f.st.db.get());
    if (it != t->schemas.end()) return {t->conn, it->second};
  }
  return {&f.st.db->conn, "main"};
}

Database* databaseOf(FileHandle& f) { return f.st.db.get(); }

// ---- open and close ---------------------------------------------------------------

int open(FileHandle& f, int mode) {
  if (f.isOpen()) return fail(AlreadyOpen, f.name());
  int code;
  if (takeFault(FaultOp::Open, f.layout().label, f.name(), &code)) return fail(code, f.name());
  const std::string path = findInFolder(f.name());
  if (!exists(f.name())) return fail(FileNotFound, f.name());
  const int waitMs = readWait(f);
  f.st.busyWaitMs = 0;

  int fd = openLockFile(path);
  if (fd < 0) return fail(FileSystemError, f.name(), {}, errno, std::strerror(errno));
  for (int waited = 0; !takeShareLocks(fd, mode); waited += 100) {
    if (waited >= kDefaultWaitMs) {
      ::close(fd);
      return fail(AccessDenied, f.name());
    }
    pauseForBusy(100);
  }

  std::shared_ptr<Database> db = registry()[path].lock();
  bool fresh = !db;
  if (fresh) {
    db = std::make_shared<Database>();
    db->path = path;
    int rc = openConnection(path, false, &db->conn.db);
    if (rc == SQLITE_OK) rc = setPragmas(db->conn, waitMs);
    if (rc != SQLITE_OK) {
      ::close(fd);
      return sqlFail(rc, db->conn.db, f.name());
    }
  }
  if (int err = checkSchema(db->conn, f.layout(), f.name(), waitMs)) {
    ::close(fd);
    return err;
  }
  if (fresh) registry()[path] = db;
  f.st.db = db;
  f.st.lockFd = fd;
  f.st.mode = mode;
  f.st.key = -1;
  f.st.seek = FileHandle::State::Seek::Start;
  f.st.current = {};
  f.st.watched = f.st.watchNext = false;
  return succeed();
}

int close(FileHandle& f) {
  if (!f.isOpen()) return fail(NotOpen, f.name());
  if (f.st.lockFd >= 0) ::close(f.st.lockFd);
  f.st.lockFd = -1;
  const std::string path = f.st.db->path;
  f.st.db.reset();
  auto it = registry().find(path);
  if (it != registry().end() && it->second.expired()) registry().erase(it);
  f.st.current = {};
  return succeed();
}

int create(FileHandle& f) {
  if (f.isOpen()) return fail(AlreadyOpen, f.name());
  const std::string path = findInFolder(f.name());
  // Replacing a table needs the file unused; adding the table of another
  // record type to an existing file does not.
  bool replacing = exists(f.name());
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
    if (!use->ok()) return fail(AccessDenied, f.name());
  }
  evictPath(path);
  Conn c;
  int rc = openConnection(path, true, &c.db);
  if (rc == SQLITE_OK) rc = setPragmas(c, kDefaultWaitMs);
  if (rc == SQLITE_OK) rc = execWaiting(c, "BEGIN IMMEDIATE", kDefaultWaitMs);
  if (rc == SQLITE_OK) {
    rc = createSchema(c, f.layout());
    if (rc == SQLITE_OK) rc = c.exec("COMMIT");
    if (rc != SQLITE_OK) c.exec("ROLLBACK");
  }
  if (rc != SQLITE_OK) return sqlFail(rc, c.db, f.name());
  // A database already open in this process must see the new table.
  if (auto db = registry()[path].lock()) ++db->changes;
  return succeed();
}

int empty(FileHandle& f) {
  if (!f.isOpen()) return fail(NotOpen, f.name());
  if ((f.st.mode & 0x0F) == ReadOnly) return fail(AccessDenied, f.name());
  // Used by nobody else: our shared "in use" lock becomes exclusive.
  if (!ofdLock(f.st.lockFd, F_WRLCK, InUse)) return fail(AccessDenied, f.name());
  int code = writeOp(f, [&](Route& r) {
    int rc = r.conn->exec("DELETE FROM " + tableSql(f.layout(), r.schema).table);
    return rc == SQLITE_OK ? 0 : sqlFail(rc, r.conn->db, f.name());
  });
  ofdLock(f.st.lockFd, F_RDLCK, InUse);
  noteChange(f);
  f.st.current = {};
  f.st.seek = FileHandle::State::Seek::Start;
  return code ? code : succeed();
}

int remove(std::string_view diskName) {
  if (!exists(diskName)) return fail(FileNotFound, diskName);
  const std::string path = findInFolder(diskName);
  ExclusiveUse use(path);
  if (!use.ok()) return fail(AccessDenied, diskName);
  evictPath(path);
  if (::unlink(path.c_str()) != 0) return fail(FileSystemError, diskName, {}, errno, std::strerror(errno));
  ::unlink((path + "-journal").c_str());
  return succeed();
}

int remove(FileHandle& f) {
  if (f.isOpen()) return fail(AlreadyOpen, f.name());
  return remove(std::string_view(f.name()));
}

int copy(std::string_view source, std::string_view target) {
  if (!exists(source)) return fail(FileNotFound, source);
  const std::string from = findInFolder(source), to = findInFolder(target);
  ExclusiveUse use(to);
  if (!use.ok()) return fail(AccessDenied, target);
  evictPath(to);
  sqlite3* src = nullptr;
  sqlite3* dst = nullptr;
  int rc = sqlite3_open_v2(from.c_str(), &src, SQLITE_OPEN_READONLY, nullptr);
  if (rc == SQLITE_OK) rc = sqlite3_open_v2(to.c_str(), &dst, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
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
    code = sqlFail(rc, src, std::string(source));
  }
  sqlite3_close_v2(src);
  sqlite3_close_v2(dst);
  return code ? code : succeed();
}

int copy(FileHandle& f, std::string_view target) { return copy(std::string_view(f.name()), target); }

int rename(std::string_view from, std::string_view to) {
  if (!exists(from)) return fail(FileNotFound, from);
  if (exists(to)) return fail(AccessDenied, to);
  const std::string a = findInFolder(from), b = findInFolder(to);
  ExclusiveUse use(a);
  if (!use.ok()) return fail(AccessDenied, from);
  evictPath(a);
  if (::rename(a.c_str(), b.c_str()) != 0) return fail(FileSystemError, from, {}, errno, std::strerror(errno));
  ::rename((a + "-journal").c_str(), (b + "-journal").c_str());
  return succeed();
}

int replace(std::string_view target, std::string_view source) {
  const std::string to = findInFolder(target);
  ExclusiveUse use(to);
  if (!use.ok()) return fail(AccessDenied, target);
  evictPath(to);
  base::FileError e = base::copyFile(source, to);
  if (e) return fail(e.code, target, {}, e.systemCode, e.systemText);
  ::unlink((to + "-journal").c_str());
  return succeed();
}

int swapIn(const std::vector<SwapPair>& files) {
  // Every target is held unused for the whole swap, so no station opens one
  // between the check and its rename.
  std::vector<std::unique_ptr<ExclusiveUse>> held;
  std::vector<std::string> targets;
  for (const auto& f : files) {
    targets.push_back(findInFolder(f.target));
    held.push_back(std::make_unique<ExclusiveUse>(targets.back()));
    if (!held.back()->ok()) return fail(AccessDenied, f.target);
  }
  for (std::size_t i = 0; i < files.size(); ++i) {
    evictPath(targets[i]);
    ::unlink((targets[i] + "-journal").c_str());
    if (::rename(files[i].source.c_str(), targets[i].c_str()) != 0)
      return fail(FileSystemError, files[i].target, {}, errno, std::strerror(errno));
  }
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

std::int64_t records(FileHandle& f) {
  if (!f.isOpen()) return fail(NotOpen, f.name()), -1;
  Route r = routeOf(f);
  sqlite3_stmt* st = r.conn->prepare(tableSql(f.layout(), r.schema).count);
  int rc = st ? stepRead(st, kDefaultWaitMs) : sqlite3_errcode(r.conn->db);
  if (rc != SQLITE_ROW) return sqlFail(rc, r.conn->db, f.name()), -1;
  std::int64_t n = sqlite3_column_int64(st, 0);
  sqlite3_reset(st);
  succeed();
  return n;
}

std::int64_t bytes(FileHandle& f) {
  struct stat st;
  if (::stat(findInFolder(f.name()).c_str(), &st) != 0) return fail(FileNotFound, f.name()), -1;
  return std::int64_t(st.st_size);
}

int build(FileHandle& f) {
  const Layout& l = f.layout();
  const std::string path = findInFolder(f.name());
  if (!exists(f.name())) return fail(FileNotFound, f.name());
  evictPath(path);
  Conn c;
  int rc = openConnection(path, false, &c.db);
  if (rc == SQLITE_OK) rc = setPragmas(c, kDefaultWaitMs);
  if (rc == SQLITE_OK) rc = execWaiting(c, "BEGIN IMMEDIATE", kDefaultWaitMs);
  if (rc != SQLITE_OK) return sqlFail(rc, c.db, f.name());
  // Drop every index of the table, then make the declared ones anew.
  std::vector<std::string> names;
  sqlite3_stmt* st = c.prepare("SELECT name FROM sqlite_master WHERE type = 'index' AND tbl_name = ?1 AND sql IS NOT NULL");
  if (st) {
    sqlite3_bind_text(st, 1, l.table.c_str(), -1, SQLITE_TRANSIENT);
    while (sqlite3_step(st) == SQLITE_ROW) names.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
    sqlite3_reset(st);
  }
  std::string s;
  for (auto& n : names) s += "DROP INDEX " + quoteName(n) + ";";
  for (auto& k : l.keys) s += indexSql(l, k, "main") + ";";
  rc = c.exec(s);
  if (rc == SQLITE_OK) {
    sqlite3_stmt* m = c.prepare("INSERT OR REPLACE INTO qv_meta (name, value) VALUES (?1, ?2)");
    std::string n = "keys:" + l.table;
    if (m) {
      sqlite3_bind_text(m, 1, n.c_str(), -1, SQLITE_TRANSIENT);
      sqlite3_bind_text(m, 2, l.keySignature.c_str(), -1, SQLITE_TRANSIENT);
      rc = sqlite3_step(m) == SQLITE_DONE ? SQLITE_OK : sqlite3_errcode(c.db);
      sqlite3_reset(m);
    } else {
      rc = sqlite3_errcode(c.db);
    }
  }
  if (rc == SQLITE_OK) rc = c.exec("COMMIT");
  if (rc != SQLITE_OK) {
    int err = sqlFail(rc, c.db, f.name());
    c.exec("ROLLBACK");
    return err == DuplicateKey ? fail(BadKeyFile, f.name()) : err;
  }
  return succeed();
}

std::string send(FileHandle& f, std::string_view request) {
  std::string r = base::upper(request);
  if (r.rfind("RECOVER=", 0) == 0) {
    int seconds = std::atoi(r.c_str() + 8);
    f.st.busyWaitMs = seconds * 1000;
  } else if (r == "QUICKSCAN=ON") {
    f.st.quickScan = true;
  } else if (r == "QUICKSCAN=OFF") {
    f.st.quickScan = false;
    f.st.ahead.reset();
  }
  return "";
}

void releaseIdleConnections() {
  if (!txn()) txnCache().clear();
}

bool quiescent() {
  if (txn()) return false;
  auto busy = [](sqlite3* db) {
    for (sqlite3_stmt* st = sqlite3_next_stmt(db, nullptr); st; st = sqlite3_next_stmt(db, st))
      if (sqlite3_stmt_busy(st)) return true;
    return false;
  };
  for (auto& [path, weak] : registry())
    if (auto db = weak.lock(); db && busy(db->conn.db)) return false;
  for (auto& [key, tc] : txnCache())
    if (busy(tc->conn.db)) return false;
  return true;
}

// ---- positions ----------------------------------------------------------------------

std::string Position::str() const {
  std::string s = std::to_string(pos) + "|" + std::to_string(key);
  for (auto& v : values) {
    if (auto* i = std::get_if<std::int64_t>(&v))
      s += "|i" + std::to_string(*i);
    else {
      const std::string& t = std::get<std::string>(v);
      s += "|s" + std::to_string(t.size()) + ":" + t;
    }
  }
  return s;
}

Position Position::parse(std::string_view s) {
  Position p;
  std::size_t i = 0;
  auto number = [&]() {
    std::size_t j = i;
    while (j < s.size() && (std::isdigit(static_cast<unsigned char>(s[j])) || s[j] == '-')) ++j;
    long long v = std::atoll(std::string(s.substr(i, j - i)).c_str());
    i = j;
    return v;
  };
  p.pos = number();
  if (i < s.size() && s[i] == '|') ++i;
  p.key = int(number());
  while (i < s.size() && s[i] == '|') {
    ++i;
    if (i >= s.size()) break;
    char tag = s[i++];
    if (tag == 'i') {
      p.values.emplace_back(std::int64_t(number()));
    } else {
      std::size_t n = std::size_t(number());
      ++i;  // ':'
      p.values.emplace_back(std::string(s.substr(i, n)));
      i += n;
    }
  }
  return p;
}

// ---- reading --------------------------------------------------------------------------

int set(FileHandle& f) {
  dropReadAhead(f);
  f.st.key = -1;
  f.st.seek = FileHandle::State::Seek::Start;
  return f.isOpen() ? succeed() : fail(NotOpen, f.name());
}

int set(FileHandle& f, int keyIndex, At at) {
  if (keyIndex < 0 || keyIndex >= int(f.layout().keys.size())) return fail(RecordNotFound, f.name());
  dropReadAhead(f);
  f.st.key = keyIndex;
  if (at == At::Values) {
    f.st.seek = FileHandle::State::Seek::Values;
    f.st.seekValues = keyValues(f.layout(), f.layout().keys[std::size_t(keyIndex)], f.record());
  } else {
    f.st.seek = FileHandle::State::Seek::Start;
  }
  return f.isOpen() ? succeed() : fail(NotOpen, f.name());
}

int set(FileHandle& f, const KeyDecl& key, At at) { return set(f, f.layout().keyIndex(key), at); }

int next(FileHandle& f) { return readSequential(f, true); }
int previous(FileHandle& f) { return readSequential(f, false); }

int get(FileHandle& f, const KeyDecl& key) {
  if (!f.isOpen()) return fail(NotOpen, f.name());
  const Layout& l = f.layout();
  int ki = l.keyIndex(key);
  if (ki < 0) return fail(RecordNotFound, f.name());
  const KeyInfo& k = l.keys[std::size_t(ki)];
  auto values = keyValues(l, k, f.record());
  if (k.optional()) {
    bool blank = true;
    for (auto& p : k.parts) blank = blank && fieldIsBlank(l.fields[std::size_t(p.field)], f.record());
    if (blank) return fail(RecordNotFound, f.name());
  }
  Route r = routeOf(f);
  const TableSql& t = tableSql(l, r.schema);
  std::string sql = "SELECT " + t.columns + " FROM " + t.table + " WHERE ";
  if (k.optional()) sql += k.predicate + " AND ";
  for (std::size_t i = 0; i < k.parts.size(); ++i) sql += partExpr(l, k, i) + " = ?" + std::to_string(i + 1) + " AND ";
  sql += "1 ORDER BY " + keyOrder(l, k, false) + " LIMIT 1";
  sqlite3_stmt* st = r.conn->prepare(sql);
  if (!st) return sqlFail(sqlite3_errcode(r.conn->db), r.conn->db, f.name());
  for (std::size_t i = 0; i < values.size(); ++i) bindValue(st, int(i + 1), values[i]);
  int rc = stepRead(st, readWait(f));
  if (rc == SQLITE_ROW) {
    takeRow(f, st, ki);
    sqlite3_reset(st);
    return succeed();
  }
  if (rc == SQLITE_DONE) return fail(RecordNotFound, f.name());
  return sqlFail(rc, r.conn->db, f.name());
}

int reget(FileHandle& f, const Position& p) {
  if (!f.isOpen()) return fail(NotOpen, f.name());
  Route r = routeOf(f);
  sqlite3_stmt* st = r.conn->prepare(tableSql(f.layout(), r.schema).byPos);
  if (!st) return sqlFail(sqlite3_errcode(r.conn->db), r.conn->db, f.name());
  sqlite3_bind_int64(st, 1, p.pos);
  int rc = stepRead(st, readWait(f));
  if (rc == SQLITE_ROW) {
    takeRow(f, st, p.key < int(f.layout().keys.size()) ? p.key : -1);
    sqlite3_reset(st);
    return succeed();
  }
  if (rc == SQLITE_DONE) return fail(RecordNotFound, f.name());
  return sqlFail(rc, r.conn->db, f.name());
}

int reset(FileHandle& f, const Position& p, bool inclusive) {
  if (!f.isOpen()) return fail(NotOpen, f.name());
  dropReadAhead(f);
  f.st.key = p.key < int(f.layout().keys.size()) ? p.key : -1;
  f.st.seq = p;
  if (f.st.key >= 0 && p.values.size() != f.layout().keys[std::size_t(f.st.key)].parts.size())
    return fail(RecordNotFound, f.name());
  f.st.seek = FileHandle::State::Seek::After;
  f.st.inclusive = inclusive;
  return succeed();
}

Position position(const FileHandle& f) { return f.st.current; }

void watch(FileHandle& f) { f.st.watchNext = true; }

void clear(FileHandle& f) { f.layout().clear(f.record()); }

// ---- writing --------------------------------------------------------------------------

int add(FileHandle& f) {
  if (!f.isOpen()) return fail(NotOpen, f.name());
  int code;
  if (takeFault(FaultOp::Add, f.layout().label, f.name(), &code)) return fail(code, f.name());
  std::int64_t pos = 0;
  code = writeOp(f, [&](Route& r) {
    if (int err = checkUnique(f, r, 0)) return err;
    sqlite3_stmt* st = r.conn->prepare(tableSql(f.layout(), r.schema).insert);
    if (!st) return sqlFail(sqlite3_errcode(r.conn->db), r.conn->db, f.name());
    bindRecord(st, 1, f.layout(), f.record());
    int rc = sqlite3_step(st);
    sqlite3_reset(st);
    sqlite3_clear_bindings(st);
    if (rc != SQLITE_DONE) return sqlFail(rc, r.conn->db, f.name());
    pos = sqlite3_last_insert_rowid(r.conn->db);
    return 0;
  });
  if (code) return code;
  noteChange(f);
  f.st.current = positionOf(f, pos, f.st.key);
  f.st.rowver = 0;
  f.st.watched = false;
  return succeed();
}

int put(FileHandle& f) {
  if (!f.isOpen()) return fail(NotOpen, f.name());
  if (f.st.current.empty()) return fail(NoRecord, f.name());
  int code;
  if (takeFault(FaultOp::Put, f.layout().label, f.name(), &code)) return fail(code, f.name());
  const std::int64_t pos = f.st.current.pos;
  code = writeOp(f, [&](Route& r) {
    if (int err = checkUnique(f, r, pos)) return err;
    const TableSql& t = tableSql(f.layout(), r.schema);
    sqlite3_stmt* st = r.conn->prepare(f.st.watched ? t.updateWatched : t.update);
    if (!st) return sqlFail(sqlite3_errcode(r.conn->db), r.conn->db, f.name());
    int n = bindRecord(st, 1, f.layout(), f.record());
    sqlite3_bind_int64(st, n, pos);
    if (f.st.watched) sqlite3_bind_int64(st, n + 1, f.st.rowver);
    int rc = sqlite3_step(st);
    sqlite3_reset(st);
    sqlite3_clear_bindings(st);
    if (rc != SQLITE_DONE) return sqlFail(rc, r.conn->db, f.name());
    if (sqlite3_changes(r.conn->db) == 0) return fail(f.st.watched ? ChangedByOther : RecordNotFound, f.name());
    return 0;
  });
  if (code) return code;
  noteChange(f);
  ++f.st.rowver;
  f.st.current = positionOf(f, pos, f.st.current.key);
  return succeed();
}

int erase(FileHandle& f) {
  if (!f.isOpen()) return fail(NotOpen, f.name());
  if (f.st.current.empty()) return fail(NoRecord, f.name());
  int code;
  if (takeFault(FaultOp::Delete, f.layout().label, f.name(), &code)) return fail(code, f.name());
  const std::int64_t pos = f.st.current.pos;
  code = writeOp(f, [&](Route& r) {
    sqlite3_stmt* st = r.conn->prepare(tableSql(f.layout(), r.schema).erase);
    if (!st) return sqlFail(sqlite3_errcode(r.conn->db), r.conn->db, f.name());
    sqlite3_bind_int64(st, 1, pos);
    int rc = sqlite3_step(st);
    sqlite3_reset(st);
    if (rc != SQLITE_DONE) return sqlFail(rc, r.conn->db, f.name());
    if (sqlite3_changes(r.conn->db) == 0) return fail(RecordNotFound, f.name());
    return 0;
  });
  if (code) return code;
  noteChange(f);
  f.st.current = {};
  f.st.watched = false;
  return succeed();
}

// ---- transactions ----------------------------------------------------------------------

int begin(const std::vector<FileHandle*>& files, int waitSeconds) {
  if (txn()) return fail(TransactionActive, files.empty() ? "" : files.front()->name());
  if (files.empty()) return fail(NotOpen, "");
  std::vector<std::shared_ptr<Database>> dbs;
  for (FileHandle* f : files) {
    if (!f->isOpen()) return fail(NotOpen, f->name());
    bool seen = false;
    for (auto& d : dbs) seen = seen || d == f->st.db;
    if (!seen) dbs.push_back(f->st.db);
  }
  if (dbs.size() > 11) return fail(TooManyFiles, files.front()->name());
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
      auto tc = std::make_unique<TxnConn>();
      int rc = openConnection(dbs[0]->path, false, &tc->conn.db);
      if (rc == SQLITE_OK) rc = setPragmas(tc->conn, waitSeconds * 1000);
      for (std::size_t i = 1; rc == SQLITE_OK && i < dbs.size(); ++i) {
        sqlite3_stmt* st = nullptr;
        rc = sqlite3_prepare_v2(tc->conn.db, ("ATTACH ?1 AS a" + std::to_string(i)).c_str(), -1, &st, nullptr);
        if (rc == SQLITE_OK) {
          sqlite3_bind_text(st, 1, dbs[i]->path.c_str(), -1, SQLITE_TRANSIENT);
          rc = sqlite3_step(st) == SQLITE_DONE ? SQLITE_OK : sqlite3_errcode(tc->conn.db);
        }
        sqlite3_finalize(st);
        if (rc == SQLITE_OK) rc = tc->conn.exec("PRAGMA a" + std::to_string(i) + ".synchronous=FULL");
      }
      if (rc != SQLITE_OK) return sqlFail(rc, tc->conn.db, t->file);
      for (auto& d : dbs) {
        tc->paths.push_back(d->path);
        tc->ids.push_back(fileId(d->path));
      }
      it = cache.emplace(cacheKey, std::move(tc)).first;
    }
    t->conn = &it->second->conn;
    for (std::size_t i = 0; i < dbs.size(); ++i) t->schemas[dbs[i].get()] = i ? "a" + std::to_string(i) : "main";
  }
  // Wait for other stations' transactions by yielding: no lock is held yet.
  int waited = 0;
  for (;;) {
    int rc = t->conn->exec("BEGIN IMMEDIATE");
    if (rc == SQLITE_OK) break;
    if (((rc & 0xff) != SQLITE_BUSY && (rc & 0xff) != SQLITE_LOCKED) || waited >= waitSeconds * 1000)
      return sqlFail(rc, t->conn->db, t->file);
    pauseForBusy(20);
    waited += 20;
  }
  txn() = std::move(t);
  return succeed();
}

int begin(std::initializer_list<FileHandle*> files, int waitSeconds) {
  return begin(std::vector<FileHandle*>(files), waitSeconds);
}

bool inTransaction() { return txn() != nullptr; }

int rollback() {
  auto& t = txn();
  if (!t) return fail(NoTransaction, "");
  t->conn->exec("ROLLBACK");
  restoreAsRead(*t);
  for (auto& d : t->dbs) ++d->changes;
  t.reset();
  return succeed();
}

int commit() {
  auto& t = txn();
  if (!t) return fail(NoTransaction, "");
  int code;
  for (auto& [label, disk] : t->names) {
    if (takeFault(FaultOp::Commit, label, disk, &code)) {
      std::string file = t->file;
      rollback();
      return fail(code, file);
    }
  }
  int rc;
  for (int w = 0;; w += 2) {
    rc = t->conn->exec("COMMIT");
    if (rc == SQLITE_OK) break;
    if ((rc & 0xff) != SQLITE_BUSY || w >= kCommitWaitMs) break;
    blockingPause(2);
  }
  if (rc != SQLITE_OK) {
    int err = sqlFail(rc, t->conn->db, t->file);
    t->conn->exec("ROLLBACK");
    restoreAsRead(*t);
    for (auto& d : t->dbs) ++d->changes;
    t.reset();
    return err;
  }
  for (auto& d : t->dbs) ++d->changes;
  t.reset();
  return succeed();
}

}  // namespace qv::db
