// Notes live in the file's meta table beside the layout's signatures,
// under "note:<name>": no table of the layout changes, and an older
// program reading the file never looks at them.
#include "runtime/db/note.h"

#include "runtime/db/files.h"
#include "runtime/db/internal.h"

namespace qv::db {

namespace {

// Both writeNote and readNote build the key here, so the two agree: the name "a" is stored as
// "note:a".
std::string noteKey(std::string_view name) { return "note:" + std::string(name); }

}  // namespace

int writeNote(FileHandle& f, std::string_view name, std::string_view value) {
  if (!f.isOpen()) return fail(NotOpen, f.name());
  const std::string key = noteKey(name);
  const int code = writeOp(f, [&](Route& r) {
    sqlite3_stmt* st =
        r.conn->prepare("INSERT OR REPLACE INTO " + quoteName(r.schema) + ".qv_meta (name, value) VALUES (?1, ?2)");
    if (!st) return sqlFail(sqlite3_errcode(r.conn->db), r.conn->db, f.name());
    // The views need not end in a NUL, so lengths are passed; SQLITE_TRANSIENT has SQLite copy the
    // bytes.
    sqlite3_bind_text(st, 1, key.data(), int(key.size()), SQLITE_TRANSIENT);
    sqlite3_bind_text(st, 2, value.data(), int(value.size()), SQLITE_TRANSIENT);
    const int rc = sqlite3_step(st);
    // Reset on failure too, with rc already kept, so the statement isn't left mid-run.
    sqlite3_reset(st);
    return rc == SQLITE_DONE ? 0 : sqlFail(rc, r.conn->db, f.name());
  });
  if (code) return code;
  // Reached only when writeOp returned 0; a failed write leaves by its code above.
  noteChange(f);
  return succeed();
}

int readNote(FileHandle& f, std::string_view name, std::string& value) {
  // Cleared before the first check, so no failure leaves the caller's old text in it.
  value.clear();
  if (!f.isOpen()) return fail(NotOpen, f.name());
  const std::string key = noteKey(name);
  Route r = routeOf(f);
  sqlite3_stmt* st = r.conn->prepare("SELECT value FROM " + quoteName(r.schema) + ".qv_meta WHERE name = ?1");
  if (!st) return sqlFail(sqlite3_errcode(r.conn->db), r.conn->db, f.name());
  sqlite3_bind_text(st, 1, key.data(), int(key.size()), SQLITE_TRANSIENT);
  const int rc = stepRead(st, readWait(f));
  if (rc == SQLITE_ROW) {
    const unsigned char* text = sqlite3_column_text(st, 0);
    // Copied before the reset below, which ends the life of SQLite's pointer.
    if (text) value = reinterpret_cast<const char*>(text);
  }
  sqlite3_reset(st);
  // SQLITE_DONE means no such note: that succeeds with value empty, just as an empty note does.
  if (rc != SQLITE_ROW && rc != SQLITE_DONE) return sqlFail(rc, r.conn->db, f.name());
  return succeed();
}

}  // namespace qv::db
