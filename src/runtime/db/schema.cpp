// The schema of a layout in its file: made, checked and its keys rebuilt.
#include "runtime/db/files.h"

namespace qv::db {

std::string indexName(const Layout& l, const KeyInfo& k) { return quoteName(l.table + "_" + k.name); }

std::string indexSql(const Layout& l, const KeyInfo& k, const std::string& schema) {
  std::string s = std::string("CREATE ") + (k.unique() ? "UNIQUE " : "") + "INDEX " + quoteName(schema) + "." +
                  indexName(l, k) + " ON " + quoteName(l.table) + " (";
  for (std::size_t i = 0; i < k.parts.size(); ++i)
    s += (i ? ", " : "") + partExpr(l, k, i) + (k.parts[i].descending ? " DESC" : "");
  s += ")";
  if (k.optional()) s += " WHERE " + k.predicate;
  return s;
}

int createSchema(Conn& c, const Layout& l) {
  std::string s = "CREATE TABLE IF NOT EXISTS qv_meta (name TEXT PRIMARY KEY, value TEXT);";
  s += "DROP TABLE IF EXISTS " + quoteName(l.table) + ";";
  s += "CREATE TABLE " + quoteName(l.table) + " (pos INTEGER PRIMARY KEY AUTOINCREMENT, rowver INTEGER NOT NULL DEFAULT 0";
  for (auto& f : l.fields)
    s += ", " + quoteName(f.name) + (f.isText() ? " TEXT NOT NULL DEFAULT ''" : " INTEGER NOT NULL DEFAULT 0");
  s += ");";
  for (auto& k : l.keys) s += indexSql(l, k, "main") + ";";
  int rc = c.exec(s);
  if (rc != SQLITE_OK) return rc;
  sqlite3_stmt* st = c.prepare("INSERT OR REPLACE INTO qv_meta (name, value) VALUES (?1, ?2)");
  if (!st) return sqlite3_errcode(c.db);
  for (auto [name, value] : {std::pair{"fields:", &l.fieldSignature}, std::pair{"keys:", &l.keySignature}}) {
    std::string n = name + l.table;
    sqlite3_bind_text(st, 1, n.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(st, 2, value->c_str(), -1, SQLITE_TRANSIENT);
    rc = sqlite3_step(st);
    sqlite3_reset(st);
    if (rc != SQLITE_DONE) return rc;
  }
  return SQLITE_OK;
}

// Checks that the file holds this layout's table with its keys.
int checkSchema(Conn& c, const Layout& l, const std::string& file, int waitMs) {
  sqlite3_stmt* st = c.prepare("SELECT name, value FROM qv_meta WHERE name IN (?1, ?2)");
  if (!st) {
    // No meta table: an empty database is a file that was never made;
    // anything else is not one of ours.
    sqlite3_stmt* probe = nullptr;
    int rc = sqlite3_prepare_v2(c.db, "SELECT count(*) FROM sqlite_master", -1, &probe, nullptr);
    if (rc != SQLITE_OK) return sqlFail(rc, c.db, file);
    rc = stepRead(probe, waitMs);
    std::int64_t n = rc == SQLITE_ROW ? sqlite3_column_int64(probe, 0) : -1;
    sqlite3_finalize(probe);
    if (rc != SQLITE_ROW) return sqlFail(rc, c.db, file);
    return fail(n == 0 ? FileNotFound : BadDeclaration, file);
  }
  std::string fields, keys;
  bool haveFields = false;
  const std::string fn = "fields:" + l.table, kn = "keys:" + l.table;
  sqlite3_bind_text(st, 1, fn.c_str(), -1, SQLITE_TRANSIENT);
  sqlite3_bind_text(st, 2, kn.c_str(), -1, SQLITE_TRANSIENT);
  int rc;
  while ((rc = stepRead(st, waitMs)) == SQLITE_ROW) {
    std::string name = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
    const unsigned char* v = sqlite3_column_text(st, 1);
    if (name == fn) fields = v ? reinterpret_cast<const char*>(v) : "", haveFields = true;
    else keys = v ? reinterpret_cast<const char*>(v) : "";
  }
  sqlite3_reset(st);
  if (rc != SQLITE_DONE) return sqlFail(rc, c.db, file);
  if (!haveFields) return fail(FileNotFound, file);
  if (fields != l.fieldSignature) return fail(BadDeclaration, file);
  if (keys != l.keySignature) return fail(BadKeyFile, file);
  // Every index must be there.
  sqlite3_stmt* ix = c.prepare("SELECT count(*) FROM sqlite_master WHERE type = 'index' AND name = ?1");
  for (auto& k : l.keys) {
    std::string n = l.table + "_" + k.name;
    sqlite3_bind_text(ix, 1, n.c_str(), -1, SQLITE_TRANSIENT);
    rc = stepRead(ix, waitMs);
    bool present = rc == SQLITE_ROW && sqlite3_column_int(ix, 0) == 1;
    sqlite3_reset(ix);
    if (rc != SQLITE_ROW) return sqlFail(rc, c.db, file);
    if (!present) return fail(BadKeyFile, file);
  }
  return 0;
}

int build(FileHandle& f) {
  const Layout& l = f.layout();
  const std::string path = findInFolder(f.name());
  if (!exists(f.name())) return fail(FileNotFound, f.name());
  evictPath(path);
  Conn c;
  int rc = openConnection(path, false, &c.db);
  if (rc == SQLITE_OK) rc = setPragmas(c, kDefaultWaitMs);
  if (rc == SQLITE_OK) rc = execWaiting(c, "BEGIN IMMEDIATE", kDefaultWaitMs);
  if (rc != SQLITE_OK) return sqlFail(rc, c.db, f.name());
  // Drop every index of the table, then make the declared ones anew.
  std::vector<std::string> names;
  sqlite3_stmt* st = c.prepare("SELECT name FROM sqlite_master WHERE type = 'index' AND tbl_name = ?1 AND sql IS NOT NULL");
  if (st) {
    sqlite3_bind_text(st, 1, l.table.c_str(), -1, SQLITE_TRANSIENT);
    while (sqlite3_step(st) == SQLITE_ROW) names.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
    sqlite3_reset(st);
  }
  std::string s;
  for (auto& n : names) s += "DROP INDEX " + quoteName(n) + ";";
  for (auto& k : l.keys) s += indexSql(l, k, "main") + ";";
  rc = c.exec(s);
  if (rc == SQLITE_OK) {
    sqlite3_stmt* m = c.prepare("INSERT OR REPLACE INTO qv_meta (name, value) VALUES (?1, ?2)");
    std::string n = "keys:" + l.table;
    if (m) {
      sqlite3_bind_text(m, 1, n.c_str(), -1, SQLITE_TRANSIENT);
      sqlite3_bind_text(m, 2, l.keySignature.c_str(), -1, SQLITE_TRANSIENT);
      rc = sqlite3_step(m) == SQLITE_DONE ? SQLITE_OK : sqlite3_errcode(c.db);
      sqlite3_reset(m);
    } else {
      rc = sqlite3_errcode(c.db);
    }
  }
  if (rc == SQLITE_OK) rc = c.exec("COMMIT");
  if (rc != SQLITE_OK) {
    int err = sqlFail(rc, c.db, f.name());
    c.exec("ROLLBACK");
    return err == DuplicateKey ? fail(BadKeyFile, f.name()) : err;
  }
  return succeed();
}

}  // namespace qv::db
