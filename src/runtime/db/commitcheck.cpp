// What a commit checks before it writes a page: that this station still
// holds its place in the folder (base/presence.h) and that no other program
// changed a file of the transaction under it. A copy over a file takes no
// lock: its bytes land whatever the transaction holds, and a commit would
// then write the transaction's pages over the copy, leaving neither file.
#include <sys/stat.h>

#include "runtime/base/presence.h"
#include "runtime/db/files.h"

namespace qv::db {

namespace {

// The file as the connection's own descriptor sees it: its size and the
// header's change counter, read from the file itself (SQLite's cache may
// hold an older page 1).
DiskMark markOf(sqlite3* db, const std::string& schema, const std::string& path) {
  DiskMark m;
  m.id = fileId(path);
  sqlite3_file* file = nullptr;
  if (sqlite3_file_control(db, schema.c_str(), SQLITE_FCNTL_FILE_POINTER, &file) != SQLITE_OK || !file ||
      !file->pMethods)
    return m;
  sqlite3_int64 size = -1;
  if (file->pMethods->xFileSize(file, &size) == SQLITE_OK) m.size = size;
  unsigned char b[4] = {};
  if (file->pMethods->xRead(file, b, 4, 24) == SQLITE_OK)
    m.counter = std::int64_t(b[0]) << 24 | std::int64_t(b[1]) << 16 | std::int64_t(b[2]) << 8 | std::int64_t(b[3]);
  return m;
}

}  // namespace

std::vector<DiskMark> noteDisk(sqlite3* db, const std::vector<std::pair<std::string, std::string>>& schemaPaths) {
  std::vector<DiskMark> out;
  for (const auto& [schema, path] : schemaPaths) out.push_back(markOf(db, schema, path));
  return out;
}

int refusedAtCommit(sqlite3* db, const std::vector<std::pair<std::string, std::string>>& schemaPaths,
                    const std::vector<DiskMark>& noted, const std::string& file) {
  if (const std::string why = base::writeRefusal(); !why.empty()) return refusedForLocks(file, why);
  for (std::size_t i = 0; i < schemaPaths.size() && i < noted.size(); ++i) {
    if (markOf(db, schemaPaths[i].first, schemaPaths[i].second) == noted[i]) continue;
    const std::string& path = schemaPaths[i].second;
    const std::string name = path.substr(path.rfind('/') + 1);
    return fail(FileSystemError, name, {}, kReplacedWhileOpen,
                name + " was replaced by another program during the run: the last step was not written");
  }
  return 0;
}

}  // namespace qv::db
