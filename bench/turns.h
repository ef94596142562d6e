// Two sides of a benchmark timed in turns (A B A B ...) within one run, so
// that the load of a shared machine weighs on both alike, and their medians
// compared: one slow turn of either side, when another process took the
// processor, moves neither figure much. Beside the time each turn took, the
// processor time its thread spent ("cpu_ratio"): on a machine loaded far
// past its processors a turn's time is mostly its wait for one.
#pragma once
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <string>
#include <vector>

namespace qv::bench {

class Turns {
 public:
  using Clock = std::chrono::steady_clock;

  // Times one turn of a side (0: the program, 1: the raw side, 2 and 3:
  // further raw sides where a benchmark has them).
  template <class F>
  auto time(int side, F&& f) {
    const Profiled profiled(side);
    const auto t0 = Clock::now();
    const double c0 = threadCpuMs();
    if constexpr (std::is_void_v<decltype(f())>) {
      f();
      add(side, std::chrono::duration<double, std::milli>(Clock::now() - t0).count(), threadCpuMs() - c0);
    } else {
      auto r = f();
      add(side, std::chrono::duration<double, std::milli>(Clock::now() - t0).count(), threadCpuMs() - c0);
      return r;
    }
  }

  // The processor time of the calling thread so far, in milliseconds.
  static double threadCpuMs() {
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return double(ts.tv_sec) * 1000 + double(ts.tv_nsec) / 1e6;
  }

  // A turn timed where it ran (a raw side in a process of its own); its
  // processor time where known (below zero: not).
  void add(int side, double ms, double cpuMs = -1) {
    ms_[side].push_back(ms);
    if (cpuMs >= 0) cpu_[side].push_back(cpuMs);
  }

  static double median(std::vector<double> v) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    const std::size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
  }

  // The times of a side's turns so far, in milliseconds.
  const std::vector<double>& times(int side) const { return ms_[side]; }

  // "<program>_ms", "<raw>_ms" (the medians) and "ratio", their quotient.
  void report(benchmark::State& state, const std::string& program, const std::string& raw) const {
    const double a = median(ms_[0]), b = median(ms_[1]);
    state.counters[program + "_ms"] = a;
    state.counters[raw + "_ms"] = b;
    state.counters["ratio"] = b > 0 ? a / b : 0;
    if (cpu_[0].size() == ms_[0].size() && cpu_[1].size() == ms_[1].size() && !cpu_[1].empty()) {
      const double ca = median(cpu_[0]), cb = median(cpu_[1]);
      state.counters[program + "_cpu_ms"] = ca;
      state.counters[raw + "_cpu_ms"] = cb;
      state.counters["cpu_ratio"] = cb > 0 ? ca / cb : 0;
    }
  }

 private:
  // With QV_PERF_CTL naming the control fifo of a `perf record
  // --control=fifo:...` started with -D -1 (and QV_PERF_SIDE a side, 0
  // unless set), that side's turns alone are profiled.
  class Profiled {
   public:
    explicit Profiled(int side) {
      const char* ctl = std::getenv("QV_PERF_CTL");
      const char* which = std::getenv("QV_PERF_SIDE");
      if (!ctl || !*ctl || side != (which ? std::atoi(which) : 0)) return;
      fd_ = ::open(ctl, O_WRONLY | O_CLOEXEC);
      say("enable\n");
    }
    ~Profiled() {
      say("disable\n");
      if (fd_ >= 0) ::close(fd_);
    }
    Profiled(const Profiled&) = delete;
    Profiled& operator=(const Profiled&) = delete;

   private:
    void say(const char* s) const {
      if (fd_ >= 0 && ::write(fd_, s, std::char_traits<char>::length(s)) < 0) return;
    }
    int fd_ = -1;
  };

  std::vector<double> ms_[4], cpu_[4];
};

}  // namespace qv::bench
