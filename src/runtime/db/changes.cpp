#include "runtime/db/changes.h"

#include <map>
#include <string>

#include "runtime/db/internal.h"

namespace qv::db {

namespace {

// The last data version read per file path: kept for the moment the file is
// busy (another station in the middle of its commit), when the header
// cannot be read; the next call then sees the change.
std::map<std::string, std::int64_t>& lastVersions() {
  static auto* m = new std::map<std::string, std::int64_t>;
  return *m;
}

}  // namespace

std::uint64_t changeCount(FileHandle& f) {
  Database* db = databaseOf(f);
  if (!db || !db->conn.db) return 0;
  std::int64_t& version = lastVersions()[db->path];
  // The connection's own data version never moves for its own writes, and
  // a transaction's connection is another connection; the process's writes
  // through any route are counted in `changes`. Both only grow while the
  // file stays open, so their sum changes whenever either does.
  if (!inTransaction()) {
    sqlite3_stmt* st = db->conn.prepare("PRAGMA data_version");
    if (st) {
      // No waiting: a busy header means a commit under way, seen next time.
      if (stepRead(st, 0) == SQLITE_ROW) {
        version = sqlite3_column_int64(st, 0);
        sqlite3_reset(st);
      }
    }
  }
  return db->changes + static_cast<std::uint64_t>(version);
}

}  // namespace qv::db
