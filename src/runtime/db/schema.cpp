// The schema of a layout in its file: made, checked and its keys rebuilt.
#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "runtime/base/filemode.h"
#include "runtime/base/freshfile.h"
#include "runtime/base/text.h"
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

std::string rowsIndexName(const Layout& l) { return l.table + "_qv_rows"; }

std::vector<std::string> sideIndexSql(const Layout& l, const std::string& schema) {
  const std::string create = "CREATE INDEX IF NOT EXISTS " + quoteName(schema) + ".";
  std::vector<std::string> out;
  if (!l.unsavedIndex.empty())
    out.push_back(create + quoteName(l.unsavedIndex) + " ON " + quoteName(l.table) + " (rowver) WHERE " + l.unsavedRows);
  out.push_back(create + quoteName(rowsIndexName(l)) + " ON " + quoteName(l.table) + " (0)");
  return out;
}

namespace {

// A record table as this program makes it, in the connection's own file: a
// position never reused, a row version, then the fields, each a text or a
// number.
std::string createTableSql(const std::string& table, const std::vector<std::pair<std::string, bool>>& fields) {
  std::string s = "CREATE TABLE main." + quoteName(table) +
                  " (pos INTEGER PRIMARY KEY AUTOINCREMENT, rowver INTEGER NOT NULL DEFAULT 0";
  for (const auto& [name, text] : fields)
    s += ", " + quoteName(name) + (text ? " TEXT NOT NULL DEFAULT ''" : " INTEGER NOT NULL DEFAULT 0");
  return s + ")";
}

}  // namespace

int createSchema(Conn& c, const Layout& l) {
  std::string s = "CREATE TABLE IF NOT EXISTS main.qv_meta (name TEXT PRIMARY KEY, value TEXT);";
  s += "DROP TABLE IF EXISTS main." + quoteName(l.table) + ";";
  std::vector<std::pair<std::string, bool>> fields;
  for (auto& f : l.fields) fields.emplace_back(f.name, f.isText());
  s += createTableSql(l.table, fields) + ";";
  for (auto& k : l.keys) s += indexSql(l, k, "main") + ";";
  for (const std::string& side : sideIndexSql(l, "main")) s += side + ";";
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
// Corruption met while reading the schema or the table is damage outside
// the keys: rebuilding them cannot mend it.
int schemaFail(int rc, sqlite3* db, const std::string& file) {
  if ((rc & 0xff) == SQLITE_CORRUPT) return fail(FileSystemError, file, {}, SQLITE_CORRUPT, "The file is damaged");
  return sqlFail(rc, db, file);
}

namespace {

int writeKeySignature(Conn& c, const Layout& l, const std::string& schema) {
  sqlite3_stmt* m = c.prepare("INSERT OR REPLACE INTO " + quoteName(schema) + ".qv_meta (name, value) VALUES (?1, ?2)");
  if (!m) return sqlite3_errcode(c.db);
  std::string n = "keys:" + l.table;
  sqlite3_bind_text(m, 1, n.c_str(), -1, SQLITE_TRANSIENT);
  sqlite3_bind_text(m, 2, l.keySignature.c_str(), -1, SQLITE_TRANSIENT);
  int rc = sqlite3_step(m) == SQLITE_DONE ? SQLITE_OK : sqlite3_errcode(c.db);
  sqlite3_reset(m);
  return rc;
}

// The layout's table as this program makes it: another program may have
// dropped it or changed its columns, which is a layout that does not match
// (47), whatever the meta table says.
int checkTable(Conn& c, const Layout& l, const std::string& file, int waitMs) {
  std::vector<std::pair<std::string, std::string>> want{{"POS", "INTEGER"}, {"ROWVER", "INTEGER"}};
  for (auto& fl : l.fields) want.emplace_back(base::upper(fl.name), fl.isText() ? "TEXT" : "INTEGER");
  sqlite3_stmt* st = c.prepare("SELECT name, type FROM pragma_table_info(?1)");
  if (!st) return schemaFail(sqlite3_errcode(c.db), c.db, file);
  sqlite3_bind_text(st, 1, l.table.c_str(), -1, SQLITE_TRANSIENT);
  std::size_t i = 0;
  bool same = true;
  int rc;
  while ((rc = stepRead(st, waitMs)) == SQLITE_ROW) {
    auto text = [&](int col) {
      const unsigned char* t = sqlite3_column_text(st, col);
      return base::upper(t ? reinterpret_cast<const char*>(t) : "");
    };
    same = same && i < want.size() && text(0) == want[i].first && text(1) == want[i].second;
    ++i;
  }
  sqlite3_reset(st);
  if (rc != SQLITE_DONE) return schemaFail(rc, c.db, file);
  return same && i == want.size() ? 0 : fail(BadDeclaration, file);
}

// The layout's signatures in the meta table, then (unless the table and its
// keys were found in order under the same schema cookie) the table's
// columns and every key's index.
// No meta table: a file with no table at all (zero bytes, or too short to
// hold a database header, as a copy cut off at its start leaves it) is there
// but damaged; anything else is not one of ours.
int noMetaTable(Conn& c, const std::string& file, int waitMs) {
  sqlite3_stmt* probe = nullptr;
  int rc = sqlite3_prepare_v2(c.db, "SELECT count(*) FROM sqlite_master", -1, &probe, nullptr);
  if (rc != SQLITE_OK) return schemaFail(rc, c.db, file);
  rc = stepRead(probe, waitMs);
  std::int64_t n = rc == SQLITE_ROW ? sqlite3_column_int64(probe, 0) : -1;
  sqlite3_finalize(probe);
  if (rc != SQLITE_ROW) return schemaFail(rc, c.db, file);
  return n == 0 ? schemaFail(SQLITE_CORRUPT, c.db, file) : fail(BadDeclaration, file);
}

// An object of the file's schema that no declaration makes: a trigger, a
// view, a table no record type lists in qv_meta, an index of the layout's
// table other than its keys', or a hidden (generated) column of that table.
// Another program may have put any of them there; each is SQL that would
// run on this station's statements.
struct Stray {
  std::string type, name;
};

std::vector<Stray> strayObjects(Conn& c, const Layout& l, int waitMs, int& rc) {
  std::vector<Stray> out;
  std::vector<std::string> records;
  rc = SQLITE_OK;
  if (sqlite3_stmt* st = c.prepare("SELECT substr(name, 8) FROM qv_meta WHERE name LIKE 'fields:%'")) {
    while ((rc = stepRead(st, waitMs)) == SQLITE_ROW)
      records.push_back(base::upper(reinterpret_cast<const char*>(sqlite3_column_text(st, 0))));
    sqlite3_reset(st);
    if (rc != SQLITE_DONE) return out;
  }
  auto isRecord = [&](const std::string& t) {
    return std::find(records.begin(), records.end(), base::upper(t)) != records.end();
  };
  std::vector<std::string> keys;
  for (auto& k : l.keys) keys.push_back(base::upper(l.table + "_" + k.name));
  // The program's own indexes beside the keys (the unsaved rows, the count).
  if (!l.unsavedIndex.empty()) keys.push_back(base::upper(l.unsavedIndex));
  keys.push_back(base::upper(rowsIndexName(l)));
  sqlite3_stmt* st = c.prepare("SELECT type, name, tbl_name, sql IS NULL FROM sqlite_master");
  if (!st) {
    rc = sqlite3_errcode(c.db);
    return out;
  }
  while ((rc = stepRead(st, waitMs)) == SQLITE_ROW) {
    auto text = [&](int col) {
      const unsigned char* t = sqlite3_column_text(st, col);
      return std::string(t ? reinterpret_cast<const char*>(t) : "");
    };
    const std::string type = text(0), name = text(1), table = text(2);
    const bool madeBySqlite = sqlite3_column_int(st, 3) != 0;
    const std::string upperName = base::upper(name);
    bool declared = false;
    if (type == "table")
      declared = upperName == "QV_META" || upperName == "SQLITE_SEQUENCE" || isRecord(name);
    else if (type == "index")
      declared = base::upper(table) == base::upper(l.table)
                     ? std::find(keys.begin(), keys.end(), upperName) != keys.end()
                     : (madeBySqlite && base::upper(table) == "QV_META") || isRecord(table);
    if (!declared) out.push_back({type, name});
  }
  sqlite3_reset(st);
  if (rc != SQLITE_DONE) return out;
  rc = SQLITE_OK;
  if (sqlite3_stmt* x = c.prepare("SELECT name FROM pragma_table_xinfo(?1) WHERE hidden <> 0")) {
    sqlite3_bind_text(x, 1, l.table.c_str(), -1, SQLITE_TRANSIENT);
    while ((rc = stepRead(x, waitMs)) == SQLITE_ROW)
      out.push_back({"column", reinterpret_cast<const char*>(sqlite3_column_text(x, 0))});
    sqlite3_reset(x);
    if (rc == SQLITE_DONE) rc = SQLITE_OK;
  }
  return out;
}

int checkSchema(Conn& c, const Layout& l, const std::string& file, int waitMs, bool structureKnown) {
  sqlite3_stmt* st = c.prepare("SELECT name, value FROM qv_meta WHERE name IN (?1, ?2)");
  if (!st) return noMetaTable(c, file, waitMs);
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
  // The statement was prepared on a kept connection while the table was
  // there: it fails now as its preparing would.
  if ((rc & 0xff) == SQLITE_ERROR) return noMetaTable(c, file, waitMs);
  if (rc != SQLITE_DONE) return schemaFail(rc, c.db, file);
  if (!haveFields) return fail(FileNotFound, file);
  if (fields != l.fieldSignature) return fail(BadDeclaration, file);
  if (!structureKnown)
    if (int err = checkTable(c, l, file, waitMs)) return err;
  if (keys != l.keySignature) return fail(BadKeyFile, file);
  if (structureKnown) return 0;
  // Every index must be there.
  sqlite3_stmt* ix = c.prepare("SELECT count(*) FROM sqlite_master WHERE type = 'index' AND name = ?1");
  for (auto& k : l.keys) {
    std::string n = l.table + "_" + k.name;
    sqlite3_bind_text(ix, 1, n.c_str(), -1, SQLITE_TRANSIENT);
    rc = stepRead(ix, waitMs);
    bool present = rc == SQLITE_ROW && sqlite3_column_int(ix, 0) == 1;
    sqlite3_reset(ix);
    if (rc != SQLITE_ROW) return schemaFail(rc, c.db, file);
    if (!present) return fail(BadKeyFile, file);
  }
  // Nothing but what the declarations make: whatever else the file holds is
  // refused by name, and a rebuild of the keys removes it.
  const std::vector<Stray> stray = strayObjects(c, l, waitMs, rc);
  if (rc != SQLITE_OK) return schemaFail(rc, c.db, file);
  if (!stray.empty())
    return fail(BadKeyFile, file, {}, EINVAL,
                file + " holds a " + stray.front().type + " (" + stray.front().name +
                    ") that its declaration does not make; it is not used. A rebuild of the file's keys removes it");
  return 0;
}

}  // namespace

int checkSchema(Conn& c, const Layout& l, const std::string& file, int waitMs) {
  return checkSchema(c, l, file, waitMs, false);
}

int checkSchema(Database& d, const Layout& l, const std::string& file, int waitMs) {
  const std::string key = l.table + '\n' + l.fieldSignature + '\n' + l.keySignature;
  std::int64_t cookie = -1;
  if (sqlite3_stmt* st = d.conn.prepare("PRAGMA schema_version")) {
    if (stepRead(st, waitMs) == SQLITE_ROW) cookie = sqlite3_column_int64(st, 0);
    sqlite3_reset(st);
  }
  auto it = d.checked.find(key);
  const bool known = cookie >= 0 && it != d.checked.end() && it->second == cookie;
  if (int err = checkSchema(d.conn, l, file, waitMs, known)) {
    d.checked.erase(key);
    return err;
  }
  if (cookie >= 0) d.checked[key] = cookie;
  return 0;
}

namespace {

// Drops every index of the layout's table and makes the declared ones anew,
// in one transaction, each statement by itself. An index another program
// added is dropped by its name as the file shows it, quoted whole: a name
// is never read as SQL. SQLite's result code.
int rebuildInPlace(const Layout& l, const std::string& path) {
  Conn c;
  int rc = openConnection(path, false, &c.db);
  if (rc == SQLITE_OK) rc = setPragmas(c, kDefaultWaitMs);
  if (rc == SQLITE_OK) rc = execWaiting(c, "BEGIN IMMEDIATE", kDefaultWaitMs);
  if (rc != SQLITE_OK) return rc;
  // What no declaration makes goes first, triggers before anything is
  // written; a hidden column of the table goes only with a new file.
  const std::vector<Stray> stray = strayObjects(c, l, kDefaultWaitMs, rc);
  for (const char* type : {"trigger", "view", "table"})
    for (std::size_t i = 0; i < stray.size() && rc == SQLITE_OK; ++i)
      if (stray[i].type == type)
        rc = c.execOne("DROP " + base::upper(type) + " IF EXISTS main." + quoteName(stray[i].name));
  for (const Stray& x : stray)
    if (rc == SQLITE_OK && x.type == "column") rc = SQLITE_CORRUPT;
  if (rc != SQLITE_OK) {
    c.exec("ROLLBACK");
    return rc;
  }
  std::vector<std::string> names;
  sqlite3_stmt* st = c.prepare("SELECT name FROM sqlite_master WHERE type = 'index' AND tbl_name = ?1 AND sql IS NOT NULL");
  if (st) {
    sqlite3_bind_text(st, 1, l.table.c_str(), -1, SQLITE_TRANSIENT);
    while (sqlite3_step(st) == SQLITE_ROW) names.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
    sqlite3_reset(st);
  }
  for (auto& k : l.keys) names.push_back(l.table + "_" + k.name);
  for (std::size_t i = 0; i < names.size() && rc == SQLITE_OK; ++i)
    rc = c.execOne("DROP INDEX IF EXISTS main." + quoteName(names[i]));
  for (std::size_t i = 0; i < l.keys.size() && rc == SQLITE_OK; ++i) rc = c.execOne(indexSql(l, l.keys[i], "main"));
  for (const std::string& side : sideIndexSql(l, "main"))
    if (rc == SQLITE_OK) rc = c.execOne(side);
  if (rc == SQLITE_OK) rc = writeKeySignature(c, l, "main");
  if (rc == SQLITE_OK) rc = c.exec("COMMIT");
  if (rc != SQLITE_OK) c.exec("ROLLBACK");
  return rc;
}

// The columns of a table of the old file other than the layout's (another
// record type of the same file), as the file shows them: each a text or a
// number, past the position and row version. False when it holds anything
// else: it is no table of this program's.
bool columnsOf(Conn& c, const std::string& table, std::vector<std::pair<std::string, bool>>& fields) {
  sqlite3_stmt* st = c.prepare("SELECT name, upper(type) FROM pragma_table_info(?1, 'old')");
  if (!st) return false;
  sqlite3_bind_text(st, 1, table.c_str(), -1, SQLITE_TRANSIENT);
  bool ours = true;
  int at = 0;
  while (sqlite3_step(st) == SQLITE_ROW) {
    const std::string name = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
    const std::string type = reinterpret_cast<const char*>(sqlite3_column_text(st, 1));
    if (at++ < 2)
      ours = ours && base::upper(name) == (at == 1 ? "POS" : "ROWVER") && type == "INTEGER";
    else if (type == "TEXT" || type == "INTEGER")
      fields.emplace_back(name, type == "TEXT");
    else
      ours = false;
  }
  sqlite3_reset(st);
  return ours && at >= 2;
}

// The rows of table `table` of the old file into the new one, column by
// column by name.
int copyRows(Conn& c, const std::string& table, const std::vector<std::pair<std::string, bool>>& fields) {
  std::string columns = "pos, rowver";
  for (const auto& f : fields) columns += ", " + quoteName(f.first);
  return c.execOne("INSERT INTO main." + quoteName(table) + " (" + columns + ") SELECT " + columns + " FROM old." +
                   quoteName(table));
}

// Copies the rows of the file attached as `old` into the new file of
// connection c, whose layout's table and keys were made from the program's
// own declaration (createSchema, before the old file was attached: its
// names resolve to the new file alone), never from the schema text the old
// file holds (a damaged or planted file could carry any statement there).
// Another record type's table of the same file is made by the same rule
// from the columns it shows; its keys are made from its own declaration
// when it is next opened. SQLite's result code.
int copyTables(Conn& c, const Layout& l) {
  int rc = c.exec("BEGIN");
  if (rc != SQLITE_OK) return rc;
  std::vector<std::string> others;
  // The tables of the file's other record types, none else.
  sqlite3_stmt* st = c.prepare(
      "SELECT name FROM old.sqlite_master WHERE type = 'table' AND 'FIELDS:' || upper(name) IN (SELECT upper(name) "
      "FROM old.qv_meta)");
  if (!st) return sqlite3_errcode(c.db);
  while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
    std::string name = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
    if (name.rfind("sqlite_", 0) != 0 && base::upper(name) != "QV_META" && base::upper(name) != base::upper(l.table))
      others.push_back(std::move(name));
  }
  sqlite3_reset(st);
  if (rc != SQLITE_DONE) {
    c.exec("ROLLBACK");
    return rc;
  }
  std::vector<std::pair<std::string, bool>> fields;
  for (auto& f : l.fields) fields.emplace_back(f.name, f.isText());
  rc = copyRows(c, l.table, fields);
  for (const std::string& table : others) {
    std::vector<std::pair<std::string, bool>> columns;
    if (rc == SQLITE_OK && !columnsOf(c, table, columns)) rc = SQLITE_CORRUPT;
    if (rc == SQLITE_OK) rc = c.execOne(createTableSql(table, columns));
    if (rc == SQLITE_OK) rc = copyRows(c, table, columns);
  }
  // The other record types' signatures go along; pos is never reused: the
  // sequence goes along too.
  if (rc == SQLITE_OK)
    rc = c.exec("INSERT OR IGNORE INTO main.qv_meta (name, value) SELECT name, value FROM old.qv_meta");
  if (rc == SQLITE_OK)
    rc = c.exec(
        "DELETE FROM main.sqlite_sequence; INSERT INTO main.sqlite_sequence (name, seq) SELECT name, seq FROM "
        "old.sqlite_sequence");
  if (rc == SQLITE_OK) rc = c.exec("COMMIT");
  if (rc != SQLITE_OK) c.exec("ROLLBACK");
  return rc;
}

// An index that cannot be dropped or made anew: the readable rows go into a
// fresh file, which takes the damaged file's place while nobody uses it.
int rebuildByCopy(FileHandle& f, const std::string& path) {
  ExclusiveUse use(path);
  if (!use.ok()) return use.refused(f.name());
  evictPath(path);
  // The rebuilt file takes the place, and the mode, of the damaged one.
  struct stat old;
  base::FreshFile made;
  if (auto e = base::makeFresh(path, "-rebuilt",
                               InFolder(path).stat(old) == 0 ? old.st_mode : base::newFileMode(path), made))
    return fail(FileSystemError, f.name(), {}, e.systemCode, e.systemText);
  made.close();
  const std::string fresh = made.path();
  int err = 0;
  {
    Conn c;
    int rc;
    rc = openConnection(fresh, true, &c.db);
    if (rc == SQLITE_OK) rc = setPragmas(c, kDefaultWaitMs);
    if (rc == SQLITE_OK) rc = createSchema(c, f.layout());
    sqlite3_stmt* at = nullptr;
    if (rc == SQLITE_OK) rc = sqlite3_prepare_v2(c.db, "ATTACH ?1 AS old", -1, &at, nullptr);
    if (rc == SQLITE_OK) {
      sqlite3_bind_text(at, 1, path.c_str(), -1, SQLITE_TRANSIENT);
      rc = sqlite3_step(at) == SQLITE_DONE ? SQLITE_OK : sqlite3_errcode(c.db);
    }
    sqlite3_finalize(at);
    if (rc == SQLITE_OK) rc = copyTables(c, f.layout());
    if (rc != SQLITE_OK)
      err = (rc & 0xff) == SQLITE_CONSTRAINT ? fail(BadKeyFile, f.name()) : schemaFail(rc, c.db, f.name());
  }
  if (err) {
    InFolder(fresh).unlink();
    InFolder(fresh + "-journal").unlink();
    return err;
  }
  // The damaged file's journal must not be played into the new one.
  InFolder(path + "-journal").unlink();
  const InFolder from(fresh), to(path);
  if (!from.ok() || !to.ok() || ::renameat(from.dir(), from.leaf().c_str(), to.dir(), to.leaf().c_str()) != 0) {
    const int err = !from.ok() ? from.error() : !to.ok() ? to.error() : errno;
    return fail(FileSystemError, f.name(), {}, err, std::strerror(err));
  }
  return 0;
}

}  // namespace

int build(FileHandle& f) {
  const Layout& l = f.layout();
  const std::string path = findInFolder(f.name());
  if (int err = plainFileThere(f.name())) return err;
  evictPath(path);
  {
    Conn c;
    int rc = openConnection(path, false, &c.db);
    if (rc == SQLITE_OK) rc = setPragmas(c, kDefaultWaitMs);
    if (rc != SQLITE_OK) return schemaFail(rc, c.db, f.name());
    if (int err = checkTable(c, l, f.name(), kDefaultWaitMs)) return err;
  }
  const int rc = rebuildInPlace(l, path);
  if (rc == SQLITE_OK) return succeed();
  if (rc == SQLITE_CONSTRAINT_UNIQUE) return fail(BadKeyFile, f.name());
  if ((rc & 0xff) != SQLITE_CORRUPT) return sqlFail(rc, nullptr, f.name());
  if (int err = rebuildByCopy(f, path)) return err;
  return succeed();
}
}  // namespace qv::db
