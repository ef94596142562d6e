// Views: ordered, ranged, joined and filtered reading in batches.
#include "runtime/db/view.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <functional>
#include <tuple>

#include "runtime/base/text.h"
#include "runtime/db/files.h"
#include "runtime/db/internal.h"

namespace qv::db {

namespace {

// Each statement takes the file's read lock anew (with the system calls
// that go with it, tens of microseconds) and seeks its place: a pass reads
// its rows in batches of up to this many, each one statement stepped to its
// end without a yield (a few milliseconds for the widest records).
constexpr std::size_t kMaxBatch = 2048;
// Rows read ahead inside a kept transaction are read again once another
// station has had its turn between two ticks (its commit may have changed
// them): on average half a batch, each time. A view that has met that reads
// ahead at most this many from then on, a statement more for every few
// hundred rows rather than a thousand rows read twice at every turn.
constexpr std::size_t kTurnsBatch = 256;
constexpr std::size_t kSiftCap = 512;  // rows one filtered statement reads at most
constexpr std::size_t kTallyCap = 4096;  // rows one statement of a counting pass reads at most
constexpr std::size_t kLookupsKept = 32;  // partner rows one statement of the view keeps for its look-ups

bool samePrefix(std::string_view name, std::string_view prefix) {
  return name.size() > prefix.size() && name[prefix.size()] == ':' &&
         base::upper(name.substr(0, prefix.size())) == base::upper(prefix);
}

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

// The data version of the file as its connection's last statement saw it:
// it moves with every change, by this connection or any other.
unsigned dataVersion(FileHandle& f) {
  Route r = routeOf(f);
  unsigned v = 0;
  sqlite3_file_control(r.conn->db, r.schema.c_str(), SQLITE_FCNTL_DATA_VERSION, &v);
  return v;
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

namespace {

struct Join {
  FileHandle* file;
  int key;
  std::vector<expr::Ref> values;
  bool many;
  // The look-up's statement text, made once for the schema the partner is
  // read through (it is the same for every row of the view), and the
  // statement, kept while the connection (serial) that made it stands.
  std::string schema, sql;
  std::uint64_t conn = 0;
  sqlite3_stmt* st = nullptr;
  // The values bound for the look-up under way, kept until its reset.
  std::vector<KeyValue> bound;
  // The partner's fields the run reads (empty: every one), those the filter
  // names, and the look-up's fields when they are not all (part.held empty:
  // every field is read).
  std::vector<int> fields, filterFields;
  PartFields part;
  bool readsPart() const { return !part.held.empty(); }
  // The look-ups of one statement of the view (one partner row each): the
  // same values again find the row kept here rather than run the look-up
  // once more, as the member types of a member list do. They stand only
  // while the partner's file is read under one lock (see View::scan), and
  // go with the statement.
  struct Found {
    std::vector<KeyValue> values;
    void* record = nullptr;  // the partner's buffer as the look-up left it
    Position at;
    std::int64_t rowver = 0;
    bool any = false;
  };
  std::vector<Found> found;
  std::size_t foundUsed = 0;
  bool keepsFound = false;  // this statement may keep them
};

// A row read ahead. A pass reads thousands of them a statement and takes
// each one a while later, past the work of the rows before (their writes
// among it): all a row holds besides its place is packed in one run of
// the batch's kept bytes, read from start to end as the rows are taken,
// rather than spread over allocations of its own.
struct Row {
  std::int64_t pos = 0;
  std::int64_t rowver = 0;
  // Where its order values as stored (those of a composite order too), then
  // its record, start in the batch's kept bytes (keepValues, keepRecord).
  std::size_t kept = 0;
};

// The partners a row was joined to (a view with joins only): their records
// as the look-ups left them, and where each one is.
struct RowPartners {
  std::vector<void*> records;
  std::vector<Position> at;
};

// A row's order values into the kept bytes: their count, then each one as
// a kind byte and the number, or the text's length and bytes.
void keepValues(KeptRows& out, const std::vector<KeyValue>& values) {
  const auto n = std::uint32_t(values.size());
  std::memcpy(out.extend(sizeof n), &n, sizeof n);
  for (const KeyValue& v : values) {
    if (const auto* i = std::get_if<std::int64_t>(&v)) {
      char* p = out.extend(1 + sizeof *i);
      p[0] = 0;
      std::memcpy(p + 1, i, sizeof *i);
    } else {
      const std::string& t = std::get<std::string>(v);
      const auto len = std::uint32_t(t.size());
      char* p = out.extend(1 + sizeof len + len);
      p[0] = 1;
      std::memcpy(p + 1, &len, sizeof len);
      if (len) std::memcpy(p + 1 + sizeof len, t.data(), len);
    }
  }
}

// keepValues' values back, into `to` in place (mostly values of the same
// kinds as the row before's); where the record starts.
const char* loadValues(const char* kept, std::vector<KeyValue>& to) {
  std::uint32_t n;
  std::memcpy(&n, kept, sizeof n);
  kept += sizeof n;
  if (to.size() != n) to.resize(n);
  for (KeyValue& v : to) {
    if (*kept++ == 0) {
      std::int64_t i;
      std::memcpy(&i, kept, sizeof i);
      kept += sizeof i;
      if (auto* held = std::get_if<std::int64_t>(&v)) *held = i;
      else v = i;
    } else {
      std::uint32_t len;
      std::memcpy(&len, kept, sizeof len);
      kept += sizeof len;
      const std::string_view t(kept, len);
      kept += len;
      if (auto* held = std::get_if<std::string>(&v)) held->assign(t);
      else v.emplace<std::string>(t);
    }
  }
  return kept;
}

// Where the record kept after keepValues' values starts, the values left.
const char* skipValues(const char* kept) {
  std::uint32_t n;
  std::memcpy(&n, kept, sizeof n);
  kept += sizeof n;
  for (std::uint32_t i = 0; i < n; ++i) {
    if (*kept++ == 0) {
      kept += sizeof(std::int64_t);
    } else {
      std::uint32_t len;
      std::memcpy(&len, kept, sizeof len);
      kept += sizeof len + len;
    }
  }
  return kept;
}

}  // namespace

struct View::Impl {
  enum class Anchor { Start, Values, After, AtOrAfter };
  FileHandle* primary = nullptr;
  // set-up
  KeyInfo order;           // parts of the order (a key's, or composite)
  int keyIndex = -1;       // the key when the order is exactly one key
  bool fileOrder = true;
  enum class Range { None, Equals, FromTo } range = Range::None;
  bool rangeExact = false;  // text parts of an Equals range compare case and all
  std::vector<expr::Ref> from, to;
  std::vector<Join> joins;
  // The primary fields the joins' values read, while every value is a
  // field of some record or a number or text of its own (no getter, which
  // might read any field of the buffer).
  std::vector<int> joinFields;
  bool joinFieldsKnown = true;
  std::vector<const expr::Resolver*> extras;
  expr::Filter filter;
  bool hasFilter = false;
  std::vector<int> filterFields;       // primary fields the filter reads
  std::vector<char> early;             // per field: decoded before the filter runs
  mutable std::vector<int> requested;  // collected while compiling
  mutable bool foreign = false;        // a name outside the primary was resolved
  bool countOnly = false;              // a counting pass: passing rows need no more fields
  std::vector<int> wanted;             // readFields (empty: every field)
  // anyNonBlank: its condition ("" for none), and a tag that moves with it.
  std::string nonBlank;
  std::uint64_t nonBlankTag = 0;
  std::vector<char> readMask;          // per field: selected by the last scan's columns
  bool readsPart = false;              // that scan left some fields blank
  // Per field, its column in that scan's statement (-1: not selected, reads
  // blank); used only while readsPart, the columns otherwise being 2 + field.
  std::vector<int> columnOf;
  PartFields readPart;                 // readMask's fields held and not held
  std::string columns;                 // that scan's column list
  // What the text of a scan's statement is made of, besides the direction,
  // the cap and the kind of anchor. `orderTag` names the order: 0 file
  // order, 1 + the key's index, or a tag of its own for each new composite
  // order. `fieldsTag` moves with whatever else decides the columns (the
  // joins, the filter's fields, readFields), `columnsTag` whenever the
  // column list is made anew.
  std::uint64_t orderTag = 0, compositeTag = std::uint64_t(1) << 32;
  std::uint64_t fieldsTag = 0, columnsTag = 0;
  std::uint64_t columnsOrder = ~std::uint64_t(0), columnsFields = ~std::uint64_t(0);  // the columns chosen for
  // The range's kind, exactness and lengths, and whether it reaches the
  // key's blank value (its statement then reads without the key's index).
  using RangeShape = std::tuple<Range, bool, std::size_t, std::size_t, bool>;
  RangeShape rangeShape(bool blank) const { return {range, rangeExact, from.size(), to.size(), blank}; }
  struct ScanText {
    std::uint64_t order = ~std::uint64_t(0), columns = 0, nonBlank = 0;
    bool versions = true;
    RangeShape range;
    const TableSql* table = nullptr;
    bool forward = true;
    std::size_t cap = 0;
    Anchor anchor = Anchor::Start;
    std::string sql;
    std::uint64_t conn = 0;  // the connection (serial) that prepared it, and the statement
    sqlite3_stmt* st = nullptr;
  };
  // A tab change reads a page both ways, and the first and last rows, in
  // each of two orders.
  std::array<ScanText, 8> scanTexts;
  std::size_t nextScanText = 0;
  // The filter as last compiled: the same text again with the same names to
  // resolve it by (joins and bound names, counted by `names`) keeps it.
  std::uint64_t names = 0;
  std::uint64_t filterNames = ~std::uint64_t(0);
  std::string filterText;
  std::optional<expr::CompileError> filterError;

  // reading state
  Anchor anchor = Anchor::Start;
  std::vector<KeyValue> anchorValues;
  std::int64_t anchorPos = 0;
  std::vector<Row> rows;   // the batch (slots reused)
  std::vector<RowPartners> partnerRows;  // with joins: each row's partners (slots reused)
  int batchKey = -1;       // the key of the view's order when the batch was read
  KeptRows kept;           // the batch's order values and records as read (keepValues, keepRecord)
  std::vector<char> keptMask;  // the fields they hold (readMask as the batch was read; empty: every one)
  PartFields keptPart;         // keptMask's fields held and not held
  std::size_t used = 0, idx = 0;
  // Row versions serve only a watched put: the view reads them from its
  // first watched read on, and the batch says whether it holds them.
  bool versions = false, batchVersions = false;
  bool forward = true;
  bool exhausted = false;  // no rows beyond the batch in its direction
  bool batchValid = false;
  std::uint64_t changes = 0;
  // The batch kept through a commit (keepThroughCommit), not yet confirmed:
  // it stands while the connection it was kept on sees the data version
  // the commit left.
  bool held = false;
  const Conn* heldConn = nullptr;
  unsigned heldVersion = 0;
  // The transaction (serial) last found holding the file where the rows
  // were looked at: a pass looks at every record, and while that one is
  // open the file's route need not be found again each time.
  std::uint64_t lockedBy = 0;
  std::size_t batchSize = 1;
  std::size_t maxBatch = kMaxBatch;  // kTurnsBatch once another station's commit made held rows go
  std::size_t pageRows = 0;  // first batch from a new anchor; 0: grow from 1
  std::size_t firstBatch() const { return pageRows ? pageRows : 1; }
  // The place of the row last read: pos, the key of the view's order when
  // it was read, and the order's values as stored; `lastInBatch` while that
  // row is in the batch, until the batch is read anew. Its values are taken
  // from the batch only when asked for (lastValuesAt: where they are kept,
  // or kNoValues once taken): a pass asks for few of them.
  static constexpr std::size_t kNoValues = ~std::size_t(0);
  mutable Position last;
  mutable std::size_t lastValuesAt = kNoValues;
  bool lastInBatch = false;
  const Position& lastRead() const {
    if (lastValuesAt != kNoValues) {
      loadValues(kept.data() + lastValuesAt, last.values);
      lastValuesAt = kNoValues;
    }
    return last;
  }
  void keepLastRead() {
    lastRead();  // before the batch's bytes go
    lastInBatch = false;
  }
  void forgetLastRead() {
    lastInBatch = false;
    lastValuesAt = kNoValues;
    last = Position{};
  }
  std::vector<KeyValue> scratch;  // stored key values of the row being read
  // The order's columns of the row a scan is on, as its check of the order
  // read them (rowColumnsRead of them), kept by a batch without asking the
  // statement for them again.
  std::array<StoredColumn, kAdvanceParts> rowColumns;
  std::size_t rowColumnsRead = 0;
  // The walk from the last set, setFromBuffer or reset: where it began and
  // the rows its statements have stepped (-1: none is under way), so that
  // a walk that a damaged file ends early is told from the end.
  Anchor walkAnchor = Anchor::Start;
  std::vector<KeyValue> walkValues;
  std::int64_t walkPos = 0;
  std::int64_t walked = -1;
  bool walkForward = true;
  // The file as the walk's first statement found it: this process's writes
  // and the data version its connection saw (a statement of its own would
  // cost every page read one more).
  std::uint64_t walkChanges = 0;
  unsigned walkVersion = 0;
  std::size_t scanned = 0;        // rows the last scan stepped
  void beginWalk() {
    walkAnchor = anchor;
    walkValues = anchorValues;
    walkPos = anchorPos;
    walked = 0;
  }
  void* saved = nullptr;   // the buffer as it was before a batch
  mutable Position shown;  // position() of a row whose own place is not one
};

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

namespace {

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
  // every key.
  int rc = 0;
  const std::int64_t rows = countWhileUnchanged(f, r, "SELECT count(*) FROM " + table, rc);
  if (rc == SQLITE_ROW) {
    const std::int64_t held = countWhileUnchanged(f, r, "SELECT count(*) FROM " + table + " WHERE " + k.predicate, rc);
    if (rc == SQLITE_ROW && held == rows) return false;
  }
  if (l.savedRows.empty()) return true;
  return missing("SELECT (SELECT count(*) FROM " + table + " WHERE " + l.savedRows + ") - (SELECT count(*) FROM " +
                 table + " WHERE " + l.savedRows + " AND " + k.predicate + ")");
}

}  // namespace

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

// The columns a scan selects: every field, or (after readFields) only the
// wanted ones and those the order, the filter and the joins read, in field
// order (columnOf says where each one is; the others read blank). A column
// of NULL for each field left out would cost SQLite a step per column and
// row, several times the work of the columns read in a wide record.
const std::string& View::scanColumns(const std::string& all) {
  Impl& m = *impl_;
  if (m.wanted.empty()) {
    m.readsPart = false;
    return all;
  }
  // Chosen again only when the set-up has changed since.
  if (m.columnsOrder == m.orderTag && m.columnsFields == m.fieldsTag && !m.columns.empty()) return m.columns;
  m.columnsOrder = m.orderTag;
  m.columnsFields = m.fieldsTag;
  const Layout& l = primary_->layout();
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
        if (fieldRef(*primary_, int(fi)).ptr == v.ptr) want(int(fi));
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
    m.readPart = partFields(l, m.readMask, primary_->record());
    ++m.columnsTag;
  }
  return m.columns;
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
  if (!open_ || !m.batchValid || !m.lastInBatch || !primary_->isOpen()) return;
  const std::uint64_t changes = databaseOf(*primary_)->changes;
  if (changes != m.changes + 1) return;
  const Position& row = m.lastRead();
  if (stateOf(*primary_).current.pos != row.pos) return;
  if (!m.fileOrder && keyValues(primary_->layout(), m.order, primary_->record()) != row.values) return;
  m.changes = changes;
}

bool View::inStep() const {
  const Impl& m = *impl_;
  return open_ && m.batchValid && m.forward && primary_->isOpen() && databaseOf(*primary_)->changes == m.changes;
}

void View::keepThroughCommit() {
  Impl& m = *impl_;
  if (!open_ || !m.batchValid || !primary_->isOpen()) return;
  m.changes = databaseOf(*primary_)->changes;
  m.held = true;
  m.heldConn = routeOf(*primary_).conn;
  m.heldVersion = dataVersion(*primary_);
}

// Rows kept through a commit are taken once the file is locked again by a
// transaction of the connection they were kept on, and only while no other
// station has committed since; otherwise (or anywhere else) they are read
// anew. Reading ahead for a look (rowAhead) leaves them unconfirmed.
void View::confirmHeld() {
  Impl& m = *impl_;
  if (!m.held) return;
  m.held = false;
  if (!m.batchValid) return;
  const Route r = routeOf(*primary_);
  const bool locked = txn() && txn()->conn == r.conn && !sqlite3_get_autocommit(r.conn->db);
  if (!locked || r.conn != m.heldConn) return reanchor();
  if (dataVersion(*primary_) == m.heldVersion) return;
  m.maxBatch = kTurnsBatch;
  reanchor();
}

bool View::rowAhead() {
  Impl& m = *impl_;
  if (!open_ || !primary_->isOpen()) return false;
  if (m.held && txn()) confirmHeld();
  if (m.batchValid && (databaseOf(*primary_)->changes != m.changes || !m.forward)) reanchor();
  if (m.batchValid && m.idx < m.used) return heldUnlessLocked(), true;
  if (m.batchValid && m.exhausted) return false;
  const bool ahead = readBatch(true) == 0 && m.idx < m.used;
  heldUnlessLocked();
  return ahead;
}

// Rows read ahead for a look while no transaction of this process holds the
// file (a pass looks before its tick's begin, which lets a waiting station
// in first) stand in the next transaction only as rows kept through a
// commit do: while no other station has committed since.
void View::heldUnlessLocked() {
  Impl& m = *impl_;
  if (!m.batchValid || m.held) return;
  const std::unique_ptr<Txn>& t = txn();
  if (t && m.lockedBy != 0 && t->serial == m.lockedBy && !sqlite3_get_autocommit(t->conn->db)) return;
  const Route r = routeOf(*primary_);
  if (t && t->conn == r.conn && !sqlite3_get_autocommit(r.conn->db)) {
    m.lockedBy = t->serial;
    return;
  }
  m.held = true;
  m.heldConn = r.conn;
  m.heldVersion = dataVersion(*primary_);
}

// Reading goes on from the row last read (at its key place now).
void View::reanchor() {
  Impl& m = *impl_;
  m.walked = -1;  // the rows read ahead past the last one are read again
  m.batchValid = false;
  m.used = m.idx = 0;
  m.batchSize = m.firstBatch();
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

// Whether the range of an optional key takes in the value its index leaves
// out (every part blank): the receipts of member number 0, a range of
// numbers from 0. Such a range is read without the key's predicate, so that
// it meets the records the file holds with that value, unless the file
// holds none such: two counts tell, made once per change of the file
// (outside a transaction), and the index is read as for any other range
// (the phones of no member, beside an empty member list, found at once
// rather than by a pass over the phone file).
static bool rangeReachesBlank(const View::Impl& m, const Layout& l) {
  const KeyInfo& k = m.order;
  if (m.fileOrder || !k.optional() || k.predicate.empty() || m.range == View::Impl::Range::None) return false;
  auto compared = [&](const expr::Ref& r, std::size_t part) {
    const KeyValue v = refValue(r, l.fields[std::size_t(k.parts[part].field)]);
    if (auto* i = std::get_if<std::int64_t>(&v)) return *i < 0 ? -1 : *i > 0;
    return std::get<std::string>(v).empty() ? 0 : 1;
  };
  auto leftOutHeld = [&] { return !m.primary->isOpen() || txn() || leavesOut(*m.primary, k); };
  if (m.range == View::Impl::Range::Equals) {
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
static void rangeClause(const View::Impl& m, const Layout& l, std::string* where, std::vector<KeyValue>& params,
                        bool equalsApart = false) {
  auto add = [&](const std::string& c) { *where += (where->empty() ? "" : " AND ") + c; };
  const KeyInfo& k = m.order;
  if (where && k.optional() && !k.predicate.empty() && !rangeReachesBlank(m, l)) add(k.predicate);
  if (m.range == View::Impl::Range::Equals) {
    for (std::size_t i = 0; i < m.from.size() && i < k.parts.size(); ++i) {
      const FieldInfo& f = l.fields[std::size_t(k.parts[i].field)];
      params.push_back(refValue(m.from[i], f));
      if (!where || equalsApart) continue;
      add(partExpr(l, k, i) + " = ?" + std::to_string(params.size()));
      // The key's own comparison finds the rows; the column's binary one
      // then keeps those written exactly so.
      if (m.rangeExact && f.isText() && k.noCase()) add(quoteName(f.name) + " = ?" + std::to_string(params.size()));
    }
  } else if (m.range == View::Impl::Range::FromTo) {
    std::size_t n = std::min(m.from.size(), k.parts.size());
    if (n && where) add(keysetCondition(l, k, n, false, false, true, int(params.size()) + 1));
    for (std::size_t i = 0; i < n; ++i) params.push_back(refValue(m.from[i], l.fields[std::size_t(k.parts[i].field)]));
    n = std::min(m.to.size(), k.parts.size());
    if (n && where) add(keysetCondition(l, k, n, false, true, true, int(params.size()) + 1));
    for (std::size_t i = 0; i < n; ++i) params.push_back(refValue(m.to[i], l.fields[std::size_t(k.parts[i].field)]));
  }
}

namespace {

bool pastAnchor(const View::Impl& m, const Layout& l, const std::vector<KeyValue>& values, std::int64_t pos,
                bool forward);

}  // namespace

// The conditions of the rows from an anchor onward, in the range, and
// their parameters (without `where`, the parameters alone); `counted`: for
// a count that must not walk the table by pos; `equalsApart` as rangeClause.
static void viewConditions(const View::Impl& m, const Layout& l, bool forward, View::Impl::Anchor anchor,
                           const std::vector<KeyValue>& values, std::int64_t pos, std::string* where,
                           std::vector<KeyValue>& params, bool counted = false, bool equalsApart = false) {
  using Anchor = View::Impl::Anchor;
  auto add = [&](const std::string& c) { *where += (where->empty() ? "" : " AND ") + c; };
  const KeyInfo& k = m.order;
  auto next = [&]() { return int(params.size()) + 1; };
  if (where && !l.savedRows.empty()) add(l.savedRows);
  if (where && !m.nonBlank.empty()) add(m.nonBlank);
  if (!m.fileOrder) {
    rangeClause(m, l, where, params, equalsApart);
    switch (anchor) {
      case Anchor::Start: break;
      case Anchor::Values:
        if (where) add(keysetCondition(l, k, k.parts.size(), false, !forward, true, next()));
        params.insert(params.end(), values.begin(), values.end());
        break;
      case Anchor::After:
      case Anchor::AtOrAfter:
        if (where) add(keysetCondition(l, k, k.parts.size(), true, !forward, anchor == Anchor::AtOrAfter, next()));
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
sqlite3_stmt* View::scanStatement(Conn& conn, const std::string& schema, bool forward, std::size_t cap,
                                   std::vector<KeyValue>& params) {
  Impl& m = *impl_;
  const Layout& l = primary_->layout();
  const TableSql& t = tableSql(l, schema);
  const std::string& columns = scanColumns(t.columns);
  const std::uint64_t columnsTag = m.wanted.empty() ? 0 : m.columnsTag + 1;  // 0: every field
  const Impl::RangeShape range = m.rangeShape(rangeReachesBlank(m, l));
  const bool versions = m.batchVersions;
  for (Impl::ScanText& s : m.scanTexts)
    if (s.order == m.orderTag && s.columns == columnsTag && s.nonBlank == m.nonBlankTag && s.versions == versions &&
        s.table == &t && s.forward == forward && s.cap == cap && s.anchor == m.anchor && s.range == range) {
      viewConditions(m, l, forward, m.anchor, m.anchorValues, m.anchorPos, nullptr, params);
      if (s.conn != conn.serial) {
        s.st = conn.prepare(s.sql);
        s.conn = s.st ? conn.serial : 0;
      }
      return s.st;
    }
  std::string where;
  viewConditions(m, l, forward, m.anchor, m.anchorValues, m.anchorPos, &where, params);
  Impl::ScanText& s = m.scanTexts[m.nextScanText];
  m.nextScanText = (m.nextScanText + 1) % m.scanTexts.size();
  // Both column lists begin "pos, rowver"; without versions a constant
  // stands in its place, so that every column keeps its number.
  static const std::string kPosAndVersion = "pos, rowver";
  const std::string selected =
      versions ? columns : "pos, 0" + columns.substr(std::min(columns.size(), kPosAndVersion.size()));
  s = {m.orderTag, columnsTag, m.nonBlankTag, versions, range, &t, forward, cap, m.anchor,
       "SELECT " + selected + " FROM " + t.table + (where.empty() ? "" : " WHERE " + where) + " ORDER BY " +
           (m.fileOrder ? std::string(forward ? "pos" : "pos DESC") : keyOrder(l, m.order, !forward)) + " LIMIT " +
           std::to_string(cap)};
  s.st = conn.prepare(s.sql);
  s.conn = s.st ? conn.serial : 0;
  return s.st;
}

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
  viewConditions(m, f.layout(), forward, m.walkAnchor, m.walkValues, m.walkPos, &where, params, true);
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
    viewConditions(m, l, forward, m.walkAnchor, m.walkValues, m.walkPos, &others, value, true, true);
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
    std::string psql = "SELECT " + columns + " FROM " + pt.table + " WHERE ";
    if (pk.optional()) psql += pk.predicate + " AND ";
    for (std::size_t i = 0; i < bound; ++i) psql += partExpr(pl, pk, i) + " = ?" + std::to_string(i + 1) + " AND ";
    // A unique key given in full names one record at most: no order to
    // keep, and SQLite would sort the one row in a table of its own.
    if (pk.unique() && bound == pk.parts.size())
      psql += "1 LIMIT 1";
    else
      psql += "1 ORDER BY " + keyOrder(pl, pk, false) + (jn.many ? "" : " LIMIT 1");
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
    while (sqlite3_step(ps) == SQLITE_ROW) {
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
  std::vector<KeyValue> params;
  Route r = routeOf(f);
  sqlite3_stmt* st = scanStatement(*r.conn, r.schema, forward, cap, params);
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
  while (rc == SQLITE_ROW) {
    ++scanned;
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
  Database* db = databaseOf(f);
  if (int code = 0; takeFault(FaultOp::Read, l.label, f.name(), &code)) return fail(code, f.name());
  for (Join& j : m.joins)
    if (int code = 0; takeFault(FaultOp::Read, j.file->layout().label, j.file->name(), &code))
      return fail(code, j.file->name());
  confirmHeld();
  // A watched read needs the row's version: rows read ahead without them
  // are read again.
  if (stateOf(f).watchNext) m.versions = true;
  if (m.batchValid && (db->changes != m.changes || m.forward != forward || m.versions != m.batchVersions))
    reanchor();
  if (!m.batchValid || m.idx >= m.used) {
    if (m.batchValid && m.exhausted) return endOfView(m, f, forward);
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
  if (mask) hs.keepMask(*mask);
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
    Batch(Impl& impl, FileHandle& file) : m(impl), f(file) { keepsRows = true; }
    void take(std::int64_t pos, std::int64_t rowver) override {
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
  // Rows of a scan that left fields out hold only the others.
  if (!m.readsPart) {
    m.keptMask.clear();
    m.keptPart = {};
  } else if (m.keptMask != m.readMask) {
    m.keptMask = m.readMask;
    m.keptPart = m.readPart;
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
  if (rc != SQLITE_DONE) return sqlFail(rc, routeOf(f).conn->db, f.name());
  if (m.used == 0) return endOfView(m, f, forward);
  return 0;
}

int View::next() { return read(true); }
int View::previous() { return read(false); }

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

namespace {

// An aggregate over a key's every record in a file with an unsaved mark
// reads the table in its own order: by the key's index, SQLite would look
// up each row's mark in the table, page after page in the key's order (a
// count of 100,000 members took seconds so, against a few hundredths of a
// second through the table).
const char* wholeKeyScan(const View::Impl& m, const Layout& l) {
  return m.range == View::Impl::Range::None && !l.savedRows.empty() ? " NOT INDEXED" : "";
}

}  // namespace

static bool countInSql(View::Impl& m, FileHandle& f, const KeyInfo* narrow, std::int64_t& n);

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
    if (countInSql(m, f, nullptr, n)) {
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
    rangeClause(m, l, &where, params);
    if (where.empty()) where = "1";
    const std::string col = fi >= 0 ? quoteName(l.fields[std::size_t(fi)].name) : "0";
    std::string sql = "SELECT count(*), sum(" + col + ")";
    for (const std::string& v : split.values) {
      params.emplace_back(v);
      const std::string test = quoteName(split.by->name) + " = ?" + std::to_string(params.size());
      sql += ", sum(" + test + "), sum(CASE WHEN " + test + " THEN " + col + " END)";
    }
    sqlite3_stmt* st = r.conn->prepare(sql + " FROM " + t.table + wholeKeyScan(m, l) + " WHERE " + where);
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
  for (Join& j : m.joins) {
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
  if (rc != SQLITE_DONE) return sqlFail(rc, routeOf(f).conn->db, f.name());
  return done();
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
const KeyInfo* narrowingKey(FileHandle& f, Route& r, const expr::Filter& filter) {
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

// A key's walk that cannot go on (a row's key values that no key value
// keeps, a statement that does not prepare): the table's walk counts instead.
constexpr int kUnkeyed = -1;

}  // namespace

// Whether the file holds no unsaved record: one count of the row versions,
// made once per change of the file (a count that leaves such records out
// need not then look at any row's version). False inside a transaction
// and when unsure.
static bool holdsNoUnsaved(FileHandle& f, Route& r) {
  const Layout& l = f.layout();
  if (l.savedRows.empty()) return true;
  if (txn()) return false;
  int rc = 0;
  const std::int64_t n = countWhileUnchanged(
      f, r, "SELECT count(*) FROM " + tableSql(l, r.schema).table + " NOT INDEXED WHERE NOT (" + l.savedRows + ")", rc);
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
static bool countInSql(View::Impl& m, FileHandle& f, const KeyInfo* narrow, std::int64_t& n) {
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
  const KeyInfo* key = m.hasFilter ? narrowingKey(f, r, m.filter) : nullptr;
  if (sumField < 0 && byField < 0) {
    std::int64_t n = 0;
    if (countInSql(m, f, key, n)) {
      split.count = n;
      return succeed();
    }
  }
  std::string where = l.savedRows;
  if (!m.nonBlank.empty()) where += (where.empty() ? "" : " AND ") + m.nonBlank;
  std::vector<KeyValue> params;
  if (!m.fileOrder) rangeClause(m, l, &where, params);  // no range here: the key's predicate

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
      const std::string from = select + " FROM " + t.table + " INDEXED BY " + indexName(l, *key) + " WHERE " +
                               (where.empty() ? "" : where + " AND ") + key->predicate;
      const std::string order = " ORDER BY " + keyOrder(l, *key, false) + cap;
      first = from + order;
      onward = from + " AND " + keysetCondition(l, *key, parts, true, false, false, afterParam) + order;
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
      while (rc == SQLITE_ROW) {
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
