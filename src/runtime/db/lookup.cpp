// Look-ups by rising key values: one onward walk of the file in batches.
#include "runtime/db/lookup.h"

#include <algorithm>
#include <cstring>

#include "runtime/db/files.h"

namespace qv::db {

namespace {

constexpr std::size_t kMostRows = 512;

void copyField(const FieldInfo& fi, void* to, const void* from) {
  char* d = static_cast<char*>(to) + fi.offset;
  const char* s = static_cast<const char*>(from) + fi.offset;
  if (fi.isText())
    fi.setText(d, *fi.text(s));
  else if (fi.kind == FieldKind::Decimal)
    fi.setDecimal(d, *fi.decimal(s));
  else
    std::memcpy(d, s, std::size_t(fi.bytes));
}

}  // namespace

struct OrderedLookup::Row {
  std::int64_t pos = 0, rowver = 0;
  std::vector<KeyValue> keys;
  void* record = nullptr;  // only the fields read are set
};

OrderedLookup::OrderedLookup(FileHandle& f, const KeyDecl& key, std::initializer_list<std::string_view> fields)
    : f_(f), key_(f.layout().keyIndex(key)) {
  const Layout& l = f.layout();
  if (key_ >= 0)
    for (const auto& p : l.keys[std::size_t(key_)].parts) fields_.push_back(p.field);
  for (std::string_view name : fields)
    if (int i = l.fieldIndex(name); i >= 0 && std::find(fields_.begin(), fields_.end(), i) == fields_.end())
      fields_.push_back(i);
}

OrderedLookup::~OrderedLookup() {
  for (Row& r : rows_) f_.layout().destroy(r.record);
}

// Reads the next batch: the rows at or after `from` in the key's order.
int OrderedLookup::fetch(const std::vector<KeyValue>& from) {
  const Layout& l = f_.layout();
  const KeyInfo& k = l.keys[std::size_t(key_)];
  const Route r = routeOf(f_);
  std::string sql = "SELECT pos, rowver";
  for (int fi : fields_) sql += ", " + quoteName(l.fields[std::size_t(fi)].name);
  sql += " FROM " + tableSql(l, r.schema).table + " WHERE ";
  if (k.optional()) sql += k.predicate + " AND ";
  sql += keysetCondition(l, k, k.parts.size(), false, false, true, 1);
  sql += " ORDER BY " + keyOrder(l, k, false) + " LIMIT ?" + std::to_string(k.parts.size() + 1);
  sqlite3_stmt* st = r.conn->prepare(sql);
  if (!st) return sqlFail(sqlite3_errcode(r.conn->db), r.conn->db, f_.name());
  for (std::size_t i = 0; i < from.size(); ++i) bindValue(st, int(i + 1), from[i]);
  sqlite3_bind_int64(st, int(k.parts.size() + 1), std::int64_t(batch_));
  valid_ = false;
  next_ = 0;
  std::size_t n = 0;
  int rc = stepRead(st, readWait(f_));
  for (; rc == SQLITE_ROW; rc = sqlite3_step(st), ++n) {
    if (n == rows_.size()) rows_.push_back({0, 0, {}, l.make()});
    Row& row = rows_[n];
    row.pos = sqlite3_column_int64(st, 0);
    row.rowver = sqlite3_column_int64(st, 1);
    for (std::size_t c = 0; c < fields_.size(); ++c)
      readField(st, int(c + 2), l.fields[std::size_t(fields_[c])], row.record);
    row.keys = keyValues(l, k, row.record);
  }
  sqlite3_reset(st);
  if (rc != SQLITE_DONE) return sqlFail(rc, r.conn->db, f_.name());
  count_ = n;
  ended_ = n < batch_;
  batch_ = std::min(batch_ * 2, kMostRows);
  valid_ = true;
  database_ = databaseOf(f_);
  changes_ = databaseOf(f_)->changes;
  return 0;
}

void OrderedLookup::take(const Row& r) {
  const Layout& l = f_.layout();
  for (int fi : fields_) copyField(l.fields[std::size_t(fi)], f_.record(), r.record);
  HandleState& s = stateOf(f_);
  s.current = Position{r.pos, key_, r.keys};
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
  std::vector<KeyValue> values = keyValues(l, k, f_.record());
  auto order = [&](const std::vector<KeyValue>& a, const std::vector<KeyValue>& b) {
    return compareKeyed(l, k, a, 0, b, 0, false);
  };
  const Database* d = databaseOf(f_);
  const bool fresh = valid_ && d == database_ && d->changes == changes_ && order(values, asked_) >= 0;
  if (!fresh)
    if (int rc = fetch(values)) return rc;
  asked_ = values;
  for (;;) {
    while (next_ < count_ && order(rows_[next_].keys, values) < 0) ++next_;
    if (next_ < count_) {
      if (order(rows_[next_].keys, values) != 0) return fail(RecordNotFound, f_.name());
      take(rows_[next_]);
      return succeed();
    }
    if (ended_) return fail(RecordNotFound, f_.name());
    if (int rc = fetch(values)) return rc;
  }
}

}  // namespace qv::db
