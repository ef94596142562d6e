// The raw side of a benchmark: a data file read through SQLite's own API,
// as a program without the record layer would read it: opened read-only
// without a mutex, through SQLite's own file layer, on SQLite's own page
// cache and settings (none of the record layer's), each statement prepared
// once and kept.
#pragma once
#include <sqlite3.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/db/file.h"
#include "runtime/db/internal.h"

namespace qv::bench {

// SQLite's own file layer: the program puts its gate in front of SQLite's
// files as the default, and a raw side opens its files past it (in a
// process of its own the gate is gone altogether: bench/rawprocess.h).
inline constexpr const char* kPlainVfs = "unix";

// For a raw side that changes much of a file in one transaction: a page
// cache large enough (64 MiB) for every page it changes, so that none spills
// into the file before the commit. SQLite's own 2 MB would spill; this is
// the faster setting for such a side.
inline void cacheForBulkWrite(sqlite3* c) {
  sqlite3_exec(c, "PRAGMA cache_size=-65536", nullptr, nullptr, nullptr);
}

// For a raw side that reads a whole file in a key's order (a list): the
// same cache, which holds every page of a file of up to 64 MiB, so that the
// rows the index finds across the table are read once. SQLite's own 2 MB
// reads the table's pages again and again; this is the fastest setting
// there (faster than mapping the file, measured at 100,000 members).
inline void cacheForSweep(sqlite3* c) { cacheForBulkWrite(c); }

class RawFile {
 public:
  // The data file of record type R in the data folder.
  template <class R>
  static RawFile of() {
    return RawFile(db::findInFolder(db::layoutOf<R>().diskName));
  }
  explicit RawFile(const std::string& path) {
    if (sqlite3_open_v2(path.c_str(), &db_, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX, kPlainVfs) != SQLITE_OK)
      die(path);
  }
  RawFile(RawFile&& o) noexcept : db_(o.db_), kept_(std::move(o.kept_)) { o.db_ = nullptr; }
  RawFile(const RawFile&) = delete;
  RawFile& operator=(const RawFile&) = delete;
  ~RawFile() {
    for (sqlite3_stmt* st : kept_) sqlite3_finalize(st);
    if (db_) sqlite3_close(db_);
  }
  sqlite3* handle() { return db_; }
  // A statement kept until the file closes; the benchmark stops on SQL that
  // does not compile, as no figure would then mean anything.
  sqlite3_stmt* prepare(const std::string& sql) {
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v3(db_, sql.c_str(), -1, SQLITE_PREPARE_PERSISTENT, &st, nullptr) != SQLITE_OK) die(sql);
    kept_.push_back(st);
    return st;
  }

 private:
  void die(const std::string& what) {
    std::fprintf(stderr, "%s: %s\n", what.c_str(), db_ ? sqlite3_errmsg(db_) : "no database");
    std::abort();
  }
  sqlite3* db_ = nullptr;
  std::vector<sqlite3_stmt*> kept_;
};

inline std::string_view columnText(sqlite3_stmt* st, int col) {
  const unsigned char* t = sqlite3_column_text(st, col);
  return t ? std::string_view(reinterpret_cast<const char*>(t), std::size_t(sqlite3_column_bytes(st, col)))
           : std::string_view();
}

// A column read into a record's field with SQLite's own calls, as a program
// without the record layer fills its struct: the number or the text
// assigned straight to the member (the stored text is already as the field
// holds it).
inline void columnInto(sqlite3_stmt* st, int col, const db::FieldInfo& f, void* record) {
  char* p = static_cast<char*>(record) + f.offset;
  switch (f.kind) {
    case db::FieldKind::UInt8: *reinterpret_cast<std::uint8_t*>(p) = std::uint8_t(sqlite3_column_int(st, col)); break;
    case db::FieldKind::Int16: *reinterpret_cast<std::int16_t*>(p) = std::int16_t(sqlite3_column_int(st, col)); break;
    case db::FieldKind::Int32: *reinterpret_cast<std::int32_t*>(p) = sqlite3_column_int(st, col); break;
    case db::FieldKind::Decimal:
      *const_cast<base::Decimal*>(f.decimal(p)) = base::Decimal::fromUnits(sqlite3_column_int64(st, col), f.places);
      break;
    default: const_cast<std::string*>(f.text(p))->assign(columnText(st, col)); break;
  }
}

// The condition of a key's index ("(LastName<>'' OR FirstName<>'')"), which
// the layer repeats in every query on the key; "1" for a key with none.
template <class R>
std::string keyCondition(const db::KeyDecl& key) {
  const db::Layout& l = db::layoutOf<R>();
  const db::KeyInfo& k = l.keys[std::size_t(l.keyIndex(key))];
  return k.optional() && !k.predicate.empty() ? k.predicate : "1";
}

}  // namespace qv::bench
