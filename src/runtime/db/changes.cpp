#include "runtime/db/changes.h"

#include "runtime/base/cooperative.h"
#include "runtime/db/files.h"

namespace qv::db {

namespace {

// The file change counter of the header (bytes 24..27, big-endian), which
// every commit that changes the file raises, whichever connection or
// station makes it. It is read without the file's lock: taking the shared
// lock (with its checks for a hot journal and a changed file) costs about
// eight system calls, this one. It is read through the connection's own
// file handle, with pread (the connection maps no page of the file): a
// second descriptor of the file would drop every lock this process holds on
// it when it closed. A commit under way may show its counter before its
// pages are all written; whoever then reads the file waits for the commit
// under the lock as usual, and a commit rolled back moves the counter
// again. A file shorter than its header (emptied by a copy over it) reads
// as a counter no header holds, so it counts as changed.
bool readChangeCounter(sqlite3* db, std::int64_t& out) {
  sqlite3_file* file = nullptr;
  if (sqlite3_file_control(db, "main", SQLITE_FCNTL_FILE_POINTER, &file) != SQLITE_OK || !file || !file->pMethods)
    return false;
  unsigned char b[4] = {};
  const int rc = file->pMethods->xRead(file, b, 4, 24);
  if (rc == SQLITE_IOERR_SHORT_READ) {
    out = -1;
    return true;
  }
  if (rc != SQLITE_OK) return false;
  out = std::int64_t(b[0]) << 24 | std::int64_t(b[1]) << 16 | std::int64_t(b[2]) << 8 | std::int64_t(b[3]);
  return true;
}

}  // namespace

std::uint64_t changeCount(FileHandle& f) {
  Database* db = databaseOf(f);
  if (!db || !db->conn.db) return 0;
  lookOnDisk(*db);
  // The writes of this process through any route are counted in `changes`;
  // the header's counter moves for every commit, another station's
  // included. Both only move while the file stays open (the counter wraps
  // only after four thousand million commits), so their sum changes
  // whenever either does. Inside this process's transaction the file is
  // being written by this process itself: `changes` says it. A counter that
  // cannot be read keeps its last value; the next call sees the change.
  if (!inTransaction() && !(db->spanHeld && db->counterReadInSpan) &&
      readChangeCounter(db->conn.db, db->changeCounter)) {
    db->counterReadInSpan = db->spanHeld;
    db->counterTurn = base::eventTurn();
    db->counterChanges = db->changes;
    db->counterSinceSeen = settledOnDisk(*db);
  }
  return db->changes + static_cast<std::uint64_t>(db->changeCounter);
}

std::uint64_t changeCountThisTurn(FileHandle& f) {
  Database* db = databaseOf(f);
  if (!db || !db->conn.db) return 0;
  // A reading taken earlier in this turn is no later than anything read
  // since: a list that keeps it as the count its page was read at reads
  // again, never too little, when the next turn finds the file moved on.
  // A write of this process since moved the header too: the file is read
  // again, so that a page read after the write is not taken for stale at
  // the next event (and read again, over the user's new selection).
  const std::uint64_t turn = base::eventTurn();
  if (turn != 0 && db->counterTurn == turn && db->counterChanges == db->changes && !inTransaction())
    return db->changes + static_cast<std::uint64_t>(db->changeCounter);
  // The first look of a turn: the file's times, looked at once each time
  // the event loop turns, stand for the counter while they show no change
  // since it was last read and any change would show in them
  // (Database::quietAt): no need to read it again.
  lookOnDisk(*db);
  if (turn != 0 && db->quietAt == base::loopTurns() && db->counterSinceSeen && db->counterChanges == db->changes &&
      !inTransaction() && !db->spanHeld) {
    db->counterTurn = turn;
    return db->changes + static_cast<std::uint64_t>(db->changeCounter);
  }
  return changeCount(f);
}

}  // namespace qv::db
