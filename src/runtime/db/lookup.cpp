// Look-ups by a key in a copy of the key and some fields held in memory.
#include "runtime/db/lookup.h"

#include <algorithm>

#include "runtime/db/files.h"

namespace qv::db {

namespace {

// The low bits of a text cell hold its length and the bits above them its offset, so a text has to
// be shorter than 16777216 bytes.
constexpr int kLengthBits = 24;

}  // namespace

// Key parts go in first and without a check for repeats, so that part p of the key is cell p of a
// row, which both compare methods rely on. Named fields follow, leaving out those already there
// and names the layout does not know. The handle is kept by reference and has to outlive this
// object.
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
  // Rows outside an optional key are left out here with the predicate finishLayout built, so a
  // look-up cannot find a record the key does not hold.
  if (k.optional()) sql += " WHERE " + k.predicate;
  sqlite3_stmt* st = r.conn->prepare(sql);
  if (!st) return sqlFail(sqlite3_errcode(r.conn->db), r.conn->db, f_.name());
  // Cleared before reading starts, so that a load that fails halfway is not searched and the next
  // get() reads again.
  loaded_ = false;
  rows_.clear();
  cells_.clear();
  texts_.clear();
  cursor_ = 0;
  // Room for every row at once: the highest position is found in the
  // table's last page, and is as many as the records, or a few more.
  if (sqlite3_stmt* last = r.conn->prepare("SELECT max(pos) FROM " + tableSql(l, r.schema).table)) {
    // The count serves just to reserve memory: a failed step is passed over, and an empty table's
    // NULL reads as 0.
    if (stepRead(last, readWait(f_)) == SQLITE_ROW) {
      const auto n = std::size_t(std::max<std::int64_t>(sqlite3_column_int64(last, 0), 0));
      rows_.reserve(n);
      cells_.reserve(n * fields_.size());
      texts_.reserve(n * 16);
    }
    sqlite3_reset(last);
  }
  auto addText = [&](std::string_view t) {
    // The cell is made before the text is appended, because the pool's size at that moment is the
    // text's offset.
    cells_.push_back(std::int64_t(texts_.size()) << kLengthBits | std::int64_t(t.size()));
    texts_.append(t);
  };
  int rc = stepRead(st, readWait(f_));
  for (; rc == SQLITE_ROW; rc = sqlite3_step(st)) {
    // The third value is the row's number in reading order. Sorting moves rows_ but not cells_,
    // and this number is what still leads from a row to its cells.
    rows_.push_back({sqlite3_column_int64(st, 0), sqlite3_column_int64(st, 1), rows_.size()});
    for (std::size_t c = 0; c < fields_.size(); ++c) {
      const FieldInfo& fi = l.fields[std::size_t(fields_[c])];
      // Columns 0 and 1 are pos and rowver, so field c is in column c + 2.
      const int col = int(c + 2);
      // A named number outside the key is kept as stored; a number in the key has to go through
      // the scratch record below first.
      if (!fi.isText() && c >= k.parts.size()) {
        cells_.push_back(sqlite3_column_int64(st, col));
        continue;
      }
      const unsigned char* t = sqlite3_column_text(st, col);
      std::string_view stored =
          t ? std::string_view(reinterpret_cast<const char*>(t), std::size_t(sqlite3_column_bytes(st, col)))
            : std::string_view();
      if (c >= k.parts.size()) {
        addText(stored);
        continue;
      }
      // A key part as the buffer would hold it (a number narrowed to its
      // field, a text cut to its width and trimmed), which is what the key
      // compares.
      putStored(fi, scratch_, sqlite3_column_int64(st, col), stored);
      const KeyValue v = fieldValue(fi, scratch_);
      if (const auto* n = std::get_if<std::int64_t>(&v))
        cells_.push_back(*n);
      else
        addText(std::get<std::string>(v));
    }
  }
  sqlite3_reset(st);
  if (rc != SQLITE_DONE) return sqlFail(rc, r.conn->db, f_.name());
  std::sort(rows_.begin(), rows_.end(), [&](const Row& a, const Row& b) { return compare(a, b) < 0; });
  loaded_ = true;
  // get() compares the database and its change count with these and loads again when either
  // differs.
  database_ = databaseOf(f_);
  changes_ = databaseOf(f_)->changes;
  return 0;
}

std::string_view OrderedLookup::text(std::int64_t cell) const {
  // A text of 3 bytes at offset 5 has the cell 5 << 24 | 3 = 83886083, which is taken apart here
  // into 5 and 3.
  const auto at = std::size_t(cell >> kLengthBits), n = std::size_t(cell & ((std::int64_t(1) << kLengthBits) - 1));
  return std::string_view(texts_).substr(at, n);
}

// As compareKeyed with the row's key parts on the left.
int OrderedLookup::compare(const Row& r, const std::vector<KeyValue>& values) const {
  const Layout& l = f_.layout();
  const KeyInfo& k = l.keys[std::size_t(key_)];
  // Stops at the shorter of the two lists, so fewer values than parts compare as a prefix and can
  // give 0. A value of the wrong type counts as above a number part and below a text part, before
  // any descending flip.
  for (std::size_t p = 0; p < k.parts.size() && p < values.size(); ++p) {
    const std::int64_t cell = cells_[r.at * fields_.size() + p];
    int c;
    if (!l.fields[std::size_t(k.parts[p].field)].isText()) {
      const auto* v = std::get_if<std::int64_t>(&values[p]);
      c = !v ? -1 : cell < *v ? -1 : cell > *v;
    } else {
      const auto* v = std::get_if<std::string>(&values[p]);
      c = !v ? 1 : compareText(text(cell), *v, k.noCase());
    }
    // With a cell of 5 against a value of 9 the result -1 becomes 1, which puts 9 first. Both
    // compare methods must flip alike, or the search would not match the sorted order.
    if (k.parts[p].descending) c = -c;
    if (c != 0) return c;
  }
  return 0;
}

int OrderedLookup::compare(const Row& a, const Row& b) const {
  const Layout& l = f_.layout();
  const KeyInfo& k = l.keys[std::size_t(key_)];
  for (std::size_t p = 0; p < k.parts.size(); ++p) {
    const std::int64_t ca = cells_[a.at * fields_.size() + p], cb = cells_[b.at * fields_.size() + p];
    int c = !l.fields[std::size_t(k.parts[p].field)].isText() ? (ca < cb ? -1 : ca > cb)
                                                              : compareText(text(ca), text(cb), k.noCase());
    if (k.parts[p].descending) c = -c;
    if (c != 0) return c;
  }
  // Rows with equal keys go by position, ascending even under a descending part, so the first
  // match is the one with the lowest position.
  return a.pos < b.pos ? -1 : a.pos > b.pos;
}

void OrderedLookup::putCell(std::size_t field, std::size_t cell, void* record) const {
  const FieldInfo& fi = f_.layout().fields[field];
  if (fi.isText())
    putStored(fi, record, 0, text(cells_[cell]));
  else
    putStored(fi, record, cells_[cell], {});
}

void OrderedLookup::take(const Row& r) {
  const Layout& l = f_.layout();
  for (std::size_t c = 0; c < fields_.size(); ++c)
    putCell(std::size_t(fields_[c]), r.at * fields_.size() + c, f_.record());
  HandleState& s = stateOf(f_);
  s.current.pos = r.pos;
  s.current.key = key_;
  // Read back from the buffer, so the cells must have been put there before this.
  s.current.values = keyValues(l, l.keys[std::size_t(key_)], f_.record());
  s.rowver = r.rowver;
  s.forgetKept();
  // The request to watch holds for one read: it moves to the current record and is cleared for the
  // next.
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
  // Taken from the caller's buffer, which load() leaves untouched because it converts key parts in
  // scratch_.
  const std::vector<KeyValue> values = keyValues(l, k, f_.record());
  auto before = [&](const Row& r, const std::vector<KeyValue>& v) { return compare(r, v) < 0; };
  // Values asked in the key's order are found a step or two on from the last.
  auto it = rows_.begin();
  // The last place is a valid start only if the row before it sorts below the values; otherwise
  // the answer may lie earlier and the search starts from the beginning. That test also lands on
  // the first of several equal rows when the same key is asked twice.
  if (cursor_ > 0 && cursor_ <= rows_.size() && before(rows_[cursor_ - 1], values)) it += std::ptrdiff_t(cursor_);
  // From row 10, a match at row 12 takes two steps. One at row 5000 uses up the four steps, and
  // the binary search then covers row 14 onwards.
  for (int step = 0; step < 4 && it != rows_.end() && before(*it, values); ++step) ++it;
  if (it != rows_.end() && before(*it, values)) it = std::lower_bound(it, rows_.end(), values, before);
  // Kept on a miss as well, so the next higher key goes on from here; it may equal the number of
  // rows, which the test above allows.
  cursor_ = std::size_t(it - rows_.begin());
  if (it == rows_.end() || compare(*it, values) != 0) return fail(RecordNotFound, f_.name());
  take(*it);
  return succeed();
}

}  // namespace qv::db
