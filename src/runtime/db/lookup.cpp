// Look-ups by a key in a copy of the key and some fields held in memory.
#include "runtime/db/lookup.h"

#include <algorithm>

#include "runtime/db/files.h"

namespace qv::db {

namespace {

constexpr int kLengthBits = 24;

// What readField does with a column, from a number or a text as stored.
void putStored(const FieldInfo& fi, void* record, std::int64_t i, std::string_view text) {
  char* p = static_cast<char*>(record) + fi.offset;
  switch (fi.kind) {
    case FieldKind::UInt8:
      *reinterpret_cast<std::uint8_t*>(p) = std::uint8_t(int(i));
      break;
    case FieldKind::Int16:
      *reinterpret_cast<std::int16_t*>(p) = std::int16_t(int(i));
      break;
    case FieldKind::Int32:
      *reinterpret_cast<std::int32_t*>(p) = int(i);
      break;
    case FieldKind::Decimal:
      fi.setDecimal(p, base::Decimal::fromUnits(i, fi.places));
      break;
    default:
      fi.setText(p, text);
      break;
  }
}

}  // namespace

OrderedLookup::OrderedLookup(FileHandle& f, const KeyDecl& key, std::initializer_list<std::string_view> fields)
    : f_(f), key_(f.layout().keyIndex(key)), scratch_(f.layout().make()) {
  const Layout& l = f.layout();
  if (key_ >= 0)
    for (const auto& p : l.keys[std::size_t(key_)].parts) fields_.push_back(p.field);
  for (std::string_view name : fields)
    if (int i = l.fieldIndex(name); i >= 0 && std::find(fields_.begin(), fields_.end(), i) == fields_.end())
      fields_.push_back(i);
}

OrderedLookup::~OrderedLookup() { f_.layout().destroy(scratch_); }

// One statement over the file in its own order (a key's order would seek
// every record from its key entry), then sorted as the key orders them.
int OrderedLookup::load() {
  const Layout& l = f_.layout();
  const KeyInfo& k = l.keys[std::size_t(key_)];
  const Route r = routeOf(f_);
  std::string sql = "SELECT pos, rowver";
  for (int fi : fields_) sql += ", " + quoteName(l.fields[std::size_t(fi)].name);
  sql += " FROM " + tableSql(l, r.schema).table + " NOT INDEXED";
  if (k.optional()) sql += " WHERE " + k.predicate;
  sqlite3_stmt* st = r.conn->prepare(sql);
  if (!st) return sqlFail(sqlite3_errcode(r.conn->db), r.conn->db, f_.name());
  loaded_ = false;
  rows_.clear();
  keys_.clear();
  cells_.clear();
  texts_.clear();
  cursor_ = 0;
  // Room for every row at once: the highest position is found in the
  // table's last page, and is as many as the records, or a few more.
  if (sqlite3_stmt* last = r.conn->prepare("SELECT max(pos) FROM " + tableSql(l, r.schema).table)) {
    if (stepRead(last, readWait(f_)) == SQLITE_ROW) {
      const auto n = std::size_t(std::max<std::int64_t>(sqlite3_column_int64(last, 0), 0));
      rows_.reserve(n);
      keys_.reserve(n * k.parts.size());
      cells_.reserve(n * fields_.size());
      texts_.reserve(n * 32);
    }
    sqlite3_reset(last);
  }
  int rc = stepRead(st, readWait(f_));
  for (; rc == SQLITE_ROW; rc = sqlite3_step(st)) {
    const Row row{sqlite3_column_int64(st, 0), sqlite3_column_int64(st, 1), rows_.size()};
    rows_.push_back(row);
    const std::size_t first = cells_.size();
    for (std::size_t c = 0; c < fields_.size(); ++c) {
      if (!l.fields[std::size_t(fields_[c])].isText()) {
        cells_.push_back(sqlite3_column_int64(st, int(c + 2)));
        continue;
      }
      const unsigned char* t = sqlite3_column_text(st, int(c + 2));
      const auto n = std::size_t(sqlite3_column_bytes(st, int(c + 2)));
      cells_.push_back(std::int64_t(texts_.size()) << kLengthBits | std::int64_t(n));
      if (t) texts_.append(reinterpret_cast<const char*>(t), n);
    }
    for (std::size_t p = 0; p < k.parts.size(); ++p) {
      putCell(std::size_t(fields_[p]), first + p, scratch_);
      keys_.push_back(fieldValue(l.fields[std::size_t(fields_[p])], scratch_));
    }
  }
  sqlite3_reset(st);
  if (rc != SQLITE_DONE) return sqlFail(rc, r.conn->db, f_.name());
  // A number leading the key orders most rows by itself.
  const bool numberFirst = !l.fields[std::size_t(k.parts[0].field)].isText();
  const bool falling = k.parts[0].descending;
  auto first = [&](const Row& r) { return std::get<std::int64_t>(keys_[r.at * k.parts.size()]); };
  std::sort(rows_.begin(), rows_.end(), [&](const Row& a, const Row& b) {
    if (numberFirst && first(a) != first(b)) return (first(a) < first(b)) != falling;
    return compareKeyed(l, k, keys(a), a.pos, keys(b), b.pos, false) < 0;
  });
  loaded_ = true;
  database_ = databaseOf(f_);
  changes_ = databaseOf(f_)->changes;
  return 0;
}

void OrderedLookup::putCell(std::size_t field, std::size_t cell, void* record) const {
  const FieldInfo& fi = f_.layout().fields[field];
  const std::int64_t v = cells_[cell];
  if (!fi.isText()) return putStored(fi, record, v, {});
  const std::size_t at = std::size_t(v >> kLengthBits), n = std::size_t(v & ((std::int64_t(1) << kLengthBits) - 1));
  putStored(fi, record, 0, std::string_view(texts_).substr(at, n));
}

std::span<const KeyValue> OrderedLookup::keys(const Row& r) const {
  const std::size_t parts = f_.layout().keys[std::size_t(key_)].parts.size();
  return std::span<const KeyValue>(keys_).subspan(r.at * parts, parts);
}

bool OrderedLookup::before(const Row& r, const std::vector<KeyValue>& values) const {
  const Layout& l = f_.layout();
  return compareKeyed(l, l.keys[std::size_t(key_)], keys(r), 0, values, 0, false) < 0;
}

void OrderedLookup::take(const Row& r) {
  for (std::size_t c = 0; c < fields_.size(); ++c)
    putCell(std::size_t(fields_[c]), r.at * fields_.size() + c, f_.record());
  HandleState& s = stateOf(f_);
  s.current.pos = r.pos;
  s.current.key = key_;
  s.current.values.assign(keys(r).begin(), keys(r).end());
  s.rowver = r.rowver;
  s.watched = s.watchNext;
  s.watchNext = false;
}

int OrderedLookup::get() {
  if (!f_.isOpen()) return fail(NotOpen, f_.name());
  if (key_ < 0) return fail(RecordNotFound, f_.name());
  const Layout& l = f_.layout();
  const KeyInfo& k = l.keys[std::size_t(key_)];
  if (k.optional() && keyIsBlank(l, k, f_.record())) return fail(RecordNotFound, f_.name());
  const Database* d = databaseOf(f_);
  if (!loaded_ || d != database_ || d->changes != changes_)
    if (int rc = load()) return rc;
  const std::vector<KeyValue> values = keyValues(l, k, f_.record());
  // Values asked in the key's order are found a step or two on from the last.
  auto it = rows_.begin();
  if (cursor_ > 0 && cursor_ <= rows_.size() && before(rows_[cursor_ - 1], values)) it += std::ptrdiff_t(cursor_);
  for (int step = 0; step < 4 && it != rows_.end() && before(*it, values); ++step) ++it;
  if (it != rows_.end() && before(*it, values))
    it = std::lower_bound(it, rows_.end(), values, [&](const Row& r, const auto& v) { return before(r, v); });
  cursor_ = std::size_t(it - rows_.begin());
  if (it == rows_.end() || compareKeyed(l, k, keys(*it), 0, values, 0, false) != 0)
    return fail(RecordNotFound, f_.name());
  take(*it);
  return succeed();
}

}  // namespace qv::db
