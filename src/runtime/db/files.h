// Internals of the file verbs shared by their sources: waits, share locks,
// the connection registry, the running transaction, schema checks and the
// helpers of reading and writing.
#pragma once
#include <sys/stat.h>
#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "runtime/base/presence.h"
#include "runtime/db/door.h"
#include "runtime/db/internal.h"

namespace qv::db {

std::string quoteName(std::string_view name);  // layout.cpp

inline constexpr int kDefaultWaitMs = 2000;  // busy files and share conflicts
inline constexpr int kCommitWaitMs = 2000;   // blocking wait for the commit's upgrade

std::string& folderRef();
void blockingPause(int ms);

// ---- open-file-description locks on the side file --------------------------

enum LockByte { InUse = 0, WriteAccess = 1, DenyWriteByte = 2, DenyReadByte = 3, Guard = 4, Waiting = 5, Turn = 6 };

bool ofdLock(int fd, short type, int byte);
// True when anyone (another description) holds byte.
bool heldByOthers(int fd, int byte);
std::string lockPath(const std::string& dataPath);
int openLockFile(const std::string& dataPath);
// Takes the locks of an open in `mode`; false when the file's present users
// exclude it.
bool takeShareLocks(int fd, int mode);

// Fair turns. SQLite lets a reader in only between a writer's commits, and
// a writer only between its transactions; a station that writes without a
// pause (a pass, tick after tick) leaves gaps a polling station may miss
// again and again. A station that met the file busy (a first open, a
// write about to begin) holds the Waiting byte (shared) while it waits; a
// writer about to begin a transaction lets such a station in first, for
// at most kTurnMs, so the waiting station gets its turn within its usual
// wait, and a writer that nobody waits for never pauses between its
// transactions.
//
// A waiting station also holds the Turn byte (shared), taken before the
// Waiting byte and kept until the write it waited for has ended (a single
// write's commit; a transaction's begin, since a transaction may be kept
// open for long), so that the writer letting it in can wait for exactly
// that end: one lock request that blocks, for at most kTurnBlockMs at a
// time, where looking again every few milliseconds would wake it (and, on
// a busy machine, queue it for a processor) many times over each turn. It waits so only when it
// holds no lock of SQLite's (the waiter needs the file whole to commit) and
// no turn of its own process is held (a waiter of the program's own may
// need this thread to take its turn); otherwise it looks every step.
inline constexpr int kTurnMs = 1000;
// Both sides look every few milliseconds: a pass commits as soon as a
// station waits, and each look the two miss is time the pass stands idle.
inline constexpr int kTurnStepMs = 4;
// The longest a writer letting others in blocks the thread at once.
inline constexpr int kTurnBlockMs = 50;
// What a writer leaves a station it let in, once its turn is over, to write
// again.
inline constexpr int kRetryMomentMs = 2;
void giveWaitersTheirTurn(int lockFd);
// Blocks until nobody holds the Turn byte of lockFd, for at most ms: false
// when the time ran out first or the wait could not be made.
bool turnsEnded(int lockFd, int ms);
// The waiting side of it: holds the Turn and Waiting bytes of each side file
// from its making; begun() lets the Waiting byte go once the wait is over,
// and the Turn byte goes with it at its end (the end of the write).
class WaitingTurn {
 public:
  explicit WaitingTurn(std::vector<int> lockFds);
  ~WaitingTurn();
  WaitingTurn(const WaitingTurn&) = delete;
  WaitingTurn& operator=(const WaitingTurn&) = delete;
  void begun();
  // How many of this process's turns are held just now.
  static int held();

 private:
  std::vector<int> fds_;
  bool waiting_ = true;
};
// BEGIN IMMEDIATE on c, for the files whose side files are lockFds: those
// waiting for them are let in first, then other stations' transactions
// are waited for by yielding in kTurnStepMs steps, for at most waitMs, holding
// the files' Waiting byte after the first try. The last SQLite result. A
// write begun after a wait leaves its turn in `turn`, to be let go when the
// write has ended.
int beginWriting(Conn& c, const std::vector<int>& lockFds, int waitMs, std::unique_ptr<WaitingTurn>& turn);

// Holds a file unused by anyone else for a whole-file operation.
struct ExclusiveUse {
  int fd = -1;
  int openError = 0;  // errno when the lock file could not be opened
  explicit ExclusiveUse(const std::string& path);
  ~ExclusiveUse();
  ExclusiveUse(const ExclusiveUse&) = delete;
  ExclusiveUse& operator=(const ExclusiveUse&) = delete;
  bool ok() const { return fd >= 0; }
  // The failure for `file` when it is not ok: what stands at the lock file's
  // name (a link, a pipe, a folder), or 5 when the file is in use.
  int refused(std::string_view file) const;
};
// The lock file of `file` could not be opened (errno err): 90, naming it.
int lockFileRefused(int err, std::string_view file);

// ---- connections ------------------------------------------------------------

std::map<std::string, std::weak_ptr<Database>>& registry();

struct FileId {
  dev_t dev = 0;
  ino_t ino = 0;
  bool operator==(const FileId&) const = default;
};
FileId fileId(const std::string& path);

// A cached connection for transactions over several files.
struct TxnConn {
  Conn conn;
  std::vector<std::string> paths;
  std::vector<FileId> ids;
};
std::map<std::string, std::unique_ptr<TxnConn>>& txnCache();

// Forgets every cached connection on `path` (the running transaction's
// excepted), before the file is replaced or removed.
void evictPath(const std::string& path);

// The database this process has open on `path`, the connection of a file
// closed a moment ago included: nullptr when there is none, or when the file
// on disk is no longer the one it opened (replaced or removed since).
std::shared_ptr<Database> openDatabase(const std::string& path);
// Keeps the connection of a file no handle uses any more for the next open.
void keepIdle(std::shared_ptr<Database> db);
// Notes the file as it stands on disk now as seen (Database::seenAs): at an
// open, and after each commit of this process to it.
void noteOnDisk(Database& d);
// Once each time the event loop has turned, before the file is read or
// written outside a transaction or read span: when the file on disk is no
// longer as seen, changed by another program, the connection drops what it
// holds of the file (see connections.cpp) and the file's change count moves.
void lookOnDisk(Database& d);
// Any change to the file from now on shows in its times (on a local disk,
// its last change long enough ago).
bool settledOnDisk(const Database& d);
// The kernel's notices of changes to files of a local disk (diskwatch.cpp).
// watchOnDisk arms the file at `path` (and its folder): a notice of any
// change from now on marks it touched. False when it cannot be watched.
bool watchOnDisk(const std::string& path);
// Whether a notice came for the file since it was last armed or asked
// about (always true for a file not watched), reading the notices once each
// time the event loop turns; the mark is cleared as it is asked, so ask
// before the stat that answers it.
bool touchedOnDisk(const std::string& path);
void releaseIdleDatabases();
int openConnection(const std::string& path, bool createIt, sqlite3** out);
// The journal beside the data file at `path`, when there is one, is a
// plain file: SQLite would open a pipe there and wait on it for ever, and
// play a link's target back into the file. 0, or the refusal (90, naming the
// journal) failed for `file`.
int refuseOddJournal(const std::string& path, std::string_view file);
// A new file is made whole under a name of its own beside its place
// ("<name>-making<random>", made as base::makeFresh makes every new file:
// never through a link planted beside it) and then renamed into it
// (moveIntoPlace), so that a program killed part-way leaves nothing under
// the file's own name: a file of no bytes there would read as damaged.
// Leftovers of killed makers are dropped by the next maker, which holds the
// file's exclusive use meanwhile. makeMaking gives the new file's path, or
// an empty one with errno.
std::string makeMaking(const std::string& path, unsigned mode, int* fd = nullptr);
void dropMaking(const std::string& path);
// Renames the made file into place unless another station made the file
// meanwhile (then the made one is dropped); a system error code or 0. The
// caller holds the file's exclusive use, which every maker takes.
int moveIntoPlace(const std::string& making, const std::string& path);
// Runs a statement that needs a read lock, yielding while the file is busy.
int execWaiting(Conn& c, const std::string& sql, int waitMs);
int setPragmas(Conn& c, int waitMs);
// The changed pages a transaction keeps in memory before it writes them
// into the file ahead of its commit (SQLite's cache_spill).
inline constexpr int kSpillPages = 16384;

// ---- journals left by crashes -----------------------------------------------

// The commit journal of several files that a rollback journal names ("" when
// it names none).
std::string commitJournalOf(const std::string& journal);
// 0, or 90 when the file's hot journal belongs to a transaction over
// several files whose commit journal lies in another folder (the data folder
// seen under another path): recovering this file alone would tear it.
int checkCommitJournal(const std::string& path, std::string_view file);
// Removes the commit journals named after `path` that no journal names any
// longer, once no connection is writing the file.
void removeStaleCommitJournals(const std::string& path);

// finishSwap for the folder of a data file's path (swap.cpp).
int finishSwapFor(const std::string& path);

// Deletes the file at `path`, which the caller holds unused by anyone.
int removeHeld(const std::string& path, std::string_view diskName);

// ---- files built from nothing (scratch.cpp) ---------------------------------

// The builders' connections of this process, for the check that nothing
// else is left open while a logical thread waits.
std::vector<std::weak_ptr<Database>>& scratchDatabases();
// True when the file at path is marked unfinished: being built, or left
// by a builder that is gone, in which case it is removed once nobody uses it.
bool unfinished(const std::string& path);
// exists() for a name already found in the folder (findInFolder): its path.
bool existsAt(const std::string& path);
// Drops the mark of a file that is gone.
void forgetUnfinished(const std::string& path);
// Marks a file made for a build (not in place yet) unfinished, seen by
// this process until its build begins; 0 or errno.
int markBorn(const std::string& path);
// create(), the new file marked by markBorn before it takes its name when
// `forBuild`.
int createFile(FileHandle& f, bool forBuild);

// ---- the current transaction ----------------------------------------------

// A file of a write as it stood on disk when the write began (commitcheck.cpp).
struct DiskMark {
  FileId id;
  std::int64_t size = -1, counter = -1;
  bool operator==(const DiskMark&) const = default;
};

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
  // Each file's schema and path, as it stood on disk when the transaction began.
  std::vector<std::pair<std::string, std::string>> disk;
  std::vector<DiskMark> marks;
  // The files' side files, for their Waiting byte; distinct for every
  // begin; kept open over this owner's waits (keepOpen).
  std::vector<int> lockFds;
  std::uint64_t serial = 0;
  const void* keptFor = nullptr;
  // The first file's page size, read at the first look at the changed
  // pages (a pass looks every few milliseconds; the size stands while the
  // transaction holds the file).
  std::int64_t pageSize = 0;
};
std::unique_ptr<Txn>& txn();
Conn* txnConn();
void rememberAsRead(FileHandle& f);
void restoreAsRead(Txn& t);

// ---- schema -----------------------------------------------------------------

std::string indexSql(const Layout& l, const KeyInfo& k, const std::string& schema);
// The layer's own indexes of a file, beside its keys, each made where it is
// missing: one entry a row under a constant (`rowsIndexName`), from which
// SQLite counts the table's rows reading a page for some hundreds of rows
// rather than the table's own pages (a key may leave records out, so its
// index cannot count them), and in a file that keeps unsaved rows those
// rows' own (Layout::unsavedIndex). A row's change never touches either:
// only an add, a delete or an unsaved add does. A file made before them
// stands without them until its keys are next built (or, for the member
// file, a lone start makes them); its rows are then counted from the
// table's pages.
std::string rowsIndexName(const Layout& l);
std::vector<std::string> sideIndexSql(const Layout& l, const std::string& schema);
// Makes those indexes in a file of this layout that lacks them (one made
// before them), in a write of its own: 0, or the layer's error. Nothing to
// do for a file that holds them already.
int keepSideIndexes(FileHandle& f);
int createSchema(Conn& c, const Layout& l);
// SQLite's code as the layer's, where corruption met reading the schema or
// the table is told as a damaged file (90), which rebuilding keys cannot mend.
int schemaFail(int rc, sqlite3* db, const std::string& file);
// Checks that the file holds this layout's table with its keys.
int checkSchema(Conn& c, const Layout& l, const std::string& file, int waitMs);
// The same, once for each layout until the file's schema changes.
int checkSchema(Database& d, const Layout& l, const std::string& file, int waitMs);

// ---- single writes ----------------------------------------------------------

// A station without the right to write in its folder (base/presence.h:
// its place taken, or not yet proven) writes nothing there: 90 with the
// reason `why` gives.
int refusedForLocks(const std::string& file, const std::string& why);
// The reason given when the file open was replaced by another program.
std::string replacedText(const std::string& file);
inline int locksRefused(const std::string& file) {
  const std::string why = base::writeRefusal(false);
  return why.empty() ? 0 : refusedForLocks(file, why);
}

// Puts the write gate (writegate.cpp) in front of SQLite's own file system
// layer, once, before the first connection opens.
void installWriteGate();
// Every connection to a data file is opened here, through the door
// (writegate.cpp): flags as sqlite3_open_v2's. Its statements run under the
// statement bound.
int openThroughDoor(const std::string& path, int flags, sqlite3** out);
// Someone besides the statement bound who sees each statement of a connection
// opened through the door as it begins (tests count what a verb asks SQLite);
// nullptr to stop. SQLite keeps one trace a connection, which is the bound's.
using StatementWatch = void (*)(sqlite3_stmt*);
void watchStatements(sqlite3* conn, StatementWatch watch);
// Whether `path` names a file beneath the held data folder (or the folder
// this thread holds besides it: FolderHeldHere), its folder found by text
// or, for another path to it, by device and inode: then `dir` is the held
// folder's descriptor and `rel` the name beneath it, which is all that is
// ever used of the path.
bool inHeldFolder(std::string_view path, int& dir, std::string& rel);
// A name beneath the held folder as the door reaches it: the folder it lies
// in, opened without a link in any part, and its last part. error() is
// EXDEV for a name outside the held folder, errno when its folder could not
// be reached; each call answers as its system call does.
class InFolder {
 public:
  explicit InFolder(std::string_view path);
  ~InFolder();
  InFolder(const InFolder&) = delete;
  InFolder& operator=(const InFolder&) = delete;
  bool ok() const { return err_ == 0; }
  int error() const { return err_; }
  int dir() const { return dir_; }
  const std::string& leaf() const { return leaf_; }
  int stat(struct stat& st) const;  // no link followed
  int open(int flags, unsigned mode = 0) const;  // base::openBeneath
  int access(int how) const;        // no link followed
  int unlink() const;

 private:
  int dir_ = -1;
  bool owned_ = false;
  int err_ = 0;
  std::string leaf_;
};
// A folder held by descriptor (a restore's destination) through which this
// thread's connections may reach files, for the object's life.
class FolderHeldHere {
 public:
  FolderHeldHere(int fd, std::string path);
  ~FolderHeldHere();
  FolderHeldHere(const FolderHeldHere&) = delete;
  FolderHeldHere& operator=(const FolderHeldHere&) = delete;

 private:
  int before_;
  std::string beforePath_;
};
// A commit journal's name as SQLite makes it: <first file>-mj<hex>.
bool isCommitJournalName(std::string_view leaf);
// The folder held by dir, opened to be synced; -1 with errno.
int openFolderForSync(int dir);
// What SQLite's open of a file (a journal above all) last refused on this
// thread, taken once: the file's name and why (ELOOP for a link, EINVAL for
// anything but a plain file); errorCode 0 when nothing was refused.
struct RefusedOpen {
  std::string name;
  int errorCode = 0;
};
RefusedOpen takeRefusedOpen();
// The words of such a refusal, naming the file.
std::string oddFileText(const std::string& name, int err);
// A link, pipe, device or folder at the data file's name: 90 naming it, or 0.
int refuseOddFile(const std::string& path, std::string_view file);
// 0 when the data file is there as a plain file; else that refusal, or 2.
int plainFileThere(std::string_view diskName);
// Each (schema, path) of the connection as it stands on disk now.
std::vector<DiskMark> noteDisk(sqlite3* db, const std::vector<std::pair<std::string, std::string>>& schemaPaths);
// Before a commit writes: 0, or 90 when this station's place in the folder
// was taken (or it was paused too long), or when a file was changed on
// disk since it was noted (copied over, emptied, cut short, replaced).
int refusedAtCommit(sqlite3* db, const std::vector<std::pair<std::string, std::string>>& schemaPaths,
                    const std::vector<DiskMark>& noted, const std::string& file);

// Runs body inside the caller's transaction, or inside a short one of its
// own on the file's connection.
template <class Body>
int writeOp(FileHandle& f, Body body) {
  if ((stateOf(f).mode & 0x0F) == ReadOnly) return fail(AccessDenied, f.name());
  if (int err = locksRefused(f.name())) return err;
  Route r = routeOf(f);
  if (txn() && r.conn == txn()->conn) {
    rememberAsRead(f);
    return body(r);
  }
  // A file being built writes inside the build's own transaction.
  if (stateOf(f).db->scratch) return body(r);
  Conn& c = *r.conn;
  // A turn waited for is kept until the commit (or rollback) below is over.
  std::unique_ptr<WaitingTurn> turn;
  int rc = beginWriting(c, {stateOf(f).lockFd}, kDefaultWaitMs, turn);
  if (rc != SQLITE_OK) return sqlFail(rc, c.db, f.name());
  const std::vector<std::pair<std::string, std::string>> disk{{"main", stateOf(f).db->path}};
  const std::vector<DiskMark> marks = noteDisk(c.db, disk);
  int code = body(r);
  if (code == 0) code = refusedAtCommit(c.db, disk, marks, f.name());
  if (code != 0) {
    c.exec("ROLLBACK");
    return code;
  }
  // Only other processes' brief reads can hold the upgrade up: wait for
  // them without yielding, since the write lock is held.
  for (int w = 0;; w += 2) {
    rc = c.execKept("COMMIT");
    if (rc == SQLITE_OK) {
      noteOnDisk(*stateOf(f).db);
      return 0;
    }
    if ((rc & 0xff) != SQLITE_BUSY || w >= kCommitWaitMs) break;
    blockingPause(2);
  }
  int err = sqlFail(rc, c.db, f.name());
  c.exec("ROLLBACK");
  return err;
}

void noteChange(FileHandle& f);
Position positionOf(const FileHandle& f, std::int64_t pos, int key);
// Reads one row of a SELECT of TableSql::columns into the buffer.
void takeRow(FileHandle& f, sqlite3_stmt* st, int key);
int readWait(const FileHandle& f);

// ---- reading ------------------------------------------------------------------

void dropReadAhead(FileHandle& f);
int readSequential(FileHandle& f, bool forward);

}  // namespace qv::db
