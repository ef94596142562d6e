// A raw side in a process of its own: forked once, before its first turn,
// it opens its files itself, so its heap, its SQLite page caches and what it
// frees stay apart from the program's. It takes one turn untimed first (its
// first touch of the memory it shares with the program until then). Each
// turn is asked for through a pipe and timed in that process (the pipe's
// round trip counts on neither side); what the turn wrote into its text (the
// text itself, or a count), kept from turn to turn as a program keeps its
// buffer, comes back for the benchmark to compare with the program's.
#pragma once
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>

#include "turns.h"

namespace qv::bench {

class RawProcess {
 public:
  using Turn = std::function<void(std::string& out)>;
  using Maker = std::function<Turn()>;
  struct Result {
    double ms = 0;
    double cpuMs = 0;  // the processor time the turn took
    std::string out;
  };

  // `make` runs in the raw side's process, once: it opens that side's files
  // and returns its turn.
  explicit RawProcess(const Maker& make) {
    int ask[2], answer[2];
    if (::pipe(ask) != 0 || ::pipe(answer) != 0) std::abort();
    std::fflush(nullptr);
    pid_ = ::fork();
    if (pid_ < 0) std::abort();
    if (pid_ == 0) serve(make, ask[0], answer[1]);
    ::close(ask[0]);
    ::close(answer[1]);
    ask_ = ask[1];
    answer_ = answer[0];
  }
  RawProcess(const RawProcess&) = delete;
  RawProcess& operator=(const RawProcess&) = delete;
  ~RawProcess() {
    ::close(ask_);
    ::close(answer_);
    int status = 0;
    ::waitpid(pid_, &status, 0);
  }

  // One turn of the raw side, timed where it runs.
  Result run() {
    const char go = 'g';
    if (::write(ask_, &go, 1) != 1) std::abort();
    Result r;
    std::uint64_t size = 0;
    if (!readAll(answer_, &r.ms, sizeof r.ms) || !readAll(answer_, &r.cpuMs, sizeof r.cpuMs) ||
        !readAll(answer_, &size, sizeof size))
      gone();
    r.out.resize(size);
    if (!readAll(answer_, r.out.data(), size)) gone();
    return r;
  }

 private:
  static bool readAll(int fd, void* to, std::size_t n) {
    char* p = static_cast<char*>(to);
    while (n > 0) {
      const ssize_t got = ::read(fd, p, n);
      if (got <= 0) return false;
      p += got;
      n -= std::size_t(got);
    }
    return true;
  }
  static void writeAll(int fd, const void* from, std::size_t n) {
    const char* p = static_cast<const char*>(from);
    while (n > 0) {
      const ssize_t put = ::write(fd, p, n);
      if (put <= 0) ::_exit(1);
      p += put;
      n -= std::size_t(put);
    }
  }
  [[noreturn]] static void gone() {
    std::fprintf(stderr, "the raw side's process ended\n");
    std::abort();
  }
  // The raw side's process: none of the program's open files (an open file
  // description shared with it would keep its locks), SQLite's own file
  // layer, a turn per byte asked,
  // and an end without the program's exit handlers when the pipe closes.
  [[noreturn]] static void serve(const Maker& make, int ask, int answer) {
    const unsigned lo = unsigned(std::min(ask, answer)), hi = unsigned(std::max(ask, answer));
    ::close_range(3, lo - 1, 0);
    ::close_range(lo + 1, hi - 1, 0);
    ::close_range(hi + 1, ~0U, 0);
    // SQLite's own file layer as SQLite makes it: the program's gate in front
    // of its system calls and as the default goes.
    if (sqlite3_vfs* own = sqlite3_vfs_find("unix")) {
      if (own->iVersion >= 3 && own->xSetSystemCall) own->xSetSystemCall(own, nullptr, nullptr);
      sqlite3_vfs_register(own, 1);
    }
    const Turn turn = make();
    std::string out;
    turn(out);
    char go = 0;
    while (::read(ask, &go, 1) == 1) {
      const auto t0 = std::chrono::steady_clock::now();
      const double c0 = Turns::threadCpuMs();
      turn(out);
      const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
      const double cpuMs = Turns::threadCpuMs() - c0;
      const std::uint64_t size = out.size();
      writeAll(answer, &ms, sizeof ms);
      writeAll(answer, &cpuMs, sizeof cpuMs);
      writeAll(answer, &size, sizeof size);
      writeAll(answer, out.data(), out.size());
    }
    ::_exit(0);
  }

  pid_t pid_ = -1;
  int ask_ = -1, answer_ = -1;
};

// The maker of a raw side of type Raw, made in its process, whose turn is
// `turn(raw, out)`: its text, or a count as text, written into out.
template <class Raw, class F>
RawProcess::Maker rawSide(F turn) {
  return [turn]() -> RawProcess::Turn {
    auto raw = std::make_shared<Raw>();
    return [raw, turn](std::string& out) { turn(*raw, out); };
  };
}

}  // namespace qv::bench
