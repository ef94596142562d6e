// Views: counts and totals over the rows in range.
#include <algorithm>

#include "runtime/base/text.h"
#include "runtime/db/files.h"
#include "runtime/db/viewimpl.h"

namespace qv::db {

namespace {

constexpr std::size_t kTallyCap = 4096;  // rows one statement of a counting pass reads at most

// A key's walk that cannot go on (a row's key values that no key value
// keeps, a statement that does not prepare): the table's walk counts instead.
constexpr int kUnkeyed = -1;

}  // namespace

std::int64_t View::count() {
  std::int64_t n = 0;
  base::Decimal unused;
  if (totals("", n, unused) != 0) return -1;
  return n;
}

// What a totals pass adds up: every row, and the rows holding each of the
// values in the text field `by`.
struct View::Split {
  const FieldInfo* summed = nullptr;
  const FieldInfo* by = nullptr;
  std::vector<std::string> values;  // clipped
  std::int64_t count = 0, units = 0;
  std::vector<std::int64_t> counts, sums;

  void add(const void* record) {
    const std::int64_t amount = summed ? std::get<std::int64_t>(fieldValue(*summed, record)) : 0;
    ++count;
    units += amount;
    if (!by) return;
    const std::string held(base::clip(std::get<std::string>(fieldValue(*by, record))));
    for (std::size_t i = 0; i < values.size(); ++i)
      if (held == values[i]) {
        ++counts[i];
        sums[i] += amount;
      }
  }
  Tally tally(std::int64_t n, std::int64_t u) const {
    return {n, summed ? base::Decimal::fromUnits(u, summed->places) : base::Decimal()};
  }
};

int View::totals(std::string_view field, std::int64_t& count, base::Decimal& sum) {
  Tally all;
  std::vector<Tally> none;
  int rc = totals(field, "", {}, all, none);
  count = all.count;
  sum = all.sum;
  return rc;
}

int View::totals(std::string_view field, std::string_view by, const std::vector<std::string>& values, Tally& all,
                 std::vector<Tally>& each) {
  all = {};
  each.assign(values.size(), Tally{});
  if (!open_ || !primary_->isOpen()) return fail(NotOpen, primary_->name());
  if (int rc = keysWhole()) return rc;
  Impl& m = *impl_;
  FileHandle& f = *primary_;
  const Layout& l = f.layout();
  int fi = field.empty() ? -1 : l.fieldIndex(field);
  if (!field.empty() && (fi < 0 || l.fields[std::size_t(fi)].isText())) return fail(BadFilter, f.name());
  int bi = by.empty() ? -1 : l.fieldIndex(by);
  if (!by.empty() && (bi < 0 || !l.fields[std::size_t(bi)].isText())) return fail(BadFilter, f.name());
  Split split;
  split.summed = fi >= 0 ? &l.fields[std::size_t(fi)] : nullptr;
  split.by = bi >= 0 ? &l.fields[std::size_t(bi)] : nullptr;
  for (const std::string& v : values) split.values.emplace_back(base::clip(v));
  split.counts.assign(values.size(), 0);
  split.sums.assign(values.size(), 0);
  auto done = [&] {
    all = split.tally(split.count, split.units);
    for (std::size_t i = 0; i < values.size(); ++i) each[i] = split.tally(split.counts[i], split.sums[i]);
    return succeed();
  };
  if (!m.hasFilter && m.joins.empty() && !m.fileOrder && fi < 0 && values.empty() &&
      m.range == Impl::Range::None) {
    std::int64_t n = 0;
    if (m.countInSql(nullptr, n)) {
      split.count = n;
      return done();
    }
  }
  if (!m.hasFilter && m.joins.empty() && !m.fileOrder) {
    // No filter: an aggregate in SQL over the range, each value's share
    // counted in the same statement.
    Route r = routeOf(f);
    const TableSql& t = tableSql(l, r.schema);
    std::string where = l.savedRows;
    if (!m.nonBlank.empty()) where += (where.empty() ? "" : " AND ") + m.nonBlank;
    std::vector<KeyValue> params;
    m.rangeClause(&where, params);
    if (where.empty()) where = "1";
    const std::string col = fi >= 0 ? quoteName(l.fields[std::size_t(fi)].name) : "0";
    std::string sql = "SELECT count(*), sum(" + col + ")";
    for (const std::string& v : split.values) {
      params.emplace_back(v);
      const std::string test = quoteName(split.by->name) + " = ?" + std::to_string(params.size());
      sql += ", sum(" + test + "), sum(CASE WHEN " + test + " THEN " + col + " END)";
    }
    sqlite3_stmt* st = r.conn->prepare(sql + " FROM " + t.table + m.wholeKeyScan() + " WHERE " + where);
    if (!st) return sqlFail(sqlite3_errcode(r.conn->db), r.conn->db, f.name());
    for (std::size_t i = 0; i < params.size(); ++i) bindValue(st, int(i + 1), params[i]);
    int rc = stepRead(st, 2000);
    if (rc != SQLITE_ROW) return sqlFail(rc, r.conn->db, f.name());
    // Integer sums, exact; a sum over no row is NULL, read as 0.
    split.count = sqlite3_column_int64(st, 0);
    split.units = sqlite3_column_int64(st, 1);
    for (std::size_t i = 0; i < split.values.size(); ++i) {
      split.counts[i] = sqlite3_column_int64(st, int(2 + 2 * i));
      split.sums[i] = sqlite3_column_int64(st, int(3 + 2 * i));
    }
    sqlite3_reset(st);
    return done();
  }
  if (m.joins.empty() && m.range == Impl::Range::None) {
    int rc = tally(fi, split);
    return rc != 0 ? rc : done();
  }
  // A pass of its own from the start: the reading state and the buffers are
  // put back afterwards.
  auto anchor = m.anchor;
  auto anchorValues = m.anchorValues;
  auto anchorPos = m.anchorPos;
  auto batchValid = m.batchValid;
  void* saved = l.make();
  l.assign(saved, f.record());
  std::vector<void*> partnerSaved;
  for (ViewQuery::Join& j : m.joins) {
    void* s = j.file->layout().make();
    j.file->layout().assign(s, j.file->record());
    partnerSaved.push_back(s);
  }
  m.anchor = Impl::Anchor::Start;
  m.countOnly = fi < 0 && bi < 0;
  struct Adder final : Sink {
    Split& split;
    const void* record;
    Adder(Split& s, const void* r) : split(s), record(r) {}
    void take(std::int64_t, std::int64_t) override { split.add(record); }
  } adder(split, f.record());
  bool ranOut = false;
  int rc = SQLITE_DONE;
  while (!ranOut && rc == SQLITE_DONE) rc = scan(true, 512, adder, ranOut);
  m.countOnly = false;
  m.anchor = anchor;
  m.anchorValues = std::move(anchorValues);
  m.anchorPos = anchorPos;
  m.batchValid = batchValid;
  l.assign(f.record(), saved);
  l.destroy(saved);
  for (std::size_t j = 0; j < m.joins.size(); ++j) {
    m.joins[j].file->layout().assign(m.joins[j].file->record(), partnerSaved[j]);
    m.joins[j].file->layout().destroy(partnerSaved[j]);
  }
  if (m.joinDamaged) return fail(BadKeyFile, m.joinDamaged->name());
  if (rc != SQLITE_DONE) return sqlFail(rc, routeOf(f).conn->db, f.name());
  return done();
}

// Counting needs neither the order nor whole records. The rows are read in
// the table's own order (pos), a chunk per statement, each statement taking
// pos and only the fields the filter and the sum read, with the order key's
// predicate in SQL like every other read of the view. Walking the table
// this way costs one step per row; walking the order's index would look up
// every row in the table besides, and decode all of its columns. A filter
// that passes only rows some small key holds (a category's members) has
// that key walked instead, in its own order, a chunk per statement
// likewise: the rows outside it are never read.
int View::tally(int sumField, Split& split) {
  Impl& m = *impl_;
  FileHandle& f = *primary_;
  const Layout& l = f.layout();
  std::vector<int> cols;
  if (m.hasFilter)
    for (int fi : m.filterFields)
      if (std::find(cols.begin(), cols.end(), fi) == cols.end()) cols.push_back(fi);
  if (sumField >= 0 && std::find(cols.begin(), cols.end(), sumField) == cols.end()) cols.push_back(sumField);
  const int byField = split.by ? l.fieldIndex(split.by->name) : -1;
  if (byField >= 0 && std::find(cols.begin(), cols.end(), byField) == cols.end()) cols.push_back(byField);
  Route r = routeOf(f);
  const TableSql& t = tableSql(l, r.schema);
  const KeyInfo* key = m.hasFilter ? m.narrowingKey(r) : nullptr;
  // A count made from another key's entries trusts that key too.
  if (key)
    if (int rc = keyKnownWhole(f, int(key - l.keys.data()))) return rc;
  if (sumField < 0 && byField < 0) {
    std::int64_t n = 0;
    if (m.countInSql(key, n)) {
      split.count = n;
      return succeed();
    }
  }
  std::string where = l.savedRows;
  if (!m.nonBlank.empty()) where += (where.empty() ? "" : " AND ") + m.nonBlank;
  std::vector<KeyValue> params;
  if (!m.fileOrder) m.rangeClause(&where, params);  // no range here: the key's predicate

  // The filter reads the buffer: it is put back afterwards.
  void* saved = l.make();
  l.assign(saved, f.record());
  auto walk = [&](const KeyInfo* key) {
    const std::size_t parts = key ? key->parts.size() : 0;
    std::string select = "SELECT pos";
    for (std::size_t i = 0; i < parts; ++i) select += ", " + quoteName(l.fields[std::size_t(key->parts[i].field)].name);
    for (int fi : cols) select += ", " + quoteName(l.fields[std::size_t(fi)].name);
    const std::string cap = " LIMIT " + std::to_string(kTallyCap);
    const int afterParam = int(params.size()) + 1;
    std::string first, onward;  // a key's walk from its start, and on from a row
    std::vector<int> columns;   // a key's walk: each field's column, for advanceStored
    if (key) {
      // Each row from the table through the key's entries, entryIsRow
      // last; the row's own conditions let through a row that is not its
      // entry's, to be found.
      const std::string same = entryIsRow(l, *key);
      const std::string from = select + ", " + same + " FROM " + entryRowsFrom(l, *key, r.schema) + " WHERE " +
                               (where.empty() ? "1" : "((" + where + ") OR NOT " + same + ")");
      const std::string order = " ORDER BY " + keyOrder(l, *key, false, true) + cap;
      first = from + order;
      onward = from + " AND " + keysetCondition(l, *key, parts, true, false, false, afterParam, true) + order;
      columns.assign(l.fields.size(), -1);
      for (std::size_t i = 0; i < parts; ++i) columns[std::size_t(key->parts[i].field)] = int(1 + i);
    } else {
      onward = select + " FROM " + t.table + " WHERE " + (where.empty() ? "" : where + " AND ") + "pos > ?" +
               std::to_string(afterParam) + " ORDER BY pos" + cap;
    }
    std::int64_t last = 0;
    std::vector<KeyValue> values;  // a key's walk: the last row's key values
    bool anchored = !key;          // the table's walk goes on from position 0
    int rc = SQLITE_DONE;
    for (;;) {
      sqlite3_stmt* st = r.conn->prepare(anchored ? onward : first);
      if (!st) return key ? kUnkeyed : sqlite3_errcode(r.conn->db);
      for (std::size_t i = 0; i < params.size(); ++i) bindValue(st, int(i + 1), params[i]);
      if (anchored) {
        for (std::size_t i = 0; i < values.size(); ++i) bindValue(st, afterParam + int(i), values[i]);
        sqlite3_bind_int64(st, afterParam + int(values.size()), last);
      }
      std::size_t rows = 0;
      rc = stepRead(st, 2000);
      const int entryIsRowColumn = key ? int(1 + parts + cols.size()) : -1;
      while (rc == SQLITE_ROW) {
        // An entry that leads to a row of other values (or none).
        if (entryIsRowColumn >= 0 && sqlite3_column_int(st, entryIsRowColumn) == 0) {
          rc = SQLITE_CORRUPT;
          break;
        }
        const std::int64_t pos = sqlite3_column_int64(st, 0);
        // Each row lies past the row before, or the file is damaged.
        if (key) {
          const int past = anchored || rows > 0
                               ? advanceStored(st, l, *key, columns.data(), pos, values, last, false, false)
                               : storedValues(st, l, *key, values, columns.data()) ? 1 : -1;
          if (past <= 0) {
            rc = past < 0 ? kUnkeyed : SQLITE_CORRUPT;
            break;
          }
        } else if (pos <= last) {
          rc = SQLITE_CORRUPT;
          break;
        }
        ++rows;
        last = pos;
        for (std::size_t c = 0; c < cols.size(); ++c)
          readField(st, int(1 + parts + c), l.fields[std::size_t(cols[c])], f.record());
        if (!m.hasFilter || m.filter.matches()) split.add(f.record());
        rc = sqlite3_step(st);
      }
      sqlite3_reset(st);
      if (rc != SQLITE_DONE || rows < kTallyCap) return rc;
      anchored = true;
    }
  };
  const Split before = split;
  int rc = walk(key);
  if (key && rc == kUnkeyed) {
    split = before;
    rc = walk(nullptr);
  }
  l.assign(f.record(), saved);
  l.destroy(saved);
  if (rc != SQLITE_DONE) return sqlFail(rc, r.conn->db, f.name());
  return succeed();
}

}  // namespace qv::db
