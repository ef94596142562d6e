// Internals shared by the record layer's sources: connections, statements,
// SQL of a layout, encoding of records into columns and back.
#pragma once
#include <sqlite3.h>

#include <cstdint>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <tuple>
#include <unordered_map>
#include <vector>

#include "runtime/db/file.h"
#include "runtime/db/metpositions.h"

namespace qv::db {

// A statement cache on one connection.
struct Conn {
  sqlite3* db = nullptr;
  // By their text; a page statement's text is long and shares its start with
  // the others of its table, so it is hashed once rather than compared often.
  std::unordered_map<std::string, sqlite3_stmt*> stmts;
  // A put's UPDATE by its table's SQL, whether it is watched and the fields
  // it sets: a pass writing the same fields of many records makes it once.
  std::map<std::tuple<const void*, bool, std::vector<int>>, sqlite3_stmt*> updates;
  // The one of them a put used last, found again without a look-up: a pass
  // writes the same fields record after record.
  struct LastUpdate {
    const void* table = nullptr;
    bool watched = false;
    std::vector<int> changed;
    sqlite3_stmt* st = nullptr;
  } lastUpdate;
  // Never the same for two connections of the process: a statement kept
  // with it stands while the connection that made it does.
  const std::uint64_t serial = nextSerial();
  static std::uint64_t nextSerial() {
    static std::uint64_t n = 0;
    return ++n;
  }
  ~Conn();
  sqlite3_stmt* prepare(const std::string& sql);  // nullptr on failure
  int exec(const std::string& sql);               // SQLite result code
  // A statement of its own run often (BEGIN IMMEDIATE, COMMIT), prepared
  // once and stepped to its end: the SQLite result code, as exec gives it.
  int execKept(const std::string& sql);
  // One statement, stepped to its end (a text holding more than one, as a
  // name read from a file could make it, is refused). SQLite's result code.
  int execOne(const std::string& sql);
};

struct Database {
  std::string path;
  Conn conn;
  std::uint64_t changes = 0;  // raised by every write through this process
  // The keys the end of a walk found whole (walkEnded), each by its index
  // name with `changes` and the header's change counter then: while neither
  // moved, a walk of the key that ends is the end.
  std::map<std::string, std::pair<std::uint64_t, std::int64_t>> keysWhole;
  // The keys whose index entries met the rows they take (keyKnownWhole),
  // by index name, with `changes`, the header's change counter and the
  // connection's data version then. A write of this process keeps them so
  // (noteChange): SQLite keeps every index in step with the rows it writes.
  // While the data version stands, no other connection committed: the
  // counter moved by this connection's own writes alone.
  struct KeyCounted {
    std::uint64_t changes = 0;
    std::int64_t counter = 0;
    unsigned version = 0;
  };
  std::map<std::string, KeyCounted> keysCounted;
  // The rows of the ranges whose walks ended since the file last changed
  // (at `rangesAt`: `changes` and the header's change counter), counted from
  // the table, by the key's index name and the range with its values.
  std::pair<std::uint64_t, std::int64_t> rangesAt{};
  std::map<std::string, std::map<std::string, std::int64_t>> rangesCounted;
  // The values of a key's first part, one for each row its ranges of one
  // value take, sorted, made at `rangesAt` (walkEnded): by the key's index
  // name and the ranges' other conditions.
  std::map<std::string, std::vector<std::int64_t>> valueCounts;
  // The first half of a key's whole-check (walkEnded): what the pass over
  // the table found, by the key's index name, with `changes` and the data
  // version its read lock saw (0: none).
  struct HalfFound {
    std::uint64_t changes = 0;
    unsigned version = 0;
    std::int64_t rows = 0;
    std::uint64_t sum = 0;
  };
  std::map<std::string, HalfFound> keysHalfFound;
  // Counts of the file's rows (countWhileUnchanged) by their statement, each
  // with `changes` and the header's change counter when it was made.
  struct Counted {
    std::uint64_t changes = 0;
    std::int64_t counter = 0, rows = 0;
  };
  std::map<std::string, Counted> counts;
  // The header's change counter as last read (changes.cpp). While a read
  // span holds the file's lock no other connection can commit: the counter
  // read once holds until the span ends.
  std::int64_t changeCounter = 0;
  bool spanHeld = false, counterReadInSpan = false;
  // The event's turn (base::eventTurn) in which the counter was last read
  // from the file (0: none), and `changes` then.
  std::uint64_t counterTurn = 0, counterChanges = 0;
  // The read span holding the file now, numbered across the process (0: none).
  std::uint64_t spanSerial = 0;
  // The layouts whose schema was found in order, each with the file's schema
  // cookie at the time: an open finds them unchanged without reading the
  // schema again.
  std::map<std::string, std::int64_t> checked;
  // A file being built from nothing (beginScratch): this connection is its
  // builder's own and holds the build's one write transaction.
  bool scratch = false;
  // The file as it stood on disk (size, times, inode) when this process last
  // knew of every change to it: at the open, after each commit of its own,
  // at each look (lookOnDisk) and when its last handle closed. A kept
  // connection is taken back only while the file still stands so.
  std::vector<std::int64_t> seenAs;
  // base::loopTurns() at the last look, and at the last that found the file
  // as seen.
  std::uint64_t lookedAt = 0, quietAt = 0;
  // The change counter was read since seenAs was noted, at a moment when
  // the file's last change lay so far back that any later change shows in
  // its times (settledAt, connections.cpp): while it stands as seen, the
  // counter read stands too.
  bool counterSinceSeen = false;
  // The file as this process's last commit left it: its device, inode and
  // header change counter (-1: none since open). The same file found with
  // a smaller counter at a later begin was copied over by another program.
  std::uint64_t writtenDev = 0, writtenIno = 0;
  std::int64_t writtenCounter = -1;
  // A file system of this machine's own disks, whose clock stamps the times.
  bool localDisk = false;
  // When its times were last read (CLOCK_MONOTONIC_COARSE, nanoseconds).
  std::int64_t statAt = 0;
  // Handles reading the file in one sweep now (QUICKSCAN), and SQLite's
  // page cache size (cache_size) before the first of them began.
  int sweeps = 0;
  std::int64_t cacheBeforeSweep = 0;
};

// The page cache a file's connection keeps while a handle reads the file
// in one sweep (KiB; beginSweep, file.cpp).
inline constexpr std::int64_t kSweepCacheKiB = 64 * 1024;
// The page cache of every connection (SQLite's own is 2 MB).
inline constexpr std::int64_t kKeptCacheKiB = 32 * 1024;

// The layer's own state of one handle: its connection, share locks and
// reading position.
struct HandleState {
  std::shared_ptr<Database> db;
  int mode = 0;
  int lockFd = -1;
  // Sequential reading.
  int key = -1;                  // key of the last set, -1 = file order
  enum class Seek { Start, Values, After } seek = Seek::Start;
  std::vector<KeyValue> seekValues;  // Values: where reading starts
  Position seq;                  // After: the record reading goes on from
  bool inclusive = false;        // After: seq itself is read first
  // A reading from the start of the file or a key, from key values or
  // from a kept position: where it began (walkSeek; Values: seekValues,
  // After: walkFrom), the rows it has taken (walked -1: none is under way)
  // and the file's change count when it began.
  std::int64_t walked = -1;
  bool walkedForward = true;
  std::uint64_t walkChanges = 0;
  MetPositions met;              // the records a walk by a key has taken
  Seek walkSeek = Seek::Start;
  Position walkFrom;
  bool walkInclusive = false;
  Position current;              // the record last read or written
  std::int64_t rowver = 0;       // its row version when read (0 from a view read not watched)
  bool watchNext = false, watched = false;
  bool addUnsaved = false;       // the next add marks its record unsaved (markUnsaved)
  // The row a view last loaded into the buffer, or a put last left, packed
  // as keepRecord packs it: a put finds the fields it changes against it
  // instead of reading the row again. It stands for the row while the
  // handle still names keptPos at keptRowver; a watched put's row-version
  // check then proves the file still holds it.
  std::string kept;
  std::int64_t keptPos = 0, keptRowver = -1;
  // The buffer came from a view that reads only some fields (readFields):
  // keptMask (per field, as keepRecord's mask) names those `kept` holds,
  // the others are blank in the buffer and never written; only fields that
  // differ from `kept` may be.
  bool partial = false;
  std::vector<char> keptMask;
  std::vector<int> keptFields;  // the fields keptMask names, in field order
  // `serial`: the mask's own (ViewRows::keptMaskSerial), which names it
  // unchanged without comparing it at every row; 0: compared.
  std::uint64_t keptMaskSerial = 0;
  void keepMask(const std::vector<char>& mask, std::uint64_t serial = 0) {
    if (serial != 0 && serial == keptMaskSerial) return;
    keptMaskSerial = serial;
    if (keptMask == mask) return;  // mostly the mask of the row before
    keptMask = mask;
    keptFields.clear();
    for (std::size_t fi = 0; fi < mask.size(); ++fi)
      if (mask[fi]) keptFields.push_back(int(fi));
  }
  void forgetKept() {
    keptPos = 0;
    keptRowver = -1;
    partial = false;
  }
  bool quickScan = false;
  struct ReadAhead;              // rows read ahead while QUICKSCAN is on
  std::shared_ptr<ReadAhead> ahead;
  int busyWaitMs = 0;            // set by "Recover=N" for the next open
};

inline HandleState& stateOf(FileHandle& f) { return *f.st_; }
inline const HandleState& stateOf(const FileHandle& f) { return *f.st_; }

// Where a handle's statements run: its own connection, or the transaction's.
struct Route {
  Conn* conn = nullptr;
  std::string schema;  // "main", "a1", ...
};

// SQL pieces of one layout in one schema, built once.
// The row version of a record an entry form added and has not saved: a put
// raises it to 0, saved.
inline constexpr std::int64_t kUnsavedVersion = -1;

struct TableSql {
  std::string table;    // "main"."records"
  std::string columns;  // pos, rowver, "F1", ...
  std::string insert, update, updateWatched, erase, byPos, count;
  std::string insertUnsaved;  // insert, with the row version that marks an unsaved record
};
const TableSql& tableSql(const Layout& l, const std::string& schema);

// The quoted name of key k's index (schema.cpp).
std::string indexName(const Layout& l, const KeyInfo& k);
// Text of the comparison of one key part: "\"LastName\" COLLATE NOCASE".
// With `entry`, of the index entry's copy of the part in a statement over
// entryRowsFrom.
std::string partExpr(const Layout& l, const KeyInfo& k, std::size_t part, bool entry = false);
// ORDER BY of a key (with pos last), reversed for reading backwards.
std::string keyOrder(const Layout& l, const KeyInfo& k, bool reverse, bool entry = false);
// Condition for records after (forward) or before (reverse) the given key
// values; `withPos` adds pos as the last part; `inclusive` makes the last
// comparison include equality. Parameters ?first.. in part order (pos last).
std::string keysetCondition(const Layout& l, const KeyInfo& k, std::size_t parts, bool withPos, bool reverse,
                            bool inclusive, int first, bool entry = false);
// Reading rows by a key's index, each row from the table itself. SQLite
// reads a column its index also holds from the index entry, so a plain
// SELECT ... ORDER BY a key gives a record made of the entry's copy of the
// key's fields and the row's other fields: a damaged entry would be shown,
// and written back, as the record's own. The FROM of such a read walks
// the entries alone (their parts named by partExpr's `entry` form, the
// key's predicate inside) and takes each row by its position, under the
// table's own column names; entryIsRow is 1 where the entry's values are
// its row's, exactly, and 0 where the entry is damaged (names a row its
// predicate leaves out, or one the table lacks: then every column of the
// row is NULL, so a condition on them must let such a row through).
std::string entryRowsFrom(const Layout& l, const KeyInfo& k, const std::string& schema);
std::string entryIsRow(const Layout& l, const KeyInfo& k);

// Record <-> columns.
void bindField(sqlite3_stmt* st, int index, const FieldInfo& f, const void* record);
void readField(sqlite3_stmt* st, int col, const FieldInfo& f, void* record);
// A decimal field's value from the units stored, which have its places
// already: put in place, without the rounding an assignment would do for
// nothing on every row read.
inline void setStoredDecimal(const FieldInfo& f, void* field, std::int64_t units) {
  *const_cast<base::Decimal*>(f.decimal(field)) = base::Decimal::fromUnits(units, f.places);
}
// What readField does with a column, from its number (SQLite's 64-bit
// value; narrower fields take its low 32 bits, then their own width) or its
// text as stored.
inline void putStored(const FieldInfo& f, void* record, std::int64_t number, std::string_view text) {
  char* p = static_cast<char*>(record) + f.offset;
  switch (f.kind) {
    case FieldKind::UInt8: *reinterpret_cast<std::uint8_t*>(p) = std::uint8_t(int(number)); break;
    case FieldKind::Int16: *reinterpret_cast<std::int16_t*>(p) = std::int16_t(int(number)); break;
    case FieldKind::Int32: *reinterpret_cast<std::int32_t*>(p) = int(number); break;
    case FieldKind::Decimal: setStoredDecimal(f, p, number); break;
    default: f.setText(p, text); break;
  }
}
int bindRecord(sqlite3_stmt* st, int first, const Layout& l, const void* record);  // next free index
void readRecord(sqlite3_stmt* st, int firstCol, const Layout& l, void* record);
// readRecord in two steps, for rows read ahead: keepRecord appends the
// row's fields as the statement gives them to `out`, and loadRecord reads
// them from there into a record (returning where the next row starts), with
// the same values readRecord would give. part (if any): the row holds only
// some fields, the statement selecting those alone, one column each in
// field order from firstCol; a field left out is kept as nothing and loads
// blank, as a NULL column reads.
// The fields of a row read in part, worked out once for a mask (per field,
// whether the row holds it): those it holds, in field order, and those it
// does not, by where its value sits in a record of the layout (from
// `record`, any record of it). Loading a row blanks each of the others only
// where it is not blank already, so that rows loaded one after another into
// one buffer cost a look at each of them, not a store, and walks no field
// twice. The others are grouped by kind (texts, decimals, then the numbers
// by width), each group a plain run of places: a wide record read for a few
// fields has most of its fields in them, looked at for every row.
// Most rows find those blank already, as the row before left them: the
// record's bytes from the first of the others to the last, split only where
// a held field lies (spans, offsets and lengths in the record), are kept as
// the last blanking left them in the record `blankAt` (blankImage); while
// that record's spans still hold those bytes, every field in them is blank
// and one comparison of them stands for the look at each.
struct PartFields {
  std::vector<const FieldInfo*> held;
  std::vector<std::uint32_t> texts, decimals, bytes, shorts, longs;  // where each value sits, by kind
  std::vector<const FieldInfo*> textFields, decimalFields;           // the fields of texts and decimals
  std::vector<std::pair<std::uint32_t, std::uint32_t>> spans;
  mutable const void* blankAt = nullptr;
  mutable std::string blankImage;
};
PartFields partFields(const Layout& l, const std::vector<char>& mask, const void* record);
// The bytes of the rows kept: a field is appended with one look at the room
// left and a copy, as a pass keeps thousands of rows a statement.
class KeptRows {
 public:
  void clear() { size_ = 0; }
  std::size_t size() const { return size_; }
  const char* data() const { return data_.get(); }
  // n more bytes at the end, for the caller to fill.
  char* extend(std::size_t n) {
    if (cap_ - size_ < n) grow(n);
    char* p = data_.get() + size_;
    size_ += n;
    return p;
  }

 private:
  void grow(std::size_t n);
  std::unique_ptr<char[]> data_;
  std::size_t size_ = 0, cap_ = 0;
};
// A column of the row a statement is on, as advanceStored read it: a
// text (as stored) or a number, and the field it is.
struct StoredColumn {
  int field = -1;
  const char* text = nullptr;  // null: a number
  std::size_t size = 0;
  std::int64_t number = 0;
};
// keepRecord with `known` (if any), columns of the same row already read:
// a field among them whose value is of its own kind (a text for a text
// field, a number for a number) is kept from there, not asked of the
// statement again.
void keepRecord(sqlite3_stmt* st, int firstCol, const Layout& l, KeptRows& out, const PartFields* part = nullptr,
                std::span<const StoredColumn> known = {});
// readRecord of a statement that selects only the fields `part` holds, as
// keepRecord's; the others are left blank.
void readRecord(sqlite3_stmt* st, int firstCol, void* record, const PartFields& part);
const char* loadRecord(const char* kept, const Layout& l, void* record, const PartFields* part = nullptr);
KeyValue fieldValue(const FieldInfo& f, const void* record);
// True when column col of a row holds exactly what bindField would store
// for the field.
bool sameAsStored(sqlite3_stmt* st, int col, const FieldInfo& f, const void* record);
// keepRecord of the row a put of the record leaves (its fields as bindField
// stores them), and the fields of a record that differ from a kept row, as
// sameAsStored compares them with its columns (a column that kept no text
// or number, a NULL, counts as blank). fields (if any): those the kept row
// holds, in field order, as keepRecord's part holds them; a field the kept
// row does not hold is neither kept nor ever counted changed.
void keepBuffer(const Layout& l, const void* record, std::string& out, const std::vector<int>* fields = nullptr);
void changedFromKept(const char* kept, const Layout& l, const void* record, std::vector<int>& changed,
                     const std::vector<int>* fields = nullptr);
bool fieldIsBlank(const FieldInfo& f, const void* record);
// Every part of the key blank or zero: an optional key has no entry for it.
bool keyIsBlank(const Layout& l, const KeyInfo& k, const void* record);
void bindValue(sqlite3_stmt* st, int index, const KeyValue& v);
// bindValue of a value that stands, unchanged, until the statement is reset:
// SQLite reads its text in place rather than copying it.
void bindKept(sqlite3_stmt* st, int index, const KeyValue& v);
std::vector<KeyValue> keyValues(const Layout& l, const KeyInfo& k, const void* record);
// keyValues into a vector of the caller's, its storage reused.
void keyValuesInto(const Layout& l, const KeyInfo& k, const void* record, std::vector<KeyValue>& out);
// The key values of a row as the file holds them, from a SELECT of
// TableSql::columns: a value another program wrote may not survive the
// record buffer (trailing blanks, a text longer than its field, a number
// beyond its field's range), and reading on from the narrowed value would
// find the same row again. False when a part holds a value that no key
// value can keep (a blob, a real, a null). columns (if any): per field, its
// column in a statement that selects only some fields.
bool storedValues(sqlite3_stmt* st, const Layout& l, const KeyInfo& k, std::vector<KeyValue>& out,
                  const int* columns = nullptr);
// The row a statement is on (its key values as stored, read as
// storedValues reads them, and pos) against (values, vpos) in the key's
// order read forward or backwards (`reverse`): when it lies past them (or
// at them, `inclusive`), its values take their place (a text part that is
// the same as before is not copied) and the answer is 1; 0 when it does
// not, -1 when a part holds a value no key value keeps; values are left as
// they were then. For keys of at most kAdvanceParts parts.
inline constexpr std::size_t kAdvanceParts = 16;
// `read` (if any, kAdvanceParts long): the parts' columns as read, for keepRecord.
int advanceStored(sqlite3_stmt* st, const Layout& l, const KeyInfo& k, const int* columns, std::int64_t pos,
                  std::vector<KeyValue>& values, std::int64_t vpos, bool reverse, bool inclusive,
                  StoredColumn* read = nullptr);
// Two texts in SQLite's order of a key part: <0, 0, >0.
int compareText(std::string_view a, std::string_view b, bool noCase);
// Where (a, apos) lies against (b, bpos) in the key's order with pos last,
// read forward or backwards (`reverse`): <0 before, 0 same, >0 after, as
// SQLite orders them.
int compareKeyed(const Layout& l, const KeyInfo& k, std::span<const KeyValue> a, std::int64_t apos,
                 std::span<const KeyValue> b, std::int64_t bpos, bool reverse);

// Maps an SQLite result to the layer's code and records it as the last error.
int sqlFail(int rc, sqlite3* db, const std::string& file);

// Steps a read statement, waiting for a busy file by yielding up to waitMs.
// Returns SQLITE_ROW, SQLITE_DONE or an error code (statement left reset on
// error; on ROW the caller resets it).
int stepRead(sqlite3_stmt* st, int waitMs);

// Waits ms for a busy file: yields the logical thread, except inside a
// transaction, where nothing may yield and the wait blocks instead.
void pauseForBusy(int ms);
// Read spans open now: like a transaction, one keeps the thread from yielding.
int& openReadSpans();

// A walk that took `walked` rows since it began, while the file did not
// change, found no further row. A damaged file can end a walk of a key (or
// of the table) early without a word from SQLite. A walk of key `key` is
// the end when the rows of its range counted from the table's pages are no
// more than it took (the first kRangesCountedAChange ranges in a change), or
// when the key is whole: every row it takes is found through its
// index by the row's own values, a look-up for each row of the table,
// made once per change of the file (Database::keysWhole), so that a page
// down or a member's receipts pay nothing more while the file stands. For
// the file order (key -1) the rows of `where` (parameters ?1.. from
// `params`), those the walk should have met, are counted through SQLite's
// choice, an index as a rule. A row missing: 90, the file is damaged;
// otherwise 33, the end.
// Whether the count of a file-order walk from a place, which may read every
// page of the table, costs no more than a few times the walk of `walked`
// rows did: the table holds at most kWalkCheckRatio times as many rows, or
// few rows in all (found from the highest pos, one seek: rows are never
// more, pos is never reused).
constexpr std::int64_t kWalkCheckRatio = 64;
constexpr std::int64_t kWalkCheckFloor = 4096;
// Ranges of a key counted from the table in a change before the key is found whole.
constexpr std::size_t kRangesCountedAChange = 8;
// Gives a connection the aggregate qv_keyrows(pos, part...), which a
// key's whole-check adds up over the table without handing over a row: the
// sum of the same hash of each row's position and key values as the walk
// of the index takes (rows whose pos is NULL left out), or NULL where a
// part holds a value no key value keeps. Only statements of the layer's
// own may call it, none a file's schema holds. Also the scalar kShownText,
// qv_shown(text, chars): whether the text cut to its first `chars`
// characters holds one that is not a blank, as rtrim(substr(text, 1,
// chars), ' ') <> '' says (NULL where that is NULL), without making either
// text: the test of a text field not blank (View::anyNonBlank, a filter
// said in SQL).
void addLayerFunctions(sqlite3* db);
inline constexpr const char* kShownText = "qv_shown";
bool walkCheckAffordable(FileHandle& f, std::int64_t walked);
// `oneValue`, where the walk's range is one whole-number value of the key's
// first part (its one parameter): the range's other conditions. From the
// second range counted in a change, every value's rows are then counted in
// one pass over the table (Database::valueCounts), kept until the file
// changes, so that each further range of the key (the next member's
// phones) is checked for nothing.
int walkEnded(FileHandle& f, int key, const std::string& where, const std::vector<KeyValue>& params,
              std::int64_t walked, const std::string* oneValue = nullptr);

// Whether key `key` of the file is whole as the file stands, asked before
// anything trusts the key: a walk or a view's read by it, a count made from
// its index, a look-up through it, the test of a unique key before a write.
// Its index must hold an entry for each row of the table it takes: the
// index's entries counted against the table's rows (every key takes every
// row where the two meet, as a rule); only where they differ, the rows the
// key takes, counted in one pass over the table. Known once per change of
// the file (Database::keysCounted, which
// the process's own writes keep, and Database::keysWhole, the walk's
// fuller check). 0, or BadKeyFile for a key short of its rows (or holding
// more): nothing read through it is shown or written meanwhile, and a
// rebuild of the file's keys mends it. A count that fails gives its error.
int keyKnownWhole(FileHandle& f, int key);

// A count of rows by `sql` (no parameters), made once per change of the
// file, as walkEnded checks a key: while neither this process's writes nor
// the header's change counter (read once a turn) moved, the count made last
// stands. A pass's base and an order's check of its index, and the next
// run's, pay nothing more while the file stands. Counted afresh inside a
// transaction, whose writes may yet be taken back. rc as countOf's.
std::int64_t countWhileUnchanged(FileHandle& f, Route& r, const std::string& sql, int& rc);

// The statement that counts the file's rows: from the layer's own
// one-entry-per-row index where the file holds it (its pages are a few
// hundredths of the table's, so a first look at a large file reads in
// proportion to its keys, not the file); else from the table's own pages.
std::string rowsCountSql(FileHandle& f, Route& r);

Route routeOf(FileHandle& f);
Database* databaseOf(FileHandle& f);
// A handle begins or ends reading the file in one sweep (QUICKSCAN).
void beginSweep(Database& d);
void endSweep(Database& d);

}  // namespace qv::db
