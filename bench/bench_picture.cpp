// Formatting with display pictures: every list row and report line formats
// several values, so the cost per value bounds how fast pages fill.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>

#include "runtime/base/date.h"
#include "runtime/base/decimal.h"
#include "runtime/base/picture.h"

namespace {

using namespace qv::base;

void formatMoney(benchmark::State& state) {
  // Built before the loop, so the timing covers formatting alone and not the construction of the
  // picture.
  const Picture p("@N11.2-");
  std::int64_t i = 0;
  for (auto _ : state) {
    // Amounts start at -5000.00 and climb by 1.37 a pass: i = 3649 gives -0.87 and i = 3650 gives
    // 0.50, so a long run formats both signs.
    benchmark::DoNotOptimize(format(Decimal::fromUnits(i * 137 - 500000, 2), p));
    ++i;
  }
}
BENCHMARK(formatMoney);

void formatDate(benchmark::State& state) {
  const Picture p("@D017B");
  std::int64_t i = 0;
  for (auto _ : state) {
    // The remainder keeps the day number within 70000 to 119999 however long the run.
    benchmark::DoNotOptimize(format(70000 + i % 50000, p));
    ++i;
  }
}
BENCHMARK(formatDate);

void formatTime(benchmark::State& state) {
  const Picture p("@T7");
  std::int64_t i = 0;
  for (auto _ : state) {
    // The product is reduced before 1 is added, so values stay within 1 to 8640000 and zero never
    // comes up.
    benchmark::DoNotOptimize(format(1 + i * 7 % 8640000, p));
    ++i;
  }
}
BENCHMARK(formatTime);

void formatZeroFilled(benchmark::State& state) {
  const Picture p("@N04");
  std::int64_t i = 0;
  for (auto _ : state) {
    // Cycles through 0 to 9998, so no value has more than four digits.
    benchmark::DoNotOptimize(format(i % 9999, p));
    ++i;
  }
}
BENCHMARK(formatZeroFilled);

void deformatTypedDate(benchmark::State& state) {
  const Picture p("@D017B");
  for (auto _ : state) benchmark::DoNotOptimize(deformatNumber("5/3/24", p));
}
BENCHMARK(deformatTypedDate);

}  // namespace
BENCHMARK_MAIN();
