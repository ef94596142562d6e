// The free-number utility, headless: a full build of the register (9,999
// candidate numbers over 10,000 members, the pass's ticks back to back) and
// opening a browse of the full register (first page, count and stops).
//
// Data: in a folder of its own (QV_BENCH_DIR, default /tmp): 10,000 members
// numbered 1 to 10,000 with every third one left out of the numbers up to
// 9,999 (so a third of the register is free), their copy, and the delivered
// candidate list.
#include <benchmark/benchmark.h>

#include <string>

#include "benchdata.h"
#include "common/globals.h"
#include "common/runtime_setup.h"
#include "data/members.h"
#include "numfind/files.h"
#include "numfind/numfind.h"
#include "runtime/db/file.h"
#include "runtime/ui/driver.h"

namespace {

using namespace qv;

void makeData() {
  static bool done = false;
  if (done) return;
  done = true;
  bench::benchFolder("numfind");
  InstallRuntimeHooks();
  numfind::registerNumfind();
  db::File<Members2> m;
  db::create(m);
  db::open(m);
  db::begin({&m});
  for (int i = 1; i <= 10000; ++i) {
    db::clear(m);
    m.MemberID = i;
    // A third of the numbers up to 9,999 are free: those members are numbered above.
    m.MemberNumber = i % 3 == 0 ? 10000 + i : i;
    m.LastName = "Member" + std::to_string(i);
    m.FirstName = "First";
    m.SALUTATION = "Mr";
    m.Active = i % 5 != 0;
    db::add(m);
  }
  db::commit();
  db::close(m);
  db::copy(numfind::kMembersFile, numfind::kCopyFile);
  numfind::WriteDummyFile();
}

void build(ui::Driver& d) {
  GLO.START = 1;
  GLO.END = 9999;
  GLO.RegisterDone = 0;
  d.start("ProcessBuildRegister");
  d.run();
}

void BM_BuildRegister(benchmark::State& state) {
  makeData();
  for (auto _ : state) {
    state.PauseTiming();
    db::remove(numfind::kRegisterFile);
    ui::Driver d;
    state.ResumeTiming();
    build(d);
    if (GLO.RegisterDone != 1) state.SkipWithError("the register was not completed");
  }
}
BENCHMARK(BM_BuildRegister)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_OpenBrowseOnFullRegister(benchmark::State& state) {
  makeData();
  {
    ui::Driver d;
    if (!db::exists(numfind::kRegisterFile)) build(d);
  }
  for (auto _ : state) {
    state.PauseTiming();
    ui::Driver d;
    state.ResumeTiming();
    d.start(numfind::kBrowseBoth);
    state.PauseTiming();
    if (!d.find("BrowseUsedUnused")) state.SkipWithError("the browse did not open");
    d.window("BrowseUsedUnused");
    d.close();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_OpenBrowseOnFullRegister)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
