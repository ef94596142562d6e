// How a view's rows are kept: the batch it read ahead, packed one row after
// another in one run of bytes, the place of the row last read, and whether
// the batch still stands through this process's own writes and commits and
// other stations' commits. It asks no SQL of its own beyond the file's data
// version: what fills a batch is the view's.
#pragma once
#include <cstdint>
#include <vector>

#include "runtime/db/internal.h"

namespace qv::db {

// Each statement takes the file's read lock anew (with the system calls
// that go with it, tens of microseconds) and seeks its place: a pass reads
// its rows in batches of up to this many, each one statement stepped to its
// end without a yield (a few milliseconds for the widest records).
inline constexpr std::size_t kMaxBatch = 2048;
// Rows read ahead inside a kept transaction are read again once another
// station has had its turn between two ticks (its commit may have changed
// them): on average half a batch, each time. A view that has met that reads
// ahead at most this many from then on, a statement more for every few
// hundred rows rather than a thousand rows read twice at every turn.
inline constexpr std::size_t kTurnsBatch = 256;

// A row's order values into the kept bytes: their count, then each one as
// a kind byte and the number, or the text's length and bytes.
void keepValues(KeptRows& out, const std::vector<KeyValue>& values);
// keepValues' values back, into `to` in place (mostly values of the same
// kinds as the row before's); where the record starts.
const char* loadValues(const char* kept, std::vector<KeyValue>& to);
// Where the record kept after keepValues' values starts, the values left.
const char* skipValues(const char* kept);

// The data version of the file as its connection's last statement saw it:
// it moves with every change, by this connection or any other.
unsigned dataVersion(FileHandle& f);

struct ViewRows {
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
  struct Partners {
    std::vector<void*> records;
    std::vector<Position> at;
  };

  std::vector<Row> rows;   // the batch (slots reused)
  std::vector<Partners> partnerRows;  // with joins: each row's partners (slots reused)
  int batchKey = -1;       // the key of the view's order when the batch was read
  KeptRows kept;           // the batch's order values and records as read (keepValues, keepRecord)
  std::vector<char> keptMask;  // the fields they hold (readMask as the batch was read; empty: every one)
  PartFields keptPart;         // keptMask's fields held and not held
  // Names keptMask as it stands, new at each change (no two masks of any
  // view share one): a handle given the same mask row after row knows it
  // without comparing it.
  std::uint64_t keptMaskSerial = 0;
  std::size_t used = 0, idx = 0;
  // Row versions serve only a watched put: the view reads them from its
  // first watched read on, and the batch says whether it holds them.
  bool versions = false, batchVersions = false;
  bool forward = true;
  bool exhausted = false;  // no rows beyond the batch in its direction
  bool batchValid = false;
  std::uint64_t changes = 0;  // the file's changes by this process the batch is in step with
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

  // The batch is dropped; reading starts its next batch small.
  void drop() {
    batchValid = false;
    used = idx = 0;
    batchSize = firstBatch();
  }
  // The file changed since the batch was read (a write of this process
  // other than those kept), or it is read the other way, or versions are
  // wanted that it lacks: it must be read anew.
  bool stale(FileHandle& f, bool forwardNow) const {
    return batchValid && (databaseOf(f)->changes != changes || forward != forwardNow || versions != batchVersions);
  }
  // The record last read has just been written back through f (the
  // process's one change since the batch was read): the batch stands
  // unless the write moved the record in the order. `movedInOrder` tells
  // that from the buffer and the row as read.
  template <class Moved>
  void keepAfterOwnWrite(FileHandle& f, Moved movedInOrder) {
    if (!batchValid || !lastInBatch) return;
    const std::uint64_t now = databaseOf(f)->changes;
    if (now != changes + 1) return;
    const Position& row = lastRead();
    if (stateOf(f).current.pos != row.pos) return;
    if (movedInOrder(row)) return;
    changes = now;
  }
  // Whether the batch is in step with what this process wrote to f.
  bool inStep(FileHandle& f) const { return batchValid && forward && databaseOf(f)->changes == changes; }
  // The transaction that held the batch's writes has just committed: the
  // batch is kept, unconfirmed, against the data version the commit left.
  void keepThroughCommit(FileHandle& f);
  // A batch kept through a commit or read outside a transaction, at the
  // first read after: false where it must be read anew (no transaction of
  // the connection it was kept on holds the file, or another station has
  // committed since; the batch then reads at most kTurnsBatch rows a
  // statement from then on). True otherwise, and for a batch not held.
  bool confirm(FileHandle& f);
  // Rows read ahead while no transaction of this process holds f stand in
  // the next transaction only as rows kept through a commit do.
  void heldUnlessLocked(FileHandle& f);
};

}  // namespace qv::db
