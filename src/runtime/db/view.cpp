// Views: ordered, ranged, joined and filtered reading in batches.
#include "runtime/db/view.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cstring>
#include <functional>
#include <tuple>

#include "runtime/base/text.h"
#include "runtime/db/files.h"
#include "runtime/db/viewimpl.h"

namespace qv::db {

namespace {

constexpr std::size_t kSiftCap = 512;  // rows one filtered statement reads at most
constexpr std::size_t kLookupsKept = 32;  // partner rows one statement of the view keeps for its look-ups

using Join = ViewQuery::Join;
using Row = ViewRows::Row;
using RowPartners = ViewRows::Partners;

bool samePrefix(std::string_view name, std::string_view prefix) {
  return name.size() > prefix.size() && name[prefix.size()] == ':' &&
         base::upper(name.substr(0, prefix.size())) == base::upper(prefix);
}

}  // namespace

expr::Ref fieldRef(const FileHandle& f, int index) {
  const FieldInfo& fi = f.layout().fields[std::size_t(index)];
  const void* p = f.field(index);
  switch (fi.kind) {
    case FieldKind::UInt8: return expr::Ref::of(static_cast<const std::uint8_t*>(p));
    case FieldKind::Int16: return expr::Ref::of(static_cast<const std::int16_t*>(p));
    case FieldKind::Int32: return expr::Ref::of(static_cast<const std::int32_t*>(p));
    case FieldKind::Decimal: return expr::Ref::of(fi.decimal(p));
    default: return expr::Ref::of(fi.text(p));
  }
}

namespace {

// One field of a record into another of the same layout, held value and
// all, as assigning the whole record copies it.
void copyField(const FieldInfo& fi, void* to, const void* from) {
  char* d = static_cast<char*>(to) + fi.offset;
  const char* s = static_cast<const char*>(from) + fi.offset;
  switch (fi.kind) {
    case FieldKind::UInt8: std::memcpy(d, s, sizeof(std::uint8_t)); break;
    case FieldKind::Int16: std::memcpy(d, s, sizeof(std::int16_t)); break;
    case FieldKind::Int32: std::memcpy(d, s, sizeof(std::int32_t)); break;
    case FieldKind::Decimal: *const_cast<base::Decimal*>(fi.decimal(d)) = *fi.decimal(s); break;
    default: *const_cast<std::string*>(fi.text(d)) = *fi.text(s); break;
  }
}

}  // namespace

int fieldAt(const FileHandle& f, const void* p) {
  const Layout& l = f.layout();
  const auto offset = static_cast<const char*>(p) - static_cast<const char*>(f.record());
  for (std::size_t i = 0; i < l.fields.size(); ++i)
    if (std::ptrdiff_t(l.fields[i].offset) == offset) return int(i);
  return -1;
}

View::View(FileHandle& primary) : primary_(&primary), impl_(std::make_unique<Impl>()) { impl_->primary = primary_; }

View::~View() {
  const Layout& l = primary_->layout();
  for (RowPartners& r : impl_->partnerRows) {
    for (std::size_t j = 0; j < r.records.size(); ++j)
      if (r.records[j]) impl_->joins[j].file->layout().destroy(r.records[j]);
  }
  for (Join& j : impl_->joins)
    for (Join::Found& found : j.found) j.file->layout().destroy(found.record);
  if (impl_->saved) l.destroy(impl_->saved);
}

// ---- set-up ---------------------------------------------------------------

void View::order(int keyIndex) {
  const Layout& l = primary_->layout();
  if (keyIndex < 0 || keyIndex >= int(l.keys.size())) return fileOrder();
  impl_->orderTag = std::uint64_t(keyIndex) + 1;
  if (!impl_->fileOrder && impl_->keyIndex == keyIndex) return;
  impl_->order = l.keys[std::size_t(keyIndex)];
  impl_->keyIndex = keyIndex;
  impl_->fileOrder = false;
}

void View::order(const KeyDecl& key) { order(primary_->layout().keyIndex(key)); }

void View::fileOrder() {
  impl_->orderTag = 0;
  impl_->fileOrder = true;
  impl_->keyIndex = -1;
  impl_->order = KeyInfo{};
}

int View::order(std::string_view text) {
  const Layout& l = primary_->layout();
  std::string t(base::clip(base::leftTrim(text)));
  if (t.empty()) {
    fileOrder();
    return succeed();
  }
  KeyInfo k;
  k.name = "order";
  k.flags = Dup | IncludeBlank;
  int single = -1, items = 0;
  std::string_view rest = t;
  while (!rest.empty()) {
    auto comma = rest.find(',');
    std::string item(base::clip(base::leftTrim(rest.substr(0, comma))));
    rest = comma == std::string_view::npos ? std::string_view() : rest.substr(comma + 1);
    bool desc = false;
    if (!item.empty() && (item[0] == '+' || item[0] == '-')) {
      desc = item[0] == '-';
      item = std::string(base::leftTrim(std::string_view(item).substr(1)));
    }
    ++items;
    int ki = l.keyIndex(item);
    if (ki >= 0) {
      single = desc ? -1 : ki;
      for (KeyPart p : l.keys[std::size_t(ki)].parts) {
        p.descending = p.descending != desc;
        k.parts.push_back(p);
      }
      continue;
    }
    int fi = l.fieldIndex(item);
    if (fi < 0 || l.fields[std::size_t(fi)].isMemo()) return fail(BadFilter, primary_->name());
    k.parts.push_back({fi, desc});
  }
  if (items == 1 && single >= 0) {
    order(single);
    return succeed();
  }
  orderByParts(std::move(k));
  return succeed();
}

void View::orderByParts(KeyInfo k) {
  const std::vector<KeyPart>& was = impl_->order.parts;
  if (!impl_->fileOrder && impl_->keyIndex < 0 && was.size() == k.parts.size() &&
      std::equal(was.begin(), was.end(), k.parts.begin(), [](const KeyPart& a, const KeyPart& b) {
        return a.field == b.field && a.descending == b.descending;
      }))
    return;
  impl_->orderTag = ++impl_->compositeTag;
  impl_->order = std::move(k);
  impl_->keyIndex = -1;
  impl_->fileOrder = false;
}


void View::orderAll(const KeyDecl& key) {
  const Layout& l = primary_->layout();
  const int ki = l.keyIndex(key);
  if (ki < 0) return order(ki);
  const KeyInfo& k = l.keys[std::size_t(ki)];
  // The key's index holds every record unless some have only blank parts:
  // two counts, of the table and of the index, tell without reading a row.
  if (!k.optional()) return order(ki);
  if (primary_->isOpen() && !leavesOut(*primary_, k)) return order(ki);
  // Records left out, or no way to tell: the key's parts, as an order text
  // gives them, which reads every record.
  KeyInfo all;
  all.name = "order";
  all.flags = Dup | IncludeBlank | (k.flags & CaseSensitive);
  all.parts = k.parts;
  orderByParts(std::move(all));
}

void View::rangeEquals(std::vector<expr::Ref> values, bool exact) {
  impl_->range = values.empty() ? Impl::Range::None : Impl::Range::Equals;
  impl_->rangeExact = exact;
  impl_->from = std::move(values);
  impl_->to.clear();
}

void View::rangeFromTo(std::vector<expr::Ref> from, std::vector<expr::Ref> to) {
  impl_->range = Impl::Range::FromTo;
  impl_->from = std::move(from);
  impl_->to = std::move(to);
}

void View::noRange() {
  impl_->range = Impl::Range::None;
  impl_->from.clear();
  impl_->to.clear();
}

void View::join(FileHandle& partner, const KeyDecl& key, std::vector<expr::Ref> values, bool many,
                std::vector<int> fields) {
  const Layout& l = primary_->layout();
  for (const expr::Ref& v : values) {
    if (v.kind == expr::Ref::Kind::Getter) impl_->joinFieldsKnown = false;
    for (std::size_t fi = 0; fi < l.fields.size(); ++fi)
      if (fieldRef(*primary_, int(fi)).ptr == v.ptr) impl_->joinFields.push_back(int(fi));
  }
  Join& j = impl_->joins.emplace_back();
  j.file = &partner;
  j.key = partner.layout().keyIndex(key);
  j.values = std::move(values);
  j.many = many;
  j.fields = std::move(fields);
  ++impl_->fieldsTag;
  ++impl_->names;
}

void View::bind(const expr::Resolver& extra) {
  impl_->extras.push_back(&extra);
  ++impl_->names;
}

std::optional<expr::Ref> View::resolve(std::string_view name) const {
  const Layout& l = primary_->layout();
  if (samePrefix(name, l.prefix)) {
    int fi = l.fieldIndex(name);
    if (fi >= 0) {
      impl_->requested.push_back(fi);
      return fieldRef(*primary_, fi);
    }
  }
  for (const Join& j : impl_->joins) {
    const Layout& pl = j.file->layout();
    if (!samePrefix(name, pl.prefix)) continue;
    int fi = pl.fieldIndex(name);
    if (fi >= 0) {
      impl_->foreign = true;
      const_cast<Join&>(j).filterFields.push_back(fi);
      return fieldRef(*j.file, fi);
    }
  }
  for (const expr::Resolver* r : impl_->extras)
    if (auto ref = r->resolve(name)) {
      impl_->foreign = true;
      return ref;
    }
  return std::nullopt;
}

int View::filter(std::string_view text) {
  Impl& m = *impl_;
  if (m.filterNames == m.names && text == m.filterText) {
    compileError_ = m.filterError;
    return compileError_ ? fail(BadFilter, primary_->name()) : succeed();
  }
  m.filterNames = m.names;
  m.filterText = text;
  ++m.fieldsTag;
  int rc = compileFilter(text);
  m.filterError = compileError_;
  return rc;
}

int View::compileFilter(std::string_view text) {
  Impl& m = *impl_;
  compileError_.reset();
  m.requested.clear();
  m.foreign = false;
  m.hasFilter = false;
  m.filter = expr::Filter();
  // A look-up that reads some fields reads those of the new filter.
  for (Join& j : m.joins) {
    j.filterFields.clear();
    j.sql.clear();
  }
  if (base::clip(base::leftTrim(text)).empty()) return succeed();
  if (auto err = m.filter.compile(text, *this)) {
    compileError_ = *err;
    m.filter = expr::Filter();
    return fail(BadFilter, primary_->name());
  }
  m.hasFilter = !m.filter.empty();
  m.filterFields = m.requested;
  m.early.assign(primary_->layout().fields.size(), 0);
  for (int fi : m.filterFields) m.early[std::size_t(fi)] = 1;
  return succeed();
}

int View::anyNonBlank(std::vector<int> fields) {
  Impl& m = *impl_;
  const Layout& l = primary_->layout();
  std::string sql;
  for (int fi : fields) {
    if (fi < 0 || std::size_t(fi) >= l.fields.size() || !l.fields[std::size_t(fi)].isText()) {
      sql.clear();
      break;
    }
    // The text as stored (a memo keeps its trailing blanks, and data from
    // outside may hold more than the field's characters) cut to what the
    // buffer holds, blanks at its end aside. The first test passes an
    // empty field over without a call.
    const FieldInfo& f = l.fields[std::size_t(fi)];
    const std::string c = quoteName(f.name);
    const int chars = f.kind == FieldKind::CText ? f.width - 1 : f.width;
    sql += std::string(sql.empty() ? "(" : " OR ") + "(" + c + " <> '' AND " + kShownText + "(" + c + ", " +
           std::to_string(chars) + "))";
  }
  if (!sql.empty()) sql += ")";
  if (sql != m.nonBlank) {
    m.nonBlank = std::move(sql);
    ++m.nonBlankTag;
  }
  if (m.nonBlank.empty() && !fields.empty()) return fail(BadFilter, primary_->name());
  return succeed();
}

void View::readFields(std::vector<int> fields) {
  ++impl_->fieldsTag;
  impl_->wanted = std::move(fields);
  impl_->readMask.clear();
  impl_->columns.clear();
}

bool View::filterOnOwnFields() const { return !impl_->hasFilter || !impl_->foreign; }

// ---- reading ----------------------------------------------------------------------

int View::open() {
  if (!primary_->isOpen()) return fail(NotOpen, primary_->name());
  for (const Join& j : impl_->joins) {
    if (!j.file->isOpen()) return fail(NotOpen, j.file->name());
    if (j.key < 0) return fail(RecordNotFound, j.file->name());
  }
  open_ = true;
  return set();
}

void View::close() {
  open_ = false;
  impl_->batchValid = false;
  impl_->used = impl_->idx = 0;
}

int View::set() {
  Impl& m = *impl_;
  m.anchor = Impl::Anchor::Start;
  m.batchValid = false;
  m.used = m.idx = 0;
  m.forgetLastRead();
  m.batchSize = m.firstBatch();
  m.beginWalk();
  return open_ ? succeed() : fail(NotOpen, primary_->name());
}

void View::pageSize(int rows) {
  impl_->pageRows = rows > 0 ? std::size_t(rows) : 0;
  impl_->batchSize = impl_->firstBatch();
}

int View::setFromBuffer() {
  Impl& m = *impl_;
  int rc = set();
  if (rc || m.fileOrder) return rc;
  m.anchor = Impl::Anchor::Values;
  m.anchorValues = keyValues(primary_->layout(), m.order, primary_->record());
  m.beginWalk();
  return succeed();
}

namespace {

// Order values of the record at pos as stored; false when it is gone (or
// holds a value no key value keeps).
bool valuesAt(FileHandle& f, const KeyInfo& order, std::int64_t pos, std::vector<KeyValue>& out) {
  Route r = routeOf(f);
  sqlite3_stmt* st = r.conn->prepare(tableSql(f.layout(), r.schema).byPos);
  if (!st) return false;
  sqlite3_bind_int64(st, 1, pos);
  bool found = sqlite3_step(st) == SQLITE_ROW && storedValues(st, f.layout(), order, out);
  sqlite3_reset(st);
  return found;
}

}  // namespace

int View::reset(const Position& p) {
  Impl& m = *impl_;
  if (int rc = set()) return rc;
  std::vector<KeyValue> values;
  if (!m.fileOrder && !valuesAt(*primary_, m.order, p.pos, values)) {
    if (p.key != m.keyIndex || m.keyIndex < 0) return succeed();  // nothing to go by: from the start
    values = p.values;
  }
  m.anchor = Impl::Anchor::AtOrAfter;
  m.anchorValues = std::move(values);
  m.anchorPos = p.pos;
  m.beginWalk();
  return succeed();
}

const Position& View::position() const {
  const Impl& m = *impl_;
  const Position& last = m.lastRead();
  if (last.key == m.keyIndex && m.keyIndex >= 0) return last;
  // Read in another order, or in one that is no key: its values are not the position's.
  Position& p = m.shown;
  p.pos = last.pos;
  p.key = m.keyIndex;
  if (p.key >= 0) p.values = last.values;
  else p.values.clear();
  return p;
}

void View::keepAfterOwnWrite() {
  Impl& m = *impl_;
  if (!open_ || !primary_->isOpen()) return;
  m.keepAfterOwnWrite(*primary_, [&](const Position& row) {
    return !m.fileOrder && keyValues(primary_->layout(), m.order, primary_->record()) != row.values;
  });
}

bool View::inStep() const { return open_ && primary_->isOpen() && impl_->ViewRows::inStep(*primary_); }

void View::keepThroughCommit() {
  if (open_ && primary_->isOpen()) impl_->ViewRows::keepThroughCommit(*primary_);
}

void View::confirmHeld() {
  if (!impl_->confirm(*primary_)) reanchor();
}

bool View::rowAhead() {
  Impl& m = *impl_;
  if (!open_ || !primary_->isOpen()) return false;
  if (m.held && txn()) confirmHeld();
  if (m.batchValid && (databaseOf(*primary_)->changes != m.changes || !m.forward)) reanchor();
  if (m.batchValid && m.idx < m.used) return m.heldUnlessLocked(*primary_), true;
  if (m.batchValid && m.exhausted) return false;
  const bool ahead = readBatch(true) == 0 && m.idx < m.used;
  m.heldUnlessLocked(*primary_);
  return ahead;
}

// Reading goes on from the row last read (at its key place now).
void View::reanchor() {
  Impl& m = *impl_;
  m.walked = -1;  // the rows read ahead past the last one are read again
  m.drop();
  const Position& last = m.lastRead();
  if (last.pos == 0) return;  // the anchor still says where reading starts
  m.anchor = Impl::Anchor::After;
  m.anchorPos = last.pos;
  m.anchorValues = last.values;
  if (!m.fileOrder) {
    std::vector<KeyValue> now;
    if (valuesAt(*primary_, m.order, last.pos, now)) m.anchorValues = std::move(now);
  }
}

namespace {

bool pastAnchor(const View::Impl& m, const Layout& l, const std::vector<KeyValue>& values, std::int64_t pos,
                bool forward);

}  // namespace

namespace {

// The view found no further row: the end, or a walk that a damaged file
// ended early (walkEnded). A walk in an order of several fields goes
// whichever way SQLite chose and is taken as it ended.
int endOfView(View::Impl& m, FileHandle& f, bool forward) {
  const std::int64_t walked = m.walked;
  m.walked = -1;
  if (walked < 0 || m.walkForward != forward || (!m.fileOrder && m.keyIndex < 0) ||
      databaseOf(f)->changes != m.walkChanges || dataVersion(f) != m.walkVersion)
    return fail(NoRecord, f.name());
  // A walk of a key is checked whatever its range or start: the key is
  // found whole once per change of the file. A file-order walk from a place
  // is counted again only where that costs a few times the walk: the count
  // may read the whole table, and a page would read the file.
  const bool wholeOrder = m.range == View::Impl::Range::None && m.walkAnchor == View::Impl::Anchor::Start;
  if (m.fileOrder && !wholeOrder && !walkCheckAffordable(f, walked)) return fail(NoRecord, f.name());
  std::vector<KeyValue> params;
  std::string where;
  m.conditions(forward, m.walkAnchor, m.walkValues, m.walkPos, &where, params, true);
  // A whole range of one whole-number value of the key's first part (a
  // member's phones, a category's members): its rows can be counted with
  // those of every other value in one pass (walkEnded).
  std::string others;
  const Layout& l = f.layout();
  bool oneValue = !m.fileOrder && m.range == View::Impl::Range::Equals && m.from.size() == 1 &&
                  !m.order.parts.empty() && m.walkAnchor == View::Impl::Anchor::Start && params.size() == 1 &&
                  params[0].index() == 0 && !l.fields[std::size_t(m.order.parts[0].field)].isText();
  if (oneValue) {
    // The other conditions take no parameter of their own: the value's is
    // the only one.
    std::vector<KeyValue> value;
    m.conditions(forward, m.walkAnchor, m.walkValues, m.walkPos, &others, value, true, true);
    oneValue = value.size() == 1 && others.find('?') == std::string::npos;
  }
  return walkEnded(f, m.fileOrder ? -1 : m.keyIndex, where, params, walked, oneValue ? &others : nullptr);
}

}  // namespace

namespace {

// The partner row a look-up has just loaded (or found none), kept for the
// rest of the statement when there is room.
void keepFound(Join& jn, bool any) {
  if (!jn.keepsFound || jn.foundUsed == kLookupsKept) return;
  if (jn.found.size() == jn.foundUsed) jn.found.emplace_back();
  Join::Found& found = jn.found[jn.foundUsed++];
  FileHandle& pf = *jn.file;
  found.values = jn.bound;
  found.any = any;
  if (!any) return;
  const Layout& pl = pf.layout();
  if (!found.record) found.record = pl.make();
  pl.assign(found.record, pf.record());
  found.at = stateOf(pf).current;
  found.rowver = stateOf(pf).rowver;
}

}  // namespace

// Outer joins: partners loaded per record; a many-join gives a row per partner.
void View::joinLevel(std::size_t j, std::int64_t pos, std::int64_t rowver, Sink& sink) {
  Impl& m = *impl_;
  if (j == m.joins.size()) {
    if (!m.hasFilter || m.filter.matches()) {
      sink.take(pos, rowver);
      ++sink.taken;
    }
    return;
  }
  Join& jn = m.joins[j];
  FileHandle& pf = *jn.file;
  const Layout& pl = pf.layout();
  const KeyInfo& pk = pl.keys[std::size_t(jn.key)];
  Route pr = routeOf(pf);
  const std::size_t bound = std::min(jn.values.size(), pk.parts.size());
  if (jn.sql.empty() || jn.schema != pr.schema) {
    const TableSql& pt = tableSql(pl, pr.schema);
    std::string columns = pt.columns;
    jn.part = {};
    if (!jn.fields.empty()) {
      std::vector<char> mask(pl.fields.size(), 0);
      auto want = [&](int fi) {
        if (fi >= 0 && std::size_t(fi) < mask.size()) mask[std::size_t(fi)] = 1;
      };
      for (int fi : jn.fields) want(fi);
      for (const KeyPart& p : pk.parts) want(p.field);
      for (int fi : jn.filterFields) want(fi);
      if (std::find(mask.begin(), mask.end(), 0) != mask.end()) {
        jn.part = partFields(pl, mask, pf.record());
        columns = "pos, rowver";
        for (const FieldInfo* f : jn.part.held) columns += ", " + quoteName(f->name);
      }
    }
    // Each partner row from the table through the key's entries, with
    // entryIsRow last.
    std::string psql = "SELECT " + columns + ", " + entryIsRow(pl, pk) + " FROM " + entryRowsFrom(pl, pk, pr.schema) +
                       " WHERE ";
    for (std::size_t i = 0; i < bound; ++i)
      psql += partExpr(pl, pk, i, true) + " = ?" + std::to_string(i + 1) + " AND ";
    // A unique key given in full names one record at most: no order to
    // keep, and SQLite would sort the one row in a table of its own.
    if (pk.unique() && bound == pk.parts.size())
      psql += "1 LIMIT 1";
    else
      psql += "1 ORDER BY " + keyOrder(pl, pk, false, true) + (jn.many ? "" : " LIMIT 1");
    jn.schema = pr.schema;
    jn.sql = std::move(psql);
    jn.conn = 0;
  }
  // Each join level has a statement text of its own, so the cached
  // statement is never the one stepping further up.
  if (jn.conn != pr.conn->serial) {
    jn.st = pr.conn->prepare(jn.sql);
    jn.conn = jn.st ? pr.conn->serial : 0;
  }
  sqlite3_stmt* ps = jn.st;
  bool any = false;
  if (ps) {
    jn.bound.resize(bound);
    for (std::size_t i = 0; i < bound; ++i)
      jn.bound[i] = refValue(jn.values[i], pl.fields[std::size_t(pk.parts[i].field)]);
    for (std::size_t i = 0; i < jn.foundUsed; ++i) {
      const Join::Found& found = jn.found[i];
      if (found.values != jn.bound) continue;
      if (found.any) {
        pl.assign(pf.record(), found.record);
        stateOf(pf).current = found.at;
        stateOf(pf).rowver = found.rowver;
        stateOf(pf).forgetKept();
        stateOf(pf).partial = jn.readsPart();
      } else {
        pl.clear(pf.record());
        stateOf(pf).current = {};
        stateOf(pf).forgetKept();
      }
      joinLevel(j + 1, pos, rowver, sink);
      return;
    }
    for (std::size_t i = 0; i < bound; ++i) bindKept(ps, int(i + 1), jn.bound[i]);
    const int entryIsRowColumn = sqlite3_column_count(ps) - 1;
    while (sqlite3_step(ps) == SQLITE_ROW) {
      // An entry of the partner's key that leads to a row of other values
      // (or none) ends the scan: the partner's keys are to be rebuilt.
      if (sqlite3_column_int(ps, entryIsRowColumn) == 0) {
        m.joinDamaged = &pf;
        sqlite3_reset(ps);
        return;
      }
      any = true;
      if (jn.readsPart())
        readRecord(ps, 2, pf.record(), jn.part);
      else
        readRecord(ps, 2, pl, pf.record());
      Position& at = stateOf(pf).current;
      at.pos = sqlite3_column_int64(ps, 0);
      at.key = jn.key;
      keyValuesInto(pl, pk, pf.record(), at.values);
      stateOf(pf).rowver = sqlite3_column_int64(ps, 1);
      stateOf(pf).forgetKept();
      stateOf(pf).partial = jn.readsPart();
      if (!jn.many) keepFound(jn, true);
      joinLevel(j + 1, pos, rowver, sink);
      if (!jn.many) break;
    }
  }
  if (ps) sqlite3_reset(ps);
  if (!any) {
    pl.clear(pf.record());
    stateOf(pf).current = {};
    stateOf(pf).forgetKept();
    if (ps && !jn.many) keepFound(jn, false);
    joinLevel(j + 1, pos, rowver, sink);
  }
}

int View::scan(bool forward, std::size_t limit, Sink& sink, bool& ranOut) {
  Impl& m = *impl_;
  FileHandle& f = *primary_;
  const Layout& l = f.layout();
  const KeyInfo& k = m.order;
  // A filter or a join may pass few of the rows read: the statement goes on
  // until `limit` rows are taken, reading at most `cap`, so that a page is
  // one statement and no statement holds the file for long.
  const bool sifted = m.hasFilter || !m.joins.empty();
  const std::size_t cap = sifted ? std::max(limit, kSiftCap) : limit;
  m.scanned = 0;
  m.joinDamaged = nullptr;
  std::vector<KeyValue> params;
  Route r = routeOf(f);
  sqlite3_stmt* st = m.scanStatement(*r.conn, r.schema, forward, cap, m.anchor, m.anchorValues, m.anchorPos,
                                     m.batchVersions, params);
  if (!st) return sqlite3_errcode(r.conn->db);
  // A partner read under one lock through the statement (a transaction or
  // a read span of its own, or the primary's connection, whose statement
  // holds every file it reads until it ends) holds the same rows for every
  // look-up of it: one found is kept for the others with the same values.
  for (Join& j : m.joins) {
    j.foundUsed = 0;
    const Conn* pc = routeOf(*j.file).conn;
    j.keepsFound = pc == r.conn || !sqlite3_get_autocommit(pc->db);
  }
  for (std::size_t i = 0; i < params.size(); ++i) bindValue(st, int(i + 1), params[i]);

  std::size_t scanned = 0;
  sink.taken = 0;
  sink.st = st;
  int rc = stepRead(st, 2000);  // yields only before the first row, with the statement reset
  const bool early = m.hasFilter && m.joins.empty();
  std::vector<KeyValue>& stored = m.scratch;
  const int* columns = m.readsPart ? m.columnOf.data() : nullptr;
  // A field of the statement's row into the buffer; one it did not select reads blank.
  auto readOne = [&](std::size_t fi) {
    const FieldInfo& fd = l.fields[fi];
    const int c = columns ? columns[fi] : 2 + int(fi);
    if (c >= 0)
      readField(st, c, fd, f.record());
    else
      putStored(fd, f.record(), 0, {});
  };
  auto readWhole = [&] {
    if (!columns) return readRecord(st, 2, l, f.record());
    for (std::size_t fi = 0; fi < l.fields.size(); ++fi) readOne(fi);
  };
  const int entryIsRowColumn = m.scanEntries ? sqlite3_column_count(st) - 1 : -1;
  while (rc == SQLITE_ROW) {
    ++scanned;
    // An entry of the key that leads to a row of other values (or none).
    if (entryIsRowColumn >= 0 && sqlite3_column_int(st, entryIsRowColumn) == 0) {
      sqlite3_reset(st);
      return SQLITE_CORRUPT;
    }
    const std::int64_t pos = sqlite3_column_int64(st, 0), rowver = m.batchVersions ? sqlite3_column_int64(st, 1) : 0;
    // Reading goes on from the stored values, and only ever onward: a row
    // that does not lie past the last one comes from a damaged file.
    m.rowColumnsRead = 0;
    if (m.fileOrder || (m.anchor != Impl::Anchor::After && m.anchor != Impl::Anchor::AtOrAfter) ||
        k.parts.size() > kAdvanceParts) {
      if ((!m.fileOrder && !storedValues(st, l, k, stored, columns)) || !pastAnchor(m, l, stored, pos, forward)) {
        sqlite3_reset(st);
        return SQLITE_CORRUPT;
      }
      std::swap(m.anchorValues, stored);
    } else {
      // Past the row before, compared as stored; its values then become
      // the anchor's without a copy of the row's.
      if (advanceStored(st, l, k, columns, pos, m.anchorValues, m.anchorPos, !forward,
                        m.anchor == Impl::Anchor::AtOrAfter, m.rowColumns.data()) <= 0) {
        sqlite3_reset(st);
        return SQLITE_CORRUPT;
      }
      m.rowColumnsRead = k.parts.size();
    }
    m.anchor = Impl::Anchor::After;
    m.anchorPos = pos;
    bool pass = true;
    if (early) {
      // The filter's fields first; the rest of the record only for rows that pass.
      for (int fi : m.filterFields) readOne(std::size_t(fi));
      pass = m.filter.matches();
    }
    if (!m.joins.empty()) {
      // A sink that keeps rows reads them from the statement: the buffer
      // needs only what the joins and the filter read (a filter over its
      // own fields alone), the rest being as it was.
      if (sink.keepsRows && !m.countOnly && m.joinFieldsKnown && filterOnOwnFields()) {
        for (int fi : m.joinFields) readOne(std::size_t(fi));
        if (m.hasFilter)
          for (int fi : m.filterFields) readOne(std::size_t(fi));
      } else {
        readWhole();
      }
      joinLevel(0, pos, rowver, sink);
      if (m.joinDamaged) {
        sqlite3_reset(st);
        return SQLITE_CORRUPT;
      }
    } else if (pass) {
      if (sink.keepsRows && !m.countOnly) {
        // the sink reads the record from the statement
      } else if (!early) {
        readWhole();
      } else if (!m.countOnly) {
        for (std::size_t fi = 0; fi < l.fields.size(); ++fi)
          if (!m.early[fi]) readOne(fi);
      }
      sink.take(pos, rowver);
      ++sink.taken;
    }
    if (sink.taken >= limit) break;
    rc = sqlite3_step(st);
  }
  sqlite3_reset(st);
  m.scanned = scanned;
  ranOut = rc == SQLITE_DONE && scanned < cap;
  return rc == SQLITE_ROW || rc == SQLITE_DONE ? SQLITE_DONE : rc;
}

namespace {

bool pastAnchor(const View::Impl& m, const Layout& l, const std::vector<KeyValue>& values, std::int64_t pos,
                bool forward) {
  if (m.anchor != View::Impl::Anchor::After && m.anchor != View::Impl::Anchor::AtOrAfter) return true;
  int c;
  if (m.fileOrder) {
    c = pos < m.anchorPos ? -1 : pos > m.anchorPos;
    if (!forward) c = -c;
  } else {
    c = compareKeyed(l, m.order, values, pos, m.anchorValues, m.anchorPos, !forward);
  }
  return m.anchor == View::Impl::Anchor::AtOrAfter ? c >= 0 : c > 0;
}

}  // namespace

int View::read(bool forward) {
  if (!open_ || !primary_->isOpen()) return fail(NotOpen, primary_->name());
  Impl& m = *impl_;
  FileHandle& f = *primary_;
  const Layout& l = f.layout();
  if (int code = 0; takeFault(FaultOp::Read, l.label, f.name(), &code)) return fail(code, f.name());
  for (Join& j : m.joins)
    if (int code = 0; takeFault(FaultOp::Read, j.file->layout().label, j.file->name(), &code))
      return fail(code, j.file->name());
  confirmHeld();
  // A watched read needs the row's version: rows read ahead without them
  // are read again.
  if (stateOf(f).watchNext) m.versions = true;
  if (m.stale(f, forward)) reanchor();
  if (!m.batchValid || m.idx >= m.used) {
    if (m.batchValid && m.exhausted) return endOfView(m, f, forward);
    if (int rc = keysWhole()) return rc;
    if (int rc = readBatch(forward)) return rc;
  }
  // The record goes from the fields kept as read straight into the buffer.
  const std::size_t at = m.idx++;
  const Row& row = m.rows[at];
  const std::vector<char>* mask = m.keptMask.empty() ? nullptr : &m.keptMask;
  Position& last = m.last;
  last.pos = row.pos;
  last.key = m.batchKey;
  // The order's values go to the handle's place when they are its key's,
  // and to the view's own last place only when that is asked for.
  const char* kept = m.kept.data() + row.kept;
  const char* start = skipValues(kept);
  m.lastValuesAt = row.kept;
  const char* end = loadRecord(start, l, f.record(), mask ? &m.keptPart : nullptr);
  for (std::size_t j = 0; j < m.joins.size(); ++j) {
    m.joins[j].file->layout().assign(m.joins[j].file->record(), m.partnerRows[at].records[j]);
    stateOf(*m.joins[j].file).current = m.partnerRows[at].at[j];
    stateOf(*m.joins[j].file).forgetKept();
    // Read in part, it has no row to be written back against.
    stateOf(*m.joins[j].file).partial = m.joins[j].readsPart();
  }
  Position& current = stateOf(f).current;
  current.pos = row.pos;
  current.key = m.keyIndex;
  if (m.keyIndex >= 0) loadValues(kept, current.values);
  else current.values.clear();
  stateOf(f).rowver = row.rowver;
  // A put of this record finds what changed against the row as read.
  HandleState& hs = stateOf(f);
  hs.kept.assign(start, end);
  hs.keptPos = row.pos;
  hs.keptRowver = row.rowver;
  hs.partial = mask != nullptr;
  if (mask) hs.keepMask(*mask, m.keptMaskSerial);
  stateOf(f).watched = stateOf(f).watchNext;
  stateOf(f).watchNext = false;
  m.lastInBatch = true;
  return succeed();
}

// Reads the next batch of rows from the anchor (in growing statements until
// one gives a row or the file ends); the buffers are as they were after.
int View::readBatch(bool forward) {
  Impl& m = *impl_;
  FileHandle& f = *primary_;
  const Layout& l = f.layout();
  m.held = false;
  m.keepLastRead();  // its row is written anew
  if (!m.saved) m.saved = l.make();
  // A batch keeps its rows apart: only a join (whole records) or the
  // filter (its own fields, read before it runs) touches the buffer.
  const bool whole = !m.joins.empty();
  const bool early = m.hasFilter && !whole;
  if (whole) l.assign(m.saved, f.record());
  else if (early)
    for (int fi : m.filterFields) copyField(l.fields[std::size_t(fi)], m.saved, f.record());
  std::vector<void*> partnerSaved;
  for (Join& j : m.joins) {
    void* s = j.file->layout().make();
    j.file->layout().assign(s, j.file->record());
    partnerSaved.push_back(s);
  }
  m.used = m.idx = 0;
  m.kept.clear();
  m.batchVersions = m.versions;
  m.batchKey = m.keyIndex;
  struct Batch final : Sink {
    Impl& m;
    FileHandle& f;
    bool tracked = false, metTwice = false;
    Batch(Impl& impl, FileHandle& file) : m(impl), f(file) { keepsRows = true; }
    void take(std::int64_t pos, std::int64_t rowver) override {
      if (tracked && m.met.met(pos)) metTwice = true;
      if (m.rows.size() <= m.used) m.rows.emplace_back();
      const std::size_t at = m.used++;
      Row& row = m.rows[at];
      row.pos = pos;
      row.rowver = rowver;
      row.kept = m.kept.size();
      keepValues(m.kept, m.anchorValues);
      keepRecord(st, 2, f.layout(), m.kept, m.readsPart ? &m.readPart : nullptr,
                 std::span<const StoredColumn>(m.rowColumns.data(), m.rowColumnsRead));
      if (m.joins.empty()) return;
      if (m.partnerRows.size() <= at) m.partnerRows.resize(at + 1);
      RowPartners& partners = m.partnerRows[at];
      partners.records.resize(m.joins.size(), nullptr);
      partners.at.resize(m.joins.size());
      for (std::size_t j = 0; j < m.joins.size(); ++j) {
        const Layout& pl = m.joins[j].file->layout();
        if (!partners.records[j]) partners.records[j] = pl.make();
        pl.assign(partners.records[j], m.joins[j].file->record());
        partners.at[j] = stateOf(*m.joins[j].file).current;
      }
    }
  } batch(m, f);
  bool ranOut = false;
  int rc = SQLITE_DONE;
  const bool firstOfWalk = m.walked == 0;
  if (firstOfWalk) m.walkForward = forward;
  if (m.walkForward != forward) m.walked = -1;
  // A walk by a key notes each record it takes (MetPositions): one met
  // twice comes from a key entry that leads to another record.
  batch.tracked = !m.fileOrder && m.joins.empty() && m.walked >= 0;
  bool sampled = !firstOfWalk;
  // A filter that passes few rows reads on through many statements (a
  // browse's category that few members are in): each row's page is looked
  // up in the file, in the key's order, and SQLite's own small cache would
  // read most pages again and again. From the second statement on, the
  // batch reads through the sweep's cache, let go once it has its rows.
  Database* sweeping = nullptr;
  for (;;) {
    // The batch's row slots made at once, never moved while it fills.
    if (m.rows.capacity() < m.batchSize) m.rows.reserve(m.batchSize);
    rc = scan(forward, m.batchSize, batch, ranOut);
    if (m.walked >= 0) m.walked += std::int64_t(m.scanned);
    if (!sampled) {
      // The file as the walk's first statement found it.
      sampled = true;
      m.walkChanges = databaseOf(f)->changes;
      m.walkVersion = dataVersion(f);
    }
    // Grow the batch while nothing disturbs the reading.
    m.batchSize = std::min(m.batchSize * 4, m.maxBatch);
    if (rc != SQLITE_DONE || m.used > 0 || ranOut) break;
    if (!sweeping) beginSweep(*(sweeping = databaseOf(f)));
  }
  if (sweeping) endSweep(*sweeping);
  // A record met twice while the file stood still as the walk found it is
  // a damaged key; after a change it may be one that moved on in the key's
  // order, and the walk goes on unchecked, as its end does.
  if (batch.metTwice && rc == SQLITE_DONE) {
    if (databaseOf(f)->changes == m.walkChanges && dataVersion(f) == m.walkVersion) rc = SQLITE_CORRUPT;
    else m.walked = -1;
  }
  // Rows of a scan that left fields out hold only the others.
  if (!m.readsPart) {
    m.keptMask.clear();
    m.keptPart = {};
  } else if (m.keptMask != m.readMask || m.keptMaskSerial == 0) {
    static std::atomic<std::uint64_t> masks{0};
    m.keptMask = m.readMask;
    m.keptPart = m.readPart;
    m.keptMaskSerial = ++masks;
  }
  m.batchValid = rc == SQLITE_DONE;
  m.forward = forward;
  m.exhausted = ranOut;
  m.changes = databaseOf(f)->changes;
  if (whole) l.assign(f.record(), m.saved);
  else if (early)
    for (int fi : m.filterFields) copyField(l.fields[std::size_t(fi)], f.record(), m.saved);
  for (std::size_t j = 0; j < m.joins.size(); ++j) {
    m.joins[j].file->layout().assign(m.joins[j].file->record(), partnerSaved[j]);
    m.joins[j].file->layout().destroy(partnerSaved[j]);
  }
  if (m.joinDamaged) return fail(BadKeyFile, m.joinDamaged->name());
  if (rc != SQLITE_DONE) return sqlFail(rc, routeOf(f).conn->db, f.name());
  if (m.used == 0) return endOfView(m, f, forward);
  return 0;
}

int View::keysWhole(FileHandle** shortOf) {
  Impl& m = *impl_;
  auto whole = [&](FileHandle& f, int key) {
    const int rc = keyKnownWhole(f, key);
    if (rc != 0 && shortOf) *shortOf = &f;
    return rc;
  };
  if (!m.fileOrder && m.keyIndex >= 0)
    if (int rc = whole(*primary_, m.keyIndex)) return rc;
  for (const ViewQuery::Join& j : m.joins)
    if (j.file->isOpen())
      if (int rc = whole(*j.file, j.key)) return rc;
  return 0;
}

int View::next() { return read(true); }
int View::previous() { return read(false); }

}  // namespace qv::db
