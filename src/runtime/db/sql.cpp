// SQL of a layout and the encoding of records into columns and back.
#include <cerrno>
#include <cstring>
#include <ctime>
#include <algorithm>
#include <array>
#include <map>
#include <string_view>
#include <utility>

#include "runtime/base/cooperative.h"
#include "runtime/db/files.h"
#include "runtime/db/internal.h"

namespace qv::db {

std::string quoteName(std::string_view name);  // layout.cpp

Conn::~Conn() {
  for (auto& [sql, st] : stmts) sqlite3_finalize(st);
  for (auto& [key, st] : updates) sqlite3_finalize(st);
  if (db) sqlite3_close_v2(db);
}

sqlite3_stmt* Conn::prepare(const std::string& sql) {
  // By the text's bucket: find() on a map of a few entries compares the
  // text with every one of them (a node apart each) rather than hash it,
  // and a read span's "BEGIN" and "COMMIT" are looked up at every page.
  const std::size_t bucket = stmts.bucket(sql);
  for (auto it = stmts.begin(bucket); it != stmts.end(bucket); ++it)
    if (it->first == sql) return it->second;
  // A statement is prepared against the schema the connection holds; one
  // that holds none (another station's commit since made lookOnDisk let it
  // go) reads it from the file first. That read waits, as any read does,
  // while another station commits, rather than fail at once.
  sqlite3_stmt* st = nullptr;
  for (int waited = 0;; waited += 20) {
    const int rc = sqlite3_prepare_v3(db, sql.c_str(), int(sql.size()), SQLITE_PREPARE_PERSISTENT, &st, nullptr);
    if (rc == SQLITE_OK) break;
    if (((rc & 0xff) != SQLITE_BUSY && (rc & 0xff) != SQLITE_LOCKED) || waited >= kDefaultWaitMs) return nullptr;
    pauseForBusy(20);
  }
  // Another logical thread may have prepared the same text meanwhile.
  const auto [it, fresh] = stmts.emplace(sql, st);
  if (!fresh) sqlite3_finalize(st);
  return it->second;
}

int Conn::exec(const std::string& sql) { return sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr); }

int Conn::execKept(const std::string& sql) {
  // Such a statement reads no schema: its preparation never waits.
  sqlite3_stmt* st = prepare(sql);
  if (!st) return exec(sql);
  int rc = sqlite3_step(st);
  while (rc == SQLITE_ROW) rc = sqlite3_step(st);
  sqlite3_reset(st);
  return rc == SQLITE_DONE ? SQLITE_OK : rc;
}

int Conn::execOne(const std::string& sql) {
  sqlite3_stmt* st = nullptr;
  const char* tail = nullptr;
  int rc = sqlite3_prepare_v2(db, sql.c_str(), int(sql.size()), &st, &tail);
  if (rc != SQLITE_OK) return rc;
  while (tail && (*tail == ' ' || *tail == ';' || *tail == '\n')) ++tail;
  if (tail && *tail) {
    sqlite3_finalize(st);
    return SQLITE_MISUSE;
  }
  while ((rc = sqlite3_step(st)) == SQLITE_ROW) {}
  sqlite3_finalize(st);
  return rc == SQLITE_DONE ? SQLITE_OK : rc;
}

const TableSql& tableSql(const Layout& l, const std::string& schema) {
  static auto& cache = *new std::map<std::pair<const Layout*, std::string>, TableSql>;
  auto key = std::make_pair(&l, schema);
  auto it = cache.find(key);
  if (it != cache.end()) return it->second;
  TableSql t;
  t.table = quoteName(schema) + "." + quoteName(l.table);
  t.columns = "pos, rowver";
  std::string names, marks, sets;
  for (std::size_t i = 0; i < l.fields.size(); ++i) {
    const std::string q = quoteName(l.fields[i].name);
    t.columns += ", " + q;
    names += (i ? ", " : "") + q;
    marks += i ? ", ?" : "?";
    sets += (i ? ", " : "") + q + " = ?";
  }
  const std::string n = std::to_string(l.fields.size() + 1);
  t.insert = "INSERT INTO " + t.table + " (" + names + ") VALUES (" + marks + ")";
  t.insertUnsaved = "INSERT INTO " + t.table + " (" + names + ", rowver) VALUES (" + marks + ", " +
                    std::to_string(kUnsavedVersion) + ")";
  t.update = "UPDATE " + t.table + " SET " + sets + ", rowver = rowver + 1 WHERE pos = ?" + n;
  t.updateWatched = t.update + " AND rowver = ?" + std::to_string(l.fields.size() + 2);
  t.erase = "DELETE FROM " + t.table + " WHERE pos = ?1";
  t.byPos = "SELECT " + t.columns + " FROM " + t.table + " WHERE pos = ?1";
  t.count = "SELECT count(*) FROM " + t.table + (l.savedRows.empty() ? "" : " WHERE " + l.savedRows);
  return cache.emplace(key, std::move(t)).first->second;
}

namespace {

// The entry's copy of a field in a statement over entryRowsFrom: a name no
// field of the table can have, so that the table's own names stay the row's.
std::string entryName(std::string_view field) { return "qk." + quoteName("k." + std::string(field)); }

}  // namespace

std::string partExpr(const Layout& l, const KeyInfo& k, std::size_t part, bool entry) {
  const FieldInfo& f = l.fields[std::size_t(k.parts[part].field)];
  std::string e = entry ? entryName(f.name) : quoteName(f.name);
  if (f.isText()) e += k.noCase() ? " COLLATE NOCASE" : " COLLATE BINARY";
  return e;
}

std::string keyOrder(const Layout& l, const KeyInfo& k, bool reverse, bool entry) {
  std::string o;
  for (std::size_t i = 0; i < k.parts.size(); ++i) {
    bool desc = k.parts[i].descending != reverse;
    o += partExpr(l, k, i, entry) + (desc ? " DESC, " : ", ");
  }
  return o + (entry ? entryName("pos") : std::string("pos")) + (reverse ? " DESC" : "");
}

std::string entryRowsFrom(const Layout& l, const KeyInfo& k, const std::string& schema) {
  const TableSql& t = tableSql(l, schema);
  std::string s = "(SELECT pos AS " + quoteName("k.pos");
  std::vector<int> named;
  for (const KeyPart& p : k.parts) {
    if (std::find(named.begin(), named.end(), p.field) != named.end()) continue;
    named.push_back(p.field);
    const std::string& n = l.fields[std::size_t(p.field)].name;
    s += ", " + quoteName(n) + " AS " + quoteName("k." + n);
  }
  s += " FROM " + t.table + " INDEXED BY " + indexName(l, k);
  if (k.optional()) s += " WHERE " + k.predicate;
  // The entries lead, in the key's order; an entry whose row the table
  // lacks is met all the same (its row's columns NULL), not passed over.
  return s + ") AS qk LEFT JOIN " + t.table + " AS qr ON qr.pos = " + entryName("pos");
}

std::string entryIsRow(const Layout& l, const KeyInfo& k) {
  std::string s = "(";
  for (std::size_t i = 0; i < k.parts.size(); ++i) {
    const std::string& n = l.fields[std::size_t(k.parts[i].field)].name;
    s += (i ? " AND " : "") + entryName(n) + " IS qr." + quoteName(n);
  }
  return s + (k.parts.empty() ? "1)" : ")");
}

std::string keysetCondition(const Layout& l, const KeyInfo& k, std::size_t parts, bool withPos, bool reverse,
                            bool inclusive, int first, bool entry) {
  const std::size_t n = parts + (withPos ? 1 : 0);
  if (n == 0) return "1";
  auto expr = [&](std::size_t i) {
    return i < parts ? partExpr(l, k, i, entry) : entry ? entryName("pos") : std::string("pos");
  };
  auto desc = [&](std::size_t i) { return i < parts ? k.parts[i].descending != reverse : reverse; };
  auto param = [&](std::size_t i) { return "?" + std::to_string(first + int(i)); };
  bool uniform = true;
  for (std::size_t i = 0; i < n; ++i) {
    if (desc(i) != desc(0)) uniform = false;
    // SQLite seeks on an index with a row value only when no part carries a collation.
    if (i < parts && l.fields[std::size_t(k.parts[i].field)].isText()) uniform = false;
  }
  if (uniform) {
    // Row values: SQLite seeks on the index with them.
    std::string a = "(", b = "(";
    for (std::size_t i = 0; i < n; ++i) {
      a += (i ? ", " : "") + expr(i);
      b += (i ? ", " : "") + param(i);
    }
    const char* op = desc(0) ? (inclusive ? " <= " : " < ") : (inclusive ? " >= " : " > ");
    return a + ")" + op + b + ")";
  }
  // Mixed directions or texts: the expanded form, led by a bound on the first
  // part so that the index is entered at the right place.
  std::string c = "(" + expr(0) + (desc(0) ? " <= " : " >= ") + param(0) + " AND (";
  for (std::size_t i = 0; i < n; ++i) {
    if (i) c += " OR ";
    c += "(";
    for (std::size_t j = 0; j < i; ++j) c += expr(j) + " = " + param(j) + " AND ";
    const bool last = i + 1 == n;
    const char* op = desc(i) ? (last && inclusive ? " <= " : " < ") : (last && inclusive ? " >= " : " > ");
    c += expr(i) + op + param(i) + ")";
  }
  return c + "))";
}

namespace {

// What bindField stores for a field: its number, or its text (right-trimmed
// but for a memo: keys ignore trailing blanks).
struct StoredForm {
  std::int64_t number = 0;
  std::string_view text;
};
StoredForm storedForm(const FieldInfo& f, const void* record) {
  const char* p = static_cast<const char*>(record) + f.offset;
  StoredForm s;
  switch (f.kind) {
    case FieldKind::UInt8: s.number = *reinterpret_cast<const std::uint8_t*>(p); break;
    case FieldKind::Int16: s.number = *reinterpret_cast<const std::int16_t*>(p); break;
    case FieldKind::Int32: s.number = *reinterpret_cast<const std::int32_t*>(p); break;
    case FieldKind::Decimal: s.number = f.decimal(p)->round(f.places).units(); break;
    case FieldKind::Text:
    case FieldKind::CText:
    case FieldKind::Memo: {
      const std::string* t = f.text(p);
      std::size_t n = t->size();
      if (f.kind != FieldKind::Memo)
        while (n > 0 && (*t)[n - 1] == ' ') --n;
      s.text = std::string_view(t->data(), n);
      break;
    }
  }
  return s;
}

}  // namespace

void bindField(sqlite3_stmt* st, int index, const FieldInfo& f, const void* record) {
  const StoredForm s = storedForm(f, record);
  if (f.isText())
    sqlite3_bind_text(st, index, s.text.data(), int(s.text.size()), SQLITE_STATIC);
  else
    sqlite3_bind_int64(st, index, s.number);
}

namespace {

std::string_view columnText(sqlite3_stmt* st, int col) {
  const unsigned char* t = sqlite3_column_text(st, col);
  const int n = sqlite3_column_bytes(st, col);
  return t ? std::string_view(reinterpret_cast<const char*>(t), std::size_t(n)) : std::string_view();
}

}  // namespace

void readField(sqlite3_stmt* st, int col, const FieldInfo& f, void* record) {
  char* p = static_cast<char*>(record) + f.offset;
  switch (f.kind) {
    case FieldKind::UInt8: *reinterpret_cast<std::uint8_t*>(p) = std::uint8_t(sqlite3_column_int(st, col)); break;
    case FieldKind::Int16: *reinterpret_cast<std::int16_t*>(p) = std::int16_t(sqlite3_column_int(st, col)); break;
    case FieldKind::Int32: *reinterpret_cast<std::int32_t*>(p) = sqlite3_column_int(st, col); break;
    case FieldKind::Decimal: setStoredDecimal(f, p, sqlite3_column_int64(st, col)); break;
    case FieldKind::Text:
    case FieldKind::CText:
    case FieldKind::Memo: f.setText(p, columnText(st, col)); break;
  }
}

namespace {

// The column as keepRecord packs it: a text's length and bytes, or the number.
inline void keepField(sqlite3_stmt* st, int col, const FieldInfo& f, KeptRows& out) {
  if (f.isText()) {
    // One call into the statement for the column, not two: the value is
    // read on this thread while the statement stays on the row.
    sqlite3_value* v = sqlite3_column_value(st, col);
    const unsigned char* t = sqlite3_value_text(v);
    const auto n = t ? std::uint32_t(sqlite3_value_bytes(v)) : 0;
    char* p = out.extend(sizeof n + n);
    std::memcpy(p, &n, sizeof n);
    if (n) std::memcpy(p + sizeof n, t, n);
  } else {
    const std::int64_t v = sqlite3_column_int64(st, col);
    std::memcpy(out.extend(sizeof v), &v, sizeof v);
  }
}

inline const char* loadField(const char* kept, const FieldInfo& f, void* record) {
  if (f.isText()) {
    std::uint32_t n;
    std::memcpy(&n, kept, sizeof n);
    f.setText(static_cast<char*>(record) + f.offset, std::string_view(kept + sizeof n, n));
    return kept + sizeof n + n;
  }
  std::int64_t v;
  std::memcpy(&v, kept, sizeof v);
  putStored(f, record, v, {});
  return kept + sizeof v;
}

// The runs of places are walked through pointers of their own: a store
// into the record may alias anything, and would otherwise have the
// vectors' bounds read again after every field.
template <class T>
void zeroAt(const std::vector<std::uint32_t>& places, char* base) {
  for (const std::uint32_t *at = places.data(), *end = at + places.size(); at != end; ++at)
    *reinterpret_cast<T*>(base + *at) = 0;
}

// Whether the record's spans hold what the last blanking left in them there.
bool stillBlank(const PartFields& part, const char* base) {
  if (part.blankAt != base) return false;
  const char* image = part.blankImage.data();
  for (const auto& [at, n] : part.spans) {
    if (std::memcmp(base + at, image, n) != 0) return false;
    image += n;
  }
  return true;
}

void blankUnread(const PartFields& part, void* record) {
  char* base = static_cast<char*>(record);
  if (stillBlank(part, base)) return;
  const std::size_t texts = part.texts.size(), decimals = part.decimals.size();
  const std::uint32_t* textAt = part.texts.data();
  const std::uint32_t* decimalAt = part.decimals.data();
  for (std::size_t i = 0; i < texts; ++i)
    if (!reinterpret_cast<const std::string*>(base + textAt[i])->empty())
      part.textFields[i]->setText(base + part.textFields[i]->offset, {});
  for (std::size_t i = 0; i < decimals; ++i) {
    const auto* d = reinterpret_cast<const base::Decimal*>(base + decimalAt[i]);
    if (d->isZero() && d->scale() == part.decimalFields[i]->places) continue;
    const FieldInfo& f = *part.decimalFields[i];
    f.setDecimal(base + f.offset, base::Decimal::fromUnits(0, f.places));
  }
  zeroAt<std::uint8_t>(part.bytes, base);
  zeroAt<std::int16_t>(part.shorts, base);
  zeroAt<std::int32_t>(part.longs, base);
  part.blankImage.clear();
  for (const auto& [at, n] : part.spans) part.blankImage.append(base + at, n);
  part.blankAt = base;
}

}  // namespace

PartFields partFields(const Layout& l, const std::vector<char>& mask, const void* record) {
  PartFields out;
  const char* base = static_cast<const char*>(record);
  auto at = [&](const void* value) { return std::uint32_t(static_cast<const char*>(value) - base); };
  // Where each field's value lies in the record, and whether it is held.
  struct Extent {
    std::uint32_t from, to;
    bool held;
  };
  std::vector<Extent> extents;
  for (std::size_t fi = 0; fi < l.fields.size(); ++fi) {
    const FieldInfo& f = l.fields[fi];
    const void* p = base + f.offset;
    std::uint32_t from = at(p), size = 0;
    switch (f.kind) {
      case FieldKind::UInt8: size = sizeof(std::uint8_t); break;
      case FieldKind::Int16: size = sizeof(std::int16_t); break;
      case FieldKind::Int32: size = sizeof(std::int32_t); break;
      case FieldKind::Decimal:
        from = at(f.decimal(p));
        size = sizeof(base::Decimal);
        break;
      default:
        from = at(f.text(p));
        size = sizeof(std::string);
        break;
    }
    extents.push_back({from, from + size, fi < mask.size() && mask[fi] != 0});
  }
  std::sort(extents.begin(), extents.end(), [](const Extent& a, const Extent& b) { return a.from < b.from; });
  bool open = false;
  for (const Extent& e : extents) {
    if (e.held) {
      open = false;
    } else if (open) {
      out.spans.back().second = std::max(out.spans.back().second, e.to - out.spans.back().first);
    } else {
      out.spans.push_back({e.from, e.to - e.from});
      open = true;
    }
  }
  for (std::size_t fi = 0; fi < l.fields.size(); ++fi) {
    const FieldInfo& f = l.fields[fi];
    if (fi < mask.size() && mask[fi]) {
      out.held.push_back(&f);
      continue;
    }
    const void* p = base + f.offset;
    switch (f.kind) {
      case FieldKind::UInt8: out.bytes.push_back(at(p)); break;
      case FieldKind::Int16: out.shorts.push_back(at(p)); break;
      case FieldKind::Int32: out.longs.push_back(at(p)); break;
      case FieldKind::Decimal:
        out.decimals.push_back(at(f.decimal(p)));
        out.decimalFields.push_back(&f);
        break;
      default:
        out.texts.push_back(at(f.text(p)));
        out.textFields.push_back(&f);
        break;
    }
  }
  return out;
}

void KeptRows::grow(std::size_t n) {
  const std::size_t cap = std::max({cap_ * 2, size_ + n, std::size_t(4096)});
  auto bigger = std::make_unique_for_overwrite<char[]>(cap);
  if (size_) std::memcpy(bigger.get(), data_.get(), size_);
  data_ = std::move(bigger);
  cap_ = cap;
}

namespace {

// keepField of a column already read, when it is of the field's own kind.
inline bool keepKnown(const FieldInfo& f, int field, std::span<const StoredColumn> known, KeptRows& out) {
  for (const StoredColumn& c : known) {
    if (c.field != field) continue;
    if (f.isText()) {
      if (!c.text) return false;
      const auto n = std::uint32_t(c.size);
      char* p = out.extend(sizeof n + n);
      std::memcpy(p, &n, sizeof n);
      if (n) std::memcpy(p + sizeof n, c.text, n);
    } else {
      if (c.text) return false;
      std::memcpy(out.extend(sizeof c.number), &c.number, sizeof c.number);
    }
    return true;
  }
  return false;
}

}  // namespace

void keepRecord(sqlite3_stmt* st, int firstCol, const Layout& l, KeptRows& out, const PartFields* part,
                std::span<const StoredColumn> known) {
  const FieldInfo* first = l.fields.data();
  if (part) {
    for (const FieldInfo* f : part->held) {
      if (known.empty() || !keepKnown(*f, int(f - first), known, out)) keepField(st, firstCol, *f, out);
      ++firstCol;
    }
    return;
  }
  for (const FieldInfo& f : l.fields) {
    if (known.empty() || !keepKnown(f, int(&f - first), known, out)) keepField(st, firstCol, f, out);
    ++firstCol;
  }
}

const char* loadRecord(const char* kept, const Layout& l, void* record, const PartFields* part) {
  if (part) {
    for (const FieldInfo* f : part->held) kept = loadField(kept, *f, record);
    blankUnread(*part, record);
    return kept;
  }
  for (const FieldInfo& f : l.fields) kept = loadField(kept, f, record);
  return kept;
}

bool sameAsStored(sqlite3_stmt* st, int col, const FieldInfo& f, const void* record) {
  const StoredForm s = storedForm(f, record);
  if (f.isText()) {
    if (sqlite3_column_type(st, col) != SQLITE_TEXT) return false;
    const void* t = sqlite3_column_text(st, col);
    const std::size_t n = s.text.size();
    return std::size_t(sqlite3_column_bytes(st, col)) == n && (n == 0 || std::memcmp(t, s.text.data(), n) == 0);
  }
  return sqlite3_column_type(st, col) == SQLITE_INTEGER && sqlite3_column_int64(st, col) == s.number;
}

namespace {

// Every field of the layout, or those listed, in field order.
template <class F>
void eachKept(const Layout& l, const std::vector<int>* fields, F&& f) {
  if (!fields) {
    for (std::size_t i = 0; i < l.fields.size(); ++i) f(int(i), l.fields[i]);
    return;
  }
  for (int i : *fields) f(i, l.fields[std::size_t(i)]);
}

}  // namespace

void keepBuffer(const Layout& l, const void* record, std::string& out, const std::vector<int>* fields) {
  eachKept(l, fields, [&](int, const FieldInfo& f) {
    const StoredForm s = storedForm(f, record);
    if (f.isText()) {
      const auto n = std::uint32_t(s.text.size());
      out.append(reinterpret_cast<const char*>(&n), sizeof n).append(s.text);
    } else {
      out.append(reinterpret_cast<const char*>(&s.number), sizeof s.number);
    }
  });
}

void changedFromKept(const char* kept, const Layout& l, const void* record, std::vector<int>& changed,
                     const std::vector<int>* fields) {
  eachKept(l, fields, [&](int i, const FieldInfo& f) {
    const StoredForm s = storedForm(f, record);
    bool same;
    if (f.isText()) {
      std::uint32_t n;
      std::memcpy(&n, kept, sizeof n);
      same = n == s.text.size() && (n == 0 || std::memcmp(kept + sizeof n, s.text.data(), n) == 0);
      kept += sizeof n + n;
    } else {
      std::int64_t v;
      std::memcpy(&v, kept, sizeof v);
      same = v == s.number;
      kept += sizeof v;
    }
    if (!same) changed.push_back(i);
  });
}

int bindRecord(sqlite3_stmt* st, int first, const Layout& l, const void* record) {
  for (const FieldInfo& f : l.fields) bindField(st, first++, f, record);
  return first;
}

void readRecord(sqlite3_stmt* st, int firstCol, const Layout& l, void* record) {
  for (const FieldInfo& f : l.fields) readField(st, firstCol++, f, record);
}

void readRecord(sqlite3_stmt* st, int firstCol, void* record, const PartFields& part) {
  for (const FieldInfo* f : part.held) readField(st, firstCol++, *f, record);
  blankUnread(part, record);
}

KeyValue fieldValue(const FieldInfo& f, const void* record) {
  const char* p = static_cast<const char*>(record) + f.offset;
  switch (f.kind) {
    case FieldKind::UInt8: return std::int64_t(*reinterpret_cast<const std::uint8_t*>(p));
    case FieldKind::Int16: return std::int64_t(*reinterpret_cast<const std::int16_t*>(p));
    case FieldKind::Int32: return std::int64_t(*reinterpret_cast<const std::int32_t*>(p));
    case FieldKind::Decimal: return f.decimal(p)->round(f.places).units();
    default: return std::string(base::clip(*f.text(p)));
  }
}

bool keyIsBlank(const Layout& l, const KeyInfo& k, const void* record) {
  for (auto& p : k.parts)
    if (!fieldIsBlank(l.fields[std::size_t(p.field)], record)) return false;
  return true;
}

bool fieldIsBlank(const FieldInfo& f, const void* record) {
  KeyValue v = fieldValue(f, record);
  if (auto* i = std::get_if<std::int64_t>(&v)) return *i == 0;
  return std::get<std::string>(v).empty();
}

void bindValue(sqlite3_stmt* st, int index, const KeyValue& v) {
  if (auto* i = std::get_if<std::int64_t>(&v))
    sqlite3_bind_int64(st, index, *i);
  else {
    const std::string& s = std::get<std::string>(v);
    sqlite3_bind_text(st, index, s.data(), int(s.size()), SQLITE_TRANSIENT);
  }
}

void bindKept(sqlite3_stmt* st, int index, const KeyValue& v) {
  if (auto* i = std::get_if<std::int64_t>(&v))
    sqlite3_bind_int64(st, index, *i);
  else {
    const std::string& s = std::get<std::string>(v);
    sqlite3_bind_text(st, index, s.data(), int(s.size()), SQLITE_STATIC);
  }
}

std::vector<KeyValue> keyValues(const Layout& l, const KeyInfo& k, const void* record) {
  std::vector<KeyValue> v;
  v.reserve(k.parts.size());
  for (auto& p : k.parts) v.push_back(fieldValue(l.fields[std::size_t(p.field)], record));
  return v;
}

void keyValuesInto(const Layout& l, const KeyInfo& k, const void* record, std::vector<KeyValue>& out) {
  out.resize(k.parts.size());
  for (std::size_t i = 0; i < k.parts.size(); ++i) out[i] = fieldValue(l.fields[std::size_t(k.parts[i].field)], record);
}

bool storedValues(sqlite3_stmt* st, const Layout& l, const KeyInfo& k, std::vector<KeyValue>& out, const int* columns) {
  // Values are assigned in place, so that reading row after row reuses the
  // texts' storage.
  out.resize(k.parts.size());
  for (std::size_t i = 0; i < k.parts.size(); ++i) {
    const int col = columns ? columns[k.parts[i].field] : 2 + k.parts[i].field;
    switch (sqlite3_column_type(st, col)) {
      case SQLITE_INTEGER: out[i] = std::int64_t(sqlite3_column_int64(st, col)); break;
      case SQLITE_TEXT: {
        const char* t = reinterpret_cast<const char*>(sqlite3_column_text(st, col));
        const auto n = std::size_t(sqlite3_column_bytes(st, col));
        if (auto* s = std::get_if<std::string>(&out[i])) {
          // Rows in key order often repeat a part: it stays as it is.
          if (s->size() != n || (n && std::memcmp(s->data(), t, n) != 0)) s->assign(t, n);
        } else {
          out[i].emplace<std::string>(t, n);
        }
        break;
      }
      default: return false;
    }
  }
  return true;
}

int compareText(std::string_view sa, std::string_view sb, bool noCase) {
  if (sa.size() == sb.size() && (sa.empty() || std::memcmp(sa.data(), sb.data(), sa.size()) == 0)) return 0;
  const std::size_t n = std::min(sa.size(), sb.size());
  auto byte = [](std::string_view s, std::size_t i) { return static_cast<unsigned char>(s[i]); };
  if (noCase) {
    // As SQLite's NOCASE: the shorter length, stopping at a NUL.
    auto fold = [](unsigned char c) { return c >= 'A' && c <= 'Z' ? c + 32 : int(c); };
    std::size_t i = 0;
    while (i < n && byte(sa, i) != 0 && fold(byte(sa, i)) == fold(byte(sb, i))) ++i;
    const int r = i < n ? fold(byte(sa, i)) - fold(byte(sb, i)) : 0;
    if (r != 0) return r < 0 ? -1 : 1;
  } else {
    for (std::size_t i = 0; i < n; ++i)
      if (byte(sa, i) != byte(sb, i)) return byte(sa, i) < byte(sb, i) ? -1 : 1;
  }
  return sa.size() < sb.size() ? -1 : sa.size() > sb.size();
}

namespace {

// SQLite's own orders: numbers before texts; BINARY compares bytes, NOCASE
// folds ASCII capitals only.
int compareValue(const KeyValue& a, const KeyValue& b, bool noCase) {
  const auto* ia = std::get_if<std::int64_t>(&a);
  const auto* ib = std::get_if<std::int64_t>(&b);
  if (ia && ib) return *ia < *ib ? -1 : *ia > *ib;
  if (ia || ib) return ia ? -1 : 1;
  return compareText(std::get<std::string>(a), std::get<std::string>(b), noCase);
}

}  // namespace

int advanceStored(sqlite3_stmt* st, const Layout& l, const KeyInfo& k, const int* columns, std::int64_t pos,
                  std::vector<KeyValue>& values, std::int64_t vpos, bool reverse, bool inclusive, StoredColumn* read) {
  // Each part's column read once, as SQLite holds it (a text stays valid
  // while the statement stays on the row).
  struct Part {
    const char* text;  // null: a number
    std::size_t size;
    std::int64_t number;
  };
  std::array<Part, kAdvanceParts> row;
  const std::size_t n = k.parts.size();
  for (std::size_t i = 0; i < n; ++i) {
    const int col = columns ? columns[k.parts[i].field] : 2 + k.parts[i].field;
    sqlite3_value* v = sqlite3_column_value(st, col);
    switch (sqlite3_value_type(v)) {
      case SQLITE_INTEGER: row[i] = {nullptr, 0, sqlite3_value_int64(v)}; break;
      case SQLITE_TEXT: {
        const char* t = reinterpret_cast<const char*>(sqlite3_value_text(v));
        row[i] = {t ? t : "", std::size_t(sqlite3_value_bytes(v)), 0};
        break;
      }
      default: return -1;
    }
  }
  int c = 0;
  for (std::size_t i = 0; i < n && i < values.size() && c == 0; ++i) {
    const auto* number = std::get_if<std::int64_t>(&values[i]);
    if (!row[i].text)
      c = !number ? -1 : row[i].number < *number ? -1 : row[i].number > *number;
    else if (number)
      c = 1;
    else
      c = compareText(std::string_view(row[i].text, row[i].size), *std::get_if<std::string>(&values[i]),
                      l.fields[std::size_t(k.parts[i].field)].isText() && k.noCase());
    if (k.parts[i].descending != reverse) c = -c;
  }
  if (c == 0) c = reverse ? (pos > vpos ? -1 : pos < vpos) : (pos < vpos ? -1 : pos > vpos);
  if (inclusive ? c < 0 : c <= 0) return 0;
  if (read)
    for (std::size_t i = 0; i < n; ++i) read[i] = {k.parts[i].field, row[i].text, row[i].size, row[i].number};
  values.resize(n);
  for (std::size_t i = 0; i < n; ++i) {
    if (!row[i].text) {
      if (auto* v = std::get_if<std::int64_t>(&values[i])) *v = row[i].number;
      else values[i] = row[i].number;
    } else if (auto* v = std::get_if<std::string>(&values[i])) {
      // Rows in key order often repeat a part: it stays as it is.
      if (v->size() != row[i].size || (row[i].size && std::memcmp(v->data(), row[i].text, row[i].size) != 0))
        v->assign(row[i].text, row[i].size);
    } else {
      values[i].emplace<std::string>(row[i].text, row[i].size);
    }
  }
  return 1;
}

int compareKeyed(const Layout& l, const KeyInfo& k, std::span<const KeyValue> a, std::int64_t apos,
                 std::span<const KeyValue> b, std::int64_t bpos, bool reverse) {
  for (std::size_t i = 0; i < k.parts.size() && i < a.size() && i < b.size(); ++i) {
    const bool text = l.fields[std::size_t(k.parts[i].field)].isText();
    int c = compareValue(a[i], b[i], text && k.noCase());
    if (k.parts[i].descending != reverse) c = -c;
    if (c != 0) return c;
  }
  const int c = apos < bpos ? -1 : apos > bpos;
  return reverse ? -c : c;
}

int refusedForLocks(const std::string& file, const std::string& why) {
  return fail(FileSystemError, file, {}, base::locksFoundNotKept() ? ENOLCK : EAGAIN, why);
}

std::string replacedText(const std::string& file) {
  return file + " was replaced by another program while open; close this window and open it again";
}

namespace {

// A file another program put in place of the one open, by a copy over it
// (the table SQLite knew of is gone from the file) or a rename over it (the
// connection still has the old file, which SQLite will not write).
bool replacedUnderneath(int rc, sqlite3* db) {
  if (rc == SQLITE_READONLY_DBMOVED) return true;
  constexpr std::string_view kNoTable = "no such table";
  return (rc & 0xff) == SQLITE_ERROR && db && std::string_view(sqlite3_errmsg(db)).starts_with(kNoTable);
}

}  // namespace

int sqlFail(int rc, sqlite3* db, const std::string& file) {
  if (replacedUnderneath(rc, db)) return fail(FileSystemError, file, {}, kReplacedWhileOpen, replacedText(file));
  const int primary = rc & 0xff;
  switch (primary) {
    case SQLITE_BUSY:
    case SQLITE_LOCKED: return fail(IsLocked, file);
    case SQLITE_NOTADB: return fail(BadDeclaration, file);
    case SQLITE_CORRUPT: return fail(BadKeyFile, file);
    case SQLITE_READONLY:
    case SQLITE_PERM: return fail(AccessDenied, file);
    case SQLITE_CONSTRAINT:
      if (rc == SQLITE_CONSTRAINT_UNIQUE) return fail(DuplicateKey, file);
      break;
    case SQLITE_INTERRUPT:
      // Only the statement bound ends a statement of the layer's.
      return fail(FileSystemError, file, {}, ETIMEDOUT,
                  file + ": a statement on the file ran longer than " + std::to_string(statementBound() / 1000) +
                      " seconds and was ended; the file may hold a trigger or view another program put there "
                      "(a rebuild of its keys removes it)");
    case SQLITE_CANTOPEN:
      // A link or pipe another account put at the journal's name since the
      // file was opened, refused by the write gate's open.
      if (const RefusedOpen r = takeRefusedOpen(); r.errorCode)
        return fail(FileSystemError, file, {}, r.errorCode, oddFileText(r.name, r.errorCode));
      // A file there that could not be opened (the descriptors run out) is
      // no missing file.
      if (const int sys = db ? sqlite3_system_errno(db) : 0; sys != 0 && sys != ENOENT)
        return fail(FileSystemError, file, {}, sys, file + " cannot be opened: " + std::strerror(sys));
      return fail(FileNotFound, file);
    case SQLITE_IOERR:
      // A name the door would not lead to (a commit journal outside the
      // folder that a journal names).
      if (const RefusedOpen r = takeRefusedOpen(); r.errorCode)
        return fail(FileSystemError, file, {}, r.errorCode, oddFileText(r.name, r.errorCode));
      break;
    default: break;
  }
  // A write the gate refused: the station's reason, not SQLite's.
  if (primary == SQLITE_IOERR)
    if (const std::string why = base::writeRefusal(false); !why.empty()) return refusedForLocks(file, why);
  int sys = db ? sqlite3_system_errno(db) : 0;
  std::string text = sys ? std::strerror(sys) : (db ? sqlite3_errmsg(db) : sqlite3_errstr(rc));
  return fail(FileSystemError, file, {}, sys ? sys : rc, text);
}

int& openReadSpans() {
  static int n = 0;
  return n;
}

void pauseForBusy(int ms) {
  if (inTransaction() || openReadSpans() > 0) {
    timespec ts{0, long(ms) * 1000000L};
    nanosleep(&ts, nullptr);
  } else {
    base::cooperativeSleep(ms);
  }
}

int stepRead(sqlite3_stmt* st, int waitMs) {
  int waited = 0;
  for (;;) {
    int rc = sqlite3_step(st);
    if (rc == SQLITE_ROW) return rc;
    sqlite3_reset(st);
    if ((rc == SQLITE_BUSY || rc == SQLITE_LOCKED) && waited < waitMs) {
      pauseForBusy(20);
      waited += 20;
      continue;
    }
    // sqlite3_reset returns the error again for a failed step
    return rc;
  }
}

}  // namespace qv::db
