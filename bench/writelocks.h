// How long the data files' write locks are held in a run: from the end of
// each BEGIN IMMEDIATE to the end of the COMMIT or ROLLBACK that gives the
// lock up, on every SQLite connection the process opens after watchWriteLocks
// (the record layer's own and a raw side's alike). What another station may
// wait for the file is the longest of these holds.
#pragma once
#include <sqlite3.h>

#include <chrono>
#include <cstring>
#include <map>

namespace qv::bench {

struct WriteLocks {
  std::map<sqlite3*, std::chrono::steady_clock::time_point> since;
  double longestMs = 0;
  double longestCommitMs = 0;                        // the COMMIT's own time in the longest hold
  std::chrono::steady_clock::time_point longestEnd;  // when the longest hold ended
  long holds = 0;
};

inline WriteLocks& writeLocks() {
  static WriteLocks w;
  return w;
}

inline int traceWriteLock(unsigned, void*, void* p, void* x) {
  auto* st = static_cast<sqlite3_stmt*>(p);
  const char* sql = sqlite3_sql(st);
  if (!sql) return 0;
  sqlite3* c = sqlite3_db_handle(st);
  WriteLocks& w = writeLocks();
  const auto now = std::chrono::steady_clock::now();
  if (std::strncmp(sql, "BEGIN IMMEDIATE", 15) == 0) {
    if (!sqlite3_get_autocommit(c)) w.since[c] = now;
  } else if (std::strncmp(sql, "COMMIT", 6) == 0 || std::strncmp(sql, "ROLLBACK", 8) == 0) {
    auto it = w.since.find(c);
    if (it != w.since.end() && sqlite3_get_autocommit(c)) {
      const double ms = std::chrono::duration<double, std::milli>(now - it->second).count();
      if (ms > w.longestMs) {
        w.longestMs = ms;
        w.longestCommitMs = double(*static_cast<sqlite3_int64*>(x)) / 1e6;
        w.longestEnd = now;
      }
      ++w.holds;
      w.since.erase(it);
    }
  }
  return 0;
}

inline int watchConnection(sqlite3* c, const char**, const struct sqlite3_api_routines*) {
  sqlite3_trace_v2(c, SQLITE_TRACE_PROFILE, traceWriteLock, nullptr);
  return SQLITE_OK;
}

// Call before the first connection is opened.
inline void watchWriteLocks() {
  static bool done = false;
  if (done) return;
  done = true;
  sqlite3_auto_extension(reinterpret_cast<void (*)()>(watchConnection));
}

// The longest hold since the last call, and how many there were, how long
// that hold's commit took and when it ended.
inline double takeLongestWriteLockMs(long* holds = nullptr, double* commitMs = nullptr,
                                     std::chrono::steady_clock::time_point* ended = nullptr) {
  WriteLocks& w = writeLocks();
  const double ms = w.longestMs;
  if (holds) *holds = w.holds;
  if (commitMs) *commitMs = w.longestCommitMs;
  if (ended) *ended = w.longestEnd;
  w.longestMs = w.longestCommitMs = 0;
  w.holds = 0;
  return ms;
}

}  // namespace qv::bench
