// Backup and restore throughput on a generated data folder (10,000
// members, 100,000 receipts): the compressed backup's path (consistent copy,
// chunk file, set records) against zlib compress of the same bytes in
// 55000-byte chunks, and the uncompressed backup against a plain copy of the
// files; the restore's path (set records read, staged file, chunk file
// expanded, the swap into place) against zlib uncompress of the same chunks,
// and the uncompressed restore against a plain copy.
#include <benchmark/benchmark.h>
#include <unistd.h>
#include <zlib.h>

#include <filesystem>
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
  fs::path dir;
  std::vector<std::string> files{"members2.tps", "subsrc.tps"};
  std::uint64_t bytes = 0;
  Folder() {
    char tmpl[] = "/tmp/qvbenchbkpXXXXXX";
    dir = ::mkdtemp(tmpl);
    fs::current_path(dir);
    db::File<Members2> MBR;
    db::create(MBR);
    db::open(MBR);
    db::begin({&MBR});
    for (const auto& m : bench::sampleMembers(10000)) {
      db::clear(MBR);
      MBR.MemberID = m.memberId;
      MBR.MemberNumber = m.memberNumber;
      MBR.LastName = m.lastName;
      MBR.FirstName = m.firstName;
      MBR.DateJoin = m.dateJoined;
      MBR.Active = m.active;
      db::add(MBR);
    }
    db::commit();
    db::close(MBR);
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
  ~Folder() {
    fs::current_path("/");
    fs::remove_all(dir);
  }
};

Folder& folder() {
  static Folder f;
  return f;
}

// The backup's own path for one set: each file copied consistently, then
// (compressed) turned into its chunk file, then written in slices.
void backup(bool compress) {
  base::ByteFile out;
  out.open("1.BKP", zuvidu::kRecordSize, base::ByteFile::Mode::Create);
  zuvidu::SetWriter w(1, 999999999999.0, out, {});
  for (const auto& f : folder().files) {
    db::copy(f, "snapshot.tmp");
    std::string source = "snapshot.tmp";
    if (compress) {
      zuvidu::compressToBkx(source, zuvidu::bkxName(f));
      source = zuvidu::bkxName(f);
    }
    base::ByteFile in;
    in.open(source, zuvidu::kRecordSize, base::ByteFile::Mode::ReadOnly);
    zuvidu::BackupHeader h;
    h.FNAME = f;
    h.PATH = f;
    h.FSIZE = static_cast<std::int32_t>(in.size());
    h.LETTERS = compress ? "YES" : "NO ";
    w.writeFile(h, in);
  }
  w.writeEnd();
  w.finish();
}

void BM_BackupCompressed(benchmark::State& state) {
  folder();
  for (auto _ : state) backup(true);
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * folder().bytes));
}
BENCHMARK(BM_BackupCompressed)->Unit(benchmark::kMillisecond);

void BM_ZlibChunks(benchmark::State& state) {
  folder();
  std::vector<unsigned char> in(55000), out(compressBound(55000));
  for (auto _ : state) {
    for (const auto& f : folder().files) {
      std::FILE* fp = std::fopen(f.c_str(), "rb");
      std::size_t n;
      while ((n = std::fread(in.data(), 1, in.size(), fp)) > 0) {
        uLongf len = out.size();
        compress(out.data(), &len, in.data(), n);
        benchmark::DoNotOptimize(len);
      }
      std::fclose(fp);
    }
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * folder().bytes));
}
BENCHMARK(BM_ZlibChunks)->Unit(benchmark::kMillisecond);

void BM_BackupPlain(benchmark::State& state) {
  folder();
  for (auto _ : state) backup(false);
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * folder().bytes));
}
BENCHMARK(BM_BackupPlain)->Unit(benchmark::kMillisecond);

void BM_PlainCopy(benchmark::State& state) {
  folder();
  for (auto _ : state)
    for (const auto& f : folder().files) base::copyFile(f, f + ".copy");
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * folder().bytes));
}
BENCHMARK(BM_PlainCopy)->Unit(benchmark::kMillisecond);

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
