// A second station beside a pass: a process of its own (the benchmark
// program started again with `--station <folder>`) that, while asked to,
// writes one member of the folder's member file every 50 ms through the
// record layer, as a station of the program writes one (a watched get and
// put, read again when the put finds the record changed meanwhile, waiting
// for the file as the layer waits: the Waiting byte held after the first
// busy try). Each write is timed from its asking to the end of its
// commit; the part of that time that was the write's own (from its BEGIN
// IMMEDIATE to the end of its COMMIT) is taken away, and what is left is
// what the station waited for the pass. A waiting station's wait is bound
// to 300 ms plus one commit of its own, so "waited" is the figure to hold
// under 300 ms; the writes that waited longer are kept with their times,
// to be set beside what a one-row commit took on the disk meanwhile.
//
// The member written is one in the middle of the file, its spare byte
// USEALTADDRESSLABELS turned over: no pass reads or counts that field.
#pragma once
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "data/members.h"
#include "runtime/db/file.h"
#include "writelocks.h"

namespace qv::bench {

struct StationWaits {
  double longestMs = 0;  // the longest write, asked to committed
  double waitedMs = 0;   // the longest of the writes' waits (its own hold taken away)
  double ownMs = 0;      // that write's own hold
  double writes = 0;
  // The first writes that waited 300 ms or more: when each was asked and
  // committed (steady clock, which every process of the machine shares)
  // and how long it waited.
  struct Long {
    std::chrono::steady_clock::time_point asked, committed;
    double waitedMs = 0;
    double readMs = 0;  // its first read of the member
    int refused = 0;    // its puts refused (the member changed meanwhile)
  };
  static constexpr int kLongKept = 32;
  Long longWaits[kLongKept];
  int longCount = 0;
};

class SecondStation {
 public:
  SecondStation(const std::string& folder, std::int32_t member) {
    int ask[2], answer[2];
    if (::pipe(ask) != 0 || ::pipe(answer) != 0) std::abort();
    pid_ = ::fork();
    if (pid_ < 0) std::abort();
    if (pid_ == 0) {
      ::dup2(ask[0], 0);
      ::dup2(answer[1], 1);
      for (int fd : {ask[0], ask[1], answer[0], answer[1]}) ::close(fd);
      const std::string m = std::to_string(member);
      ::execl("/proc/self/exe", "station", "--station", folder.c_str(), m.c_str(), static_cast<char*>(nullptr));
      ::_exit(127);
    }
    ::close(ask[0]);
    ::close(answer[1]);
    ask_ = ask[1];
    answer_ = answer[0];
  }
  SecondStation(const SecondStation&) = delete;
  SecondStation& operator=(const SecondStation&) = delete;
  ~SecondStation() {
    ::close(ask_);
    ::close(answer_);
    ::waitpid(pid_, nullptr, 0);
  }

  void start() { say('g'); }
  StationWaits stop() {
    say('s');
    StationWaits w;
    char* p = reinterpret_cast<char*>(&w);
    for (std::size_t n = sizeof w; n > 0;) {
      const ssize_t got = ::read(answer_, p, n);
      if (got <= 0) std::abort();
      p += got;
      n -= std::size_t(got);
    }
    return w;
  }

  // The station's own process: `--station <folder> <member>`. Serves until
  // its input ends.
  static bool asked(int argc, char** argv) { return argc == 4 && std::string(argv[1]) == "--station"; }
  static int serve(char** argv) {
    watchWriteLocks();
    db::setDataFolder(argv[2]);
    db::File<Members2> m;
    if (db::open(m) != 0) return 2;
    const std::int32_t member = std::atoi(argv[3]);
    using Clock = std::chrono::steady_clock;
    char c;
    while (::read(0, &c, 1) == 1) {
      StationWaits w;
      auto next = Clock::now();
      for (;;) {
        const auto asked = Clock::now();
        takeLongestWriteLockMs();
        // Watched, as a form writes: a pass's change that came between the
        // read and the write is read again rather than written over.
        double readMs = -1;
        int refused = 0;
        for (; refused < 20; ++refused) {
          m.MemberID = member;
          db::watch(m);
          const auto reading = Clock::now();
          if (db::get(m, Members2::PRIMARYKEY) != 0) break;
          if (readMs < 0) readMs = std::chrono::duration<double, std::milli>(Clock::now() - reading).count();
          m.USEALTADDRESSLABELS = m.USEALTADDRESSLABELS ? 0 : 1;
          if (db::put(m) != db::ChangedByOther) break;
        }
        const double ms = std::chrono::duration<double, std::milli>(Clock::now() - asked).count();
        const double own = takeLongestWriteLockMs();
        ++w.writes;
        if (ms - own >= 300 && w.longCount < StationWaits::kLongKept)
          w.longWaits[w.longCount++] = {asked, Clock::now(), ms - own, readMs, refused};
        if (ms - own > w.waitedMs) {
          w.waitedMs = ms - own;
          w.ownMs = own;
        }
        w.longestMs = std::max(w.longestMs, ms);
        next += std::chrono::milliseconds(50);
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(next - Clock::now()).count();
        pollfd p{0, POLLIN, 0};
        if (::poll(&p, 1, int(std::max<std::int64_t>(left, 0))) == 1) break;
        if (left < 0) next = Clock::now();
      }
      if (::read(0, &c, 1) != 1 || ::write(1, &w, sizeof w) != ssize_t(sizeof w)) break;
    }
    db::close(m);
    return 0;
  }

 private:
  void say(char c) {
    if (::write(ask_, &c, 1) != 1) std::abort();
  }
  int ask_ = -1, answer_ = -1;
  pid_t pid_ = -1;
};

}  // namespace qv::bench
