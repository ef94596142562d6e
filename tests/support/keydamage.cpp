/*
 * Rebuilds an SQLite index with other contents, then puts its former definition back into the
 * schema table. One function does this for any new definition a callback supplies; the other
 * supplies one whose condition leaves chosen rows out. Both work through a raw connection of their
 * own, closed on every return path.
 */
#include "support/keydamage.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

namespace qv::test {

namespace {

std::string quoted(std::string t) {
  // Stepping by two passes the doubled quote, which would otherwise be found again without end:
  // O'Neil becomes 'O''Neil'.
  for (std::size_t at = 0; (at = t.find('\'', at)) != std::string::npos; at += 2) t.insert(at, 1, '\'');
  return "'" + t + "'";
}

}  // namespace

bool remakeIndexUnseen(const std::string& file, const std::string& like,
                       const std::function<std::string(const std::string& name, const std::string& sql)>& made) {
  sqlite3* raw = nullptr;
  if (sqlite3_open_v2(file.c_str(), &raw, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
    ADD_FAILURE() << file << ": " << sqlite3_errmsg(raw);
    // SQLite usually hands out a connection even when opening fails, so it is closed here too.
    sqlite3_close(raw);
    return false;
  }
  sqlite3_stmt* st = nullptr;
  sqlite3_prepare_v2(raw, "SELECT name, sql FROM sqlite_master WHERE type = 'index' AND name LIKE ?1", -1, &st,
                     nullptr);
  sqlite3_bind_text(st, 1, ("%" + like).c_str(), -1, SQLITE_TRANSIENT);
  const bool found = sqlite3_step(st) == SQLITE_ROW;
  // Both texts are copied because finalizing the statement frees SQLite's own.
  const std::string name = found ? reinterpret_cast<const char*>(sqlite3_column_text(st, 0)) : "";
  const std::string sql = found ? reinterpret_cast<const char*>(sqlite3_column_text(st, 1)) : "";
  sqlite3_finalize(st);
  bool done = found;
  if (!found) ADD_FAILURE() << "no index like " << like << " in " << file;
  if (found) {
    // The order matters: the new index must exist before its schema row can be given the old text,
    // and that row can be updated only while writable_schema is on.
    const std::string script = "DROP INDEX \"" + name + "\"; " + made(name, sql) +
                               "; PRAGMA writable_schema=ON; UPDATE sqlite_master SET sql = " + quoted(sql) +
                               " WHERE name = " + quoted(name) + "; PRAGMA writable_schema=OFF";
    char* error = nullptr;
    if (sqlite3_exec(raw, script.c_str(), nullptr, nullptr, &error) != SQLITE_OK) {
      ADD_FAILURE() << error;
      done = false;
    }
    sqlite3_free(error);
  }
  sqlite3_close(raw);
  return done;
}

bool loseKeyEntries(const std::string& file, const std::string& key, const std::string& lost) {
  return remakeIndexUnseen(file, "_" + key, [&](const std::string&, const std::string& sql) {
    const std::size_t where = sql.find(" WHERE ");
    if (where == std::string::npos) return sql + " WHERE NOT (" + lost + ")";
    // The 7 is the length of " WHERE ". With `lost` as "id = 3", "WHERE a > 0" becomes "WHERE (a >
    // 0) AND NOT (id = 3)"; the brackets keep an OR in either condition from changing the meaning.
    return sql.substr(0, where) + " WHERE (" + sql.substr(where + 7) + ") AND NOT (" + lost + ")";
  });
}

}  // namespace qv::test
