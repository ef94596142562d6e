// How a view's rows are kept across writes and commits.
#include "runtime/db/viewrows.h"

#include <cstring>

#include "runtime/db/files.h"


namespace qv::db {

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

// The data version of the file as its connection's last statement saw it:
// it moves with every change, by this connection or any other.
unsigned dataVersion(FileHandle& f) {
  Route r = routeOf(f);
  unsigned v = 0;
  sqlite3_file_control(r.conn->db, r.schema.c_str(), SQLITE_FCNTL_DATA_VERSION, &v);
  return v;
}

void ViewRows::keepThroughCommit(FileHandle& f) {
  if (!batchValid) return;
  changes = databaseOf(f)->changes;
  held = true;
  heldConn = routeOf(f).conn;
  heldVersion = dataVersion(f);
}

// Rows kept through a commit are taken once the file is locked again by a
// transaction of the connection they were kept on, and only while no other
// station has committed since; otherwise (or anywhere else) they are read
// anew. Reading ahead for a look (rowAhead) leaves them unconfirmed.
bool ViewRows::confirm(FileHandle& f) {
  if (!held) return true;
  held = false;
  if (!batchValid) return true;
  const Route r = routeOf(f);
  const bool locked = txn() && txn()->conn == r.conn && !sqlite3_get_autocommit(r.conn->db);
  if (!locked || r.conn != heldConn) return false;
  if (dataVersion(f) == heldVersion) return true;
  maxBatch = kTurnsBatch;
  return false;
}

// Rows read ahead for a look while no transaction of this process holds the
// file (a pass looks before its tick's begin, which lets a waiting station
// in first) stand in the next transaction only as rows kept through a
// commit do: while no other station has committed since.
void ViewRows::heldUnlessLocked(FileHandle& f) {
  if (!batchValid || held) return;
  const std::unique_ptr<Txn>& t = txn();
  if (t && lockedBy != 0 && t->serial == lockedBy && !sqlite3_get_autocommit(t->conn->db)) return;
  const Route r = routeOf(f);
  if (t && t->conn == r.conn && !sqlite3_get_autocommit(r.conn->db)) {
    lockedBy = t->serial;
    return;
  }
  held = true;
  heldConn = r.conn;
  heldVersion = dataVersion(f);
}

}  // namespace qv::db
