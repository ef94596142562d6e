// The process-wide connections of data files and of transactions over
// several files.
#include <sys/stat.h>

#include <ctime>

#include "runtime/db/files.h"

namespace qv::db {

std::string& folderRef() {
  static auto* f = new std::string;
  return *f;
}

void blockingPause(int ms) {
  timespec ts{0, long(ms) * 1000000L};
  nanosleep(&ts, nullptr);
}

std::map<std::string, std::weak_ptr<Database>>& registry() {
  // Never destroyed: a process-wide file may still close at exit.
  static auto* r = new std::map<std::string, std::weak_ptr<Database>>;
  return *r;
}

FileId fileId(const std::string& path) {
  struct stat st;
  if (::stat(path.c_str(), &st) != 0) return {};
  return {st.st_dev, st.st_ino};
}

std::map<std::string, std::unique_ptr<TxnConn>>& txnCache() {
  static auto* c = new std::map<std::string, std::unique_ptr<TxnConn>>;
  return *c;
}

void evictPath(const std::string& path) {
  auto& c = txnCache();
  for (auto it = c.begin(); it != c.end();) {
    bool uses = false;
    for (auto& p : it->second->paths) uses = uses || p == path;
    // The running transaction's connection stays; it is checked before its next use.
    it = uses && &it->second->conn != txnConn() ? c.erase(it) : std::next(it);
  }
}

int openConnection(const std::string& path, bool createIt, sqlite3** out) {
  int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX | (createIt ? SQLITE_OPEN_CREATE : 0);
  int rc = sqlite3_open_v2(path.c_str(), out, flags, nullptr);
  if (rc != SQLITE_OK) return rc;
  sqlite3_extended_result_codes(*out, 1);
  return SQLITE_OK;
}

// Runs a statement that needs a read lock, yielding while the file is busy.
int execWaiting(Conn& c, const std::string& sql, int waitMs) {
  int waited = 0;
  for (;;) {
    int rc = c.exec(sql);
    if ((rc & 0xff) != SQLITE_BUSY && (rc & 0xff) != SQLITE_LOCKED) return rc;
    if (waited >= waitMs) return rc;
    pauseForBusy(20);
    waited += 20;
  }
}

int setPragmas(Conn& c, int waitMs) {
  int rc = execWaiting(c, "PRAGMA journal_mode=DELETE", waitMs);
  if (rc == SQLITE_OK) rc = c.exec("PRAGMA synchronous=FULL");
  return rc;
}

}  // namespace qv::db
