// What one synced commit takes on this disk at each moment of a run: a
// thread of its own commits a one-row transaction (rollback journal, full
// sync, as the program commits) on a small file every tenth of a second
// until the probe ends, and keeps when each commit began and ended. A disk
// that stalls every sync for half a second stalls these too, so a long hold
// can be set beside what a one-row commit took at that very moment, not
// only beside one timed after the turn, when the stall may have passed.
#pragma once
#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace qv::bench {

class SyncProbe {
 public:
  using Clock = std::chrono::steady_clock;

  explicit SyncProbe(std::string path) : path_(std::move(path)), thread_([this] { run(); }) {}
  ~SyncProbe() {
    {
      std::lock_guard lock(m_);
      stop_ = true;
    }
    wake_.notify_all();
    thread_.join();
  }
  SyncProbe(const SyncProbe&) = delete;
  SyncProbe& operator=(const SyncProbe&) = delete;

  // The longest of the probe's commits that were under way at some time
  // between `from` and `to`, in milliseconds; 0 when none was.
  double slowestDuringMs(Clock::time_point from, Clock::time_point to) const {
    std::lock_guard lock(m_);
    double ms = 0;
    for (const auto& [began, ended] : commits_)
      if (began <= to && ended >= from)
        ms = std::max(ms, std::chrono::duration<double, std::milli>(ended - began).count());
    return ms;
  }

 private:
  void run() {
    sqlite3* c = nullptr;
    sqlite3_open_v2(path_.c_str(), &c, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
    // Not a hold of either side: no statement of this connection is traced.
    sqlite3_trace_v2(c, 0, nullptr, nullptr);
    sqlite3_exec(c,
                 "PRAGMA journal_mode=DELETE; PRAGMA synchronous=FULL; "
                 "CREATE TABLE IF NOT EXISTS one (n INTEGER); "
                 "INSERT INTO one SELECT 0 WHERE NOT EXISTS (SELECT 1 FROM one)",
                 nullptr, nullptr, nullptr);
    std::unique_lock lock(m_);
    while (!stop_) {
      lock.unlock();
      const auto began = Clock::now();
      sqlite3_exec(c, "BEGIN IMMEDIATE; UPDATE one SET n = n + 1; COMMIT", nullptr, nullptr, nullptr);
      const auto ended = Clock::now();
      lock.lock();
      commits_.emplace_back(began, ended);
      wake_.wait_for(lock, std::chrono::milliseconds(100), [this] { return stop_; });
    }
    lock.unlock();
    sqlite3_close(c);
  }

  const std::string path_;
  mutable std::mutex m_;
  std::condition_variable wake_;
  bool stop_ = false;
  std::vector<std::pair<Clock::time_point, Clock::time_point>> commits_;
  std::thread thread_;
};

}  // namespace qv::bench
