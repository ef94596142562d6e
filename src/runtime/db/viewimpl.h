// A view's own state: what SQL it asks (ViewQuery), the rows it keeps
// (ViewRows), and where its reading stands between them. Shared by the
// view's sources only.
#pragma once
#include <array>

#include "runtime/db/metpositions.h"
#include "runtime/db/view.h"
#include "runtime/db/viewrows.h"
#include "runtime/db/viewsql.h"

namespace qv::db {

struct View::Impl : ViewQuery, ViewRows {
  // Where the next statement starts.
  Anchor anchor = Anchor::Start;
  std::vector<KeyValue> anchorValues;
  std::int64_t anchorPos = 0;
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
  // The partner whose key entry the last scan found leading to a row of
  // other values (the scan then ends with SQLITE_CORRUPT), or null.
  FileHandle* joinDamaged = nullptr;
  MetPositions met;               // the records a walk by a key has taken
  void beginWalk() {
    walkAnchor = anchor;
    walkValues = anchorValues;
    walkPos = anchorPos;
    walked = 0;
    met.clear();
  }
  void* saved = nullptr;   // the buffer as it was before a batch
  mutable Position shown;  // position() of a row whose own place is not one
};

}  // namespace qv::db
