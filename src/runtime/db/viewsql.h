// What a view asks of SQL: its order, range, joins, filter and columns as
// set up, and the statements made of them (a scan's from a place onward,
// a count's, the conditions a walk's end is checked by). It holds no row
// and no reading state: given where reading stands, it answers with the
// statement's text and parameters.
#pragma once
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "runtime/db/internal.h"
#include "runtime/expr/expr.h"

namespace qv::db {

// Where a view's next statement starts: at the range's start, at the order
// values of the buffer, or after (at or after) a row's values and place.
enum class ViewAnchor { Start, Values, After, AtOrAfter };

// A ref's value as the target field's column holds it.
KeyValue refValue(const expr::Ref& r, const FieldInfo& target);

// Whether some record of the file has no entry in the optional key k
// (unsure: true), counted once per change of the file.
bool leavesOut(FileHandle& f, const KeyInfo& k);

struct ViewQuery {
  using Anchor = ViewAnchor;
  enum class Range { None, Equals, FromTo };

  // An outer join to a partner file.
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

  FileHandle* primary = nullptr;
  KeyInfo order;           // parts of the order (a key's, or composite)
  int keyIndex = -1;       // the key when the order is exactly one key
  bool fileOrder = true;
  Range range = Range::None;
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
  // Whether the last scan statement reads through the key's entries, with
  // entryIsRow as its last column.
  bool scanEntries = false;
  // The filter as last compiled: the same text again with the same names to
  // resolve it by (joins and bound names, counted by `names`) keeps it.
  std::uint64_t names = 0;
  std::uint64_t filterNames = ~std::uint64_t(0);
  std::string filterText;
  std::optional<expr::CompileError> filterError;

  // Whether the range of an optional key takes in the value its index
  // leaves out (every part blank).
  bool rangeReachesBlank() const;
  // The key's predicate and the range, as conditions joined by AND, and
  // their parameters; without `where`, the parameters alone (a statement
  // whose text is kept binds them afresh). `equalsApart`: the equal values'
  // own conditions are left out of `where` (their parameters are still
  // given). With `rowWhere`, for a statement over the key's entries
  // (entryRowsFrom): the key's parts are the entries', the predicate is
  // theirs already, and a condition on a row's own field goes to `rowWhere`.
  void rangeClause(std::string* where, std::vector<KeyValue>& params, bool equalsApart = false,
                   std::string* rowWhere = nullptr) const;
  // The conditions of the rows from an anchor onward, in the range, and
  // their parameters (without `where`, the parameters alone); `counted`: for
  // a count that must not walk the table by pos; `equalsApart` as
  // rangeClause; `entry`: for a statement over the key's entries.
  void conditions(bool forward, Anchor anchor, const std::vector<KeyValue>& values, std::int64_t pos,
                  std::string* where, std::vector<KeyValue>& params, bool counted = false, bool equalsApart = false,
                  bool entry = false) const;
  // The columns a scan selects out of every field's (`all`).
  const std::string& scanColumns(const std::string& all);
  // A scan's statement from the anchor onward, at most `cap` rows, with the
  // row versions or without; its parameters in `params`. Null when it does
  // not prepare.
  sqlite3_stmt* scanStatement(Conn& conn, const std::string& schema, bool forward, std::size_t cap, Anchor anchor,
                              const std::vector<KeyValue>& values, std::int64_t pos, bool versions,
                              std::vector<KeyValue>& params);
  // " NOT INDEXED" where an aggregate over the range reads the table in its
  // own order.
  const char* wholeKeyScan() const;
  // A key that holds every row the filter can pass and few enough of the
  // table's that walking it costs less than walking the table; null: none.
  const KeyInfo* narrowingKey(Route& r) const;
  // The rows without a range or a join counted by SQLite in one statement
  // (`narrow`: the key narrowingKey found); false where the count is left to
  // a walk.
  bool countInSql(const KeyInfo* narrow, std::int64_t& n);
};

}  // namespace qv::db
