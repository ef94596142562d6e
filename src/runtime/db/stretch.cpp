// Changes stated in SQL, a stretch of the file at a time (see stretch.h).
#include "runtime/db/stretch.h"

#include "runtime/db/changes.h"
#include "runtime/db/files.h"

namespace qv::db {

namespace {

// The rows of a stretch as every statement here takes them: by `pos` (the
// table's own order, so a stretch is one run of its pages) and saved. It
// comes last in a statement: a named parameter takes the number after the
// highest one before it, and the change's own ?1, ?2 ... come first.
std::string stretchRows(const Layout& l) {
  std::string s = "pos > :after AND pos <= :upto";
  if (!l.savedRows.empty()) s += " AND (" + l.savedRows + ")";
  return s;
}

// Binds the change's own values as ?1.. and the stretch's ends.
void bindStretch(sqlite3_stmt* st, const StatedChange& c, std::int64_t after, std::int64_t upTo) {
  for (std::size_t i = 0; i < c.values.size(); ++i) bindValue(st, int(i + 1), c.values[i]);
  sqlite3_bind_int64(st, sqlite3_bind_parameter_index(st, ":after"), after);
  sqlite3_bind_int64(st, sqlite3_bind_parameter_index(st, ":upto"), upTo);
}

// A read outside a transaction first looks whether the file changed on disk.
void lookFirst(FileHandle& f) {
  if (!txn()) changeCountThisTurn(f);
}

}  // namespace

int posBounds(FileHandle& f, std::int64_t& first, std::int64_t& last) {
  first = last = 0;
  if (!f.isOpen()) return fail(NotOpen, f.name());
  lookFirst(f);
  Route r = routeOf(f);
  sqlite3_stmt* st = r.conn->prepare("SELECT min(pos), max(pos) FROM " + tableSql(f.layout(), r.schema).table);
  if (!st) return sqlFail(sqlite3_errcode(r.conn->db), r.conn->db, f.name());
  const int rc = stepRead(st, readWait(f));
  if (rc == SQLITE_ROW) {
    first = sqlite3_column_int64(st, 0);
    last = sqlite3_column_int64(st, 1);
  }
  sqlite3_reset(st);
  if (rc != SQLITE_ROW) return sqlFail(rc, r.conn->db, f.name());
  return succeed();
}

int changeStretch(FileHandle& f, const StatedChange& c, std::int64_t after, std::int64_t upTo, std::int64_t& changed) {
  changed = 0;
  if (!f.isOpen()) return fail(NotOpen, f.name());
  int code;
  if (takeFault(FaultOp::Put, f.layout().label, f.name(), &code)) return fail(code, f.name());
  const Layout& l = f.layout();
  code = writeOp(f, [&](Route& r) {
    sqlite3_stmt* st = r.conn->prepare("UPDATE " + tableSql(l, r.schema).table + " SET " + c.set +
                                       ", rowver = rowver + 1 WHERE (" + c.where + ") AND " + stretchRows(l));
    if (!st) return sqlFail(sqlite3_errcode(r.conn->db), r.conn->db, f.name());
    bindStretch(st, c, after, upTo);
    const int rc = sqlite3_step(st);
    sqlite3_reset(st);
    sqlite3_clear_bindings(st);
    if (rc != SQLITE_DONE) return sqlFail(rc, r.conn->db, f.name());
    changed = sqlite3_changes64(r.conn->db);
    return 0;
  });
  if (code) return code;
  // Views and lists read again what they held of the file.
  if (changed > 0) noteChange(f);
  return succeed();
}

int countStretch(FileHandle& f, const StatedChange& c, std::int64_t after, std::int64_t upTo,
                 std::vector<std::int64_t>& counts) {
  counts.assign(c.counted.size(), 0);
  if (c.counted.empty()) return succeed();
  if (!f.isOpen()) return fail(NotOpen, f.name());
  lookFirst(f);
  Route r = routeOf(f);
  std::string sql = "SELECT ";
  for (std::size_t i = 0; i < c.counted.size(); ++i)
    sql += (i ? ", " : "") + std::string("count(CASE WHEN ") + c.counted[i] + " THEN 1 END)";
  sql += " FROM " + tableSql(f.layout(), r.schema).table + " WHERE " + stretchRows(f.layout());
  sqlite3_stmt* st = r.conn->prepare(sql);
  if (!st) return sqlFail(sqlite3_errcode(r.conn->db), r.conn->db, f.name());
  bindStretch(st, c, after, upTo);
  const int rc = stepRead(st, readWait(f));
  if (rc == SQLITE_ROW)
    for (std::size_t i = 0; i < counts.size(); ++i) counts[i] = sqlite3_column_int64(st, int(i));
  sqlite3_reset(st);
  sqlite3_clear_bindings(st);
  if (rc != SQLITE_ROW) return sqlFail(rc, r.conn->db, f.name());
  return succeed();
}

}  // namespace qv::db
