// Backup and restore throughput on a generated data folder (10,000
// members, 100,000 receipts), each beside its raw counterpart in one run:
//   BM_BackupPlain      the uncompressed backup's path: each record file
//                       held still and read straight into the set's records,
//                       the set synced once;
//   BM_PlainCopy        the same files copied into one file in the same
//                       64 KiB pieces, synced once;
//   BM_BackupCompressed/N  the compressed backup's path with N threads:
//                       each file held still, compressed into its chunk
//                       file, the chunk file written into the set, synced;
//   BM_ZlibChunks/N     zlib compress (level 6) of the same 55,000-byte
//                       chunks of the same files on N threads, nothing written.
// Then the restore's path against zlib uncompress and a plain copy.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>
#include <zlib.h>

#include <atomic>
#include <filesystem>
#include <thread>
#include <vector>

#include "benchdata.h"
#include "data/members.h"
#include "data/reference.h"
#include "runtime/base/bytefile.h"
#include "runtime/db/file.h"
#include "zuvidu/bkpformat.h"
#include "zuvidu/restore.h"
#include "zuvidu/zcomp.h"

namespace {

using namespace qv;
namespace fs = std::filesystem;

struct Folder {
  std::vector<std::string> files{"members2.tps", "subsrc.tps"};
  std::uint64_t bytes = 0;
  Folder() {
    fs::current_path(bench::benchFolder("backup"));
    bench::makeMembers(10000);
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
    for (auto& f : files) bytes += fs::file_size(f);
  }
};

Folder& folder() {
  static Folder f;
  return f;
}

zuvidu::ReadAt readerOf(db::ByteReader& r) {
  return [&r](std::uint64_t at, unsigned char* p, std::size_t n, std::size_t* got) {
    const int rc = r.read(at, p, n, got);
    return rc ? base::FileError::make(rc) : base::FileError{};
  };
}

// The backup's own path for one set: each file held still and read into
// the set, or (compressed) into its chunk file first; the set synced once
// when it is finished.
void backup(bool compress, unsigned threads = 1) {
  fs::remove("1.BKP");
  base::ByteFile out;
  out.open("1.BKP", zuvidu::kRecordSize, base::ByteFile::Mode::Create);
  zuvidu::SetWriter w(1, 999999999999.0, out, {});
  for (const auto& f : folder().files) {
    zuvidu::BackupHeader h;
    h.FNAME = f;
    h.PATH = f;
    h.LETTERS = compress ? "YES" : "NO ";
    auto live = std::make_unique<db::ByteReader>(f);
    if (!compress) {
      h.FSIZE = static_cast<std::int32_t>(live->size());
      w.writeFile(h, readerOf(*live));
      continue;
    }
    zuvidu::compressToBkx(readerOf(*live), live->size(), zuvidu::bkxName(f), nullptr, threads);
    live.reset();
    base::ByteFile in;
    in.open(zuvidu::bkxName(f), zuvidu::kRecordSize, base::ByteFile::Mode::ReadOnly);
    h.FSIZE = static_cast<std::int32_t>(in.size());
    w.writeFile(h, in);
  }
  w.writeEnd();
  w.finish();
}

void BM_BackupPlain(benchmark::State& state) {
  folder();
  for (auto _ : state) backup(false);
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * folder().bytes));
}
BENCHMARK(BM_BackupPlain)->Unit(benchmark::kMillisecond);

// The same bytes into one new file in 64 KiB pieces, then one sync.
void BM_PlainCopy(benchmark::State& state) {
  folder();
  std::vector<char> buf(64 * 1024);
  for (auto _ : state) {
    const int out = ::open("copy.out", O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    for (const auto& f : folder().files) {
      const int in = ::open(f.c_str(), O_RDONLY | O_CLOEXEC);
      for (ssize_t n; (n = ::read(in, buf.data(), buf.size())) > 0;) benchmark::DoNotOptimize(::write(out, buf.data(), std::size_t(n)));
      ::close(in);
    }
    ::fsync(out);
    ::close(out);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * folder().bytes));
}
BENCHMARK(BM_PlainCopy)->Unit(benchmark::kMillisecond);

void BM_BackupCompressed(benchmark::State& state) {
  folder();
  for (auto _ : state) backup(true, static_cast<unsigned>(state.range(0)));
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * folder().bytes));
}
BENCHMARK(BM_BackupCompressed)->Arg(1)->Arg(4)->Unit(benchmark::kMillisecond)->UseRealTime();

// zlib compress of every 55,000-byte chunk of the files, read from them,
// on N threads taking chunks in turn.
void BM_ZlibChunks(benchmark::State& state) {
  folder();
  struct Chunk {
    int file;
    off_t at;
  };
  std::vector<Chunk> chunks;
  for (int i = 0; i < int(folder().files.size()); ++i)
    for (off_t at = 0; at < off_t(fs::file_size(folder().files[std::size_t(i)])); at += 55000) chunks.push_back({i, at});
  const int threads = static_cast<int>(state.range(0));
  for (auto _ : state) {
    std::vector<int> fds;
    for (const auto& f : folder().files) fds.push_back(::open(f.c_str(), O_RDONLY | O_CLOEXEC));
    std::atomic<std::size_t> next{0};
    auto work = [&] {
      std::vector<unsigned char> in(55000), out(compressBound(55000));
      for (std::size_t k; (k = next++) < chunks.size();) {
        const ssize_t n = ::pread(fds[std::size_t(chunks[k].file)], in.data(), in.size(), chunks[k].at);
        uLongf len = out.size();
        compress(out.data(), &len, in.data(), uLong(n));
        benchmark::DoNotOptimize(len);
      }
    };
    std::vector<std::thread> helpers;
    for (int t = 1; t < threads; ++t) helpers.emplace_back(work);
    work();
    for (auto& h : helpers) h.join();
    for (int fd : fds) ::close(fd);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * folder().bytes));
}
BENCHMARK(BM_ZlibChunks)->Arg(1)->Arg(4)->Unit(benchmark::kMillisecond)->UseRealTime();

// ---- restore ---------------------------------------------------------------------

// The restore's own path for one set written by backup(): records read a
// slice at a time, appended to the staged file in large writes, a chunk
// file expanded beside it, and every staged file synced and swapped into
// place by a rename through the record layer, as the run does.
void restore() {
  fs::create_directories("BKP236X7");
  fs::create_directories("restored");
  zuvidu::SetReader r([](int disk) { return disk == 1 ? std::string("1.BKP") : std::string(); });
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
  folder();
  backup(true);
  for (auto _ : state) restore();
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * folder().bytes));
}
BENCHMARK(BM_RestoreCompressed)->Unit(benchmark::kMillisecond);

// zlib uncompress of the chunks the compressed backup made, read from their files.
void BM_ZlibUncompressChunks(benchmark::State& state) {
  folder();
  backup(true);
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
  folder();
  backup(false);
  for (auto _ : state) restore();
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * folder().bytes));
}
BENCHMARK(BM_RestorePlain)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
