// Closing the program at 100,000 members and a million receipts with one
// file changed since the last close: the safety copies (MakeSafetyCopies,
// which leaves a copy whose file nobody changed as it is) beside a plain
// program that copies the one changed file into the copies' folder and
// syncs it (read and write in 1 MiB blocks, fsync, rename over the old
// copy, fsync of the folder), for the ratio. Before each turn of either
// side the disk is settled (sync) and one member is changed through the
// record layer (untimed), so the member file is the one file changed. Beside them, for reference, copying
// every file as the close did before ("every_file_ms"), and a close with
// nothing changed ("nothing_changed_ms").
//
// The raw side shares the program's process: both only copy bytes.
// Data: made once under QV_BENCH_DIR (default /tmp) in a folder named after
// its size and the way it is made, and kept between runs.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "benchdata.h"
#include "common/runtime_setup.h"
#include "data/members.h"
#include "data/receipts.h"
#include "frame/runlog.h"
#include "runtime/db/file.h"
#include "turns.h"

namespace {

using namespace qv;

constexpr int kMembers = 100000;
constexpr int kReceipts = 1000000;
constexpr int kMadeVersion = 3;

void makeFiles() {
  bench::makeMembers(kMembers);
  bench::makeFile<SubsRC>(kReceipts, [](db::File<SubsRC>& r, int n) {
    r.MemberID = r.MemberNumber = n % kMembers + 1;
    r.ReceiptNumber = r.TimePaid = n;
    r.DatePaid = 80000 + n % 365;
    r.MemberName = "Receipt " + std::to_string(n);
    r.CashCheque = "Cash";
    r.Amount = base::Decimal::fromUnits(4550, 2);
  });
}

std::string makeData() {
  static std::string folder;
  if (!folder.empty()) return folder;
  InstallRuntimeHooks();
  const char* env = std::getenv("QV_BENCH_DIR");
  folder = std::string(env && *env ? env : "/tmp") + "/qv_bench_close_kept/" + std::to_string(kMembers) + "_v" +
           std::to_string(kMadeVersion);
  if (!std::filesystem::exists(folder + "/subsrc.tps")) {
    const std::string making = folder + "-making-" + std::to_string(getpid());
    std::filesystem::create_directories(making);
    db::setDataFolder(making);
    makeFiles();
    db::releaseIdleConnections();
    std::error_code ec;
    std::filesystem::rename(making, folder, ec);
    if (ec) std::filesystem::remove_all(making, ec);  // another run made it meanwhile
  }
  db::setDataFolder(folder);
  return folder;
}

void changeOneMember(int turn) {
  db::File<Members2> m;
  if (db::open(m) != 0) std::abort();
  m.MemberID = 1 + (turn * 7919) % kMembers;
  if (db::get(m, Members2::PRIMARYKEY) != 0) std::abort();
  m.MEMO = "changed at turn " + std::to_string(turn);
  if (db::put(m) != 0) std::abort();
  db::close(m);
}

// A plain program's copy of one file, synced.
void plainCopy(const std::string& from, const std::string& folder, const std::string& leaf) {
  const int in = ::open(from.c_str(), O_RDONLY | O_CLOEXEC);
  const std::string making = folder + "/" + leaf + ".new", to = folder + "/" + leaf;
  const int out = ::open(making.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (in < 0 || out < 0) std::abort();
  std::vector<char> buf(std::size_t(1) << 20);
  for (ssize_t n; (n = ::read(in, buf.data(), buf.size())) > 0;)
    if (::write(out, buf.data(), std::size_t(n)) != n) std::abort();
  if (::fsync(out) != 0) std::abort();
  ::close(out);
  ::close(in);
  if (::rename(making.c_str(), to.c_str()) != 0) std::abort();
  const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  ::fsync(dir);
  ::close(dir);
}

// Every file copied, as the close did before it knew which had changed.
void copyEveryFile(const std::string& folder) {
  const int dir = ::open((folder + "/datacopy").c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  for (const char* name : kSafetyCopies)
    if (db::exists(name) && db::copyInto(name, dir, name, name) != 0) std::abort();
  ::close(dir);
}

void BM_CloseOneFileChanged(benchmark::State& state) {
  const std::string folder = makeData();
  const std::string raw = folder + "/rawcopy";
  std::filesystem::create_directories(raw);
  MakeSafetyCopies();  // the copies of the last close
  bench::Turns turns;
  std::vector<double> unchanged;  // a close with nothing changed
  int turn = 0;
  for (auto _ : state) {
    // Each turn starts from a settled disk: what the untimed steps before it
    // left to the file system (the reference's copies of every file, the
    // old copies freed) is neither side's cost.
    ::sync();
    changeOneMember(++turn);
    turns.time(0, [] { MakeSafetyCopies(); });
    ::sync();
    changeOneMember(++turn);
    turns.time(1, [&] { plainCopy(db::findInFolder("members2.tps"), raw, "members2.tps"); });
    if (turn % 4 == 2) turns.time(2, [&] { copyEveryFile(folder); });
    MakeSafetyCopies();  // the copies made whole again after the reference's
    const auto t0 = bench::Turns::Clock::now();
    MakeSafetyCopies();
    unchanged.push_back(std::chrono::duration<double, std::milli>(bench::Turns::Clock::now() - t0).count());
  }
  turns.report(state, "close", "plain_copy");
  state.counters["every_file_ms"] = bench::Turns::median(turns.times(2));
  state.counters["nothing_changed_ms"] = bench::Turns::median(unchanged);
  struct stat st;
  state.counters["changed_file_MB"] = ::stat(db::findInFolder("members2.tps").c_str(), &st) == 0 ? double(st.st_size) / 1e6 : 0;
  std::uintmax_t all = 0;
  for (const char* name : kSafetyCopies)
    if (db::exists(name)) all += std::filesystem::file_size(db::findInFolder(name));
  state.counters["folder_MB"] = double(all) / 1e6;
}
BENCHMARK(BM_CloseOneFileChanged)->Unit(benchmark::kMillisecond)->Iterations(9)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
