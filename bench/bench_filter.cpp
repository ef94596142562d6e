// Filter evaluation over a member population: the per-record cost a view
// pays for its filter.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>

#include "benchdata.h"
#include "runtime/expr/bindings.h"
#include "runtime/expr/expr.h"

namespace {

// The record buffer the filter is bound to; each member is copied in before
// the test, as a view decodes a row into its buffer.
struct Buffer {
  std::uint8_t active = 0;
  std::string memberType;
  std::int32_t dateJoin = 0;
};

void runFilter(benchmark::State& state, const char* text) {
  const auto members = qv::bench::sampleMembers(10000);
  Buffer buf;
  qv::expr::Bindings names;
  names.bind("MBR:Active", qv::expr::Ref::of(&buf.active));
  names.bind("MBR:MemberType", qv::expr::Ref::of(&buf.memberType));
  names.bind("MBR:DateJoin", qv::expr::Ref::of(&buf.dateJoin));
  qv::expr::Filter filter;
  if (auto err = filter.compile(text, names)) {
    state.SkipWithError(err->message.c_str());
    return;
  }
  std::int64_t passed = 0;
  for (auto _ : state) {
    for (const auto& m : members) {
      buf.active = m.active;
      buf.memberType = m.memberType;
      buf.dateJoin = m.dateJoined;
      passed += filter.matches();
    }
  }
  benchmark::DoNotOptimize(passed);
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(members.size()));
}

void BM_FilterActiveAndTypes(benchmark::State& state) {
  runFilter(state, "MBR:Active=1 AND (MBR:MemberType='A' OR MBR:MemberType='B')");
}
BENCHMARK(BM_FilterActiveAndTypes);

void BM_FilterJoinMonth(benchmark::State& state) { runFilter(state, "MBR:Active=1 AND MONTH(MBR:DateJoin)=3"); }
BENCHMARK(BM_FilterJoinMonth);

void BM_FilterClipUpper(benchmark::State& state) {
  runFilter(state, "CLIP(UPPER(LEFT(MBR:MemberType))) = 'C'");
}
BENCHMARK(BM_FilterClipUpper);

}  // namespace

BENCHMARK_MAIN();
