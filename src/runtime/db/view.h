// Views: reading a data file in an order, within a range, joined to partner
// files, through a filter.
//
//   db::View v(MBR);                               // reads into the MBR buffer
//   v.order(Members2::NameKey);                    // or v.order("+MBR:STREETCODE,MBR:NameKey")
//   v.join(TYP, MTypes::MEMBERTYPEKEY, {expr::Ref::of(MBR.MemberType.ptr())});
//   v.bind(globals);                               // names the filter may use besides the files'
//   if (v.filter("MBR:Active=1 AND TYP:SUBSCRIPTIONFEE > 0")) ... lastError(), v.compileError()
//   open(v);
//   while (next(v) == 0) { ... MBR.LastName, TYP.SUBSCRIPTIONFEE ... }   // 33 at the end
//
// A range on the leading parts of the order (the phones of one member) is
// bound by reference and read again at every open, set and reset:
//   p.order(MPhones::MEMBERIDKEY);
//   p.rangeEquals({expr::Ref::of(&MBR.MemberID)});
// It goes into the SQL on the index; the filter never does: it is compiled
// by runtime/expr and evaluated per record in C++ on the rows in range.
// What the layer itself can state in SQL goes there too: the records with
// one of some text fields not blank (anyNonBlank).
//
// The view reads ahead a batch of rows with one short statement and keeps
// the position of the last row; no statement stays open between calls, so
// an idle view holds no lock. A write through any instance of the file in
// this process makes the view read again from its position, so a record put
// under a new key value is met at its new place.
#pragma once
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/base/decimal.h"
#include "runtime/db/file.h"
#include "runtime/expr/expr.h"

struct sqlite3_stmt;

namespace qv::db {

struct Conn;

class View : public expr::Resolver {
 public:
  explicit View(FileHandle& primary);
  ~View() override;
  View(const View&) = delete;
  View& operator=(const View&) = delete;

  FileHandle& primary() { return *primary_; }

  // ---- set-up (before open; a change after open takes effect at the next
  // set). Joins and bound names come before the filter that uses them.
  void order(const KeyDecl& key);
  void order(int keyIndex);
  // The key's order over every record: those the key leaves out (every
  // part zero or blank) are read too, where their blank values sort, as an
  // order text of several parts reads them. While the file holds no such
  // record (asked now, the file being open) the view reads by the key's
  // index; otherwise by its parts, sorting the rows without the index.
  void orderAll(const KeyDecl& key);
  void fileOrder();
  // An order text: a key name ("MBR:NameKey") or fields and keys joined by
  // commas, each with an optional + or - ("+MBR:STREETCODE,MBR:NameKey").
  // Empty: file order. Returns 0 or BadFilter for a name it does not know.
  int order(std::string_view text);
  // Only records whose leading order parts equal the values (read at every
  // open, set and reset), or lie between from and to. `exact`: text parts
  // equal them case and all, also on a key that ignores case (the key still
  // finds the rows).
  void rangeEquals(std::vector<expr::Ref> values, bool exact = false);
  void rangeFromTo(std::vector<expr::Ref> from, std::vector<expr::Ref> to);
  void noRange();
  // Outer join: for each record, the partner's records whose key parts equal
  // `values`; none gives a blank partner record. `many`: every partner
  // record gives a row (forward reading only); otherwise the first one.
  // `fields` (db::fieldsOf(partner, ...)): the look-up reads only those,
  // the key's and those the filter names, the others reading blank, and a
  // partner record so read is never written back (a put of it answers
  // NoRecord). Empty: every field.
  void join(FileHandle& partner, const KeyDecl& key, std::vector<expr::Ref> values, bool many = false,
            std::vector<int> fields = {});
  // Further names for filters (globals, locals); kept by reference.
  void bind(const expr::Resolver& extra);
  // Compiles the filter over the files' fields ("MBR:LastName") and the bound
  // names; an empty text means no filter. 0, or BadFilter (the view then has
  // no filter) with compileError() telling why.
  int filter(std::string_view text);
  const std::optional<expr::CompileError>& compileError() const { return compileError_; }
  // Only records in which at least one of these text fields (db::fieldsOf)
  // holds more than blanks, as the buffer would show it (CLIP of it not
  // empty): the members with notes or honours. Unlike the filter this is a
  // condition of the view's own SQL, so a record it leaves out is never
  // read, decoded or counted. Empty: every record. 0, or BadFilter (the
  // view then has no such condition) for a field that is no text.
  int anyNonBlank(std::vector<int> fields);
  // A list that shows a few fields of a wide record reads only those: rows
  // of this view fill the named primary fields (and those the order, the
  // filter and the joins go by) and leave the others blank. Empty, the
  // default: every field. A record read so is written back by a put of
  // the fields read that differ from the row as read (a field not read is
  // never written), and only while the handle still names that row
  // (otherwise the put answers NoRecord).
  void readFields(std::vector<int> fields);
  // Whether the filter (if any) reads the primary file's fields and nothing
  // else: no partner, no bound name. What it passes then changes only when
  // the primary file does.
  bool filterOnOwnFields() const;
  // Whether the keys the view reads by are whole for their files as they
  // stand: its order's key and each partner's look-up key. 0, or
  // BadKeyFile (the file named as the last error) when one is short of the
  // rows it takes; every read and count asks it first, and a caller may ask
  // before it reads. Known once per change of each file. `shortOf`: the
  // file whose key is short.
  int keysWhole(FileHandle** shortOf = nullptr);

  // ---- reading
  int open();
  void close();
  bool isOpen() const { return open_; }
  // A browse page is one statement of the rows it shows: after pageSize(n),
  // a read from a new anchor (open, set, reset, a write met) fetches n rows
  // in its first batch; 0 = the usual growing batches.
  void pageSize(int rows);
  int set();                              // back to the start (next: first row, previous: last)
  int setFromBuffer();                    // next: first row at or after the buffer's order values
  int next();
  int previous();
  // Reading goes on at a kept record: next reads it (or the first row after
  // its place in the order when it is gone or filtered out).
  int reset(const Position& p);
  // Of the row last read; it stands until the next read, set or reset.
  const Position& position() const;
  // The record last read has just been written back through the primary
  // file, and nothing else was written since the view read ahead: the rows
  // read ahead still stand unless the write moved the record in the view's
  // order, so reading goes on without reading them again (a pass writing
  // each record it reads).
  void keepAfterOwnWrite();
  // Whether the rows read ahead are in step with what this process wrote:
  // nothing was written to the file since they were read but the writes
  // keepAfterOwnWrite kept them through.
  bool inStep() const;
  // The transaction that held the view's writes has just committed, and the
  // view was inStep() before: the commit changed no row, so the rows read
  // ahead stand (a pass commits every tick, and would read them all again
  // each time). Another station may write to the file before the next read,
  // though: that read takes them only inside a transaction of this
  // connection (the file locked again, SQLite having seen any other
  // station's commit by then) where the file's data version is still the
  // one the commit left; otherwise it reads them anew.
  void keepThroughCommit();
  // Whether next() would give a row: true at once while rows read ahead
  // remain; otherwise the next rows are read ahead now, the buffers left as
  // they are. False at the view's end, and on an error (which next() then
  // meets and answers).
  bool rowAhead();
  // Rows of the view (range and filter) by a pass that leaves the buffers as
  // they were; -1 on error. Without a range or a join the pass walks the
  // table for the filter's fields only, whatever the order.
  std::int64_t count();
  // Count and sum of a numeric field over the rows in range (SQL aggregate
  // when there is no filter).
  int totals(std::string_view field, std::int64_t& count, base::Decimal& sum);
  // The same count and sum over the view, and besides, for each of `values`,
  // those of the rows whose text field `by` holds exactly that value (case
  // and all, trailing blanks aside): one aggregate when there is no filter.
  struct Tally {
    std::int64_t count = 0;
    base::Decimal sum;
  };
  int totals(std::string_view field, std::string_view by, const std::vector<std::string>& values, Tally& all,
             std::vector<Tally>& each);

  // expr::Resolver: "PREFIX:Field" of the primary and the partners, then bound names.
  std::optional<expr::Ref> resolve(std::string_view name) const override;

 struct Impl;  // the layer's own state

 private:
  int read(bool forward);
  void orderByParts(KeyInfo k);
  int compileFilter(std::string_view text);
  int readBatch(bool forward);
  // What a scan hands its rows to: take() for every row that passes, with
  // the partners' buffers loaded and the statement on the row. A sink that
  // keeps rows reads the primary record from the statement itself; for
  // others the primary buffer is loaded too.
  struct Sink {
    virtual ~Sink() = default;
    virtual void take(std::int64_t pos, std::int64_t rowver) = 0;
    bool keepsRows = false;
    sqlite3_stmt* st = nullptr;
    std::size_t taken = 0;
  };
  // Reads records onward from the view's anchor until `limit` rows are
  // taken (or the file ends).
  int scan(bool forward, std::size_t limit, Sink& sink, bool& ranOut);
  void joinLevel(std::size_t j, std::int64_t pos, std::int64_t rowver, Sink& sink);
  void reanchor();
  void confirmHeld();
  struct Split;
  int tally(int sumField, Split& split);
  FileHandle* primary_;
  std::unique_ptr<Impl> impl_;
  std::optional<expr::CompileError> compileError_;
  bool open_ = false;
};

inline int open(View& v) { return v.open(); }
inline void close(View& v) { v.close(); }
inline int set(View& v) { return v.set(); }
inline int next(View& v) { return v.next(); }
inline int previous(View& v) { return v.previous(); }
inline int reset(View& v, const Position& p) { return v.reset(p); }
inline Position position(const View& v) { return v.position(); }

// A Ref to field `index` of a file's buffer (filters, CSV field choice).
expr::Ref fieldRef(const FileHandle& f, int index);

// The index of the field of a file's buffer at p (-1: none there), and
// of several (a dimensioned field gives each of its elements), for
// readFields:
//   v.readFields(db::fieldsOf(MBR, MBR.LastName, MBR.MemberNumber, MBR.Cat));
int fieldAt(const FileHandle& f, const void* p);
namespace detail {
template <class T>
void addFieldsAt(const FileHandle& f, std::vector<int>& out, const T& field) {
  out.push_back(fieldAt(f, &field));
}
template <class T, std::size_t N>
void addFieldsAt(const FileHandle& f, std::vector<int>& out, const std::array<T, N>& fields) {
  for (const T& e : fields) out.push_back(fieldAt(f, &e));
}
}  // namespace detail
template <class... F>
std::vector<int> fieldsOf(const FileHandle& f, const F&... fields) {
  std::vector<int> out;
  (detail::addFieldsAt(f, out, fields), ...);
  return out;
}

}  // namespace qv::db
