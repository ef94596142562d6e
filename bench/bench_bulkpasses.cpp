// The bulk member passes as the menu runs them (their questions answered in
// advance): step 3 of the rollover (every active member made inactive, with
// its safety copy), the monthly run, make every member active, the mass type
// update of every inactive member (with its safety copy) and the removal of
// every fee override; each at 10,000 and 100,000 members beside raw sides on
// SQLite's C API that a plain program would be: the same safety copy, the
// counts the pass reports in one SELECT, the change as one UPDATE over the
// members that change, and the audit record added with a commit of its own
// as the pass adds it; and a second raw side that keeps a waiting station's
// bound (Raw::change).
//
// Each pass runs in turns with its raw sides within one benchmark
// (BM_*InTurns: pass, raw, raw keeping the bound, pass ...), so that the
// load of a shared machine weighs on all alike; "ratio keeps bound" is the
// median pass over the median raw side that keeps the bound, the figure to
// watch (target: within 1.5 quiet and under busy loops, 2 under a disk
// writer), "ratio" the pass over the one-statement side (reported only).
//
// Beside every turn, a second station (a process of its own,
// bench/station.h) writes one member the pass leaves as it is every 50 ms
// through the record layer: "station waited ms" is the longest any of its
// writes waited (its own hold taken away; target: under 300 ms plus a
// commit of its own), "station write ms" the longest write whole, "station
// writes" how many it made in the turns, and "station over" the turns in
// which it waited 300 ms or more, "station over a stalled sync" those in
// which a write waited longer than 300 ms plus the slowest one-row commit
// the probe below made meanwhile (the station's own commit as the disk then
// was); the same for the raw sides ("raw station ...", "raw keeps bound
// station ..."). With QV_BENCH_NO_STATION set, the pass and the
// one-statement side run alone; with QV_BENCH_LONG_WAITS set, each wait
// of 300 ms or more is told with the holds around it; QV_BENCH_TURNS sets
// the turns of each side (9 unless given).
//
// "lock ms" is the longest time the run held a file's write lock (from
// BEGIN IMMEDIATE to the end of its COMMIT): what another station may have
// waited for the member file. The raw side holds it for the whole pass.
// A hold ends with a disk sync, which on a loaded disk takes what the disk
// takes: after each pass turn a one-row transaction is committed, synced
// as the program syncs, on a file of its own in the same folder ("sync
// ms": the median of those commits), and all through the run another
// thread commits one such transaction every tenth of a second on a file
// of its own (a disk that stalls now and then stalls these too). "holds
// over" counts the pass turns whose longest hold passed 300 ms plus the
// longer of the commit after the turn and the slowest of the thread's
// that were under way while the hold committed ("probe ms": that one for
// the run's longest hold); "over a quiet sync" counts those whose hold
// passed 300 ms plus the commit after the turn alone.
//
// Data: the members made once per size in a folder of their own (QV_BENCH_DIR,
// default /tmp), with the rollback journal and full sync the program uses.
// Before every iteration the members are put back as they were made, outside
// the timing: a quarter inactive, a third with an override, one in twenty
// set to keep its status.
#include <benchmark/benchmark.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <sqlite3.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <functional>
#include <limits>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "benchdata.h"
#include "common/globals.h"
#include "common/runtime_setup.h"
#include "data/control.h"
#include "data/members.h"
#include "rawsqlite.h"
#include "runtime/base/date.h"
#include "runtime/db/file.h"
#include "runtime/db/files.h"
#include "runtime/db/internal.h"
#include "runtime/fiber/thread.h"
#include "runtime/ui/driver.h"
#include "station.h"
#include "subscriptions/bulkpasses.h"
#include "subscriptions/masstype.h"
#include "subscriptions/rollover.h"
#include "syncprobe.h"
#include "turns.h"
#include "writelocks.h"

// The record layer traces its own connections' statements (to bound how
// long one runs), which takes the place of the trace the write locks are
// timed by (bench/writelocks.h): here every connection of this program
// keeps both, the layer's called as it asked and the write locks' beside;
// one that asks for no trace at all (the sync probe's) keeps neither.
namespace tracebeside {

using Callback = int (*)(unsigned, void*, void*, void*);
struct Trace {
  unsigned mask = 0;
  Callback call = nullptr;
  void* context = nullptr;
};
struct Traces {
  std::mutex m;
  std::map<sqlite3*, Trace> layer;  // the trace the program asked for
  std::map<sqlite3*, bool> locks;   // the write locks' trace is on
};
// Kept past the program's end: connections close as their statics go.
Traces& traces() {
  static Traces* t = new Traces;
  return *t;
}

sqlite3* connectionOf(unsigned what, void* p) {
  return what == SQLITE_TRACE_CLOSE ? static_cast<sqlite3*>(p) : sqlite3_db_handle(static_cast<sqlite3_stmt*>(p));
}

// Every hold of this process's data files in the turn (its begin, its
// COMMIT's start and end), to be set beside a station's long waits
// (QV_BENCH_LONG_WAITS, below).
struct Hold {
  std::chrono::steady_clock::time_point begun, committing, ended;
};
std::mutex holdsM;
std::vector<Hold> holds;
std::map<sqlite3*, std::chrono::steady_clock::time_point> holdSince;
void keepHold(void* p, void* x) {
  auto* st = static_cast<sqlite3_stmt*>(p);
  const char* sql = sqlite3_sql(st);
  if (!sql) return;
  sqlite3* c = sqlite3_db_handle(st);
  const auto now = std::chrono::steady_clock::now();
  std::lock_guard<std::mutex> hold(holdsM);
  if (std::strncmp(sql, "BEGIN IMMEDIATE", 15) == 0) {
    if (!sqlite3_get_autocommit(c)) holdSince[c] = now;
  } else if (std::strncmp(sql, "COMMIT", 6) == 0 || std::strncmp(sql, "ROLLBACK", 8) == 0) {
    auto it = holdSince.find(c);
    if (it != holdSince.end() && sqlite3_get_autocommit(c)) {
      holds.push_back({it->second, now - std::chrono::nanoseconds(*static_cast<sqlite3_int64*>(x)), now});
      holdSince.erase(it);
    }
  }
}

int both(unsigned what, void*, void* p, void* x) {
  sqlite3* c = connectionOf(what, p);
  Trace layer;
  bool locks = false;
  {
    Traces& t = traces();
    std::lock_guard<std::mutex> hold(t.m);
    if (auto it = t.layer.find(c); it != t.layer.end()) layer = it->second;
    locks = t.locks.count(c) > 0;
    if (what == SQLITE_TRACE_CLOSE) {
      t.layer.erase(c);
      t.locks.erase(c);
    }
  }
  if (locks && what == SQLITE_TRACE_PROFILE) {
    qv::bench::traceWriteLock(what, nullptr, p, x);
    keepHold(p, x);
  }
  if (layer.call && (layer.mask & what)) layer.call(what, layer.context, p, x);
  return 0;
}

}  // namespace tracebeside

extern "C" int sqlite3_trace_v2(sqlite3* c, unsigned mask, tracebeside::Callback call, void* context) {
  using Real = int (*)(sqlite3*, unsigned, tracebeside::Callback, void*);
  static const Real real = reinterpret_cast<Real>(::dlsym(RTLD_NEXT, "sqlite3_trace_v2"));
  tracebeside::Traces& t = tracebeside::traces();
  unsigned all = 0;
  {
    std::lock_guard<std::mutex> hold(t.m);
    if (call == qv::bench::traceWriteLock) {
      if (mask) t.locks[c] = true;
      else t.locks.erase(c);
    } else if (mask && call) {
      t.layer[c] = {mask, call, context};
    } else {
      // No trace at all (the sync probe's connection, whose commits are
      // nobody's hold).
      t.layer.erase(c);
      t.locks.erase(c);
    }
    if (t.locks.count(c)) all |= SQLITE_TRACE_PROFILE;
    if (auto it = t.layer.find(c); it != t.layer.end()) all |= it->second.mask;
  }
  return real(c, all | SQLITE_TRACE_CLOSE, tracebeside::both, nullptr);
}

namespace {

using namespace qv;

constexpr int kMonth = 3;
// The state every iteration starts from.
constexpr const char* kReset =
    "UPDATE {t} SET Active = (MemberID % 4 <> 0), MemberType = 'A', SPAREBYTE1 = (MemberID % 20 = 0), "
    "SubOverride = CASE WHEN MemberID % 3 = 0 THEN 1250 ELSE 0 END";

// The members of this size in a folder of their own, made on first use.
void useMembers(int members) {
  static bool hooks = false;
  if (!hooks) {
    hooks = true;
    bench::watchWriteLocks();
    InstallRuntimeHooks();
    GLO.UserID = "BENCH";
  }
  const std::string dir = bench::benchFolder("bulkpasses") + "/m" + std::to_string(members);
  const bool made = std::filesystem::exists(dir);
  std::filesystem::create_directories(dir);
  db::releaseIdleConnections();
  db::setDataFolder(dir);
  if (made) return;
  bench::makeMembers(members, [](Members2& m, const bench::SampleMember& s) {
    m.DateJoin = base::makeDate(1 + s.memberId % 12, 1 + s.memberId % 28, 2000 + s.memberId % 20);
  });
  db::File<LOG> log;
  db::create(log);
}

class Raw {
 public:
  Raw() {
    table_ = db::tableSql(db::layoutOf<Members2>(), "main").table;
    open();
  }
  ~Raw() { sqlite3_close(conn_); }

  // The side starts as the pass does: the reset and the counts before a
  // turn leave every page of the file in this connection's own cache,
  // while the program's connection finds the file changed and reads its
  // pages again (from the system's file cache, as this one now must).
  void coldCache() {
    sqlite3_close(conn_);
    open();
  }
  sqlite3* conn() { return conn_; }
  const std::string& table() const { return table_; }

  // The change over the members it makes as a plain program makes it: one
  // UPDATE over the members that change, in one transaction (nobody else
  // writes meanwhile); or, keeping a waiting station's bound, one UPDATE a
  // range of ids sized to about 10 ms at the rate of the ranges before it,
  // a look at the member file's Waiting byte between two ranges, and a
  // commit only once a station has waited as long as its bound lets it
  // (its wait counted from the last look that found nobody waiting, with
  // the last commit's time), then a real hand-over: the file left until
  // the station let in has ended its write (its Turn byte), and begun
  // again. The count of members changed.
  std::int64_t change(const std::string& set, const std::string& where) {
    if (!keepBound_) {
      const std::string u = "UPDATE " + table_ + " SET " + set + ", rowver = rowver + 1 WHERE " + where;
      if (sqlite3_exec(conn_, u.c_str(), nullptr, nullptr, nullptr) != SQLITE_OK) return -1;
      return sqlite3_changes64(conn_);
    }
    return changeInRanges(set, where);
  }
  void keepBound() { keepBound_ = true; }
  long letInCommits() const { return letInCommits_; }

  void reset() {
    std::string s = kReset;
    s.replace(s.find("{t}"), 3, table_);
    sqlite3_exec(conn_, s.c_str(), nullptr, nullptr, nullptr);
  }

  // One statement over the whole file, as a plain program counts what it
  // reports: its first column.
  std::int64_t select(const std::string& columns) {
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(conn_, ("SELECT " + columns + " FROM " + table_).c_str(), -1, &st, nullptr);
    const std::int64_t n = sqlite3_step(st) == SQLITE_ROW ? sqlite3_column_int64(st, 0) : -1;
    sqlite3_finalize(st);
    return n;
  }

  // The safety copy as the layer takes it: the file's bytes copied under
  // its read lock into a new file beside the copy, its change counter moved
  // on, and once the read lock has ended synced, renamed over the old copy,
  // and the folder synced.
  void copyTo(const char* name) {
    const std::string target = db::findInFolder(name), making = target + "-making";
    sqlite3_exec(conn_, "BEGIN; SELECT count(*) FROM sqlite_master;", nullptr, nullptr, nullptr);
    const int in = ::open(sqlite3_db_filename(conn_, "main"), O_RDONLY | O_CLOEXEC);
    const int out = ::open(making.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    while (::copy_file_range(in, nullptr, out, nullptr, std::size_t(1) << 30, 0) > 0) {
    }
    unsigned char h[4];
    if (::pread(out, h, 4, 24) == 4) {
      const std::uint32_t c =
          (std::uint32_t(h[0]) << 24 | std::uint32_t(h[1]) << 16 | std::uint32_t(h[2]) << 8 | h[3]) + 1;
      for (int i = 0; i < 4; ++i) h[i] = static_cast<unsigned char>(c >> (24 - 8 * i));
      ::pwrite(out, h, 4, 24);
      ::pwrite(out, h, 4, 92);
    }
    ::close(in);
    sqlite3_exec(conn_, "COMMIT", nullptr, nullptr, nullptr);
    ::fsync(out);
    ::close(out);
    ::unlink((target + "-journal").c_str());
    ::rename(making.c_str(), target.c_str());
    const int dir = ::open(std::filesystem::path(target).parent_path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ::fsync(dir);
    ::close(dir);
  }

  // The audit record, in a commit of its own.
  void audit(const char* what) {
    sqlite3* c = nullptr;
    sqlite3_open_v2(db::findInFolder("log.tps").c_str(), &c, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr);
    sqlite3_exec(c, "PRAGMA journal_mode=DELETE; PRAGMA synchronous=FULL;", nullptr, nullptr, nullptr);
    const std::string s = "INSERT INTO " + db::tableSql(db::layoutOf<LOG>(), "main").table +
                          " (rowver, USERID, CLOSEOK, WARNINGSTRG) VALUES (1, 'BENCH', 'n/a', '" + what + "')";
    sqlite3_exec(c, s.c_str(), nullptr, nullptr, nullptr);
    sqlite3_close(c);
  }

  std::int64_t count(const std::string& where) {
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(conn_, ("SELECT count(*) FROM " + table_ + " WHERE " + where).c_str(), -1, &st, nullptr);
    const std::int64_t n = sqlite3_step(st) == SQLITE_ROW ? sqlite3_column_int64(st, 0) : -1;
    sqlite3_finalize(st);
    return n;
  }

 private:
  void open() {
    sqlite3_open_v2(db::findInFolder(db::layoutOf<Members2>().diskName).c_str(), &conn_,
                    SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr);
    sqlite3_exec(conn_, "PRAGMA journal_mode=DELETE; PRAGMA synchronous=FULL;", nullptr, nullptr, nullptr);
    bench::cacheForBulkWrite(conn_);
    // A file another station holds is tried again every millisecond.
    sqlite3_busy_handler(
        conn_,
        [](void*, int tries) {
          if (tries >= 20000) return 0;
          std::this_thread::sleep_for(std::chrono::milliseconds(1));
          return 1;
        },
        nullptr);
  }

  std::int64_t changeInRanges(const std::string& set, const std::string& where) {
    using Clock = std::chrono::steady_clock;
    const int lockFd = db::openLockFile(db::findInFolder(db::layoutOf<Members2>().diskName));
    sqlite3_stmt* bounds = nullptr;
    sqlite3_stmt* update = nullptr;
    sqlite3_prepare_v2(conn_, ("SELECT min(pos), max(pos) FROM " + table_).c_str(), -1, &bounds, nullptr);
    const std::string u = "UPDATE " + table_ + " SET " + set + ", rowver = rowver + 1 WHERE pos > ?1 AND pos <= ?2 AND (" +
                          where + ")";
    sqlite3_prepare_v2(conn_, u.c_str(), -1, &update, nullptr);
    std::int64_t at = 0, last = 0, written = 0;
    if (sqlite3_step(bounds) == SQLITE_ROW) {
      at = std::max<std::int64_t>(sqlite3_column_int64(bounds, 0) - 1, 0);
      last = sqlite3_column_int64(bounds, 1);
    }
    sqlite3_finalize(bounds);
    sqlite3_exec(conn_, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
    Clock::time_point quiet = Clock::now();
    Clock::time_point seen{};  // a station was first seen waiting, counted from the look before
    bool waiting = false;
    double lastCommitMs = 0, perMs = 0;
    std::int64_t span = kFirstRange;
    while (at < last) {
      const std::int64_t upTo = std::min(at + span, last);
      const Clock::time_point t0 = Clock::now();
      sqlite3_bind_int64(update, 1, at);
      sqlite3_bind_int64(update, 2, upTo);
      if (sqlite3_step(update) == SQLITE_DONE) written += sqlite3_changes64(conn_);
      sqlite3_reset(update);
      const Clock::time_point now = Clock::now();
      const double ms = std::chrono::duration<double, std::milli>(now - t0).count();
      const double rate = double(upTo - at) / std::max(ms, 0.05);
      perMs = perMs > 0 ? (perMs + rate) / 2 : rate;
      span = std::clamp<std::int64_t>(std::int64_t(perMs * kRangeMs), 32, std::max<std::int64_t>(span * 4, 32));
      at = upTo;
      if (at >= last) break;
      if (!db::heldByOthers(lockFd, db::Waiting)) {
        quiet = now;
        waiting = false;
        continue;
      }
      if (!waiting) seen = quiet;
      waiting = true;
      if (std::chrono::duration<double, std::milli>(now - seen).count() + lastCommitMs < kLetWaitMs) continue;
      const Clock::time_point committing = Clock::now();
      sqlite3_exec(conn_, "COMMIT", nullptr, nullptr, nullptr);
      lastCommitMs = std::chrono::duration<double, std::milli>(Clock::now() - committing).count();
      ++letInCommits_;
      // The hand-over: the station waiting is let in, and the file left
      // until the write it waited for has ended (for at most a second).
      const Clock::time_point until = Clock::now() + std::chrono::seconds(1);
      while (Clock::now() < until && (db::heldByOthers(lockFd, db::Waiting) || db::heldByOthers(lockFd, db::Turn)))
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
      sqlite3_exec(conn_, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
      quiet = Clock::now();
      waiting = false;
    }
    sqlite3_exec(conn_, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_finalize(update);
    if (lockFd >= 0) ::close(lockFd);
    return written;
  }

  static constexpr double kLetWaitMs = 200;  // a waiting station's bound, less its own retry
  static constexpr double kRangeMs = 10;
  static constexpr std::int64_t kFirstRange = 1024;

  sqlite3* conn_ = nullptr;
  std::string table_;
  bool keepBound_ = false;
  long letInCommits_ = 0;
};

// One bulk pass: which members it changes, and what they hold after it.
// The second station writes member (members / 2 + leftAlone), one the
// pass leaves as it is.
struct Bulk {
  std::string changes, after;
  int leftAlone = 8;  // inactive, no override, not kept active, joined in May
};

// Every iteration starts from the members as they were made; only `work`
// is timed. The changed members are checked after every iteration.
void iterate(benchmark::State& state, const Bulk& b, const std::function<void(Raw&)>& work) {
  const int members = static_cast<int>(state.range(0));
  useMembers(members);
  std::int64_t want = 0, got = 0;
  double lockMs = 0;
  long holds = 0;
  for (auto _ : state) {
    state.PauseTiming();
    Raw raw;
    raw.reset();
    want = raw.count(b.changes);
    const std::int64_t before = raw.count(b.after);
    raw.coldCache();
    bench::takeLongestWriteLockMs();
    state.ResumeTiming();
    work(raw);
    state.PauseTiming();
    long n = 0;
    lockMs = std::max(lockMs, bench::takeLongestWriteLockMs(&n));
    holds = n;
    got = raw.count(b.after) - before;
    state.ResumeTiming();
  }
  if (want == 0 || got != want)
    state.SkipWithError(("changed " + std::to_string(got) + " of " + std::to_string(want)).c_str());
  state.counters["changed"] = double(want);
  state.counters["lock ms"] = lockMs;
  state.counters["commits"] = double(holds);
  state.counters["records/s"] =
      benchmark::Counter(double(members) * double(state.iterations()), benchmark::Counter::kIsRate);
}

// A one-row transaction, committed with the rollback journal and full
// sync the program uses, on a small file of its own beside the members:
// what one synced commit takes on this disk just now, in milliseconds.
double oneRowCommitMs() {
  sqlite3* c = nullptr;
  const std::string file = db::findInFolder("members2.tps");
  const std::string path = std::filesystem::path(file).parent_path() / "onerow.sqlite";
  sqlite3_open_v2(path.c_str(), &c, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
  sqlite3_exec(
      c,
      "PRAGMA journal_mode=DELETE; PRAGMA synchronous=FULL; "
      "CREATE TABLE IF NOT EXISTS one (n INTEGER); INSERT INTO one SELECT 0 WHERE NOT EXISTS (SELECT 1 FROM one)",
      nullptr, nullptr, nullptr);
  const auto t0 = std::chrono::steady_clock::now();
  sqlite3_exec(c, "BEGIN IMMEDIATE; UPDATE one SET n = n + 1; COMMIT", nullptr, nullptr, nullptr);
  const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
  sqlite3_close(c);
  bench::takeLongestWriteLockMs();  // not a hold of either side
  return ms;
}

// Processor time of the whole process (every thread), in milliseconds.
double processCpuMs() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

// Time this thread has waited for a processor while it could run (the
// kernel's scheduler statistics), in milliseconds; 0 where there are none.
double queuedMs() {
  std::FILE* f = std::fopen("/proc/thread-self/schedstat", "r");
  if (!f) return 0;
  unsigned long long ran = 0, waited = 0;
  const int got = std::fscanf(f, "%llu %llu", &ran, &waited);
  std::fclose(f);
  return got == 2 ? double(waited) / 1e6 : 0;
}

// The read system calls this thread has made (the kernel's count), or 0
// where there is none: pages a side fetched from the system's file cache.
double readCalls() {
  std::FILE* f = std::fopen("/proc/thread-self/io", "r");
  if (!f) return 0;
  char name[32];
  unsigned long long v = 0;
  double calls = 0;
  while (std::fscanf(f, "%31s %llu", name, &v) == 2)
    if (std::string(name) == "syscr:") calls = double(v);
  std::fclose(f);
  return calls;
}

// With QV_BENCH_LONG_WAITS set, each of the station's writes that waited
// 300 ms or more is told on the error output, its times counted from its
// asking: how long its read took, how many of its puts were refused, the
// slowest one-row commit of the probe meanwhile and this process's holds
// around it (begin, COMMIT, end): what kept it waiting.
void sayLongWaits(int side, const bench::StationWaits& w, const bench::SyncProbe& probe) {
  std::lock_guard<std::mutex> hold(tracebeside::holdsM);
  for (int i = 0; i < w.longCount; ++i) {
    const bench::StationWaits::Long& l = w.longWaits[i];
    auto at = [&](std::chrono::steady_clock::time_point t) {
      return std::chrono::duration<double, std::milli>(t - l.asked).count();
    };
    std::fprintf(stderr, "side %d: waited %.0f ms, read %.1f ms, refused %d, committed at %.0f, probe %.0f ms\n", side,
                 l.waitedMs, l.readMs, l.refused, at(l.committed), probe.slowestDuringMs(l.asked, l.committed));
    for (const tracebeside::Hold& h : tracebeside::holds)
      if (h.ended >= l.asked - std::chrono::milliseconds(300) && h.begun <= l.committed)
        std::fprintf(stderr, "  hold %.0f, commit %.0f .. %.0f\n", at(h.begun), at(h.committing), at(h.ended));
  }
}

// The pass and its raw sides in turns (pass, raw, raw keeping the bound,
// pass ...), each from the members as they were made and checked after its
// turn, each beside the second station (bench/station.h; with
// QV_BENCH_NO_STATION set, the pass and the one-statement side run alone).
// "ratio" is the median of the pass's times over the one-statement raw
// side's (reported, not a target: that side lets nobody in); "raw keeps
// bound_ms" the raw side that keeps a waiting station's bound, "ratio
// keeps bound" the pass over it (the target), "raw keeps bound ratio" it
// over the one-statement side (what the bound costs a program written with
// SQLite alone on this disk just now), "raw keeps bound commits" its
// commits (its audit record's included). For each of the three sides, the
// station's longest wait ("station waited ms", "raw station waited ms",
// "raw keeps bound station waited ms": a write refused because the side
// changed its member, read again and written, is one wait), the turns in
// which it waited 300 ms or more ("... station over") and those in which a
// write waited longer than 300 ms plus the slowest one-row commit the probe
// made meanwhile ("... over a stalled sync"). "pass commits": the median
// count of the pass's commits, audit record's included. "lock ms" the
// longest hold of the pass's turns ("its commit ms": that hold's COMMIT)
// and "raw lock ms" the one-statement side's; "holds over" the pass turns
// that held the file longer than 300 ms plus a one-row synced commit timed
// at the same time (as above); "pass cpu ms" and "raw cpu ms" the medians
// of each side's processor time, "pass queued ms" and "raw queued ms" of
// the time each waited for a processor, "pass reads" and "raw reads" of
// the read calls each made.
void inTurns(benchmark::State& state, const Bulk& b, const std::function<void(Raw&)>& pass,
             const std::function<void(Raw&)>& raw) {
  const int members = static_cast<int>(state.range(0));
  useMembers(members);
  bench::Turns turns;
  std::vector<double> cpuMs[2], queued[2], reads[2], commits;
  double lockMs[2] = {0, 0};
  std::vector<double> syncMs;
  double longestCommitMs = 0;  // the commit's own part of the longest hold
  double longestProbeMs = 0;   // the probe's commit during the longest hold's
  int over = 0, overQuietSync = 0;
  const bench::SyncProbe probe(std::filesystem::path(db::findInFolder("members2.tps")).parent_path() / "probe.sqlite");
  bench::SecondStation station(std::filesystem::path(db::findInFolder("members2.tps")).parent_path(),
                               members / 2 + b.leftAlone);
  bench::StationWaits waits[3];  // beside each side
  int stationOver[3] = {0, 0, 0}, stationOverStalled[3] = {0, 0, 0};
  std::vector<double> boundCommits;
  std::string wrong;
  static const bool noStation = std::getenv("QV_BENCH_NO_STATION") != nullptr;
  static const bool longWaits = std::getenv("QV_BENCH_LONG_WAITS") != nullptr;
  for (auto _ : state) {
    for (int side = 0; side < 3; ++side) {
      Raw r;
      r.reset();
      const std::int64_t want = r.count(b.changes), before = r.count(b.after);
      if (side == 2) r.keepBound();
      r.coldCache();
      bench::takeLongestWriteLockMs();
      const double cpu0 = processCpuMs(), queued0 = queuedMs(), reads0 = readCalls();
      const bool beside = side == 2 || !noStation;
      if (beside) station.start();
      turns.time(side, [&] { (side == 0 ? pass : raw)(r); });
      if (beside) {
        const bench::StationWaits w = station.stop();
        bench::StationWaits& all = waits[side];
        if (w.waitedMs >= 300) ++stationOver[side];
        // A wait over its bound with the disk's one-row commit at the time
        // taken as the station's own commit.
        for (int i = 0; i < w.longCount; ++i)
          if (w.longWaits[i].waitedMs >= 300 + probe.slowestDuringMs(w.longWaits[i].asked, w.longWaits[i].committed)) {
            ++stationOverStalled[side];
            break;
          }
        if (longWaits) sayLongWaits(side, w, probe);
        {
          std::lock_guard<std::mutex> hold(tracebeside::holdsM);
          tracebeside::holds.clear();
        }
        all.writes += w.writes;
        all.longestMs = std::max(all.longestMs, w.longestMs);
        if (w.waitedMs > all.waitedMs) {
          all.waitedMs = w.waitedMs;
          all.ownMs = w.ownMs;
        }
      }
      if (side == 2) boundCommits.push_back(double(r.letInCommits() + 1));
      if (side < 2) {
        cpuMs[side].push_back(processCpuMs() - cpu0);
        queued[side].push_back(queuedMs() - queued0);
        reads[side].push_back(readCalls() - reads0);
      }
      double commitMs = 0;
      long holds = 0;
      bench::SyncProbe::Clock::time_point ended;
      const double held = bench::takeLongestWriteLockMs(&holds, &commitMs, &ended);
      if (side == 0) {
        commits.push_back(double(holds));
        const auto commitMsAgo = std::chrono::duration_cast<bench::SyncProbe::Clock::duration>(
            std::chrono::duration<double, std::milli>(commitMs));
        const double probeMs = probe.slowestDuringMs(ended - commitMsAgo, ended);
        if (held > lockMs[0]) {
          longestCommitMs = commitMs;
          longestProbeMs = probeMs;
        }
        syncMs.push_back(oneRowCommitMs());
        if (held > 300 + std::max(syncMs.back(), probeMs)) ++over;
        if (held > 300 + syncMs.back()) ++overQuietSync;
      }
      if (side < 2) lockMs[side] = std::max(lockMs[side], held);
      const std::int64_t got = r.count(b.after) - before;
      if (want == 0 || got != want)
        wrong = (side == 0   ? "the pass changed "
                 : side == 1 ? "the raw side changed "
                             : "the raw side keeping the bound changed ") +
                std::to_string(got) + " of " + std::to_string(want);
    }
  }
  if (!wrong.empty()) state.SkipWithError(wrong.c_str());
  turns.report(state, "pass", "raw");
  const double bound = bench::Turns::median(turns.times(2)), one = bench::Turns::median(turns.times(1));
  state.counters["raw keeps bound_ms"] = bound;
  state.counters["raw keeps bound ratio"] = one > 0 ? bound / one : 0;
  state.counters["ratio keeps bound"] = bound > 0 ? bench::Turns::median(turns.times(0)) / bound : 0;
  state.counters["raw keeps bound commits"] = bench::Turns::median(boundCommits);
  state.counters["pass commits"] = bench::Turns::median(commits);
  state.counters["pass cpu ms"] = bench::Turns::median(cpuMs[0]);
  state.counters["raw cpu ms"] = bench::Turns::median(cpuMs[1]);
  state.counters["pass queued ms"] = bench::Turns::median(queued[0]);
  state.counters["raw queued ms"] = bench::Turns::median(queued[1]);
  state.counters["pass reads"] = bench::Turns::median(reads[0]);
  state.counters["raw reads"] = bench::Turns::median(reads[1]);
  state.counters["lock ms"] = lockMs[0];
  state.counters["raw lock ms"] = lockMs[1];
  state.counters["sync ms"] = bench::Turns::median(syncMs);
  state.counters["its commit ms"] = longestCommitMs;
  state.counters["probe ms"] = longestProbeMs;
  state.counters["holds over"] = over;
  const char* names[3] = {"station", "raw station", "raw keeps bound station"};
  for (int side = 0; side < 3; ++side) {
    const std::string n = names[side];
    state.counters[n + " waited ms"] = waits[side].waitedMs;
    state.counters[n + " writes"] = waits[side].writes;
    state.counters[n + " over"] = stationOver[side];
    state.counters[n + " over a stalled sync"] = stationOverStalled[side];
  }
  state.counters["station own ms"] = waits[0].ownMs;
  state.counters["station write ms"] = waits[0].longestMs;
  state.counters["over a quiet sync"] = overQuietSync;
}

// QV_BENCH_TURNS sets how many turns each side takes (9 unless given):
// fewer keep a run under busy loops or a disk writer short.
int turnCount() {
  const char* n = std::getenv("QV_BENCH_TURNS");
  return n && std::atoi(n) > 0 ? std::atoi(n) : 9;
}

#define TURNS(name) \
  BENCHMARK(name)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(turnCount())->UseRealTime()

// Runs a pass on the headless desktop with its answers given in advance.
void runPass(fiber::Procedure pass, std::initializer_list<const char*> answers) {
  ui::Driver d;
  for (const char* a : answers) d.script(a);
  d.start(std::move(pass), "Pass");
  // A box the answers did not foresee stops the pass where it stands: say
  // which, since the turn's count will be wrong.
  if (ui::Question* q = d.question()) {
    std::fprintf(stderr, "unanswered: %s: %s\n", q->caption.c_str(), q->text.c_str());
    for (const std::string& a : d.asked()) std::fprintf(stderr, "  asked before: %s\n", a.c_str());
  }
}

#define BULK(name) BENCHMARK(name)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime()

// ---- step 3: every active member made inactive -------------------------------

const Bulk kStepThree{"Active = 1 AND SPAREBYTE1 = 0", "Active = 0"};

void stepThreePass(Raw&) { runPass(ProcessActiveToInactive, {"OK", "OK", "No", "Do Later"}); }
void rawStepThree(Raw& raw) {
  raw.copyTo("OldMem.tps");
  // What the pass reports besides: the overrides, and the members kept active.
  raw.select("count(CASE WHEN SubOverride <> 0 THEN 1 END), count(CASE WHEN SPAREBYTE1 = 1 THEN 1 END)");
  raw.change("Active = 0", "Active = 1 AND SPAREBYTE1 <> 1");
  raw.audit("All Members made INACTIVE");
}

void BM_StepThreePass(benchmark::State& state) { iterate(state, kStepThree, stepThreePass); }
BULK(BM_StepThreePass);
void BM_RawStepThree(benchmark::State& state) { iterate(state, kStepThree, rawStepThree); }
BULK(BM_RawStepThree);
void BM_StepThreeInTurns(benchmark::State& state) { inTurns(state, kStepThree, stepThreePass, rawStepThree); }
TURNS(BM_StepThreeInTurns);

// ---- the monthly run, every member joined in the month --------------------------

// Each member's month of joining is 1 + MemberID % 12.
const Bulk kMonthly{"Active = 1 AND SPAREBYTE1 = 0 AND MemberID % 12 = " + std::to_string(kMonth - 1), "Active = 0"};

void monthlyPass(Raw&) {
  runPass(
      [](fiber::Thread& t) {
        t.local<RunMonth>().month = kMonth;
        ProcessMonthlyInactive(t);
      },
      {"No", "OK", "No"});
}
// A day number's month by SQLite's own dates (day 4 is 1 January 1801).
void rawMonthly(Raw& raw) {
  const std::string month = "DateJoin > 0 AND CAST(strftime('%m', DateJoin + 2378492.5) AS INTEGER) = " +
                            std::to_string(kMonth);
  raw.select("count(CASE WHEN SPAREBYTE1 = 1 AND " + month + " THEN 1 END)");
  raw.change("Active = 0", "Active = 1 AND SPAREBYTE1 = 0 AND " + month);
  raw.audit("Mthly Members made INACTIVE");
}

void BM_MonthlyPass(benchmark::State& state) { iterate(state, kMonthly, monthlyPass); }
BULK(BM_MonthlyPass);
void BM_RawMonthly(benchmark::State& state) { iterate(state, kMonthly, rawMonthly); }
BULK(BM_RawMonthly);
void BM_MonthlyInTurns(benchmark::State& state) { inTurns(state, kMonthly, monthlyPass, rawMonthly); }
TURNS(BM_MonthlyInTurns);

// ---- make every member active ------------------------------------------------

const Bulk kAllActive{"Active = 0", "Active = 1", 9};

void allActivePass(Raw&) { runPass(ProcessInactiveToActive, {"OK"}); }
void rawAllActive(Raw& raw) {
  raw.change("Active = 1", "Active = 0");
  raw.audit("All Members made ACTIVE");
}

void BM_InactiveToActive(benchmark::State& state) { iterate(state, kAllActive, allActivePass); }
BULK(BM_InactiveToActive);
void BM_RawInactiveToActive(benchmark::State& state) { iterate(state, kAllActive, rawAllActive); }
BULK(BM_RawInactiveToActive);
void BM_InactiveToActiveInTurns(benchmark::State& state) { inTurns(state, kAllActive, allActivePass, rawAllActive); }
TURNS(BM_InactiveToActiveInTurns);

// ---- every inactive member to another type --------------------------------------

const Bulk kMassType{"Active = 0", "MemberType = 'B'", 9};

void massTypePass(Raw&) {
  runPass(
      [](fiber::Thread& t) {
        MassTypeChoice& c = t.local<MassTypeChoice>();
        c.method = "3";
        c.to = "B";
        c.given = true;
        ProcessMassTypeConversion(t);
      },
      {"OK"});
}
void rawMassType(Raw& raw) {
  raw.copyTo("b4massud.tps");
  raw.change("MemberType = 'B'", "Active = 0");
  raw.audit("Mass M/Type Conversion");
}

void BM_MassTypeConversion(benchmark::State& state) { iterate(state, kMassType, massTypePass); }
BULK(BM_MassTypeConversion);
void BM_RawMassTypeConversion(benchmark::State& state) { iterate(state, kMassType, rawMassType); }
BULK(BM_RawMassTypeConversion);
void BM_MassTypeInTurns(benchmark::State& state) { inTurns(state, kMassType, massTypePass, rawMassType); }
TURNS(BM_MassTypeInTurns);

// ---- every fee override removed -----------------------------------------------

const Bulk kZeroOverrides{"SubOverride <> 0", "SubOverride = 0"};

void zeroOverridesPass(Raw&) { runPass(ProcessZeroOverrides, {"Yes", "Remove", "OK", "OK"}); }
void rawZeroOverrides(Raw& raw) {
  raw.change("SubOverride = 0", "SubOverride <> 0");
  raw.audit("Subscription overrides removed");
}

void BM_ZeroOverrides(benchmark::State& state) { iterate(state, kZeroOverrides, zeroOverridesPass); }
BULK(BM_ZeroOverrides);
void BM_RawZeroOverrides(benchmark::State& state) { iterate(state, kZeroOverrides, rawZeroOverrides); }
BULK(BM_RawZeroOverrides);
void BM_ZeroOverridesInTurns(benchmark::State& state) {
  inTurns(state, kZeroOverrides, zeroOverridesPass, rawZeroOverrides);
}
TURNS(BM_ZeroOverridesInTurns);

}  // namespace

int main(int argc, char** argv) {
  if (qv::bench::SecondStation::asked(argc, argv)) return qv::bench::SecondStation::serve(argv);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
