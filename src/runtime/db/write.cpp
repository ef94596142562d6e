// Adding, changing and deleting records.
#include <algorithm>

#include "runtime/db/files.h"

namespace qv::db {

std::string keyLabel(const Layout& l, const KeyInfo& k) { return l.prefix + ":" + k.name; }

// 40 when the buffer's value of key k is held by a record other than the
// one at `ownPos` (0: every record counts); an optional key's blank value
// is held by nobody.
int keyHeldElsewhere(FileHandle& f, const Route& r, const KeyInfo& k, std::int64_t ownPos) {
  const Layout& l = f.layout();
  if (k.optional() && keyIsBlank(l, k, f.record())) return 0;
  // A key that lost entries would pass a value another record holds.
  if (int err = keyKnownWhole(f, int(&k - l.keys.data()))) return err;
  // The holder found through the key's entries, and whether the entry is
  // its row's: one that is not would refuse a number nobody holds.
  std::string sql = "SELECT " + entryIsRow(l, k) + " FROM " + entryRowsFrom(l, k, r.schema) + " WHERE ";
  for (std::size_t i = 0; i < k.parts.size(); ++i)
    sql += partExpr(l, k, i, true) + " = ?" + std::to_string(i + 1) + " AND ";
  sql += "qr.pos IS NOT ?" + std::to_string(k.parts.size() + 1) + " LIMIT 1";
  sqlite3_stmt* st = r.conn->prepare(sql);
  if (!st) return sqlFail(sqlite3_errcode(r.conn->db), r.conn->db, f.name());
  auto values = keyValues(l, k, f.record());
  for (std::size_t i = 0; i < values.size(); ++i) bindValue(st, int(i + 1), values[i]);
  sqlite3_bind_int64(st, int(values.size() + 1), ownPos);
  int rc = sqlite3_step(st);
  const bool held = rc == SQLITE_ROW && sqlite3_column_int(st, 0) != 0;
  sqlite3_reset(st);
  if (rc == SQLITE_ROW && !held) return fail(BadKeyFile, f.name());
  if (rc == SQLITE_ROW) return fail(DuplicateKey, f.name(), keyLabel(l, k));
  if (rc != SQLITE_DONE) return sqlFail(rc, r.conn->db, f.name());
  return 0;
}

// 40 when a unique key of the buffer is held by another record. With
// `changed` (a put), only keys with a changed part can have become duplicate.
int checkUnique(FileHandle& f, const Route& r, std::int64_t ownPos, const std::vector<int>* changed = nullptr) {
  const Layout& l = f.layout();
  for (auto& k : l.keys) {
    if (!k.unique()) continue;
    if (changed) {
      bool touched = false;
      for (auto& p : k.parts) touched = touched || std::find(changed->begin(), changed->end(), p.field) != changed->end();
      if (!touched) continue;
    }
    if (int err = keyHeldElsewhere(f, r, k, ownPos)) return err;
  }
  return 0;
}

void noteChange(FileHandle& f) {
  Database* db = stateOf(f).db.get();
  if (!db) return;
  const std::uint64_t before = db->changes++;
  // SQLite keeps every index in step with the rows it writes: a key found
  // whole before this process's write is whole after it.
  for (auto& [index, at] : db->keysCounted)
    if (at.changes == before) at.changes = db->changes;
}

Position positionOf(const FileHandle& f, std::int64_t pos, int key) {
  Position p;
  p.pos = pos;
  p.key = key;
  if (key >= 0) p.values = keyValues(f.layout(), f.layout().keys[std::size_t(key)], f.record());
  return p;
}

// Reads one row of a SELECT of TableSql::columns into the buffer.
void takeRow(FileHandle& f, sqlite3_stmt* st, int key) {
  readRecord(st, 2, f.layout(), f.record());
  stateOf(f).current = positionOf(f, sqlite3_column_int64(st, 0), key);
  // Reading goes on from the values as stored, not as the buffer holds them.
  std::vector<KeyValue> stored;
  if (key >= 0 && storedValues(st, f.layout(), f.layout().keys[std::size_t(key)], stored))
    stateOf(f).current.values = std::move(stored);
  stateOf(f).rowver = sqlite3_column_int64(st, 1);
  stateOf(f).forgetKept();
  stateOf(f).watched = stateOf(f).watchNext;
  stateOf(f).watchNext = false;
}

int readWait(const FileHandle& f) { return stateOf(f).busyWaitMs > kDefaultWaitMs ? stateOf(f).busyWaitMs : kDefaultWaitMs; }


int duplicate(FileHandle& f, const KeyDecl& key, const Position& own) {
  if (!f.isOpen()) return fail(NotOpen, f.name());
  const Layout& l = f.layout();
  int ki = l.keyIndex(key);
  if (ki < 0) return fail(RecordNotFound, f.name());
  Route r = routeOf(f);
  if (int err = keyHeldElsewhere(f, r, l.keys[std::size_t(ki)], own.pos)) return err;
  return succeed();
}

// ---- writing --------------------------------------------------------------------------

int add(FileHandle& f) {
  if (!f.isOpen()) return fail(NotOpen, f.name());
  int code;
  if (takeFault(FaultOp::Add, f.layout().label, f.name(), &code)) return fail(code, f.name());
  std::int64_t pos = 0;
  const bool unsaved = stateOf(f).addUnsaved && f.layout().keepsUnsaved;
  code = writeOp(f, [&](Route& r) {
    if (int err = checkUnique(f, r, 0)) return err;
    const TableSql& t = tableSql(f.layout(), r.schema);
    sqlite3_stmt* st = r.conn->prepare(unsaved ? t.insertUnsaved : t.insert);
    if (!st) return sqlFail(sqlite3_errcode(r.conn->db), r.conn->db, f.name());
    bindRecord(st, 1, f.layout(), f.record());
    int rc = sqlite3_step(st);
    sqlite3_reset(st);
    sqlite3_clear_bindings(st);
    if (rc != SQLITE_DONE) return sqlFail(rc, r.conn->db, f.name());
    pos = sqlite3_last_insert_rowid(r.conn->db);
    return 0;
  });
  if (code) return code;
  noteChange(f);
  stateOf(f).current = positionOf(f, pos, stateOf(f).key);
  stateOf(f).rowver = unsaved ? kUnsavedVersion : 0;
  stateOf(f).forgetKept();
  stateOf(f).watched = false;
  return succeed();
}

namespace {

// The fields of the buffer that differ from the record as stored: a put
// writes only those, so only the keys over them are touched.
int changedFields(FileHandle& f, const Route& r, std::int64_t pos, std::vector<int>& changed) {
  const Layout& l = f.layout();
  sqlite3_stmt* st = r.conn->prepare(tableSql(l, r.schema).byPos);
  if (!st) return sqlFail(sqlite3_errcode(r.conn->db), r.conn->db, f.name());
  sqlite3_bind_int64(st, 1, pos);
  int rc = sqlite3_step(st);
  if (rc == SQLITE_ROW)
    for (std::size_t i = 0; i < l.fields.size(); ++i)
      if (!sameAsStored(st, 2 + int(i), l.fields[i], f.record())) changed.push_back(int(i));
  sqlite3_reset(st);
  if (rc == SQLITE_DONE) return fail(stateOf(f).watched ? ChangedByOther : RecordNotFound, f.name());
  return rc == SQLITE_ROW ? 0 : sqlFail(rc, r.conn->db, f.name());
}

// The UPDATE of a put that sets the `changed` fields, made once per
// connection for each such set.
sqlite3_stmt* updateStatement(Conn& c, const Layout& l, const std::string& schema, const std::vector<int>& changed,
                              bool watched) {
  const TableSql& t = tableSql(l, schema);
  Conn::LastUpdate& last = c.lastUpdate;
  if (last.st && last.table == &t && last.watched == watched && last.changed == changed) return last.st;
  auto key = std::make_tuple(static_cast<const void*>(&t), watched, changed);
  auto it = c.updates.find(key);
  if (it != c.updates.end()) {
    last = {&t, watched, changed, it->second};
    return it->second;
  }
  std::string s = "UPDATE " + t.table + " SET ";
  int n = 1;
  for (int fi : changed) s += quoteName(l.fields[std::size_t(fi)].name) + " = ?" + std::to_string(n++) + ", ";
  s += "rowver = rowver + 1 WHERE pos = ?" + std::to_string(n);
  if (watched) s += " AND rowver = ?" + std::to_string(n + 1);
  sqlite3_stmt* st = nullptr;
  if (sqlite3_prepare_v3(c.db, s.c_str(), int(s.size()), SQLITE_PREPARE_PERSISTENT, &st, nullptr) != SQLITE_OK)
    return nullptr;
  c.updates.emplace(std::move(key), st);
  last = {&t, watched, changed, st};
  return st;
}

}  // namespace

int put(FileHandle& f) {
  if (!f.isOpen()) return fail(NotOpen, f.name());
  HandleState& hs = stateOf(f);
  if (hs.current.empty()) return fail(NoRecord, f.name());
  int code;
  if (takeFault(FaultOp::Put, f.layout().label, f.name(), &code)) return fail(code, f.name());
  const std::int64_t pos = hs.current.pos;
  const bool watched = hs.watched;
  // The row as the buffer was read serves when the handle still names it:
  // a watched put writes only where the file still holds that version, and
  // a record read in part has nothing else to go by.
  const bool fromKept = hs.keptPos == pos && hs.keptRowver == hs.rowver && (watched || hs.partial);
  if (hs.partial && !fromKept) return fail(NoRecord, f.name());
  const Layout& l = f.layout();
  code = writeOp(f, [&](Route& r) {
    std::vector<int> changed;
    if (fromKept)
      changedFromKept(hs.kept.data(), l, f.record(), changed, hs.partial ? &hs.keptFields : nullptr);
    else if (int err = changedFields(f, r, pos, changed))
      return err;
    if (int err = checkUnique(f, r, pos, &changed)) return err;
    sqlite3_stmt* st = updateStatement(*r.conn, l, r.schema, changed, watched);
    if (!st) return sqlFail(sqlite3_errcode(r.conn->db), r.conn->db, f.name());
    int n = 1;
    for (int fi : changed) bindField(st, n++, l.fields[std::size_t(fi)], f.record());
    sqlite3_bind_int64(st, n, pos);
    if (watched) sqlite3_bind_int64(st, n + 1, hs.rowver);
    int rc = sqlite3_step(st);
    sqlite3_reset(st);
    sqlite3_clear_bindings(st);
    if (rc != SQLITE_DONE) return sqlFail(rc, r.conn->db, f.name());
    if (sqlite3_changes(r.conn->db) == 0) return fail(watched ? ChangedByOther : RecordNotFound, f.name());
    return 0;
  });
  if (code) return code;
  noteChange(f);
  ++hs.rowver;
  // As positionOf, into the position's own values (a pass puts record after record).
  if (hs.current.key >= 0) keyValuesInto(l, l.keys[std::size_t(hs.current.key)], f.record(), hs.current.values);
  else hs.current.values.clear();
  // The row is now the buffer as written (of a record read in part, the
  // fields read: the others are still the file's own).
  hs.kept.clear();
  keepBuffer(l, f.record(), hs.kept, hs.partial ? &hs.keptFields : nullptr);
  hs.keptPos = pos;
  hs.keptRowver = hs.rowver;
  return succeed();
}

int erase(FileHandle& f) {
  if (!f.isOpen()) return fail(NotOpen, f.name());
  if (stateOf(f).current.empty()) return fail(NoRecord, f.name());
  int code;
  if (takeFault(FaultOp::Delete, f.layout().label, f.name(), &code)) return fail(code, f.name());
  const std::int64_t pos = stateOf(f).current.pos;
  code = writeOp(f, [&](Route& r) {
    sqlite3_stmt* st = r.conn->prepare(tableSql(f.layout(), r.schema).erase);
    if (!st) return sqlFail(sqlite3_errcode(r.conn->db), r.conn->db, f.name());
    sqlite3_bind_int64(st, 1, pos);
    int rc = sqlite3_step(st);
    sqlite3_reset(st);
    if (rc != SQLITE_DONE) return sqlFail(rc, r.conn->db, f.name());
    if (sqlite3_changes(r.conn->db) == 0) return fail(RecordNotFound, f.name());
    return 0;
  });
  if (code) return code;
  noteChange(f);
  stateOf(f).current = {};
  stateOf(f).forgetKept();
  stateOf(f).watched = false;
  return succeed();
}

void markUnsaved(FileHandle& f, bool unsaved) { stateOf(f).addUnsaved = unsaved; }

int keepSideIndexes(FileHandle& f) {
  if (!f.isOpen()) return fail(NotOpen, f.name());
  const Layout& l = f.layout();
  Route r = routeOf(f);
  sqlite3_stmt* st = r.conn->prepare("SELECT count(*) FROM " + quoteName(r.schema) +
                                     ".sqlite_master WHERE type = 'index' AND name IN (?1, ?2)");
  if (!st) return sqlFail(sqlite3_errcode(r.conn->db), r.conn->db, f.name());
  const std::string rows = rowsIndexName(l);
  sqlite3_bind_text(st, 1, l.unsavedIndex.c_str(), -1, SQLITE_TRANSIENT);
  sqlite3_bind_text(st, 2, rows.c_str(), -1, SQLITE_TRANSIENT);
  int rc = stepRead(st, readWait(f));
  const bool held = rc == SQLITE_ROW && sqlite3_column_int64(st, 0) == std::int64_t(sideIndexSql(l, "main").size());
  sqlite3_reset(st);
  if (rc != SQLITE_ROW) return sqlFail(rc, r.conn->db, f.name());
  if (held) return succeed();
  const int code = writeOp(f, [&](Route& w) {
    for (const std::string& side : sideIndexSql(l, w.schema))
      if (const int made = w.conn->execOne(side); made != SQLITE_OK) return sqlFail(made, w.conn->db, f.name());
    return 0;
  });
  return code ? code : succeed();
}

int eraseUnsaved(FileHandle& f, const std::function<void()>& erased) {
  if (!f.isOpen()) return fail(NotOpen, f.name());
  const Layout& l = f.layout();
  if (l.savedRows.empty()) return succeed();
  // A file made before the layer's own indexes gets them here, once: a
  // start alone in the folder, which reads the whole table for this look
  // anyway; from then on the look reads the unsaved rows' index alone.
  // Where they cannot be made, the look reads the table as before.
  keepSideIndexes(f);
  std::vector<std::int64_t> marked;
  Route r = routeOf(f);
  sqlite3_stmt* st = r.conn->prepare("SELECT pos FROM " + tableSql(l, r.schema).table + " WHERE " + l.unsavedRows);
  if (!st) return sqlFail(sqlite3_errcode(r.conn->db), r.conn->db, f.name());
  int rc;
  while ((rc = stepRead(st, readWait(f))) == SQLITE_ROW) marked.push_back(sqlite3_column_int64(st, 0));
  sqlite3_reset(st);
  if (rc != SQLITE_DONE) return sqlFail(rc, r.conn->db, f.name());
  std::sort(marked.begin(), marked.end());
  // Each record is read whole before it goes, so that the caller can name
  // it; one saved meanwhile stays.
  const std::string drop = tableSql(l, r.schema).erase + " AND " + l.unsavedRows;
  for (std::int64_t pos : marked) {
    Position p;
    p.pos = pos;
    int code = reget(f, p);
    if (code == RecordNotFound) continue;
    if (code != NoError) return code;
    std::int64_t gone = 0;
    code = writeOp(f, [&](Route& w) {
      sqlite3_stmt* del = w.conn->prepare(drop);
      if (!del) return sqlFail(sqlite3_errcode(w.conn->db), w.conn->db, f.name());
      sqlite3_bind_int64(del, 1, pos);
      const int step = sqlite3_step(del);
      sqlite3_reset(del);
      if (step != SQLITE_DONE) return sqlFail(step, w.conn->db, f.name());
      gone = sqlite3_changes(w.conn->db);
      return 0;
    });
    if (code) return code;
    if (gone == 0) continue;
    noteChange(f);
    stateOf(f).current = {};
    stateOf(f).forgetKept();
    if (erased) erased();
  }
  return succeed();
}

}  // namespace qv::db
