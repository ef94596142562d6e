// Runs a report procedure on the headless desktop as a benchmark's loop:
// its pages laid out with fixed metrics, sent to the printer without the
// preview and rendered as text (the size of the last one is a counter).
#pragma once
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "common/printing.h"
#include "common/reportrun.h"
#include "data/control.h"
#include "data/use.h"
#include "runtime/fiber/scheduler.h"
#include "runtime/report/metrics.h"
#include "runtime/report/pages.h"
#include "runtime/report/text_render.h"
#include "runtime/ui/driver.h"
#include "rawprocess.h"
#include "turns.h"

namespace qv::bench {

// answer: given to the box the report shows before it runs, if any.
inline void runReportToText(benchmark::State& state, fiber::Procedure procedure, const char* answer = nullptr) {
  static report::FixedMetrics metrics;
  setReportMetrics(&metrics);
  defaults().USERNOTWANTPREVIEW = 1;
  std::size_t bytes = 0;
  setPrinterOutput([&](const report::PageQueue& q, const std::string&, const report::BetweenPages&) {
    bytes = report::renderText(q).size();
    return true;
  });
  ui::Driver d;
  for (auto _ : state) {
    if (answer) d.script(answer);
    d.start(procedure, "Report");
    d.dialog("Bench");
  }
  setPrinterOutput(nullptr);
  setReportMetrics(nullptr);
  if (bytes == 0) state.SkipWithError("nothing was printed");
  state.counters["text bytes"] = double(bytes);
}

// The figures of a member run beside its raw side, per iteration: the
// run's time (counter `side`), the raw side's, their ratio, and the record
// layer's view alone over the same members (the reading every member run
// shares).
inline void reportAgainstRaw(benchmark::State& state, const char* side, double runMs, double rawMs, double viewMs) {
  const double n = double(state.iterations());
  state.counters[side] = runMs / n;
  state.counters["raw_ms"] = rawMs / n;
  state.counters["ratio"] = rawMs > 0 ? runMs / rawMs : 0;
  state.counters["view_ms"] = viewMs / n;
}

// The report and a raw side doing the same work (in a process of its own)
// taken in turns within one run, so that the load of the machine weighs on
// both alike. After each turn `fault(pages, text, rawOut)` says what is
// wrong ("" for nothing) before a time counts. "ratio" is the median
// report (laid out and rendered as text) over the median raw side. The
// pages are rendered as a printer takes them, a page at a time, into a text
// kept from turn to turn as the raw side keeps its own: neither side's
// figure is the kernel handing it fresh memory.
inline void runReportInTurns(
    benchmark::State& state, fiber::Procedure procedure, RawProcess& raw, const char* answer,
    const std::function<std::string(int pages, const std::string& text, const std::string& rawOut)>& fault) {
  static report::FixedMetrics metrics;
  setReportMetrics(&metrics);
  defaults().USERNOTWANTPREVIEW = 1;
  int pages = 0;
  std::string text;
  setPrinterOutput([&](const report::PageQueue& q, const std::string&, const report::BetweenPages&) {
    pages = q.size();
    text.clear();
    report::renderText(q, [&](std::string_view page) { text += page; });
    return true;
  });
  ui::Driver d;
  Turns turns;
  for (auto _ : state) {
    pages = 0;
    turns.time(0, [&] {
      if (answer) d.script(answer);
      d.start(procedure, "Report");
      d.dialog("Bench");
    });
    const RawProcess::Result r = raw.run();
    turns.add(1, r.ms, r.cpuMs);
    if (std::string why = fault(pages, text, r.out); !why.empty()) {
      static std::string kept;
      kept = std::move(why);
      state.SkipWithError(kept.c_str());
      break;
    }
  }
  setPrinterOutput(nullptr);
  setReportMetrics(nullptr);
  state.counters["pages"] = pages;
  state.counters["text_bytes"] = double(text.size());
  turns.report(state, "report", "raw");
}

// The raw side's turn gives the count of lines it made; the report must
// print pages and the raw side its `lines`.
inline void runReportOverRaw(benchmark::State& state, fiber::Procedure procedure, std::int64_t lines, RawProcess& raw,
                             const char* answer = nullptr) {
  runReportInTurns(state, procedure, raw, answer, [lines](int pages, const std::string&, const std::string& rawOut) {
    const std::int64_t made = std::stoll(rawOut);
    if (pages != 0 && made == lines) return std::string();
    return "the report printed " + std::to_string(pages) + " pages, the raw side " + std::to_string(made) +
           " lines of " + std::to_string(lines);
  });
}

}  // namespace qv::bench
