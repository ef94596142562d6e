// What a view asks of SQL: the statements made of its set-up.
#include "runtime/db/viewsql.h"

#include <algorithm>

#include "runtime/base/text.h"
#include "runtime/db/files.h"
#include "runtime/db/view.h"

namespace qv::db {

KeyValue refValue(const expr::Ref& r, const FieldInfo& target) {
  auto number = [&](std::int64_t v) -> KeyValue {
    if (target.kind == FieldKind::Decimal) return base::Decimal(v).round(target.places).units();
    if (target.isText()) return std::to_string(v);
    return v;
  };
  auto decimal = [&](const base::Decimal& d) -> KeyValue {
    if (target.kind == FieldKind::Decimal) return d.round(target.places).units();
    if (target.isText()) return d.toString();
    return d.toInteger();
  };
  auto text = [&](std::string_view s) -> KeyValue {
    if (target.isText()) return std::string(base::clip(s));
    auto d = base::Decimal::parse(s);
    return decimal(d ? *d : base::Decimal());
  };
  switch (r.kind) {
    case expr::Ref::Kind::UInt8: return number(*static_cast<const std::uint8_t*>(r.ptr));
    case expr::Ref::Kind::Int16: return number(*static_cast<const std::int16_t*>(r.ptr));
    case expr::Ref::Kind::Int32: return number(*static_cast<const std::int32_t*>(r.ptr));
    case expr::Ref::Kind::Int64: return number(*static_cast<const std::int64_t*>(r.ptr));
    case expr::Ref::Kind::Decimal: return decimal(*static_cast<const base::Decimal*>(r.ptr));
    case expr::Ref::Kind::String: return text(*static_cast<const std::string*>(r.ptr));
    case expr::Ref::Kind::Getter: {
      expr::Value v = r.getter();
      if (auto* d = std::get_if<base::Decimal>(&v)) return decimal(*d);
      return text(std::get<std::string>(v));
    }
  }
  return std::int64_t(0);
}

// Whether some record the view reads has no entry in the optional key k,
// told by counts rather than by reading rows: first the table's rows
// against the index's entries, which SQLite counts from the pages of each
// alone (the usual answer: the index holds every row); only where rows are
// missing from it, whether they are all unsaved ones, which reads the
// rows. Unsure (a count failed): true. Counted once per change of the
// file: an order set again over a file that stands reads nothing.
bool leavesOut(FileHandle& f, const KeyInfo& k) {
  const Layout& l = f.layout();
  Route r = routeOf(f);
  const std::string& table = tableSql(l, r.schema).table;
  auto missing = [&](const std::string& sql) {
    int rc = 0;
    const std::int64_t n = countWhileUnchanged(f, r, sql, rc);
    return rc != SQLITE_ROW || n > 0;
  };
  // Each count made once per change of the file, the table's shared by
  // every key. A key of the file has its entries counted by the statement
  // its check counts them with (keyKnownWhole), and the table's rows as
  // that check counts them: one count serves both.
  int rc = 0;
  const KeyInfo* own = nullptr;
  for (const KeyInfo& key : l.keys)
    if (key.name == k.name && key.predicate == k.predicate) own = &key;
  const std::int64_t rows = countWhileUnchanged(f, r, own ? rowsCountSql(f, r) : "SELECT count(*) FROM " + table, rc);
  if (rc == SQLITE_ROW) {
    const std::int64_t held = countWhileUnchanged(
        f, r, "SELECT count(*) FROM " + table + (own ? " INDEXED BY " + indexName(l, *own) : "") + " WHERE " + k.predicate,
        rc);
    if (rc == SQLITE_ROW && held == rows) return false;
  }
  if (l.savedRows.empty()) return true;
  return missing("SELECT (SELECT count(*) FROM " + table + " WHERE " + l.savedRows + ") - (SELECT count(*) FROM " +
                 table + " WHERE " + l.savedRows + " AND " + k.predicate + ")");
}


// Whether the range of an optional key takes in the value its index leaves
// out (every part blank): the receipts of member number 0, a range of
// numbers from 0. Such a range is read without the key's predicate, so that
// it meets the records the file holds with that value, unless the file
// holds none such: two counts tell, made once per change of the file
// (outside a transaction), and the index is read as for any other range
// (the phones of no member, beside an empty member list, found at once
// rather than by a pass over the phone file).
bool ViewQuery::rangeReachesBlank() const {
  const ViewQuery& m = *this;
  const Layout& l = primary->layout();
  const KeyInfo& k = m.order;
  if (m.fileOrder || !k.optional() || k.predicate.empty() || m.range == Range::None) return false;
  auto compared = [&](const expr::Ref& r, std::size_t part) {
    const KeyValue v = refValue(r, l.fields[std::size_t(k.parts[part].field)]);
    if (auto* i = std::get_if<std::int64_t>(&v)) return *i < 0 ? -1 : *i > 0;
    return std::get<std::string>(v).empty() ? 0 : 1;
  };
  auto leftOutHeld = [&] { return !m.primary->isOpen() || txn() || leavesOut(*m.primary, k); };
  if (m.range == Range::Equals) {
    for (std::size_t i = 0; i < m.from.size() && i < k.parts.size(); ++i)
      if (compared(m.from[i], i) != 0) return false;
    return leftOutHeld();
  }
  // From and to on the first part, in the order's direction.
  const int sense = k.parts[0].descending ? -1 : 1;
  if (!m.from.empty() && sense * compared(m.from[0], 0) > 0) return false;
  if (!m.to.empty() && sense * compared(m.to[0], 0) < 0) return false;
  return leftOutHeld();
}

// The key's predicate and the range, as conditions joined by AND, and
// their parameters; without `where`, the parameters alone (a statement
// whose text is kept binds them afresh).
// `equalsApart`: the equal values' own conditions are left out of `where`
// (their parameters are still given).
void ViewQuery::rangeClause(std::string* where, std::vector<KeyValue>& params, bool equalsApart,
                            std::string* rowWhere) const {
  const Layout& l = primary->layout();
  const ViewQuery& m = *this;
  auto add = [&](const std::string& c) { *where += (where->empty() ? "" : " AND ") + c; };
  const KeyInfo& k = m.order;
  const bool entry = rowWhere != nullptr;
  if (where && !entry && k.optional() && !k.predicate.empty() && !rangeReachesBlank()) add(k.predicate);
  if (m.range == Range::Equals) {
    for (std::size_t i = 0; i < m.from.size() && i < k.parts.size(); ++i) {
      const FieldInfo& f = l.fields[std::size_t(k.parts[i].field)];
      params.push_back(refValue(m.from[i], f));
      if (!where || equalsApart) continue;
      add(partExpr(l, k, i, entry) + " = ?" + std::to_string(params.size()));
      // The key's own comparison finds the rows; the column's binary one
      // then keeps those written exactly so.
      if (m.rangeExact && f.isText() && k.noCase()) {
        const std::string exact = quoteName(f.name) + " = ?" + std::to_string(params.size());
        if (entry)
          *rowWhere += (rowWhere->empty() ? "" : " AND ") + exact;
        else
          add(exact);
      }
    }
  } else if (m.range == Range::FromTo) {
    std::size_t n = std::min(m.from.size(), k.parts.size());
    if (n && where) add(keysetCondition(l, k, n, false, false, true, int(params.size()) + 1, entry));
    for (std::size_t i = 0; i < n; ++i) params.push_back(refValue(m.from[i], l.fields[std::size_t(k.parts[i].field)]));
    n = std::min(m.to.size(), k.parts.size());
    if (n && where) add(keysetCondition(l, k, n, false, true, true, int(params.size()) + 1, entry));
    for (std::size_t i = 0; i < n; ++i) params.push_back(refValue(m.to[i], l.fields[std::size_t(k.parts[i].field)]));
  }
}

// The conditions of the rows from an anchor onward, in the range, and
// their parameters (without `where`, the parameters alone); `counted`: for
// a count that must not walk the table by pos; `equalsApart` as rangeClause.
void ViewQuery::conditions(bool forward, Anchor anchor, const std::vector<KeyValue>& values, std::int64_t pos,
                           std::string* where, std::vector<KeyValue>& params, bool counted, bool equalsApart,
                           bool entry) const {
  const ViewQuery& m = *this;
  const Layout& l = primary->layout();
  auto add = [&](const std::string& c) { *where += (where->empty() ? "" : " AND ") + c; };
  // Over the entries, the conditions on the row's own fields hold of rows
  // their entries lead to truly; a row that is not its entry's comes
  // through whatever it holds, to be found damaged.
  std::string rowWhere;
  auto addRow = [&](const std::string& c) {
    std::string& w = entry ? rowWhere : *where;
    w += (w.empty() ? "" : " AND ") + c;
  };
  const KeyInfo& k = m.order;
  auto next = [&]() { return int(params.size()) + 1; };
  if (where && !l.savedRows.empty()) addRow(l.savedRows);
  if (where && !m.nonBlank.empty()) addRow(m.nonBlank);
  if (!m.fileOrder) {
    rangeClause(where, params, equalsApart, entry ? &rowWhere : nullptr);
    // The row's own conditions first: they pass nearly every row, and
    // SQLite then leaves the entry's comparison to the selected column.
    if (where && !rowWhere.empty()) add("((" + rowWhere + ") OR NOT " + entryIsRow(l, k) + ")");
    switch (anchor) {
      case Anchor::Start: break;
      case Anchor::Values:
        if (where) add(keysetCondition(l, k, k.parts.size(), false, !forward, true, next(), entry));
        params.insert(params.end(), values.begin(), values.end());
        break;
      case Anchor::After:
      case Anchor::AtOrAfter:
        if (where)
          add(keysetCondition(l, k, k.parts.size(), true, !forward, anchor == Anchor::AtOrAfter, next(), entry));
        params.insert(params.end(), values.begin(), values.end());
        params.emplace_back(std::in_place_type<std::int64_t>, pos);
        break;
    }
  } else if (anchor == Anchor::After || anchor == Anchor::AtOrAfter) {
    bool incl = anchor == Anchor::AtOrAfter;
    if (where)
      add(std::string(counted ? "+pos" : "pos") + (forward ? (incl ? " >= ?" : " > ?") : (incl ? " <= ?" : " < ?")) +
          std::to_string(next()));
    params.emplace_back(std::in_place_type<std::int64_t>, pos);
  }
}

// A scan's statement, its text kept for the last few kinds of scan: it
// changes only with the order, the range's kind and length, the columns
// (and whether the row versions are among them),
// the schema the file is read in, the direction, the cap and the kind of
// anchor; the parameters are worked out afresh every time. Null when it
// does not prepare.
sqlite3_stmt* ViewQuery::scanStatement(Conn& conn, const std::string& schema, bool forward, std::size_t cap,
                                        Anchor anchor, const std::vector<KeyValue>& values, std::int64_t pos,
                                        bool versions, std::vector<KeyValue>& params) {
  ViewQuery& m = *this;
  const Layout& l = primary->layout();
  const TableSql& t = tableSql(l, schema);
  const std::string& columns = scanColumns(t.columns);
  const std::uint64_t columnsTag = m.wanted.empty() ? 0 : m.columnsTag + 1;  // 0: every field
  const bool reachesBlank = rangeReachesBlank();
  const RangeShape range = m.rangeShape(reachesBlank);
  // By one of the file's keys, the rows come from the table through its entries
  // (entryRowsFrom), entryIsRow last; a range that takes in the rows the
  // key leaves out is read without its index.
  const bool entries = !m.fileOrder && m.keyIndex >= 0 && !reachesBlank;
  m.scanEntries = entries;
  for (ScanText& s : m.scanTexts)
    if (s.order == m.orderTag && s.columns == columnsTag && s.nonBlank == m.nonBlankTag && s.versions == versions &&
        s.table == &t && s.forward == forward && s.cap == cap && s.anchor == anchor && s.range == range) {
      conditions(forward, anchor, values, pos, nullptr, params);
      if (s.conn != conn.serial) {
        s.st = conn.prepare(s.sql);
        s.conn = s.st ? conn.serial : 0;
      }
      return s.st;
    }
  std::string where;
  conditions(forward, anchor, values, pos, &where, params, false, false, entries);
  ScanText& s = m.scanTexts[m.nextScanText];
  m.nextScanText = (m.nextScanText + 1) % m.scanTexts.size();
  // Both column lists begin "pos, rowver"; without versions a constant
  // stands in its place, so that every column keeps its number.
  static const std::string kPosAndVersion = "pos, rowver";
  const std::string selected =
      versions ? columns : "pos, 0" + columns.substr(std::min(columns.size(), kPosAndVersion.size()));
  s = {m.orderTag, columnsTag, m.nonBlankTag, versions, range, &t, forward, cap, anchor,
       "SELECT " + selected + (entries ? ", " + entryIsRow(l, m.order) + " FROM " + entryRowsFrom(l, m.order, schema)
                                       : " FROM " + t.table) +
           (where.empty() ? "" : " WHERE " + where) + " ORDER BY " +
           (m.fileOrder ? std::string(forward ? "pos" : "pos DESC") : keyOrder(l, m.order, !forward, entries)) +
           " LIMIT " + std::to_string(cap)};
  s.st = conn.prepare(s.sql);
  s.conn = s.st ? conn.serial : 0;
  return s.st;
}

// The columns a scan selects: every field, or (after readFields) only the
// wanted ones and those the order, the filter and the joins read, in field
// order (columnOf says where each one is; the others read blank). A column
// of NULL for each field left out would cost SQLite a step per column and
// row, several times the work of the columns read in a wide record.
const std::string& ViewQuery::scanColumns(const std::string& all) {
  ViewQuery& m = *this;
  if (m.wanted.empty()) {
    m.readsPart = false;
    return all;
  }
  // Chosen again only when the set-up has changed since.
  if (m.columnsOrder == m.orderTag && m.columnsFields == m.fieldsTag && !m.columns.empty()) return m.columns;
  m.columnsOrder = m.orderTag;
  m.columnsFields = m.fieldsTag;
  const Layout& l = primary->layout();
  std::vector<char> mask(l.fields.size(), 0);
  auto want = [&](int fi) {
    if (fi >= 0 && std::size_t(fi) < mask.size()) mask[std::size_t(fi)] = 1;
  };
  for (int fi : m.wanted) want(fi);
  for (const KeyPart& p : m.order.parts) want(p.field);
  if (m.hasFilter)
    for (int fi : m.filterFields) want(fi);
  for (const Join& j : m.joins)
    for (const expr::Ref& v : j.values)
      for (std::size_t fi = 0; fi < l.fields.size(); ++fi)
        if (fieldRef(*primary, int(fi)).ptr == v.ptr) want(int(fi));
  if (mask != m.readMask || m.columns.empty()) {
    m.readMask = std::move(mask);
    m.readsPart = std::find(m.readMask.begin(), m.readMask.end(), 0) != m.readMask.end();
    m.columns = "pos, rowver";
    m.columnOf.assign(l.fields.size(), -1);
    int column = 2;
    for (std::size_t fi = 0; fi < l.fields.size(); ++fi) {
      if (!m.readMask[fi]) continue;
      m.columns += ", " + quoteName(l.fields[fi].name);
      m.columnOf[fi] = column++;
    }
    m.readPart = partFields(l, m.readMask, primary->record());
    ++m.columnsTag;
  }
  return m.columns;
}

// An aggregate over a key's every record in a file with an unsaved mark
// reads the table in its own order: by the key's index, SQLite would look
// up each row's mark in the table, page after page in the key's order (a
// count of 100,000 members took seconds so, against a few hundredths of a
// second through the table).
const char* ViewQuery::wholeKeyScan() const {
  return range == Range::None && !primary->layout().savedRows.empty() ? " NOT INDEXED" : "";
}

namespace {

// A walk of a key costs a look-up in the table for each of its entries,
// several times a step through the table: a counting pass walks a key
// instead only where the key holds at most this share of the table.
constexpr std::int64_t kNarrowedShare = 4;

// A key that holds every row the filter can pass, and few enough of the
// table's that walking it costs less than walking the table: an optional
// key (no entry while its every part is zero or blank) with a part the
// filter needs set (MBR:Cat3=1 and CatKey3, which lists just the members of
// category 3). Of several, the one with the fewest entries. One statement
// seeks the table's highest position and counts each one's entries from its
// index alone, up to the share that could stand in (no further through the
// active members' key, say), once per change of the file. Null: walk the
// table.
}  // namespace

const KeyInfo* ViewQuery::narrowingKey(Route& r) const {
  FileHandle& f = *primary;
  const Layout& l = f.layout();
  const std::string& table = tableSql(l, r.schema).table;
  const std::string share = std::to_string(kNarrowedShare);
  const std::string highest = "(SELECT coalesce(max(pos), 0) FROM " + table + ")";
  std::vector<const KeyInfo*> keys;
  std::string entries;  // min(entries * 64 + candidate, ...)
  for (const KeyInfo& k : l.keys) {
    if (!k.optional() || k.predicate.empty() || keys.size() == 64 ||
        std::none_of(k.parts.begin(), k.parts.end(),
                     [&](const KeyPart& p) { return filter.needsSet(fieldRef(f, p.field).ptr); }))
      continue;
    entries += (keys.empty() ? "" : ", ") + std::string("(SELECT count(*) FROM (SELECT 1 FROM ") + table +
               " INDEXED BY " + indexName(l, k) + " WHERE " + k.predicate + " LIMIT " + highest + " / " + share + " + 1)) * 64 + " +
               std::to_string(keys.size());
    keys.push_back(&k);
  }
  if (keys.empty()) return nullptr;
  if (keys.size() > 1) entries = "min(" + entries + ")";
  int rc = 0;
  const std::int64_t chosen = countWhileUnchanged(
      f, r,
      "SELECT CASE WHEN e / 64 * " + share + " <= " + highest + " THEN e % 64 ELSE -1 END FROM (SELECT " + entries +
          " AS e)",
      rc);
  return rc == SQLITE_ROW && chosen >= 0 && chosen < std::int64_t(keys.size()) ? keys[std::size_t(chosen)] : nullptr;
}

// Whether the file holds no unsaved record: one count of the marked rows,
// from their own index (a page or two; a file made before that index reads
// its table), made once per change of the file (a count that leaves such
// records out need not then look at any row's version). False inside a
// transaction and when unsure.
namespace {

bool holdsNoUnsaved(FileHandle& f, Route& r) {
  const Layout& l = f.layout();
  if (l.savedRows.empty()) return true;
  if (txn()) return false;
  int rc = 0;
  const std::int64_t n = countWhileUnchanged(
      f, r, "SELECT count(*) FROM " + tableSql(l, r.schema).table + " WHERE " + l.unsavedRows, rc);
  return rc == SQLITE_ROW && n == 0;
}

// The rows of a view without a range or a join counted by the database
// itself, in one statement that hands over no row: the filter written as
// SQL by runtime/expr (its literals bound), the records without the unsaved
// mark, and the order key's predicate. Where the file holds no unsaved
// record the mark is not looked at, and where the key leaves out no record
// its predicate is not either, so that a filter some small key narrows
// (a category's members) or no filter at all is counted from an index
// alone. The same statement counts the rows whose columns hold what no
// buffer value would show as stored (a number outside its field, a text
// where a number belongs): where there is one, the filter is left to C++
// (false, and the caller walks). False too for a filter that SQL cannot
// state exactly.
}  // namespace

bool ViewQuery::countInSql(const KeyInfo* narrow, std::int64_t& n) {
  ViewQuery& m = *this;
  FileHandle& f = *primary;
  const Layout& l = f.layout();
  Route r = routeOf(f);
  const std::string& table = tableSql(l, r.schema).table;
  std::vector<std::int64_t> params;
  std::vector<expr::Filter::SqlColumn> columns;
  std::string guards;
  columns.reserve(m.filterFields.size());
  std::vector<const void*> places;
  if (m.hasFilter) {
    for (int fi : m.filterFields) {
      const FieldInfo& fd = l.fields[std::size_t(fi)];
      const std::string c = quoteName(fd.name);
      expr::Filter::SqlColumn col;
      col.name = c;
      std::string sound;
      switch (fd.kind) {
        case FieldKind::UInt8: sound = c + " BETWEEN 0 AND 255"; break;
        case FieldKind::Int16: sound = c + " BETWEEN -32768 AND 32767"; break;
        case FieldKind::Int32: sound = c + " BETWEEN -2147483648 AND 2147483647"; break;
        case FieldKind::Decimal:
          col.stored = expr::Filter::SqlColumn::Stored::Units;
          col.places = fd.places;
          break;
        default: {
          col.stored = expr::Filter::SqlColumn::Stored::Text;
          // As anyNonBlank: the text cut to what the buffer holds, blanks at its end aside.
          const int chars = fd.kind == FieldKind::CText ? fd.width - 1 : fd.width;
          col.nonBlank = c + " <> '' AND " + kShownText + "(" + c + ", " + std::to_string(chars) + ")";
        }
      }
      // A text is at least the empty text and below every blob (the
      // smallest is the empty one): comparisons that spare SQLite handing
      // each row's text to typeof().
      const std::string type =
          fd.isText() ? c + " IS NOT NULL AND " + c + " >= '' AND " + c + " < x''" : "typeof(" + c + ") = 'integer'";
      guards += std::string(guards.empty() ? "" : " AND ") + type + (sound.empty() ? "" : " AND " + sound);
      columns.push_back(std::move(col));
      places.push_back(fieldRef(f, fi).ptr);
    }
  }
  std::optional<std::string> passes = std::string("1");
  if (m.hasFilter) {
    passes = m.filter.sql(
        [&](const void* p) -> const expr::Filter::SqlColumn* {
          for (std::size_t i = 0; i < places.size(); ++i)
            if (places[i] == p) return &columns[i];
          return nullptr;
        },
        params, 1);
    if (!passes) return false;
  }
  std::string where;
  auto add = [&](const std::string& c) { where += (where.empty() ? "" : " AND ") + c; };
  if (!holdsNoUnsaved(f, r)) add(l.savedRows);
  if (!m.nonBlank.empty()) add(m.nonBlank);
  const KeyInfo& k = m.order;
  if (!m.fileOrder && k.optional() && !k.predicate.empty() && (m.keyIndex < 0 || txn() || leavesOut(f, k)))
    add(k.predicate);
  std::string from = " FROM " + table;
  // No filter: the table's rows, or the key's entries, counted once per
  // change of the file (as leavesOut counts them).
  if (!m.hasFilter && !txn() && (where.empty() || where == k.predicate)) {
    int rc = 0;
    n = countWhileUnchanged(f, r, "SELECT count(*) FROM " + table + (where.empty() ? "" : " WHERE " + where), rc);
    return rc == SQLITE_ROW;
  }
  // A filter on the parts of an optional key alone, over every record: the
  // records the key leaves out (every part zero or blank) all pass or all
  // fail, as a blank record does; the key's entries are counted from its
  // index.
  const KeyInfo* parts = nullptr;
  if (m.hasFilter && !narrow && where.empty() && !txn())
    for (const KeyInfo& key : l.keys)
      if (key.optional() && !key.predicate.empty() &&
          std::all_of(m.filterFields.begin(), m.filterFields.end(), [&](int fi) {
            return std::any_of(key.parts.begin(), key.parts.end(), [&](const KeyPart& p) { return p.field == fi; });
          })) {
        parts = &key;
        break;
      }
  bool blankPasses = false;
  std::int64_t leftOut = 0;
  if (parts) {
    int rc = 0;
    const std::int64_t rows = countWhileUnchanged(f, r, "SELECT count(*) FROM " + table, rc);
    const std::int64_t held =
        rc == SQLITE_ROW ? countWhileUnchanged(f, r, "SELECT count(*) FROM " + table + " WHERE " + parts->predicate, rc) : 0;
    if (rc != SQLITE_ROW) {
      parts = nullptr;
    } else {
      leftOut = rows - held;
      // The filter reads only the key's parts: a record with each blank.
      void* saved = l.make();
      l.assign(saved, f.record());
      for (const KeyPart& p : parts->parts) putStored(l.fields[std::size_t(p.field)], f.record(), 0, {});
      blankPasses = m.filter.matches();
      l.assign(f.record(), saved);
      l.destroy(saved);
    }
  }
  if (parts) {
    from += " INDEXED BY " + indexName(l, *parts);
    add(parts->predicate);
  } else if (narrow) {
    from += " INDEXED BY " + indexName(l, *narrow);
    add(narrow->predicate);
  } else if (!m.hasFilter && !m.fileOrder && m.keyIndex >= 0 && k.optional() && !k.predicate.empty() &&
             where == k.predicate) {
    // Every record the key holds: its index counts them.
    from += " INDEXED BY " + indexName(l, k);
  } else {
    from += " NOT INDEXED";
  }
  // Only the rows that pass, or hold what no field would, reach the
  // counts (a row's step into an aggregate costs more than its test): the
  // first counts those that pass as stored, the second the others.
  std::string counts = "count(*), 0";
  if (guards.empty()) {
    add("(" + *passes + ")");
  } else {
    add("(" + *passes + " OR NOT (" + guards + "))");
    counts = "count(CASE WHEN " + guards + " THEN 1 END), count(CASE WHEN NOT (" + guards + ") THEN 1 END)";
  }
  const std::string sql = "SELECT " + counts + from + " WHERE " + where;
  sqlite3_stmt* st = r.conn->prepare(sql);
  if (!st) return false;
  for (std::size_t i = 0; i < params.size(); ++i) sqlite3_bind_int64(st, int(i + 1), params[i]);
  const int rc = stepRead(st, 2000);
  const bool counted = rc == SQLITE_ROW && sqlite3_column_int64(st, 1) == 0;
  if (counted) n = sqlite3_column_int64(st, 0) + (blankPasses ? leftOut : 0);
  sqlite3_reset(st);
  return counted;
}

}  // namespace qv::db
