// Data files: one record buffer per logical thread with its open state and
// position, and the verbs that read and write through it.
//
//   auto& MBR = use<Members2>(t);              // the thread's db::File<Members2>
//   open(MBR);                                 // shared read/write
//   set(MBR, Members2::NameKey);               // start of the name key
//   while (next(MBR) == 0) { ... MBR.LastName ... }   // 33 at the end
//   MBR.LastName = "Smith"; add(MBR);          // 40 names the key in lastError().key
//   watch(MBR); get(MBR, Members2::PRIMARYKEY);  MBR.Active = 1; put(MBR);  // 89 if changed
//   close(MBR);
//
// A File<R> is the record struct R (fields read as MBR.LastName) plus a
// FileHandle. It is the per-thread instance the application keeps in each
// logical thread's store (thread.local<db::File<Members2>>(), which use<R>(t)
// of data/use.h returns, so the layer names no store of its own); everything
// process-wide (the SQLite connection of each data file, the transaction
// connections) lives in the layer and is shared by the instances.
//
// Storage: one SQLite file per data file in the working folder (names found
// without regard to case), one table per record type, one column per field,
// `pos` (never reused) and a row version raised by every put. Rollback
// journal, synchronous=FULL. Share modes are open-file-description locks on a
// side file "<name>-lock".
//
// No statement stays open between two verbs, and no transaction stays open
// after commit or rollback, so a logical thread may be suspended between any
// two calls. A busy file met before any lock is held is waited for by
// yielding (base::cooperativeSleep), never by blocking the GUI thread.
#pragma once
#include <cerrno>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "runtime/db/errors.h"
#include "runtime/db/record.h"

struct sqlite3;
struct sqlite3_file;

namespace qv::db {

// Open modes: access in the low nibble, sharing in the high one, as the
// program writes them (0x42 = read/write, deny none).
enum OpenMode : int {
  ReadOnly = 0x00,
  WriteOnly = 0x01,
  ReadWrite = 0x02,
  DenyAll = 0x10,
  DenyWrite = 0x20,
  DenyRead = 0x30,
  DenyNone = 0x40,
  SharedReadWrite = ReadWrite | DenyNone,
};

// The folder where data files are looked up (default: the working folder).
void setDataFolder(std::string folder);
const std::string& dataFolder();
// Path of `name` in the data folder, matching an existing entry without
// regard to case; the name as given when none exists.
std::string findInFolder(std::string_view name);

// A key value as kept in a position: a number (integers, dates, decimals in
// units of their places) or a text.
using KeyValue = std::variant<std::int64_t, std::string>;

// Where a record is: kept by callers and given back to reget/reset. It holds
// the record's `pos` and its values in the key it was read by, so reading
// can go on from there even when the record has gone.
struct Position {
  std::int64_t pos = 0;           // 0: no record
  int key = -1;                   // key index, -1 = file order
  std::vector<KeyValue> values;
  bool empty() const { return pos == 0; }
  // A printable form and back (the position of a list row kept as text).
  std::string str() const;
  static Position parse(std::string_view s);
  friend bool operator==(const Position&, const Position&) = default;
};

struct Database;     // the process-wide connection of one data file (internal)
struct HandleState;  // the layer's own state of a handle (internal)
class FileHandle {
 public:
  FileHandle(const Layout& layout, void* record);
  ~FileHandle();
  FileHandle(const FileHandle&) = delete;
  FileHandle& operator=(const FileHandle&) = delete;

  const Layout& layout() const { return *layout_; }
  void* record() { return record_; }
  const void* record() const { return record_; }
  // The disk name (the declaration's, or the one given to setName).
  const std::string& name() const { return name_; }
  // Opens another file of the same layout (a copy, an export saved elsewhere).
  void setName(std::string name) { name_ = std::move(name); }
  bool isOpen() const;
  int mode() const;

  // Per-thread use count kept with the instance (the open convention of the
  // application: open when it goes from 0 to 1, close when it returns to 0).
  int useCount = 0;

  // Field access by name for filters, CSV field choice and tests.
  void* field(int index);
  const void* field(int index) const;

 private:
  const Layout* layout_;
  void* record_;
  std::string name_;

 private:
  // The layer's own state of this instance, reached only through the
  // layer's internal header.
  friend HandleState& stateOf(FileHandle& f);
  friend const HandleState& stateOf(const FileHandle& f);
  std::unique_ptr<HandleState> st_;
};

template <class R>
class File : public R, public FileHandle {
 public:
  File() : R(), FileHandle(layoutOf<R>(), static_cast<R*>(this)) {}
  R& buffer() { return *this; }
  const R& buffer() const { return *this; }
};

// ---- open, create, close and whole-file verbs -----------------------------

int open(FileHandle& f, int mode = SharedReadWrite);  // 52 when already open (stays open)
int create(FileHandle& f);   // a new empty file (or table); replaces an unused existing one
int close(FileHandle& f);
int empty(FileHandle& f);    // deletes every record; the file must be open and used by nobody else
int remove(FileHandle& f);   // deletes the file from the disk; must be closed and unused
int remove(std::string_view diskName);
// A consistent copy of the file, its bytes as last committed (the target is
// replaced; it must not be in use).
int copy(FileHandle& f, std::string_view target);
int copy(std::string_view source, std::string_view target);
// The same into the folder the descriptor `folder` holds (opened by the
// caller, never reached by its name again), under `leaf`, replacing what
// has that name; `target` names it in a failure.
int copyInto(std::string_view source, int folder, std::string_view leaf, std::string_view target);
// Copies a data file to `target` and deletes it, holding it unused by anyone
// (every thread and station) from before the copy until the delete is done,
// so that no record can be added between the two and be in neither. Nothing
// is deleted when the file is in use (AccessDenied) or the copy fails.
int copyAndRemove(std::string_view diskName, std::string_view target);
int rename(std::string_view from, std::string_view to);
// Puts a byte copy of `source` (any path, e.g. a file just expanded from a
// backup) in place of data file `target`, which must be unused; the
// target's journal goes with the old file.
int replace(std::string_view target, std::string_view source);
// Moves files made elsewhere on the same disk (a restore's staged files) in
// place of their targets, all in one folder, by renaming, all or none, also
// across a crash: the next open of a file in that folder finishes or undoes
// a move that was cut off. Every target must be absent or a regular file
// and unused by anyone, or nothing moves; a move that fails part-way is
// undone. The error names the target and says what failed (systemText).
// A target's journal goes with the old file.
struct SwapPair {
  std::string target, source;
};
int swapIn(const std::vector<SwapPair>& files);
// Finishes or undoes a move cut off in `folder`; 0 when there was none or
// it is done. Called by every open. A move that can be neither finished nor
// undone with certainty is left as it stands: 90 with systemCode
// kSwapInDoubt and a text that names the restore and what to do (an open
// of one of its files answers so too), until a new move over all of its
// targets takes its place.
int finishSwap(const std::string& folder);
inline constexpr int kSwapInDoubt = EUCLEAN;
// A file another program put in place of an open one (copied over it without
// its table, emptied under a transaction, renamed over it): 90 with this
// systemCode and a text that says so and what to do.
inline constexpr int kReplacedWhileOpen = ESTALE;
// A copy over a file that landed among a commit's own writes, found once the
// commit had returned: 90 with this systemCode; the commit's step may be lost
// and the file damaged, so the file is to be checked (checkDatabase, whole).
inline constexpr int kLandedInCommit = ENOTRECOVERABLE;
// Either of the two: the file is no longer the one the run began on.
inline bool replacedWhileOpen(const FileError& e) {
  return e.code == FileSystemError && (e.systemCode == kReplacedWhileOpen || e.systemCode == kLandedInCommit);
}
// Test seam of the move: it stops right after rename n (0: before the
// first), as if the process were killed there (exitProcess: it ends the
// process), or rename n fails.
struct SwapSeam {
  int stopAfter = -1;
  bool exitProcess = false;
  int failRename = -1;
};
void setSwapSeam(SwapSeam s);
// A data file's bytes read as they stand, for a backup. A database is held
// under SQLite's shared lock while the reader lives (no writer changes a
// file in rollback-journal mode while it is held) and read through SQLite's
// own handle of it, so the bytes are one committed state of the file and
// no other descriptor of this process can drop the lock. A file that is
// not a database is read as its bytes. status(): 0, or 2, 32 (a writer
// kept it for longer than the wait), 90.
class ByteReader {
 public:
  explicit ByteReader(std::string_view diskName);
  ~ByteReader();
  ByteReader(const ByteReader&) = delete;
  ByteReader& operator=(const ByteReader&) = delete;
  int status() const { return status_; }
  bool database() const { return file_ != nullptr; }
  std::uint64_t size() const { return size_; }
  // Up to n bytes at offset (*got of them; 33 at or past the end).
  int read(std::uint64_t offset, unsigned char* p, std::size_t n, std::size_t* got);

 private:
  void close();
  sqlite3* db_ = nullptr;
  sqlite3_file* file_ = nullptr;
  int fd_ = -1;
  int status_ = 0;
  std::uint64_t size_ = 0;
};
// True when the file at path (any path) starts as a database does.
bool isDatabaseFile(const std::string& path);
// SQLite's quick check of a database made elsewhere (a restored copy) before
// it is put in place: 0, or 90 with what is wrong in systemText. With
// `whole`, its full integrity check (every index against its table too).
int checkDatabase(const std::string& path, std::string_view name, bool whole = false);
// True when some instance, here or on another station, has the file open.
bool inUse(std::string_view diskName);
bool exists(std::string_view diskName);
std::int64_t records(FileHandle& f);          // -1 on error
// The records as a base for a pass's percentage: the table's rows counted
// from its smallest tree's cell counts, no row decoded (rows another station
// is still adding among them); for a file larger than a sweep's cache, whose
// pages even that count would read once more for nothing, the highest record
// number, one seek (never fewer than the records, as numbers are never used
// again). -1 on error.
std::int64_t recordsAbout(FileHandle& f);
std::int64_t bytes(FileHandle& f);            // size on disk, for progress in bytes
inline int recordSize(const FileHandle& f) { return f.layout().recordSize; }
int build(FileHandle& f);                     // rebuild every key
// Driver requests: "Recover=N" (wait up to N seconds for a file left locked
// at the next open), "QUICKSCAN=on/off" (a sweep: read ahead when reading in
// order, and keep the pages read, up to 64 MB, until it ends),
// "SCRATCH=on/off" (beginScratch and keepScratch).
// Returns "" (unknown requests are ignored).
std::string send(FileHandle& f, std::string_view request);

// ---- files built from nothing -----------------------------------------------
//
// A file built from nothing (a register made afresh) is thrown away unless
// the build finishes, so its writes need not reach the disk one commit at a
// time: from beginScratch to keepScratch they are one transaction, on a
// connection of the handle's own, which its logical thread may hold while
// it waits. Meanwhile nobody else reads the file: it is locked against every
// other handle, thread and station (their reads wait and then fail with 32),
// and exists() and open() do not see it. It is marked unfinished on the disk
// until it is kept, so a build cut off by a crash or a kill is never taken
// for a finished file: it is removed once nobody uses it. The file goes in
// no transaction while it is built (56); closing the handle, or dropScratch,
// takes the writes back.
int beginScratch(FileHandle& f);
// Commits the build, syncs the file and unmarks it: 0, or the error (the
// build then went back, as dropScratch does).
int keepScratch(FileHandle& f);
int dropScratch(FileHandle& f);
bool building(const FileHandle& f);

// ---- positioning and reading ------------------------------------------------

enum class At { Start, Values };
// Reading in file order (the order records were added) from the start.
int set(FileHandle& f);
// Reading by key: from its start (next reads the first record, previous the
// last), or from the key values in the buffer (next reads the first record
// at or after them, previous the last at or before them).
int set(FileHandle& f, const KeyDecl& key, At at = At::Start);
int set(FileHandle& f, int keyIndex, At at = At::Start);
int next(FileHandle& f);       // 33 past the end
int previous(FileHandle& f);   // 33 before the start
// The record whose key parts equal the buffer's; 35 when none.
int get(FileHandle& f, const KeyDecl& key);
// Whether the buffer's value of `key` is held by a record other than the one
// at `own` (empty: any record), as a write would find it: 40 when it is,
// 0 when not (a blank value of an optional key never is), or a read error.
// Nothing is read into the buffer.
int duplicate(FileHandle& f, const KeyDecl& key, const Position& own = {});
// Every part of the key in the buffer is blank or zero (an optional key
// leaves such a record out).
bool blankKey(const FileHandle& f, const KeyDecl& key);
// Whether two texts are one value of a text part of `key` as its index
// compares them: ASCII letters alike in either case unless the key is
// CaseSensitive, trailing blanks not counted (texts are stored without
// them). A name looked up in memory agrees so with the key that keeps it.
bool sameKeyText(const KeyDecl& key, std::string_view a, std::string_view b);
// The record at a kept position (its pos); 35 when it is gone.
int reget(FileHandle& f, const Position& p);
// A record as a read left it (the buffer, where the record is, its row
// version), kept so that it can be made the record last read again without
// reading its row: a list reads its selected record to find its place in a
// new order and then selects that row. Only while the file's change count
// stands, so nothing written meanwhile is hidden.
class ReadCopy {
 public:
  ReadCopy() = default;
  ~ReadCopy() { drop(); }
  ReadCopy(const ReadCopy&) = delete;
  ReadCopy& operator=(const ReadCopy&) = delete;
  // Keeps the record f's last read (a get, reget or next) left in the buffer.
  void take(FileHandle& f);
  void drop();
  // Makes the kept record f's last one read again, buffer and all, as a
  // reget of `at` would: false, with nothing done, when the copy is not that
  // read of f or the file changed since it was taken. The copy is used up.
  bool restore(FileHandle& f, const Position& at);
  // The same inside a later read span, for a copy taken inside one: while
  // nothing was committed to the file since, by this process or any other
  // (the data version the span's lock found says so), the record is as
  // stored. `at` names the same record (its pos) as a read of f in the span
  // now holding it gave it, in any key: it becomes the position. The copy
  // stays, for the next span.
  bool restoreInSpan(FileHandle& f, const Position& at);
  // The kept record itself while restoreInSpan(f, at) would restore it,
  // without loading it; null otherwise.
  const void* inSpan(FileHandle& f, const Position& at) const;

 private:
  void put(FileHandle& f, const Position& at);
  FileHandle* file_ = nullptr;
  void* record_ = nullptr;
  Position current_;
  std::int64_t rowver_ = 0;
  std::uint64_t changes_ = 0;
  std::uint64_t span_ = 0;  // the read span it was taken in (0: none)
  // Taken inside a span: its file's connection and data version then.
  std::weak_ptr<Database> database_;
  unsigned version_ = 0;
};
// Reading goes on from a kept position: next reads the record after it in
// the position's key (the record itself when `inclusive`).
int reset(FileHandle& f, const Position& p, bool inclusive = true);
Position position(const FileHandle& f);
// The next record read is watched: a put of it fails with 89 when another
// station or thread changed it since.
void watch(FileHandle& f);
// The record last read is under watch (a put of it tells when it changed).
bool watched(const FileHandle& f);
void clear(FileHandle& f);  // blank buffer: numbers 0, texts blank

// ---- writing ----------------------------------------------------------------

int add(FileHandle& f);
int put(FileHandle& f);     // the record last read or added
int erase(FileHandle& f);   // deletes the record last read ("delete")
// Deletes every record still marked unsaved (records entry forms added and
// never saved: a station cut off with the form open), each read into the
// buffer first and `erased` called once it is gone, so that the caller can
// name it. At once for a file that keeps no unsaved records.
int eraseUnsaved(FileHandle& f, const std::function<void()>& erased);
// From now on the handle's adds mark their records unsaved (true) or not;
// nothing for a file that keeps no unsaved records. An entry form adds its
// primed record marked, and its save (any put) takes the mark away.
void markUnsaved(FileHandle& f, bool unsaved);

// ---- transactions -----------------------------------------------------------

// Begins a transaction over the open files (at most 10), waiting up to
// `waitSeconds` for other stations' transactions. One at a time per process
// (logical threads never yield inside one).
int begin(std::initializer_list<FileHandle*> files, int waitSeconds = 2);
int begin(const std::vector<FileHandle*>& files, int waitSeconds = 2);
// A rollback, and a commit that fails (which rolls back), also put every
// handle written in the transaction back on the record it named before its
// first write there, with that record's version and watch: the writes are
// undone, so a later put or delete of the record goes through as before.
int commit();
int rollback();
bool inTransaction();
// For tests: called with the transaction's file once its COMMIT has returned
// and before the files are looked at again (another program's bytes landing
// at the end of the commit's own writes).
std::function<void(const std::string&)>& afterCommitSeam();
// The bytes the open transaction's rollback journals hold so far, over all
// its files: a page's first change in the transaction puts its old content
// there, so this grows with the pages the commit will write back and sync
// (0 with no transaction, or before its first change).
std::int64_t changedBytes();

// Whether the open transaction's changed pages come near what it keeps in
// memory: past that, SQLite writes them into the file before the commit,
// which shuts every other station's reads out until the commit is done.
bool changesNearSpill();
// The serial of the open transaction, distinct for every begin (0: none).
std::uint64_t transactionSerial();

// A transaction kept open over its owner's waits: a pass keeps its writes in
// one transaction from tick to tick for as long as nobody needs its files.
// While it is kept its owner (an opaque token: the pass's logical thread)
// may wait with it open; before any other logical thread of the process
// runs, commitKeptUnless commits it on the owner's behalf, so that no thread
// ever meets another's open transaction, and leaves the outcome for the
// owner (takeKeptOutcome). Kept until its commit or rollback.
void keepOpen(const void* owner);
const void* keptFor();  // nullptr when none is kept
// Commits the kept transaction unless `running` owns it.
void commitKeptUnless(const void* running);
// The code and error of the owner's kept transaction that was committed
// while it waited (code 0: committed), taken once; nothing when none was.
std::optional<FileError> takeKeptOutcome(const void* owner);
// Another station, or another handle of this process, is waiting to write
// one of the open transaction's files: it holds the file's Waiting byte
// (see the fair turns of the layer). Two system calls a file.
bool othersWaiting();

// Closes every cached connection that no file uses (tests, before a restore).
void releaseIdleConnections();

// True when no statement of the layer is stepping and no transaction is
// open: what must hold whenever a logical thread is suspended.
bool quiescent();

}  // namespace qv::db
