// Reading: positions, sequential reading with read-ahead, gets.
#include <algorithm>
#include <cctype>
#include <charconv>
#include <climits>
#include <cstdlib>

#include "runtime/db/changes.h"
#include "runtime/base/date.h"
#include "runtime/db/files.h"
#include "runtime/db/transaction.h"

namespace qv::db {

namespace {

constexpr std::size_t kReadAhead = 64;

}  // namespace

// Rows read ahead in one statement for sequential reading; valid while the
// file is unchanged in this process and the reading goes on the same way.
struct HandleState::ReadAhead {
  const Layout* layout = nullptr;
  std::vector<void*> records;
  std::vector<std::int64_t> pos, rowver;
  std::vector<std::vector<KeyValue>> values;  // key values as stored
  std::vector<char> kept;                     // false: a value no key value keeps
  std::size_t used = 0, idx = 0;
  std::size_t size = 1;  // rows per read: grows while nothing disturbs the reading
  bool valid = false, forward = true, exhausted = false;
  int key = -1;
  std::uint64_t changes = 0;
  ~ReadAhead() {
    for (void* r : records) layout->destroy(r);
  }
};

void dropReadAhead(FileHandle& f) {
  if (stateOf(f).ahead) {
    stateOf(f).ahead->valid = false;
    stateOf(f).ahead->size = 1;
  }
}

namespace {

// A row read on from the last one must lie strictly past it (or at it, when
// reading resumes at a kept position). A row that does not comes from a
// damaged file, and reading on from it could go round for ever.
bool pastLast(const HandleState& s, const Layout& l, const std::vector<KeyValue>& values, std::int64_t pos,
              bool forward) {
  if (s.seek != HandleState::Seek::After) return true;
  int c;
  if (s.key < 0) {
    c = pos < s.seq.pos ? -1 : pos > s.seq.pos;
    if (!forward) c = -c;
  } else {
    c = compareKeyed(l, l.keys[std::size_t(s.key)], values, pos, s.seq.values, s.seq.pos, !forward);
  }
  return s.inclusive ? c >= 0 : c > 0;
}

// Takes a read row as the one reading goes on from.
void advance(HandleState& s, std::vector<KeyValue> values) {
  s.current.values = std::move(values);
  s.seq = s.current;
  s.seek = HandleState::Seek::After;
  s.inclusive = false;
}

// The condition on a key for the rows from where a reading stands (Values:
// at or after `values`; After: past `from`, or at it when `inclusive`),
// with its parameters from ?1; empty from the start.
// `entry`: named as a statement over entryRowsFrom names the key's parts.
std::string keyFrom(const Layout& l, const KeyInfo& k, HandleState::Seek seek, const std::vector<KeyValue>& values,
                    const Position& from, bool inclusive, bool forward, std::vector<KeyValue>& params,
                    bool entry = false) {
  if (seek == HandleState::Seek::Values) {
    params = values;
    return keysetCondition(l, k, k.parts.size(), false, !forward, true, 1, entry);
  }
  if (seek == HandleState::Seek::After) {
    params = from.values;
    params.push_back(from.pos);
    return keysetCondition(l, k, k.parts.size(), true, !forward, inclusive, 1, entry);
  }
  return {};
}

// The statement that reads on from where sequential reading stands. By a
// key, each row comes from the table with a last column, entryIsRow.
std::string sequentialSql(FileHandle& f, const Route& r, bool forward, std::size_t limit,
                          std::vector<KeyValue>& params) {
  const Layout& l = f.layout();
  const auto& s = stateOf(f);
  const TableSql& t = tableSql(l, r.schema);
  std::string sql;
  if (s.key < 0) {
    bool after = s.seek == HandleState::Seek::After;
    std::string op = forward ? (after && s.inclusive ? " >= " : " > ") : (after && s.inclusive ? " <= " : " < ");
    sql = "SELECT " + t.columns + " FROM " + t.table + " WHERE pos" + op + "?1 ORDER BY pos" + (forward ? "" : " DESC");
    params.push_back(after ? s.seq.pos : (forward ? std::int64_t(0) : std::int64_t(INT64_MAX)));
  } else {
    const KeyInfo& k = l.keys[std::size_t(s.key)];
    std::string cond = keyFrom(l, k, s.seek, s.seekValues, s.seq, s.inclusive, forward, params, true);
    if (cond.empty()) cond = "1";
    sql = "SELECT " + t.columns + ", " + entryIsRow(l, k) + " FROM " + entryRowsFrom(l, k, r.schema) + " WHERE " +
          cond + " ORDER BY " + keyOrder(l, k, !forward, true);
  }
  sql += " LIMIT " + std::to_string(limit);
  return sql;
}

// Whether the row of a statement of TableSql::columns over entryRowsFrom
// is its index entry's (entryIsRow, the column after the fields).
bool entryIsItsRow(sqlite3_stmt* st, const Layout& l) {
  return sqlite3_column_int(st, 2 + int(l.fields.size())) != 0;
}

// Reading found no further row after taking `walked` rows from where it
// began: see walkEnded (internal.h).
int endOfReading(FileHandle& f, bool forward) {
  auto& s = stateOf(f);
  const std::int64_t walked = s.walked;
  s.walked = -1;
  if (walked < 0 || s.walkedForward != forward || changeCount(f) != s.walkChanges) return fail(NoRecord, f.name());
  const Layout& l = f.layout();
  std::string where;
  std::vector<KeyValue> params;
  if (s.key >= 0) {
    const KeyInfo& k = l.keys[std::size_t(s.key)];
    if (k.optional()) where = k.predicate;
    const std::string from = keyFrom(l, k, s.walkSeek, s.seekValues, s.walkFrom, s.walkInclusive, forward, params);
    if (!from.empty()) where += (where.empty() ? "" : " AND ") + from;
  } else if (s.walkSeek == HandleState::Seek::After) {
    where = std::string("+pos ") + (forward ? ">" : "<") + (s.walkInclusive ? "= ?1" : " ?1");
    params.push_back(s.walkFrom.pos);
  }
  return walkEnded(f, s.key, where, params, walked);
}

// Whether the row at `pos` is one this walk by a key has taken already: a
// key entry damaged into leading to another record (the key's count as it
// was). Not while the file changed under the walk, where a record another
// station changed may have moved on in the key's order: the walk then goes
// on unchecked, as its end does.
bool metTwice(HandleState& s, FileHandle& f, std::int64_t pos, bool forward) {
  // A step back ends the walk (walkedOn): it meets the rows again.
  if (s.walked < 0 || s.key < 0 || (s.walked > 0 && s.walkedForward != forward) || !s.met.met(pos)) return false;
  if (changeCount(f) == s.walkChanges) return true;
  s.walked = -1;
  return false;
}

// One more row taken by the reading.
void walkedOn(HandleState& s, FileHandle& f, bool forward) {
  if (s.walked < 0) return;
  if (s.walked == 0) {
    s.walkedForward = forward;
  } else if (s.walkedForward != forward) {
    s.walked = -1;
    return;
  }
  ++s.walked;
}

}  // namespace

bool walkCheckAffordable(FileHandle& f, std::int64_t walked) {
  Route r = routeOf(f);
  sqlite3_stmt* st = r.conn->prepare("SELECT max(pos) FROM " + tableSql(f.layout(), r.schema).table);
  if (!st) return true;
  const int rc = stepRead(st, readWait(f));
  const std::int64_t highest = rc == SQLITE_ROW ? sqlite3_column_int64(st, 0) : 0;
  sqlite3_reset(st);
  // A read that failed here is left to the count, which says what it is.
  return rc != SQLITE_ROW || highest <= std::max(kWalkCheckFloor, walked * kWalkCheckRatio);
}

namespace {

int damaged(FileHandle& f) { return fail(FileSystemError, f.name(), {}, SQLITE_CORRUPT, "The file is damaged"); }

// One count(*) of `sql`; -1 with `rc` when it could not be read.
std::int64_t countOf(FileHandle& f, Route& r, const std::string& sql, const std::vector<KeyValue>& params, int& rc) {
  sqlite3_stmt* st = r.conn->prepare(sql);
  if (!st) {
    rc = sqlite3_errcode(r.conn->db);
    return -1;
  }
  for (std::size_t i = 0; i < params.size(); ++i) bindValue(st, int(i + 1), params[i]);
  rc = stepRead(st, readWait(f));
  const std::int64_t n = rc == SQLITE_ROW ? sqlite3_column_int64(st, 0) : -1;
  sqlite3_reset(st);
  return n;
}

}  // namespace

std::int64_t countWhileUnchanged(FileHandle& f, Route& r, const std::string& sql, int& rc) {
  Database& db = *databaseOf(f);
  if (txn() || db.scratch) return countOf(f, r, sql, {}, rc);
  changeCountThisTurn(f);
  if (auto it = db.counts.find(sql);
      it != db.counts.end() && it->second.changes == db.changes && it->second.counter == db.changeCounter) {
    rc = SQLITE_ROW;
    return it->second.rows;
  }
  const std::uint64_t changes = db.changes;
  const std::int64_t counter = db.changeCounter;
  const std::int64_t n = countOf(f, r, sql, {}, rc);
  if (rc == SQLITE_ROW) db.counts[sql] = {changes, counter, n};
  return n;
}

namespace {

// One 64-bit mix (splitmix64's finaliser).
std::uint64_t mixed(std::uint64_t x) {
  x += 0x9e3779b97f4a7c15ULL;
  x = (x ^ (x >> 30)) * 0xbf58476d1ce4e5b9ULL;
  x = (x ^ (x >> 27)) * 0x94d049bb133111ebULL;
  return x ^ (x >> 31);
}

// One row's hash as a key's whole-check takes it, from the values SQLite
// gives (a column or a function's argument: the same types and bytes).
// False for a value no key value keeps.
bool hashedPart(int type, std::int64_t number, const unsigned char* text, int bytes, std::uint64_t& h) {
  switch (type) {
    case SQLITE_INTEGER: h = mixed(h ^ mixed(std::uint64_t(number))); return true;
    case SQLITE_TEXT: {
      std::uint64_t fnv = 0xcbf29ce484222325ULL;
      for (int i = 0; i < bytes; ++i) fnv = (fnv ^ text[i]) * 0x100000001b3ULL;
      h = mixed(h ^ fnv ^ 0x5bd1e995);
      return true;
    }
    default: return false;
  }
}

// SQLite hands the context over zeroed.
struct KeyRowsSum {
  std::uint64_t sum;
  bool unkept;
};

void keyRowsStep(sqlite3_context* cx, int argc, sqlite3_value** argv) {
  auto* a = static_cast<KeyRowsSum*>(sqlite3_aggregate_context(cx, sizeof(KeyRowsSum)));
  if (!a || argc < 1 || sqlite3_value_type(argv[0]) == SQLITE_NULL) return;
  std::uint64_t h = mixed(std::uint64_t(sqlite3_value_int64(argv[0])));
  for (int c = 1; c < argc && !a->unkept; ++c) {
    const int type = sqlite3_value_type(argv[c]);
    const unsigned char* text = type == SQLITE_TEXT ? sqlite3_value_text(argv[c]) : nullptr;
    a->unkept = !hashedPart(type, type == SQLITE_INTEGER ? sqlite3_value_int64(argv[c]) : 0, text,
                            text ? sqlite3_value_bytes(argv[c]) : 0, h);
  }
  a->sum += h;
}

void keyRowsFinal(sqlite3_context* cx) {
  auto* a = static_cast<KeyRowsSum*>(sqlite3_aggregate_context(cx, 0));
  if (a && a->unkept) return sqlite3_result_null(cx);
  sqlite3_result_int64(cx, a ? std::int64_t(a->sum) : 0);
}

// qv_keyvalues(value, list): each whole number handed over added to the
// list (a pointer bound by the layer, which no SQL text can make), as an
// equality with a whole number would take it: an integer, or a real that
// holds one. Any other value equals no whole number.
constexpr const char* kKeyValuesList = "qv_keyvalues";

// Its result is how many values this run of the statement added: a run
// cut short and begun again has added its own after the first's.
void keyValuesStep(sqlite3_context* cx, int argc, sqlite3_value** argv) {
  if (argc != 2) return;
  auto* list = static_cast<std::vector<std::int64_t>*>(sqlite3_value_pointer(argv[1], kKeyValuesList));
  auto* added = static_cast<std::int64_t*>(sqlite3_aggregate_context(cx, sizeof(std::int64_t)));
  if (!list || !added) return;
  switch (sqlite3_value_type(argv[0])) {
    case SQLITE_INTEGER: list->push_back(sqlite3_value_int64(argv[0])); break;
    case SQLITE_FLOAT: {
      const double d = sqlite3_value_double(argv[0]);
      if (d < -9.2e18 || d > 9.2e18 || d != double(std::int64_t(d))) return;
      list->push_back(std::int64_t(d));
      break;
    }
    default: return;
  }
  ++*added;
}

void keyValuesFinal(sqlite3_context* cx) {
  auto* added = static_cast<std::int64_t*>(sqlite3_aggregate_context(cx, 0));
  sqlite3_result_int64(cx, added ? *added : 0);
}

}  // namespace

// qv_shown(value, chars): substr's cut of the value (a blob's first bytes;
// any other value as text, up to its first NUL, its first characters) and
// whether rtrim would leave any of it.
void shownStep(sqlite3_context* cx, int argc, sqlite3_value** argv) {
  if (argc != 2) return;
  sqlite3_value* v = argv[0];
  const int type = sqlite3_value_type(v);
  if (type == SQLITE_NULL || sqlite3_value_type(argv[1]) == SQLITE_NULL) return;
  std::int64_t chars = sqlite3_value_int(argv[1]);
  if (chars < 0) chars = 0;  // substr takes the characters before the first: none
  const unsigned char* z;
  const unsigned char* end;
  if (type == SQLITE_BLOB) {
    z = static_cast<const unsigned char*>(sqlite3_value_blob(v));
    if (!z) return;  // an empty blob: substr gives NULL
    end = z + std::min<std::int64_t>(chars, sqlite3_value_bytes(v));
  } else {
    z = sqlite3_value_text(v);
    if (!z) return;
    end = z;
    for (; *end && chars > 0; --chars) {
      // A character: its first byte and the continuation bytes after it.
      if (*end++ >= 0xc0)
        while ((*end & 0xc0) == 0x80) ++end;
    }
  }
  for (const unsigned char* p = z; p != end; ++p)
    if (*p != ' ') return sqlite3_result_int(cx, 1);
  sqlite3_result_int(cx, 0);
}

// qv_month(date), qv_year(date): a day number's month (1..12) and year, 0
// for no date, as base::monthOf and base::yearOf give them (a stated change
// says "joined in March" in SQL).
void datePartStep(sqlite3_context* cx, int argc, sqlite3_value** argv) {
  if (argc != 1 || sqlite3_value_type(argv[0]) != SQLITE_INTEGER) return sqlite3_result_int(cx, 0);
  const std::int64_t d = sqlite3_value_int64(argv[0]);
  if (d < INT32_MIN || d > INT32_MAX) return sqlite3_result_int(cx, 0);
  const bool month = sqlite3_user_data(cx) != nullptr;
  sqlite3_result_int(cx, month ? base::monthOf(base::Date(d)) : base::yearOf(base::Date(d)));
}

void addLayerFunctions(sqlite3* db) {
  static int monthTag = 1;
  sqlite3_create_function_v2(db, "qv_month", 1, SQLITE_UTF8 | SQLITE_DIRECTONLY | SQLITE_DETERMINISTIC, &monthTag,
                             datePartStep, nullptr, nullptr, nullptr);
  sqlite3_create_function_v2(db, "qv_year", 1, SQLITE_UTF8 | SQLITE_DIRECTONLY | SQLITE_DETERMINISTIC, nullptr,
                             datePartStep, nullptr, nullptr, nullptr);
  sqlite3_create_function_v2(db, kShownText, 2, SQLITE_UTF8 | SQLITE_DIRECTONLY | SQLITE_DETERMINISTIC, nullptr,
                             shownStep, nullptr, nullptr, nullptr);
  sqlite3_create_function_v2(db, "qv_keyrows", -1, SQLITE_UTF8 | SQLITE_DIRECTONLY, nullptr, nullptr, keyRowsStep,
                             keyRowsFinal, nullptr);
  sqlite3_create_function_v2(db, kKeyValuesList, 2, SQLITE_UTF8 | SQLITE_DIRECTONLY, nullptr, nullptr, keyValuesStep,
                             keyValuesFinal, nullptr);
}

namespace {

// What one pass over key k's rows (its parts, then pos) found: how many,
// the sum of a hash of each row's values as stored and its position, and
// whether each lay past the one before in the key's order. False when a
// row holds a value no key value keeps (a real, a blob, a null) or the
// statement failed (rc).
struct KeyRows {
  std::int64_t rows = 0;
  std::uint64_t sum = 0;
  bool ordered = true;
};
bool readKeyRows(FileHandle& f, Route& r, const KeyInfo& k, const std::string& sql, bool checkOrder, KeyRows& out,
                 int& rc) {
  const Layout& l = f.layout();
  sqlite3_stmt* st = r.conn->prepare(sql);
  if (!st) {
    rc = sqlite3_errcode(r.conn->db);
    return false;
  }
  std::vector<int> columns(l.fields.size(), -1);
  for (std::size_t i = 0; i < k.parts.size(); ++i) columns[std::size_t(k.parts[i].field)] = int(i);
  const int posColumn = int(k.parts.size());
  std::vector<KeyValue> values;
  std::int64_t last = 0;
  bool kept = true;
  // Rows whose parts are all whole numbers are put in order against the
  // row before by those numbers alone; `values` then stands for such a row
  // only once made from `numbers` (a row of another kind is put in order
  // as a key's walk does).
  std::vector<std::int64_t> numbers(k.parts.size()), before(k.parts.size());
  bool numbered = false, valuesStale = false;
  const bool numberParts = std::none_of(k.parts.begin(), k.parts.end(),
                                        [&](const KeyPart& p) { return l.fields[std::size_t(p.field)].isText(); });
  rc = stepRead(st, readWait(f));
  for (; rc == SQLITE_ROW; rc = sqlite3_step(st)) {
    const std::int64_t pos = sqlite3_column_int64(st, posColumn);
    std::uint64_t h = mixed(std::uint64_t(pos));
    bool allNumbers = numberParts;
    for (int c = 0; c < posColumn && kept; ++c) {
      const int type = sqlite3_column_type(st, c);
      const unsigned char* text = type == SQLITE_TEXT ? sqlite3_column_text(st, c) : nullptr;
      const std::int64_t number = type == SQLITE_INTEGER ? sqlite3_column_int64(st, c) : 0;
      numbers[std::size_t(c)] = number;
      allNumbers = allNumbers && type == SQLITE_INTEGER;
      kept = hashedPart(type, number, text, text ? sqlite3_column_bytes(st, c) : 0, h);
    }
    if (!kept) break;
    if (checkOrder && out.ordered) {
      int past = 1;
      if (allNumbers && (numbered || out.rows == 0)) {
        if (out.rows > 0) {
          int c = 0;
          for (std::size_t i = 0; i < numbers.size() && c == 0; ++i) {
            c = (numbers[i] > before[i]) - (numbers[i] < before[i]);
            if (k.parts[i].descending) c = -c;
          }
          past = c > 0 || (c == 0 && pos > last) ? 1 : 0;
        }
        valuesStale = true;
      } else {
        if (valuesStale) {
          values.assign(before.begin(), before.end());
          valuesStale = false;
        }
        past = out.rows == 0 ? (storedValues(st, l, k, values, columns.data()) ? 1 : -1)
                             : advanceStored(st, l, k, columns.data(), pos, values, last, false, false);
      }
      if (past < 0) {
        kept = false;
        break;
      }
      out.ordered = past > 0;
      numbered = allNumbers;
      before.swap(numbers);
    }
    last = pos;
    ++out.rows;
    out.sum += h;
  }
  sqlite3_reset(st);
  if (!kept) rc = SQLITE_ROW;
  return kept && rc == SQLITE_DONE;
}

// Whether key k is whole: each row it takes (its predicate's) is met by a
// walk of its index, under the row's own key values and position. One
// pass over the index in its order (each entry past the one before) and
// one over the table, under one read lock, must find the same rows: as
// many, with the same sum of a hash of each one's values and position. A
// row the index lost, holds under other values or out of its place is
// not met. Where a value no key value keeps stands in a part, each row of
// the table is sought through the index instead.
int keyWhole(FileHandle& f, Route& r, const KeyInfo& k, bool& whole) {
  const Layout& l = f.layout();
  const std::string& table = tableSql(l, r.schema).table;
  const std::string taken = k.optional() ? " WHERE " + k.predicate : std::string();
  std::string parts;
  for (std::size_t i = 0; i < k.parts.size(); ++i) parts += quoteName(l.fields[std::size_t(k.parts[i].field)].name) + ", ";
  int rc = 0;
  {
    ReadSpan span(f);
    KeyRows index, rows;
    if (readKeyRows(f, r, k,
                    "SELECT " + parts + "pos FROM " + table + " INDEXED BY " + indexName(l, k) + taken + " ORDER BY " +
                        keyOrder(l, k, false),
                    true, index, rc) &&
        readKeyRows(f, r, k, "SELECT " + parts + "pos FROM " + table + " NOT INDEXED" + taken, false, rows, rc)) {
      whole = index.ordered && index.rows == rows.rows && index.sum == rows.sum;
      return SQLITE_ROW;
    }
    if (rc != SQLITE_ROW) return rc;
  }
  std::string same = "b.pos = a.pos";
  for (const KeyPart& p : k.parts) {
    const FieldInfo& fi = l.fields[std::size_t(p.field)];
    const std::string col = quoteName(fi.name);
    same += " AND b." + col + " = a." + col + (fi.isText() ? (k.noCase() ? " COLLATE NOCASE" : " COLLATE BINARY") : "");
  }
  const std::string found = "SELECT count(*) FROM " + table + " AS a NOT INDEXED" + taken +
                            (taken.empty() ? " WHERE " : " AND ") + "EXISTS (SELECT 1 FROM " + table + " AS b INDEXED BY " +
                            indexName(l, k) + " WHERE " + same + (k.optional() ? " AND " + k.predicate : "") + ")";
  const std::int64_t rows = countOf(f, r, "SELECT count(*) FROM " + table + " NOT INDEXED" + taken, {}, rc);
  if (rc != SQLITE_ROW) return rc;
  const std::int64_t met = countOf(f, r, found, {}, rc);
  if (rc != SQLITE_ROW) return rc;
  whole = met == rows;
  return SQLITE_ROW;
}

// The data version of the file as its connection's last statement saw it:
// it moves with every commit of another connection.
unsigned dataVersionOf(Route& r) {
  unsigned v = 0;
  sqlite3_file_control(r.conn->db, r.schema.c_str(), SQLITE_FCNTL_DATA_VERSION, &v);
  return v;
}

// Key k found whole in two halves, at two ends of its walks while the file
// stands, so that neither end pays both passes: first the pass over the
// table, which also counts the rows of the range that just ended (its
// conditions `where`), then the pass over the index, which compares. The
// table's half is kept with the file's version as its read lock saw it;
// the index's half is taken against it only under the same version, and
// nothing written by this process since. SQLITE_ROW with `whole` once
// both halves are in; SQLITE_DONE after the first, with `short` when the
// range holds more rows than the walk met; anything else as keyWhole.
// A value no key value keeps has the whole key found by keyWhole at once.
int keyWholeByHalves(FileHandle& f, Route& r, const KeyInfo& k, const std::string& where,
                     const std::vector<KeyValue>& params, std::int64_t walked, bool& whole, bool& isShort) {
  Database& db = *databaseOf(f);
  const Layout& l = f.layout();
  const std::string index = indexName(l, k);
  const std::string& table = tableSql(l, r.schema).table;
  std::string parts;
  for (std::size_t i = 0; i < k.parts.size(); ++i) parts += quoteName(l.fields[std::size_t(k.parts[i].field)].name) + ", ";
  Database::HalfFound& half = db.keysHalfFound[index];
  int rc = 0;
  if (half.changes != db.changes || half.version == 0) {
    half = {};
    // One statement adds the table's rows up (qv_keyrows), the rows of the
    // range counted beside them.
    const std::string taken = k.optional() ? k.predicate : std::string("1");
    const std::string ranged = where.empty() ? std::string("1") : where;
    sqlite3_stmt* st = r.conn->prepare("SELECT count(CASE WHEN " + taken + " THEN 1 END), qv_keyrows(CASE WHEN " + taken +
                                       " THEN pos END, " + parts.substr(0, parts.size() - 2) + "), count(CASE WHEN " + ranged + " THEN 1 END) FROM " +
                                       table + " NOT INDEXED");
    if (!st) return keyWhole(f, r, k, whole);
    ReadSpan span(f);
    for (std::size_t i = 0; i < params.size(); ++i) bindValue(st, int(i + 1), params[i]);
    rc = stepRead(st, readWait(f));
    if (rc != SQLITE_ROW) {
      sqlite3_reset(st);
      return rc;
    }
    const bool kept = sqlite3_column_type(st, 1) != SQLITE_NULL;
    const std::int64_t rows = sqlite3_column_int64(st, 0), sum = sqlite3_column_int64(st, 1),
                       inRange = sqlite3_column_int64(st, 2);
    sqlite3_reset(st);
    if (!kept) return keyWhole(f, r, k, whole);
    isShort = inRange > walked;
    half = {db.changes, dataVersionOf(r) | 0x80000000u, rows, std::uint64_t(sum)};
    return SQLITE_DONE;
  }
  const Database::HalfFound first = half;
  half = {};
  ReadSpan span(f);
  KeyRows entries;
  if (!readKeyRows(f, r, k,
                   "SELECT " + parts + "pos FROM " + table + " INDEXED BY " + index +
                       (k.optional() ? " WHERE " + k.predicate : std::string()) + " ORDER BY " + keyOrder(l, k, false),
                   true, entries, rc))
    return rc != SQLITE_ROW ? rc : keyWhole(f, r, k, whole);
  // Another station's commit between the halves: both again, at once.
  if ((dataVersionOf(r) | 0x80000000u) != first.version || db.changes != first.changes) return keyWhole(f, r, k, whole);
  whole = entries.ordered && entries.rows == first.rows && entries.sum == first.sum;
  return SQLITE_ROW;
}

}  // namespace

std::string rowsCountSql(FileHandle& f, Route& r) {
  const Layout& l = f.layout();
  std::string rowsFrom = " NOT INDEXED";
  if (const std::string rowsIndex = rowsIndexName(l); !rowsIndex.empty()) {
    if (sqlite3_stmt* st = r.conn->prepare("SELECT 1 FROM " + quoteName(r.schema) +
                                           ".sqlite_master WHERE type = 'index' AND name = ?1")) {
      sqlite3_bind_text(st, 1, rowsIndex.c_str(), -1, SQLITE_TRANSIENT);
      if (stepRead(st, readWait(f)) == SQLITE_ROW) rowsFrom = " INDEXED BY " + quoteName(rowsIndex);
      sqlite3_reset(st);
    }
  }
  return "SELECT count(*) FROM " + tableSql(l, r.schema).table + rowsFrom;
}

int keyKnownWhole(FileHandle& f, int key) {
  if (!f.isOpen()) return fail(NotOpen, f.name());
  const Layout& l = f.layout();
  if (key < 0 || key >= int(l.keys.size())) return 0;
  Database& db = *databaseOf(f);
  // Read once a turn, as the lists read it: a page and the panels beside
  // it pay one look at the file between them.
  changeCountThisTurn(f);
  const std::pair<std::uint64_t, std::int64_t> now{db.changes, db.changeCounter};
  unsigned version = 0;
  sqlite3_file_control(db.conn.db, "main", SQLITE_FCNTL_DATA_VERSION, &version);
  const KeyInfo& k = l.keys[std::size_t(key)];
  const std::string index = indexName(l, k);
  if (auto it = db.keysCounted.find(index);
      it != db.keysCounted.end() && it->second.changes == now.first &&
      (it->second.counter == now.second || it->second.version == version))
    return 0;
  if (auto it = db.keysWhole.find(index); it != db.keysWhole.end() && it->second == now) return 0;
  Route r = routeOf(f);
  const std::string& table = tableSql(l, r.schema).table;
  int rc = 0;
  // Each count is SQLite's from the pages of one tree alone: the index's
  // entries (those of a partial index by a walk of it, reading no row),
  // the table's rows from its cell counts.
  const std::int64_t entries = countWhileUnchanged(
      f, r, "SELECT count(*) FROM " + table + " INDEXED BY " + index + (k.optional() ? " WHERE " + k.predicate : ""),
      rc);
  // The table's rows from the layer's own one-entry-per-row index where the
  // file holds it (its pages are a few hundredths of the table's, so a
  // first look at a large file reads in proportion to the key, not the
  // file); else from the table's own pages. An index that lost entries of
  // its own shows as more entries than rows: damage found all the same.
  std::int64_t rows = 0;
  if (rc == SQLITE_ROW) rows = countWhileUnchanged(f, r, rowsCountSql(f, r), rc);
  if (rc != SQLITE_ROW) return sqlFail(rc, r.conn->db, f.name());
  bool whole = entries == rows;
  if (!whole && entries < rows && k.optional()) {
    // Rows the key leaves out (each part blank), or entries lost: the rows
    // it takes, counted in one pass over the table that decodes its parts
    // alone, tell.
    const std::int64_t taken =
        countWhileUnchanged(f, r, "SELECT count(*) FROM " + table + " NOT INDEXED WHERE " + k.predicate, rc);
    if (rc != SQLITE_ROW) return sqlFail(rc, r.conn->db, f.name());
    whole = taken == entries;
  }
  if (!whole) return fail(BadKeyFile, f.name());
  // The version the counts' own reads left (another station's commit since
  // the counter was read is in them).
  sqlite3_file_control(db.conn.db, "main", SQLITE_FCNTL_DATA_VERSION, &version);
  db.keysCounted[index] = {now.first, now.second, version};
  return 0;
}

int walkEnded(FileHandle& f, int key, const std::string& where, const std::vector<KeyValue>& params,
              std::int64_t walked, const std::string* oneValue) {
  Route r = routeOf(f);
  const Layout& l = f.layout();
  const std::string& table = tableSql(l, r.schema).table;
  int rc = 0;
  if (key >= 0) {
    const KeyInfo& k = l.keys[std::size_t(key)];
    Database& db = *databaseOf(f);
    // Read once a turn, as the lists read it: a page down and the panels
    // beside it pay one look at the file between them.
    changeCountThisTurn(f);
    const std::pair<std::uint64_t, std::int64_t> now{db.changes, db.changeCounter};
    const std::string index = indexName(l, k);
    if (auto it = db.keysWhole.find(index); it != db.keysWhole.end() && it->second == now)
      return fail(NoRecord, f.name());
    if (db.rangesAt != now) {
      db.rangesCounted.clear();
      db.valueCounts.clear();
      db.rangesAt = now;
    }
    // A walk of a key that met every row of the table met every row of its
    // range: counted as the key's check counts them (rowsCountSql).
    if (countWhileUnchanged(f, r, rowsCountSql(f, r), rc) <= walked && rc == SQLITE_ROW)
      return fail(NoRecord, f.name());
    // The first few ends in a change count the rows of their own range from
    // the table's pages, which a lost or misplaced key entry cannot hide:
    // one pass over the table, several times quicker than finding the key
    // whole (a seek a row), so a locator past the last name or the end of
    // a list costs little. Only where ends come often does the key pay to be
    // found whole, after which each end is free until the file changes.
    std::map<std::string, std::int64_t>& ranges = db.rangesCounted[index];
    std::string range = where;
    for (const KeyValue& v : params)
      range += '\x1f' + (v.index() == 0 ? std::to_string(std::get<std::int64_t>(v)) : "'" + std::get<std::string>(v));
    auto counted = ranges.find(range);
    // Ranges of one value: from the second in a change, one pass over the
    // table's pages lists the values of every row (a lost or misplaced key
    // entry cannot hide from it either), and each range's rows are found
    // among them.
    if (oneValue && counted == ranges.end() && params.size() == 1 && params[0].index() == 0) {
      const std::string listed = index + '\x1f' + *oneValue;
      auto values = db.valueCounts.find(listed);
      if (values == db.valueCounts.end() && !ranges.empty()) {
        std::vector<std::int64_t> list;
        sqlite3_stmt* st = r.conn->prepare("SELECT " + std::string(kKeyValuesList) + "(" + partExpr(l, k, 0) + ", ?1) FROM " +
                                           table + " NOT INDEXED" + (oneValue->empty() ? "" : " WHERE " + *oneValue));
        if (st) {
          ReadSpan span(f);
          sqlite3_bind_pointer(st, 1, &list, kKeyValuesList, nullptr);
          rc = stepRead(st, readWait(f));
          const std::int64_t added = rc == SQLITE_ROW ? sqlite3_column_int64(st, 0) : 0;
          sqlite3_reset(st);
          sqlite3_clear_bindings(st);
          if ((rc & 0xff) == SQLITE_CORRUPT) return damaged(f);
          if (rc != SQLITE_ROW || added < 0 || std::uint64_t(added) > list.size()) return fail(NoRecord, f.name());
          // The values of the run that finished (a busy start may have run it before).
          list.erase(list.begin(), list.end() - added);
          std::sort(list.begin(), list.end());
          values = db.valueCounts.emplace(listed, std::move(list)).first;
        }
      }
      if (values != db.valueCounts.end()) {
        const std::int64_t value = std::get<std::int64_t>(params[0]);
        const auto [from, to] = std::equal_range(values->second.begin(), values->second.end(), value);
        return to - from > walked ? fail(BadKeyFile, f.name()) : fail(NoRecord, f.name());
      }
    }
    if (counted == ranges.end() && ranges.size() < kRangesCountedAChange) {
      const std::string cond = where.empty() ? std::string() : " WHERE " + where;
      const std::int64_t rows = countOf(f, r, "SELECT count(*) FROM " + table + " NOT INDEXED" + cond, params, rc);
      if ((rc & 0xff) == SQLITE_CORRUPT) return damaged(f);
      if (rc != SQLITE_ROW) return fail(NoRecord, f.name());
      counted = ranges.emplace(std::move(range), rows).first;
    }
    // A range that held more rows than the walk met, or a key not found
    // whole: its index lost entries or holds them out of place, which a
    // rebuild of the keys mends.
    if (counted != ranges.end()) return counted->second > walked ? fail(BadKeyFile, f.name()) : fail(NoRecord, f.name());
    bool whole = false, isShort = false;
    rc = keyWholeByHalves(f, r, k, where, params, walked, whole, isShort);
    if ((rc & 0xff) == SQLITE_CORRUPT) return damaged(f);
    if ((rc == SQLITE_ROW && !whole) || (rc == SQLITE_DONE && isShort)) return fail(BadKeyFile, f.name());
    if (rc == SQLITE_ROW) db.keysWhole[index] = now;
    return fail(NoRecord, f.name());
  }
  // A walk of the whole table in file order: its rows counted as the key's
  // check counts them (rowsCountSql), not by reading the table's pages
  // again.
  const std::string cond = where.empty() ? std::string() : " WHERE " + where;
  const std::int64_t counted =
      countOf(f, r, where.empty() ? rowsCountSql(f, r) : "SELECT count(*) FROM " + table + cond, params, rc);
  if ((rc & 0xff) == SQLITE_CORRUPT || (rc == SQLITE_ROW && counted > walked)) return damaged(f);
  return fail(NoRecord, f.name());
}

int readSequential(FileHandle& f, bool forward) {
  if (!f.isOpen()) return fail(NotOpen, f.name());
  const Layout& l = f.layout();
  if (int code = 0; takeFault(FaultOp::Read, l.label, f.name(), &code)) return fail(code, f.name());
  auto& s = stateOf(f);
  using Ahead = HandleState::ReadAhead;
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
    if (a->valid && a->idx >= a->used && a->exhausted) return endOfReading(f, forward);
  }
  if (!a || !a->valid || a->idx >= a->used) {
    if (int rc = keyKnownWhole(f, s.key)) return rc;
    const std::size_t limit = a ? a->size : 1;
    if (a) a->size = std::min(a->size * 4, kReadAhead);
    Route r = routeOf(f);
    std::vector<KeyValue> params;
    const std::string sql = sequentialSql(f, r, forward, limit, params);
    sqlite3_stmt* st = r.conn->prepare(sql);
    if (!st) return sqlFail(sqlite3_errcode(r.conn->db), r.conn->db, f.name());
    for (std::size_t i = 0; i < params.size(); ++i) bindValue(st, int(i + 1), params[i]);
    int rc = stepRead(st, readWait(f));
    if (!a) {
      if (rc == SQLITE_ROW) {
        std::vector<KeyValue> values;
        const std::int64_t pos = sqlite3_column_int64(st, 0);
        if ((s.key >= 0 && (!entryIsItsRow(st, l) || !storedValues(st, l, l.keys[std::size_t(s.key)], values))) ||
            !pastLast(s, l, values, pos, forward) || metTwice(s, f, pos, forward)) {
          sqlite3_reset(st);
          return fail(BadKeyFile, f.name());
        }
        takeRow(f, st, s.key);
        sqlite3_reset(st);
        advance(s, std::move(values));
        walkedOn(s, f, forward);
        return succeed();
      }
      if (rc == SQLITE_DONE) return endOfReading(f, forward);
      return sqlFail(rc, r.conn->db, f.name());
    }
    a->used = a->idx = 0;
    while (rc == SQLITE_ROW) {
      if (a->records.size() <= a->used) {
        a->records.push_back(l.make());
        a->pos.push_back(0);
        a->rowver.push_back(0);
        a->values.emplace_back();
        a->kept.push_back(1);
      }
      a->kept[a->used] =
          s.key < 0 || (entryIsItsRow(st, l) && storedValues(st, l, l.keys[std::size_t(s.key)], a->values[a->used]));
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
    if (a->used == 0) return endOfReading(f, forward);
  }
  const std::size_t i = a->idx++;
  if (!a->kept[i] || !pastLast(s, l, a->values[i], a->pos[i], forward) || metTwice(s, f, a->pos[i], forward)) {
    a->valid = false;
    a->size = 1;
    return fail(BadKeyFile, f.name());
  }
  l.assign(f.record(), a->records[i]);
  s.current = positionOf(f, a->pos[i], s.key);
  s.rowver = a->rowver[i];
  s.forgetKept();
  s.watched = s.watchNext;
  s.watchNext = false;
  advance(s, s.key >= 0 ? a->values[i] : std::vector<KeyValue>{});
  walkedOn(s, f, forward);
  return succeed();
}


// ---- positions ----------------------------------------------------------------------

std::string Position::str() const {
  // Every row of a list page names its place: written without temporaries.
  std::string s;
  s.reserve(32);
  char digits[24];
  auto number = [&](std::int64_t v) {
    const auto r = std::to_chars(digits, digits + sizeof digits, v);
    s.append(digits, r.ptr);
  };
  number(pos);
  s += '|';
  number(key);
  for (auto& v : values) {
    if (auto* i = std::get_if<std::int64_t>(&v)) {
      s += "|i";
      number(*i);
    } else {
      const std::string& t = std::get<std::string>(v);
      s += "|s";
      number(std::int64_t(t.size()));
      s += ':';
      s += t;
    }
  }
  return s;
}

// Text kept by a list may be damaged or hand-edited: anything that is not
// exactly what str() writes gives no position, never an exception or a
// length that runs past the text.
Position Position::parse(std::string_view s) {
  Position p;
  std::size_t i = 0;
  auto number = [&](long long& v) {
    const auto r = std::from_chars(s.data() + i, s.data() + s.size(), v);
    if (r.ec != std::errc()) return false;
    i = std::size_t(r.ptr - s.data());
    return true;
  };
  auto bar = [&]() {
    if (i >= s.size() || s[i] != '|') return false;
    ++i;
    return true;
  };
  long long v = 0;
  if (!number(v) || !bar()) return {};
  p.pos = v;
  if (!number(v) || v < -1 || v > INT_MAX) return {};
  p.key = int(v);
  while (i < s.size()) {
    if (!bar() || i >= s.size()) return {};
    const char tag = s[i++];
    if (tag == 'i') {
      if (!number(v)) return {};
      p.values.emplace_back(std::int64_t(v));
    } else if (tag == 's') {
      if (!number(v) || v < 0 || i >= s.size() || s[i] != ':') return {};
      ++i;
      if (std::size_t(v) > s.size() - i) return {};
      p.values.emplace_back(std::string(s.substr(i, std::size_t(v))));
      i += std::size_t(v);
    } else {
      return {};
    }
  }
  return p;
}

// ---- reading --------------------------------------------------------------------------

// A reading begins where `seek` says: its rows are counted from here.
void beginWalk(FileHandle& f, HandleState::Seek seek) {
  auto& s = stateOf(f);
  s.seek = s.walkSeek = seek;
  s.walked = f.isOpen() ? 0 : -1;
  s.met.clear();
  if (f.isOpen()) s.walkChanges = changeCount(f);
}

int set(FileHandle& f) {
  dropReadAhead(f);
  stateOf(f).key = -1;
  beginWalk(f, HandleState::Seek::Start);
  return f.isOpen() ? succeed() : fail(NotOpen, f.name());
}

int set(FileHandle& f, int keyIndex, At at) {
  if (keyIndex < 0 || keyIndex >= int(f.layout().keys.size())) return fail(RecordNotFound, f.name());
  dropReadAhead(f);
  stateOf(f).key = keyIndex;
  if (at == At::Values) {
    stateOf(f).seekValues = keyValues(f.layout(), f.layout().keys[std::size_t(keyIndex)], f.record());
    beginWalk(f, HandleState::Seek::Values);
  } else {
    beginWalk(f, HandleState::Seek::Start);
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
  if (k.optional() && keyIsBlank(l, k, f.record())) return fail(RecordNotFound, f.name());
  if (int rc = keyKnownWhole(f, ki)) return rc;
  Route r = routeOf(f);
  const TableSql& t = tableSql(l, r.schema);
  std::string sql = "SELECT " + t.columns + ", " + entryIsRow(l, k) + " FROM " + entryRowsFrom(l, k, r.schema) + " WHERE ";
  for (std::size_t i = 0; i < k.parts.size(); ++i)
    sql += partExpr(l, k, i, true) + " = ?" + std::to_string(i + 1) + " AND ";
  sql += "1 ORDER BY " + keyOrder(l, k, false, true) + " LIMIT 1";
  sqlite3_stmt* st = r.conn->prepare(sql);
  if (!st) return sqlFail(sqlite3_errcode(r.conn->db), r.conn->db, f.name());
  for (std::size_t i = 0; i < values.size(); ++i) bindValue(st, int(i + 1), values[i]);
  int rc = stepRead(st, readWait(f));
  if (rc == SQLITE_ROW) {
    // An entry that leads to a row of other values: the key is damaged.
    if (!entryIsItsRow(st, l)) {
      sqlite3_reset(st);
      return fail(BadKeyFile, f.name());
    }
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

namespace {

// The data version of the file as its own connection's read lock found it:
// it moves with every commit to the file, by that connection or any other.
// Only while a read span holds the lock does it stand for the file now.
unsigned spanVersion(const Database& db) {
  unsigned v = 0;
  sqlite3_file_control(db.conn.db, "main", SQLITE_FCNTL_DATA_VERSION, &v);
  return v;
}

}  // namespace

void ReadCopy::take(FileHandle& f) {
  drop();
  if (!f.isOpen()) return;
  const Layout& l = f.layout();
  record_ = l.make();
  l.assign(record_, f.record());
  file_ = &f;
  current_ = stateOf(f).current;
  rowver_ = stateOf(f).rowver;
  // Under a read span's lock no other connection can commit: while that
  // span lasts, only this process's own writes could change the file.
  const std::shared_ptr<Database>& db = stateOf(f).db;
  span_ = db && db->spanHeld ? db->spanSerial : 0;
  changes_ = span_ ? db->changes : changeCount(f);
  database_.reset();
  if (span_) {
    database_ = db;
    version_ = spanVersion(*db);
  }
}

void ReadCopy::drop() {
  if (record_) file_->layout().destroy(record_);
  record_ = nullptr;
  file_ = nullptr;
  database_.reset();
}

void ReadCopy::put(FileHandle& f, const Position& at) {
  // As takeRow leaves a row read by its place.
  f.layout().assign(f.record(), record_);
  HandleState& s = stateOf(f);
  s.current = at;
  s.rowver = rowver_;
  s.forgetKept();
  s.watched = s.watchNext;
  s.watchNext = false;
}

bool ReadCopy::restore(FileHandle& f, const Position& at) {
  bool same = record_ && file_ == &f && f.isOpen() && at == current_;
  if (same && span_) {
    const Database* db = databaseOf(f);
    same = db && db->spanHeld && db->spanSerial == span_ && db->changes == changes_;
  } else if (same) {
    same = changeCount(f) == changes_;
  }
  if (same) put(f, current_);
  drop();
  return same;
}

const void* ReadCopy::inSpan(FileHandle& f, const Position& at) const {
  if (!record_ || file_ != &f || !f.isOpen() || !span_ || at.pos != current_.pos) return nullptr;
  // The same connection (a file closed and opened again has a new one, whose
  // versions count afresh), holding its read lock now; nothing written by
  // this process since, through any connection, nor committed by another.
  const std::shared_ptr<Database>& db = stateOf(f).db;
  if (!db || database_.lock() != db || !db->spanHeld || db->changes != changes_ || spanVersion(*db) != version_)
    return nullptr;
  return record_;
}

bool ReadCopy::restoreInSpan(FileHandle& f, const Position& at) {
  if (!inSpan(f, at)) return false;
  put(f, at);
  return true;
}

int reset(FileHandle& f, const Position& p, bool inclusive) {
  if (!f.isOpen()) return fail(NotOpen, f.name());
  dropReadAhead(f);
  stateOf(f).key = p.key < int(f.layout().keys.size()) ? p.key : -1;
  stateOf(f).seq = p;
  if (stateOf(f).key >= 0 && p.values.size() != f.layout().keys[std::size_t(stateOf(f).key)].parts.size())
    return fail(RecordNotFound, f.name());
  stateOf(f).inclusive = stateOf(f).walkInclusive = inclusive;
  stateOf(f).walkFrom = p;
  beginWalk(f, HandleState::Seek::After);
  return succeed();
}

Position position(const FileHandle& f) { return stateOf(f).current; }

void watch(FileHandle& f) { stateOf(f).watchNext = true; }

bool watched(const FileHandle& f) { return stateOf(f).watched; }

void clear(FileHandle& f) { f.layout().clear(f.record()); }

bool blankKey(const FileHandle& f, const KeyDecl& key) {
  const Layout& l = f.layout();
  int ki = l.keyIndex(key);
  return ki >= 0 && keyIsBlank(l, l.keys[std::size_t(ki)], f.record());
}

bool sameKeyText(const KeyDecl& key, std::string_view a, std::string_view b) {
  return compareText(base::clip(a), base::clip(b), !(key.flags & CaseSensitive)) == 0;
}

}  // namespace qv::db
