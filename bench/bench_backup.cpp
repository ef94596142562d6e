// Backup and restore throughput on a generated data folder (10,000
// members, 100,000 receipts), each beside its raw counterpart in one run:
//   BM_BackupPlain      zuvidu's own backup, uncompressed, run as the user
//                       runs it (the form filled in for a folder of drive E:,
//                       Start, then Continue): from Continue to the message
//                       that the backup is complete; beside it the same data
//                       files (every file of a club's folder, twenty) copied
//                       into one file in 64 KiB pieces under a running
//                       CRC-32 (the set's seal), synced once;
//   BM_BackupCompressed/N  the same backup, compressed (the program's
//                       threads); beside it zlib compress (level 6) of the
//                       same 55,000-byte chunks of the files the set carries
//                       compressed, on N threads, written in order into one
//                       file with their chunk headers, the files it carries
//                       as they are copied between them, under a running
//                       CRC-32, synced once.
// Each reference runs once more with the backup's own commits and syncs
// (the set's log row before, its name's folder synced beside the writing,
// the counter while the set syncs, the log row completed after, the rename
// into place and its folder's sync: RawCommits), for ratio_equal_syncs:
// under a loaded disk each sync can take tens of milliseconds, and the
// backup makes fifteen on its way (each commit four) where a copy makes one. The sides run in turn in every iteration
// (A B A B ...) and report their medians and ratios. Before a backup's time is
// reported its set is read back: every data file it carries must come back
// byte for byte. Under disk contention: run a writer of the same disk
// beside it, such as
//   while :; do dd if=/dev/zero of=/tmp/x bs=1M count=2000 oflag=direct; done
// Then the restore's path against zlib uncompress and a plain copy.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sqlite3.h>
#include <sys/resource.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <mutex>
#include <sstream>
#include <thread>
#include <vector>

#include "benchdata.h"
#include "rawsqlite.h"
#include "common/globals.h"
#include "common/runtime_setup.h"
#include "data/club.h"
#include "data/control.h"
#include "data/letters.h"
#include "data/lookups.h"
#include "data/members.h"
#include "data/receipts.h"
#include "data/reference.h"
#include "data/utility.h"
#include "runtime/base/bytefile.h"
#include "runtime/base/ini.h"
#include "runtime/db/file.h"
#include "runtime/ui/driver.h"
#include "zuvidu/bkpformat.h"
#include "zuvidu/restore.h"
#include "zuvidu/zcomp.h"
#include "zuvidu/zuvidu.h"

namespace {

using namespace qv;
namespace fs = std::filesystem;

// A club's data folder: every data file the programs keep (the members,
// two phone numbers each, and 100,000 receipts; the other files empty, as
// many are), and two text files beside them.
template <class... R>
void createFiles() {
  auto one = [](auto file) {
    db::create(file);
    db::close(file);
  };
  (one(db::File<R>()), ...);
}

struct Folder {
  std::vector<std::string> files;
  std::uint64_t bytes = 0;
  Folder() {
    fs::current_path(bench::benchFolder("backup"));
    bench::makeMembersWithPhones(10000, [](const bench::SampleMember&) { return 2; });
    createFiles<SundryRC, MTypes, Cats, PTypes, Letters, Labels, Events, Contacts, ClubData, AssetRegister, DEFAULTS,
                LOG, Receipts, UTILITY, SAVETAGS>();
    db::File<SubsRC> REC;
    db::create(REC);
    db::open(REC);
    db::begin({&REC});
    for (int i = 0; i < 100000; ++i) {
      db::clear(REC);
      REC.MemberID = i % 10000 + 1;
      REC.ReceiptNumber = i + 1;
      REC.DatePaid = 80000 + i / 10000;
      REC.TimePaid = i + 1;
      REC.MemberName = "Member " + std::to_string(i % 10000);
      REC.DESCRIPTION = "Subscription";
      REC.CashCheque = "Cash";
      REC.Amount = *base::Decimal::parse("125.50");
      db::add(REC);
    }
    db::commit();
    db::close(REC);
    db::releaseIdleConnections();
    {
      std::ofstream csv("invemail.csv"), txt("readme.txt");
      for (int i = 1; i <= 2000; ++i) csv << i << ",\"Member " << i << "\",member" << i << "@example.org\n";
      txt << "Exported lists and notes kept beside the data files.\n";
    }
    for (const auto& e : fs::directory_iterator(".")) {
      const std::string name = e.path().filename().string();
      if (e.is_regular_file() && (name.ends_with(".tps") || name.ends_with(".csv") || name.ends_with(".txt")))
        files.push_back(name);
    }
    std::sort(files.begin(), files.end());
    for (auto& f : files) bytes += fs::file_size(f);
  }
};

Folder& folder() {
  static Folder f;
  return f;
}

std::string fileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// zuvidu on the headless desktop in the data folder, with drive E: mapped
// to a folder inside it; the backups go to E:\backup.
class Program {
 public:
  Program() {
    folder();
    InstallRuntimeHooks();
    fs::create_directories("E");
    // The station's drive table beside the bench's data folder, not in it.
    ::setenv("XDG_CONFIG_HOME", (fs::current_path().string() + "-config").c_str(), 1);
    fs::create_directories(fs::path(zuvidu::driveTableFile()).parent_path());
    base::writeIni(zuvidu::driveTableFile(), "drives", "E", (fs::current_path() / "E").string());
    zuvidu::registerZuvidu();
    d_.start([](fiber::Thread& t) { zuvidu::zuviduProgram(t, {}); }, "Main");
    if (d_.question()) d_.answer("Yes");  // the first start makes cfg.tps
  }

  // One backup; the milliseconds from Continue to the message that it is
  // complete, or a negative number when it did not get there.
  double backup(bool compress) {
    d_.window("Main");
    bool ok = d_.press("?BackupData");
    d_.window("backform");
    ok = ok && d_.press("?OtherDrive") && d_.set("?OTHERDRIVE", "E") && d_.set("?GLO:PATH", "backup");
    if (ok && (GLO.CompressYN == 1) != compress) ok = d_.press("?GLO:CompressYN");
    ok = ok && d_.press("?Start");
    d_.window("BackupProcess");
    const auto start = std::chrono::steady_clock::now();
    ok = ok && d_.press("?Continue");
    // The first run makes the folder.
    if (ok && d_.question() && d_.question()->caption == "Folder Not Found!") ok = d_.answer("Yes");
    const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    ok = ok && d_.question() && d_.question()->caption == "Done..." && d_.answer("OK") && d_.answer("Stay");
    return ok ? ms : -1;
  }

  // What the last set carries, read back and expanded: by file name.
  static std::map<std::string, std::pair<bool, std::string>> setFiles() {
    std::map<std::string, std::pair<bool, std::string>> out;
    zuvidu::SetReader r([](int disk) {
      const std::string p = "E/backup/" + std::to_string(disk) + ".BKP";
      return fs::exists(p) ? p : std::string();
    });
    zuvidu::BackupHeader h;
    if (!r.open()) return out;
    while (r.next(h) && h.kind == zuvidu::RecordKind::FileHeader) {
      std::string data;
      r.readFile([&](const unsigned char* p, std::size_t n) {
        data.append(reinterpret_cast<const char*>(p), n);
        return true;
      });
      if (h.compressed()) {
        std::ofstream("check.bkx", std::ios::binary) << data;
        data = zuvidu::expandBkx("check.bkx", "check.out") ? fileBytes("check.out") : std::string();
        fs::remove("check.bkx");
        fs::remove("check.out");
      }
      out[base::lower(h.FNAME)] = {h.compressed(), data};
    }
    return out;
  }

  // The data files came back byte for byte, compressed or not as asked (a
  // file no larger than the threshold is never compressed).
  static bool setHolds(bool compressed) {
    const auto files = setFiles();
    for (const auto& f : folder().files) {
      auto it = files.find(f);
      const bool packed = compressed && fs::file_size(f) > std::uintmax_t(GLO.CompressThreshold);
      if (it == files.end() || it->second.first != packed || it->second.second != fileBytes(f)) return false;
    }
    return true;
  }

 private:
  ui::Driver d_;
};

Program& program() {
  static Program p;
  return p;
}

// The commits and syncs a backup makes around its set, the commits written
// on SQLite's API in two files of their own (rollback journal, full sync,
// as the program's files): the set's log row added before anything is
// written, and the folder synced on a thread of its own once the output is
// made (its name); at the end the output synced on a thread of its own
// while the set counter is taken in another file, the log row completed
// after both, and the output renamed into place with the folder synced.
// With them a reference makes the backup's syncs, in the same order and
// overlap; without them it syncs its one file once.
class RawCommits {
 public:
  RawCommits() {
    log_ = openDb("rawlog.db", "CREATE TABLE IF NOT EXISTS sets(id INTEGER PRIMARY KEY, mark TEXT)");
    cfg_ = openDb("rawcfg.db",
                  "CREATE TABLE IF NOT EXISTS cfg(id INTEGER PRIMARY KEY, next INTEGER);"
                  "INSERT OR IGNORE INTO cfg VALUES(1, 1)");
  }
  ~RawCommits() {
    if (named_.joinable()) named_.join();
    sqlite3_close(log_);
    sqlite3_close(cfg_);
  }
  RawCommits(const RawCommits&) = delete;
  RawCommits& operator=(const RawCommits&) = delete;

  // The name the output takes at the end.
  static constexpr const char* kPlaced = "placed.out";

  void begin() { commit(log_, "INSERT INTO sets(mark) VALUES('CUT OFF')"); }
  // The output `path` has been made.
  void made() { named_ = std::thread(syncFolder); }
  void end(int out, const char* path) {
    std::thread sync([out] { ::fsync(out); });
    commit(cfg_, "UPDATE cfg SET next = next + 1");
    sync.join();
    named_.join();
    commit(log_, "UPDATE sets SET mark = '' WHERE id = (SELECT max(id) FROM sets)");
    if (::rename(path, kPlaced) != 0) std::abort();
    syncFolder();
  }

 private:
  static void syncFolder() {
    const int dir = ::open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ::fsync(dir);
    ::close(dir);
  }
  static sqlite3* openDb(const char* name, const char* schema) {
    sqlite3* c = nullptr;
    if (sqlite3_open_v2(name, &c, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, bench::kPlainVfs) !=
        SQLITE_OK)
      std::abort();
    sqlite3_exec(c, "PRAGMA journal_mode=DELETE; PRAGMA synchronous=FULL", nullptr, nullptr, nullptr);
    sqlite3_exec(c, schema, nullptr, nullptr, nullptr);
    return c;
  }
  static void commit(sqlite3* c, const std::string& sql) {
    if (sqlite3_exec(c, ("BEGIN IMMEDIATE; " + sql + "; COMMIT").c_str(), nullptr, nullptr, nullptr) != SQLITE_OK)
      std::abort();
  }
  sqlite3* log_ = nullptr;
  sqlite3* cfg_ = nullptr;
  std::thread named_;
};

// A reference's output made: with the backup's commits, its name synced.
int makeOutput(const char* path, RawCommits* commits) {
  const int out = ::open(path, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (commits) commits->made();
  return out;
}

// Ends a reference's output: one sync, or the backup's commits and syncs.
void finishOutput(int out, const char* path, RawCommits* commits) {
  if (commits) commits->end(out, path);
  else ::fsync(out);
  ::close(out);
}

// After the time is taken: the output is not a file of the folder the next
// backup takes.
void dropOutput(const char* path) {
  fs::remove(path);
  fs::remove(RawCommits::kPlaced);
}

// The same bytes into one new file in 64 KiB pieces, sealed with a running
// CRC-32 as the set is, then one sync (or the backup's commits and syncs);
// the milliseconds it took.
double plainCopy(RawCommits* commits = nullptr) {
  const auto start = std::chrono::steady_clock::now();
  if (commits) commits->begin();
  std::vector<char> buf(64 * 1024);
  uLong crc = crc32(0, nullptr, 0);
  const int out = makeOutput("copy.out", commits);
  for (const auto& f : folder().files) {
    const int in = ::open(f.c_str(), O_RDONLY | O_CLOEXEC);
    for (ssize_t n; (n = ::read(in, buf.data(), buf.size())) > 0;) {
      crc = crc32(crc, reinterpret_cast<const Bytef*>(buf.data()), uInt(n));
      benchmark::DoNotOptimize(::write(out, buf.data(), std::size_t(n)));
    }
    ::close(in);
  }
  benchmark::DoNotOptimize(crc);
  finishOutput(out, "copy.out", commits);
  const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
  dropOutput("copy.out");
  return ms;
}

// zlib compress of every 55,000-byte chunk of the files the compressed set
// carries compressed, read from them, on `threads` threads taking chunks in
// turn; the chunks, each behind its 35-byte header, written in the files'
// order into one new file as they are ready, the files the set carries as
// they are copied between them, synced once: as many files read as the set
// carries, and the bytes it carries for them. The milliseconds it took.
class ZlibChunks {
 public:
  ZlibChunks() {
    for (const auto& [name, file] : Program::setFiles()) {
      if (!fs::exists(name)) continue;
      const int i = int(files_.size());
      files_.push_back(name);
      compressed_ += file.first;
      const off_t size = off_t(fs::file_size(name));
      for (off_t at = 0; at < size; at += 55000) chunks_.push_back({i, at, at + 55000 >= size, !file.first});
    }
    out_.resize(chunks_.size());
    for (auto& o : out_) o.resize(zuvidu::kChunkHeaderSize + compressBound(55000));
  }
  bool empty() const { return compressed_ == 0; }
  std::size_t files() const { return files_.size(); }
  // write: false leaves out the file (the compression alone); commits: the
  // backup's own around the output.
  double run(int threads, bool write = true, RawCommits* commits = nullptr) {
    const auto start = std::chrono::steady_clock::now();
    if (write && commits) commits->begin();
    std::vector<int> fds;
    for (const auto& f : files_) fds.push_back(::open(f.c_str(), O_RDONLY | O_CLOEXEC));
    const int out = write ? makeOutput("zlib.out", commits) : -1;
    std::vector<uLongf> lens(chunks_.size());
    std::vector<char> ready(chunks_.size(), 0);
    std::mutex m;
    std::condition_variable cv;
    std::atomic<std::size_t> next{0};
    auto compressOne = [&](std::size_t k, std::vector<unsigned char>& in) {
      auto& o = out_[k];
      if (chunks_[k].stored) {  // a file the set carries as it is: its bytes copied
        const ssize_t n = ::pread(fds[std::size_t(chunks_[k].file)], o.data(), 55000, chunks_[k].at);
        lens[k] = uLongf(std::max<ssize_t>(n, 0));
        std::lock_guard g(m);
        ready[k] = 1;
        cv.notify_all();
        return;
      }
      const ssize_t n = ::pread(fds[std::size_t(chunks_[k].file)], in.data(), in.size(), chunks_[k].at);
      uLongf len = o.size() - zuvidu::kChunkHeaderSize;
      compress(o.data() + zuvidu::kChunkHeaderSize, &len, in.data(), uLong(n));
      const std::string head = zuvidu::encodeChunkHeader({std::size_t(len), std::size_t(n), chunks_[k].last});
      std::copy(head.begin(), head.end(), o.begin());
      lens[k] = len + zuvidu::kChunkHeaderSize;
      {
        std::lock_guard g(m);
        ready[k] = 1;
      }
      cv.notify_all();
    };
    auto work = [&] {
      std::vector<unsigned char> in(55000);
      for (std::size_t k; (k = next++) < chunks_.size();) compressOne(k, in);
    };
    std::vector<std::thread> helpers;
    for (int t = 1; t < threads; ++t) helpers.emplace_back(work);
    // This thread writes the chunks in order, compressing one itself
    // whenever the next to write is not ready; what it writes is sealed
    // with a running CRC-32, as the set's records are.
    uLong crc = crc32(0, nullptr, 0);
    std::vector<unsigned char> in(55000);
    for (std::size_t w = 0; w < chunks_.size(); ++w) {
      for (;;) {
        {
          std::unique_lock lock(m);
          if (ready[w]) break;
          if (next >= chunks_.size()) {
            cv.wait(lock, [&] { return ready[w] != 0; });
            break;
          }
        }
        if (const std::size_t k = next++; k < chunks_.size()) compressOne(k, in);
      }
      if (write) {
        crc = crc32(crc, out_[w].data(), uInt(lens[w]));
        benchmark::DoNotOptimize(::write(out, out_[w].data(), lens[w]));
      }
    }
    benchmark::DoNotOptimize(crc);
    if (write) finishOutput(out, "zlib.out", commits);
    for (auto& h : helpers) h.join();
    for (int fd : fds) ::close(fd);
    const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    dropOutput("zlib.out");
    return ms;
  }

 private:
  struct Chunk {
    int file;
    off_t at;
    bool last;
    bool stored;  // copied, not compressed
  };
  std::vector<std::string> files_;
  int compressed_ = 0;
  std::vector<Chunk> chunks_;
  std::vector<std::vector<unsigned char>> out_;
};

double median(std::vector<double> v) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  const std::size_t n = v.size();
  return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

// The processor time of the whole process so far, in milliseconds.
double processorMs() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  auto ms = [](const timeval& t) { return double(t.tv_sec) * 1000 + double(t.tv_usec) / 1000; };
  return ms(u.ru_utime) + ms(u.ru_stime);
}

// The backup and its references in turn in every iteration (the backup's
// time is the iteration's); ratio: the backup's median time over the
// reference's (one sync); ratio_equal_syncs: over the reference's with the
// backup's commits and syncs (equal_syncs_ms). part: a part of the
// reference's work also timed in turn, for its own ratio (ratio_part).
// what: the comparison, shown beside the figures.
void timeBackup(benchmark::State& state, bool compress, const std::string& what,
                const std::function<double(RawCommits*)>& reference, const std::function<double()>& part = {}) {
  state.SetLabel(what);
  Program& p = program();
  if (p.backup(compress) < 0) {  // the folder is made, the caches warm
    state.SkipWithError("the backup did not complete");
    return;
  }
  RawCommits commits;
  std::vector<double> backupMs, referenceMs, equalMs, partMs, backupCpu, equalCpu;
  bool ok = true;
  for (auto _ : state) {
    double cpu = processorMs();
    const double ms = p.backup(compress);
    backupCpu.push_back(processorMs() - cpu);
    ok = ok && ms >= 0;
    state.SetIterationTime(std::max(ms, 0.0) / 1000.0);
    backupMs.push_back(ms);
    referenceMs.push_back(reference(nullptr));
    cpu = processorMs();
    equalMs.push_back(reference(&commits));
    equalCpu.push_back(processorMs() - cpu);
    if (part) partMs.push_back(part());
  }
  if (!ok || !Program::setHolds(compress)) {
    state.SkipWithError("the set does not hold the data files");
    return;
  }
  const double b = median(backupMs), r = median(referenceMs), e = median(equalMs), q = median(partMs);
  state.counters["backup_ms"] = b;
  state.counters["reference_ms"] = r;
  state.counters["ratio"] = r > 0 ? b / r : 0;
  state.counters["equal_syncs_ms"] = e;
  state.counters["ratio_equal_syncs"] = e > 0 ? b / e : 0;
  // The processor time of every thread of the process (user and system):
  // the work each side did, whatever the load let it have of the machine.
  const double bc = median(backupCpu), ec = median(equalCpu);
  state.counters["backup_cpu_ms"] = bc;
  state.counters["equal_syncs_cpu_ms"] = ec;
  state.counters["ratio_cpu"] = ec > 0 ? bc / ec : 0;
  if (part) state.counters["ratio_part"] = q > 0 ? b / q : 0;
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * folder().bytes));
}

// Beside a copy of the data files into one file, synced once.
void BM_BackupPlain(benchmark::State& state) {
  timeBackup(state, false,
             "the backup against the same " + std::to_string(folder().files.size()) +
                 " files copied into one file (equal_syncs: with the backup's commits and syncs)",
             plainCopy);
}
BENCHMARK(BM_BackupPlain)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(11);

// Beside zlib on N threads over the same chunks, written and synced (the
// program works with up to four threads, fewer on a smaller machine); the
// compression alone beside it too (ratio_part).
void BM_BackupCompressed(benchmark::State& state) {
  if (program().backup(true) < 0) {
    state.SkipWithError("the backup did not complete");
    return;
  }
  ZlibChunks zlib;
  if (zlib.empty()) {
    state.SkipWithError("the set carries no file compressed");
    return;
  }
  const int threads = static_cast<int>(state.range(0));
  const std::string what = "the backup on its own threads (" + std::to_string(zuvidu::compressionThreads()) +
                           ") against zlib level 6 on " + std::to_string(threads) + " of the same " +
                           std::to_string(zlib.files()) + " files' 55,000-byte chunks into one file" +
                           " (equal_syncs: with the backup's commits and syncs; part: the compression alone)";
  timeBackup(state, true, what, [&](RawCommits* c) { return zlib.run(threads, true, c); },
             [&] { return zlib.run(threads, false); });
}
BENCHMARK(BM_BackupCompressed)->Arg(4)->Arg(1)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(11);

// ---- restore ---------------------------------------------------------------------

// The restore's own path for the set the last backup wrote: records read a
// slice at a time, appended to the staged file in large writes, a chunk
// file expanded beside it, and every staged file synced and swapped into
// place by a rename through the record layer, as the run does.
void restore() {
  fs::create_directories("BKP236X7");
  fs::create_directories("restored");
  zuvidu::SetReader r([](int disk) { return disk == 1 ? std::string("E/backup/1.BKP") : std::string(); });
  r.open();
  std::vector<db::SwapPair> ready;
  std::vector<unsigned char> buf;
  base::ByteFile out;
  zuvidu::BackupHeader h, file;
  zuvidu::SetReader::Item item;
  unsigned char rec[zuvidu::kRecordSize];
  std::size_t n = 0;
  std::string staged, written;
  auto finish = [&] {
    out.append(buf.data(), buf.size());
    buf.clear();
    out.close();
    if (file.compressed()) {
      zuvidu::expandBkx(written, staged);
      fs::remove(written);
    }
    ready.push_back({(fs::current_path() / "restored" / file.FNAME).string(), staged});
  };
  while (r.step(item, h, rec, n)) {
    if (item == zuvidu::SetReader::Item::Header) {
      if (h.kind == zuvidu::RecordKind::SetEnd) break;
      file = h;
      staged = (fs::current_path() / "BKP236X7" / h.FNAME).string();
      written = file.compressed() ? staged + ".BKX" : staged;
      out.open(written, zuvidu::kRecordSize, base::ByteFile::Mode::Create);
      continue;
    }
    buf.insert(buf.end(), rec, rec + n);
    if (buf.size() >= 256 * 1024) {
      out.append(buf.data(), buf.size());
      buf.clear();
    }
    if (r.pending() == 0) finish();
  }
  zuvidu::swapStaged(ready);
}

void BM_RestoreCompressed(benchmark::State& state) {
  if (program().backup(true) < 0) state.SkipWithError("the backup did not complete");
  for (auto _ : state) restore();
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * folder().bytes));
}
BENCHMARK(BM_RestoreCompressed)->Unit(benchmark::kMillisecond);

// zlib uncompress of the chunks of the data files, read from their chunk files.
void BM_ZlibUncompressChunks(benchmark::State& state) {
  folder();
  for (const auto& f : folder().files) zuvidu::compressToBkx(f, zuvidu::bkxName(f));
  std::vector<unsigned char> chunk(zuvidu::kChunkHeaderSize + zuvidu::kChunkOutput), data(zuvidu::kExpandBuffer);
  for (auto _ : state) {
    for (const auto& f : folder().files) {
      std::FILE* fp = std::fopen(zuvidu::bkxName(f).c_str(), "rb");
      zuvidu::ChunkHeader h;
      while (std::fread(chunk.data(), 1, zuvidu::kChunkHeaderSize, fp) == zuvidu::kChunkHeaderSize &&
             zuvidu::decodeChunkHeader(chunk.data(), h)) {
        std::fread(chunk.data() + zuvidu::kChunkHeaderSize, 1, h.compressed, fp);
        uLongf len = data.size();
        uncompress(data.data(), &len, chunk.data() + zuvidu::kChunkHeaderSize, h.compressed);
        benchmark::DoNotOptimize(len);
        if (h.last) break;
      }
      std::fclose(fp);
    }
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * folder().bytes));
}
BENCHMARK(BM_ZlibUncompressChunks)->Unit(benchmark::kMillisecond);

void BM_RestorePlain(benchmark::State& state) {
  if (program().backup(false) < 0) state.SkipWithError("the backup did not complete");
  for (auto _ : state) restore();
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * folder().bytes));
}
BENCHMARK(BM_RestorePlain)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
