#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <future>
#include <thread>

#include "runtime/base/bytefile.h"
#include "runtime/base/date.h"
#include "runtime/base/filefault.h"
#include "zuvidu/zcomp.h"
#include "zuvidu_fixture.h"

namespace qv::zuvidu {
namespace {

using testing::WorkFolder;
using base::ByteFile;

TEST(BackupHeader, FieldsLieAtTheirOffsetsAndTheRestIsZero) {
  BackupHeader h;
  h.kind = RecordKind::DiskStart;
  h.FNAME = "MEMBERS2.TPS";
  h.FSIZE = 0x01020304;
  h.FDATE = 80000;
  h.FTIME = 3600001;
  h.SYSID = 17;
  h.CDATE = 80001;
  h.CTIME = 42;
  h.DISKNO = 3;
  h.LETTERS = "YES";
  h.PATH = "MEMBERS2.TPS";
  h.COMPRESSIONTYPE = 1;
  h.BKPID = "QVBKP-0450";
  unsigned char r[kRecordSize];
  std::memset(r, 0xAA, sizeof r);
  encodeHeader(h, r);
  auto text = [&](std::size_t at, std::size_t n) { return std::string(reinterpret_cast<char*>(r + at), n); };
  auto long32 = [&](std::size_t at) { return r[at] | r[at + 1] << 8 | r[at + 2] << 16 | r[at + 3] << 24; };
  EXPECT_EQ(text(0, 5), "MKBLK");
  EXPECT_EQ(text(5, 80), "MEMBERS2.TPS" + std::string(68, ' '));
  EXPECT_EQ(long32(85), 0x01020304);
  EXPECT_EQ(r[85], 0x04);  // little-endian
  EXPECT_EQ(long32(89), 80000);
  EXPECT_EQ(long32(93), 3600001);
  EXPECT_EQ(long32(97), 17);
  EXPECT_EQ(long32(101), 80001);
  EXPECT_EQ(long32(105), 42);
  EXPECT_EQ(r[109] | r[110] << 8, 3);
  EXPECT_EQ(text(111, 3), "YES");
  EXPECT_EQ(text(114, 60), "MEMBERS2.TPS" + std::string(48, ' '));
  EXPECT_EQ(r[174], 1);
  EXPECT_EQ(text(175, 5), "4.5  ");
  EXPECT_EQ(text(180, 40), "QVBKP-0450" + std::string(30, ' '));
  for (std::size_t i = kHeaderGroup; i < kRecordSize; ++i) ASSERT_EQ(r[i], 0) << i;

  const BackupHeader back = decodeHeader(r);
  EXPECT_EQ(back.kind, RecordKind::DiskStart);
  EXPECT_EQ(back.FNAME, "MEMBERS2.TPS");
  EXPECT_EQ(back.FSIZE, h.FSIZE);
  EXPECT_EQ(back.DISKNO, 3);
  EXPECT_TRUE(back.compressed());
  EXPECT_EQ(back.BKPID, "QVBKP-0450");
}

TEST(BackupHeader, TheSetsEndCarriesNoFile) {
  BackupHeader h;
  h.kind = RecordKind::SetEnd;
  h.FNAME = "LEFT.TPS";
  h.FSIZE = 99;
  h.SYSID = 5;
  h.DISKNO = 2;
  unsigned char r[kRecordSize];
  encodeHeader(h, r);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(r), 5), "MKEND");
  EXPECT_EQ(std::string(reinterpret_cast<char*>(r + 5), 80), std::string(80, ' '));
  EXPECT_EQ(r[85] | r[86], 0);
  EXPECT_EQ(decodeHeader(r).SYSID, 5);
  EXPECT_EQ(decodeHeader(r).DISKNO, 2);
}

TEST(ChunkHeader, NumbersAreLeftJustifiedDecimalsAndBadOnesAreRefused) {
  const std::string h = encodeChunkHeader({1234, 55000, false});
  EXPECT_EQ(h, "1234           55000           XXXX");
  EXPECT_EQ(encodeChunkHeader({7, 1, true}).substr(31), "XXXZ");
  ChunkHeader c;
  ASSERT_TRUE(decodeChunkHeader(reinterpret_cast<const unsigned char*>(h.data()), c));
  EXPECT_EQ(c.compressed, 1234u);
  EXPECT_EQ(c.expanded, 55000u);
  EXPECT_FALSE(c.last);
  for (std::string bad : {
           std::string("0001234        55000           XXXX"),   // zero-padded is still decimal: accepted below
           std::string("  1234         55000           XXXX"),   // right-aligned
           std::string("12x4           55000           XXXX"),   // not a number
           std::string("62001          55000           XXXX"),   // more than the compressor's buffer
           std::string("1234           55001           XXXX"),   // more than a chunk holds
           std::string("1234           55000           XXXY"),   // no marker
           std::string("               55000           XXXX"),   // no number
       }) {
    const bool ok = decodeChunkHeader(reinterpret_cast<const unsigned char*>(bad.data()), c);
    EXPECT_EQ(ok, bad[0] == '0') << bad;
  }
}

class Bkx : public WorkFolder {};

TEST_F(Bkx, ChunksAreZlibCompressOfTheirBytes) {
  for (std::size_t size : {std::size_t(1), std::size_t(55000), std::size_t(55001), std::size_t(110000),
                           std::size_t(130000)}) {
    const std::string data = bytes(size, static_cast<unsigned>(size));
    put("DATA.TPS", data);
    std::string msg;
    ASSERT_TRUE(compressToBkx("DATA.TPS", "DATA.BKX", &msg)) << msg;
    const std::string bkx = get("DATA.BKX");
    std::size_t at = 0, from = 0;
    int chunks = 0;
    for (;;) {
      ChunkHeader h;
      ASSERT_TRUE(decodeChunkHeader(reinterpret_cast<const unsigned char*>(bkx.data() + at), h));
      const std::size_t n = std::min<std::size_t>(55000, size - from);
      EXPECT_EQ(h.expanded, n);
      std::vector<unsigned char> z(compressBound(n));
      uLongf len = z.size();
      ASSERT_EQ(compress(z.data(), &len, reinterpret_cast<const Bytef*>(data.data() + from), n), Z_OK);
      EXPECT_EQ(h.compressed, len);
      EXPECT_EQ(0, std::memcmp(bkx.data() + at + kChunkHeaderSize, z.data(), len));
      ++chunks;
      at += kChunkHeaderSize + h.compressed;
      from += n;
      if (h.last) break;
    }
    EXPECT_EQ(at, bkx.size()) << "nothing after the chunk marked last";
    EXPECT_EQ(chunks, static_cast<int>((size + 54999) / 55000)) << size;
    ASSERT_TRUE(expandBkx("DATA.BKX", "BACK.TPS", &msg)) << msg;
    EXPECT_EQ(get("BACK.TPS"), data);
  }
}

TEST_F(Bkx, DamagedChunkFilesAreInputDataCorrupted) {
  const std::string data = bytes(120000);
  put("DATA.TPS", data);
  ASSERT_TRUE(compressToBkx("DATA.TPS", "GOOD.BKX"));
  const std::string good = get("GOOD.BKX");
  ChunkHeader first;
  ASSERT_TRUE(decodeChunkHeader(reinterpret_cast<const unsigned char*>(good.data()), first));
  const std::size_t second = kChunkHeaderSize + first.compressed;

  std::string flipped = good;
  flipped[second + kChunkHeaderSize + 10] ^= 0x55;  // the second chunk's stream
  std::string lying = good;
  lying.replace(15, 5, "54999");  // says fewer bytes than it expands to
  std::string cut = good.substr(0, second);  // ends before the chunk marked last
  for (const auto& [name, bkx] : {std::pair{"flipped", flipped}, {"lying", lying}, {"cut", cut}}) {
    put("BAD.BKX", bkx);
    std::string msg;
    EXPECT_FALSE(expandBkx("BAD.BKX", "OUT.TPS", &msg)) << name;
    EXPECT_EQ(msg, "Input Data Corrupted") << name;
  }
  // Bytes after the chunk marked last are not read.
  put("TAIL.BKX", good + "garbage after the end");
  EXPECT_TRUE(expandBkx("TAIL.BKX", "OUT.TPS"));
  EXPECT_EQ(get("OUT.TPS"), data);
}

TEST_F(Bkx, AFullDiskFailsTheCompression) {
  put("DATA.TPS", bytes(70000));
  base::failNextFileWrites(1);
  std::string msg;
  EXPECT_FALSE(compressToBkx("DATA.TPS", "DATA.BKX", &msg));
  EXPECT_NE(msg.find("Error adding to ZlibOut: "), std::string::npos) << msg;
  base::clearFileWriteFaults();
}

// A compression the run gives up (its job gone without waiting for it)
// reads no further than the chunk in hand, instead of the whole file.
TEST_F(Bkx, AJobGivenUpStopsAtItsNextChunk) {
  std::atomic<int> reads{0};
  std::promise<void> firstRead;
  ReadAt slow = [&](std::uint64_t, unsigned char* p, std::size_t n, std::size_t* got) {
    if (reads++ == 0) firstRead.set_value();
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    std::memset(p, 'x', n);
    *got = n;
    return base::FileError{};
  };
  {
    CompressionJob job(slow, 200 * kChunkInput, "DATA.BKX");
    firstRead.get_future().wait();
  }
  EXPECT_LT(reads.load(), 10);  // the whole file is 200 chunks
}

// The helpers that compress chunks are kept for the whole program; a
// process started as a copy of it (a fork) has none of them, and its own
// compressions still run, with helpers of its own.
TEST_F(Bkx, AForkedProcessCompressesWithHelpersOfItsOwn) {
  const std::string data = bytes(30 * kChunkInput, 5);
  put("DATA.TPS", data);
  ASSERT_TRUE(compressToBkx("DATA.TPS", "FIRST.BKX"));  // the helpers are started
  const pid_t child = ::fork();
  if (child == 0) {
    const bool ok = compressToBkx("DATA.TPS", "CHILD.BKX") && compressToBkx("DATA.TPS", "AGAIN.BKX");
    ::_exit(ok ? 0 : 1);
  }
  ASSERT_GT(child, 0);
  int status = -1;
  for (int waited = 0; waited < 2000 && ::waitpid(child, &status, WNOHANG) == 0; ++waited)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  if (!WIFEXITED(status)) {
    ::kill(child, SIGKILL);
    ::waitpid(child, &status, 0);
    FAIL() << "the child did not end";
  }
  EXPECT_EQ(WEXITSTATUS(status), 0);
  for (std::string name : {"FIRST", "CHILD", "AGAIN"}) {
    ASSERT_TRUE(expandBkx(name + ".BKX", name + ".TPS")) << name;
    EXPECT_TRUE(get(name + ".TPS") == data) << name;
  }
}

// The thread taking a job's chunks compresses chunks too while it waits for
// them: a read failing midway ends the job, after the chunk that thread is
// working, and what was made before stays whole.
TEST_F(Bkx, AReadFailingMidwayEndsTheJobItsReaderHelps) {
  const std::string data = bytes(40 * kChunkInput, 3);
  for (int round = 0; round < 10; ++round) {
    const std::uint64_t failAt = (5 + 3 * round) * kChunkInput;
    ReadAt failing = [&](std::uint64_t at, unsigned char* p, std::size_t n, std::size_t* got) {
      *got = 0;
      if (at >= failAt) return base::FileError::make(5);
      *got = std::min<std::size_t>(n, data.size() - at);
      std::memcpy(p, data.data() + at, *got);
      return base::FileError{};
    };
    CompressionJob job(failing, data.size(), "DATA.BKX");
    std::string msg;
    EXPECT_FALSE(job.save(&msg)) << round;
    EXPECT_NE(msg.find("Cannot Open File: DATA.BKX"), std::string::npos) << msg;
    EXPECT_FALSE(std::filesystem::exists("DATA.BKX"));
  }
  const ReadAt whole = [&data](std::uint64_t at, unsigned char* p, std::size_t n, std::size_t* got) {
    *got = std::min<std::size_t>(n, data.size() - at);
    std::memcpy(p, data.data() + at, *got);
    return base::FileError{};
  };
  CompressionJob job(whole, data.size(), "DATA.BKX");
  ASSERT_TRUE(job.save());
  ASSERT_TRUE(expandBkx("DATA.BKX", "BACK.TPS"));
  EXPECT_TRUE(get("BACK.TPS") == data);
}

// The next file's job starts once the one before has read its file whole,
// while that one's last chunks are still on their way; given up while it
// waits, it reads nothing and does not wait any longer.
TEST_F(Bkx, AJobAfterAnotherStartsOnceThatOneHasReadItsFileWhole) {
  const std::string data = bytes(5 * kChunkInput, 9);
  const ReadAt whole = [&data](std::uint64_t at, unsigned char* p, std::size_t n, std::size_t* got) {
    *got = std::min<std::size_t>(n, data.size() - at);
    std::memcpy(p, data.data() + at, *got);
    return base::FileError{};
  };
  {
    // The first holds no chunk that has not been taken: read whole, it
    // cannot end before its chunks are taken.
    CompressionJob first(whole, data.size(), "ONE.BKX", nullptr, 0);
    std::promise<void> started;
    std::atomic<bool> once{false};
    ReadAt watching = [&](std::uint64_t at, unsigned char* p, std::size_t n, std::size_t* got) {
      if (!once.exchange(true)) started.set_value();
      return whole(at, p, n, got);
    };
    CompressionJob second(watching, data.size(), "TWO.BKX", &first);
    EXPECT_EQ(started.get_future().wait_for(std::chrono::seconds(20)), std::future_status::ready);
    EXPECT_TRUE(first.save());
    EXPECT_TRUE(second.save());
    for (std::string name : {"ONE", "TWO"}) {
      EXPECT_TRUE(expandBkx(name + ".BKX", name + ".TPS"));
      EXPECT_TRUE(get(name + ".TPS") == data) << name;
    }
  }
  const std::string many = bytes(200 * kChunkInput, 9);
  std::atomic<int> reads{0};
  auto slower = [&many, &reads](std::uint64_t at, unsigned char* p, std::size_t n, std::size_t* got) {
    ++reads;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    *got = std::min<std::size_t>(n, many.size() - at);
    std::memcpy(p, many.data() + at, *got);
    return base::FileError{};
  };
  CompressionJob first(slower, many.size(), "ONE.BKX");
  std::make_unique<CompressionJob>(slower, many.size(), "THREE.BKX", &first).reset();
  EXPECT_LT(reads.load(), 100);  // gone long before the first has read its 200 chunks
  EXPECT_FALSE(std::filesystem::exists("THREE.BKX"));
}

class SetFormat : public WorkFolder {
 protected:
  // Writes a set of the given files into disk files N.BKP of this folder,
  // each disk starting with `space` bytes free (0: one unlimited disk).
  // step: each file goes in as one that grows by `step` bytes at a time,
  // and stops growing (failed) once `cutAt` bytes of it were seen.
  int writeSet(const std::map<std::string, std::string>& files, double space = 0, bool compress = false,
               int giveUpAt = 0, std::size_t step = 0, std::size_t cutAt = 0) {
    ByteFile out;
    EXPECT_FALSE(out.open("1.BKP", kRecordSize, ByteFile::Mode::Create));
    SetWriter::Hooks hooks;
    hooks.newDisk = [&](int disk, ByteFile& o) -> double {
      if (disk == giveUpAt) return 0;
      EXPECT_FALSE(o.open(std::to_string(disk) + ".BKP", kRecordSize, ByteFile::Mode::Create));
      return space;
    };
    SetWriter w(7, space > 0 ? space : 999999999999.0, out, hooks);
    for (const auto& [name, data] : files) {
      put(name, data);
      std::string source = name;
      if (compress) {
        EXPECT_TRUE(compressToBkx(name, bkxName(name)));
        source = bkxName(name);
      }
      ByteFile in;
      EXPECT_FALSE(in.open(source, kRecordSize, ByteFile::Mode::ReadOnly));
      BackupHeader h;
      h.FNAME = name;
      h.PATH = name;
      h.LETTERS = compress ? "YES" : "NO ";
      const std::uint64_t size = in.size();
      std::uint64_t grown = 0;
      auto grow = [&](std::uint64_t seen, std::uint64_t& have) {
        if (cutAt > 0 && grown >= cutAt) return -1;
        do grown = std::min<std::uint64_t>(size, grown + step);
        while (grown <= seen && grown < size);
        have = grown;
        return have == size ? 0 : 1;
      };
      h.FSIZE = static_cast<std::int32_t>(size);
      const auto o = step > 0 ? w.writeGrowing(h, bkxBound(size), grow, readerOf(in)) : w.writeFile(h, in);
      if (o != SetWriter::Outcome::Done) return -1;
    }
    EXPECT_EQ(w.writeEnd(), SetWriter::Outcome::Done);
    EXPECT_EQ(w.finish(), SetWriter::Outcome::Done);
    return w.disk();
  }
};

TEST_F(SetFormat, EveryFileComesBackByteForByte) {
  std::map<std::string, std::string> files;
  for (std::size_t n : {1, 1023, 1024, 1025, 3072, 55000, 55001, 110000, 110001})
    files["F" + std::to_string(n) + ".TPS"] = bytes(n, static_cast<unsigned>(n));
  for (bool compress : {false, true}) {
    SCOPED_TRACE(compress ? "compressed" : "plain");
    ASSERT_EQ(writeSet(files, 0, compress), 1);
    EXPECT_EQ(readSet(folderDisks(".")), files);
  }
}

// A file written while it grows (its header completed at its end) makes
// the same set, byte for byte, as the file written whole; one that stops
// growing leaves a set that ends inside it, as a run cut off there does.
TEST_F(SetFormat, AFileWrittenAsItGrowsMakesTheSameSet) {
  base::Clock::set(base::makeDate(3, 1, 2024), base::makeTime(9, 30));
  std::map<std::string, std::string> files;
  for (std::size_t n : {1, 1023, 1024, 1025, 55001, 300000})
    files["F" + std::to_string(n) + ".TPS"] = bytes(n, static_cast<unsigned>(n));
  for (bool compress : {false, true}) {
    ASSERT_EQ(writeSet(files, 0, compress), 1);
    const std::string whole = get("1.BKP");
    for (std::size_t step : {1, 700, 1024, 4096, 70000}) {
      SCOPED_TRACE((compress ? "compressed, step " : "plain, step ") + std::to_string(step));
      ASSERT_EQ(writeSet(files, 0, compress, 0, step), 1);
      EXPECT_TRUE(get("1.BKP") == whole);
      EXPECT_EQ(readSet(folderDisks(".")), files);
    }
  }
  std::map<std::string, std::string> cut{{"A.TPS", bytes(3000)}, {"B.TPS", bytes(300000)}};
  EXPECT_EQ(writeSet(cut, 0, false, 0, 4096, 200000), -1);
  std::string err;
  const auto read = readSet(folderDisks("."), &err);
  EXPECT_EQ(err, "The backup set ends before its last file is complete.");
  EXPECT_EQ(read.count("A.TPS"), 1u);
  base::Clock::reset();
}

// The set takes a file's chunks as its compression makes them, straight
// from memory: no chunk file is made on the way.
TEST_F(SetFormat, AFilesChunksGoIntoTheSetWhileTheyAreMade) {
  base::Clock::set(base::makeDate(3, 1, 2024), base::makeTime(9, 30));
  const std::string data = bytes(40 * kChunkInput + 17, 5);
  ASSERT_EQ(writeSet({{"D.TPS", data}}, 0, true), 1);
  const std::string whole = get("1.BKP");
  std::filesystem::remove("D.BKX");
  ReadAt slow = [&](std::uint64_t at, unsigned char* p, std::size_t n, std::size_t* got) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
    *got = std::min<std::size_t>(n, data.size() - at);
    std::memcpy(p, data.data() + at, *got);
    return base::FileError{};
  };
  CompressionJob job(slow, data.size(), "D.BKX");
  ByteFile out;
  ASSERT_FALSE(out.open("1.BKP", kRecordSize, ByteFile::Mode::Create));
  SetWriter w(7, 999999999999.0, out, {});
  BackupHeader h;
  h.FNAME = h.PATH = "D.TPS";
  h.LETTERS = "YES";
  int early = 0;  // bytes came before the compression had ended
  auto grow = [&](std::uint64_t seen, std::uint64_t& have) {
    bool ended = false;
    have = job.grown(seen, &ended);
    if (ended && !job.wait()) return -1;
    early += !ended;
    return ended ? 0 : 1;
  };
  ASSERT_EQ(w.writeGrowing(h, bkxBound(data.size()), grow, job.reader()), SetWriter::Outcome::Done);
  ASSERT_EQ(w.writeEnd(), SetWriter::Outcome::Done);
  ASSERT_EQ(w.finish(), SetWriter::Outcome::Done);
  EXPECT_GT(early, 1);
  EXPECT_TRUE(get("1.BKP") == whole);
  std::vector<std::string> left;
  for (const auto& e : std::filesystem::directory_iterator(".")) left.push_back(e.path().filename().string());
  std::sort(left.begin(), left.end());
  EXPECT_EQ(left, (std::vector<std::string>{"1.BKP", "D.TPS"}));
  base::Clock::reset();
}

TEST_F(SetFormat, SlicesAreCountedNotRecognised) {
  // A data slice that starts like a header is still data.
  std::string tricky = "MKHDR" + bytes(1019) + "MKEND" + bytes(2000);
  std::map<std::string, std::string> files{{"A.TPS", tricky}, {"B.TPS", "MKEND"}};
  writeSet(files);
  EXPECT_EQ(get("1.BKP").size(), kRecordSize * (1 + 3 + 1 + 1 + 1));
  EXPECT_EQ(readSet(folderDisks(".")), files);
}

TEST_F(SetFormat, AFileOfWholeSlicesHasNoEmptySliceAndSlackIsZero) {
  writeSet({{"A.TPS", std::string(2048, 'x')}, {"B.TPS", "y"}});
  const std::string set = get("1.BKP");
  ASSERT_EQ(set.size(), kRecordSize * 6);  // MKHDR, 2 slices, MKHDR, 1 slice, MKEND
  EXPECT_EQ(set.substr(3 * kRecordSize, 5), "MKHDR");
  EXPECT_EQ(set[4 * kRecordSize], 'y');
  EXPECT_EQ(set.substr(4 * kRecordSize + 1, kRecordSize - 1), std::string(kRecordSize - 1, '\0'));
}

TEST_F(SetFormat, AnEmptySetIsOneEndRecord) {
  writeSet({});
  const std::string set = get("1.BKP");
  ASSERT_EQ(set.size(), kRecordSize);
  EXPECT_EQ(set.substr(0, 5), "MKEND");
  std::string err = "x";
  EXPECT_TRUE(readSet(folderDisks("."), &err).empty());
  EXPECT_EQ(err, "");
}

TEST_F(SetFormat, DisksChangeAfterTheSliceThatLeavesLessThan3000) {
  // 10 records fit before the space falls below 3000 (13240 - 10 x 1024 = 3000 is
  // still enough, the 11th leaves 1976).
  const double space = 13240;
  std::map<std::string, std::string> files{{"A.TPS", bytes(9 * 1024)},  // MKHDR + 9 slices = 10 records
                                           {"B.TPS", bytes(5000)}};
  const int disks = writeSet(files, space);
  EXPECT_GE(disks, 2);
  const std::string d1 = get("1.BKP"), d2 = get("2.BKP");
  // Disk 1: MKHDR A, 9 slices of A, MKHDR B, the first slice of B (the 12th record,
  // which leaves less than 3000).
  EXPECT_EQ(d1.size(), 12 * kRecordSize);
  EXPECT_EQ(d1.substr(10 * kRecordSize, 5), "MKHDR");
  const BackupHeader blk = decodeHeader(reinterpret_cast<const unsigned char*>(d2.data()));
  EXPECT_EQ(blk.kind, RecordKind::DiskStart);
  EXPECT_EQ(blk.DISKNO, 2);
  EXPECT_EQ(blk.FNAME, "B.TPS");
  EXPECT_EQ(blk.SYSID, 7);
  EXPECT_EQ(readSet(folderDisks(".")), files);
}

// A file of many slices on small disks: its slices go out a block at a
// time, and still every disk ends after the slice that leaves less than
// 3000, wherever that falls in a block.
TEST_F(SetFormat, AFileOfManySlicesChangesDisksInsideItsBlocks) {
  const std::map<std::string, std::string> files{{"A.TPS", bytes(300 * 1024 + 77)}};
  const int disks = writeSet(files, 13240);
  ASSERT_EQ(disks, 31);  // 11 records a disk: MKHDR or MKBLK, then 10 of the 301 slices
  for (int d = 1; d < disks; ++d) EXPECT_EQ(get(std::to_string(d) + ".BKP").size(), 11 * kRecordSize) << d;
  EXPECT_EQ(readSet(folderDisks(".")), files);
}

TEST_F(SetFormat, ADiskFilledByAFilesLastSliceStartsTheNextWithMkblkOfThatFile) {
  // 11 records leave 2000 on a disk of 13264: the 11th is A's last slice.
  std::map<std::string, std::string> files{{"A.TPS", bytes(10 * 1024)}, {"B.TPS", bytes(10)}};
  ASSERT_EQ(writeSet(files, 13264), 2);
  const std::string d2 = get("2.BKP");
  EXPECT_EQ(get("1.BKP").size(), 11 * kRecordSize);
  EXPECT_EQ(decodeHeader(reinterpret_cast<const unsigned char*>(d2.data())).FNAME, "A.TPS");
  EXPECT_EQ(d2.substr(kRecordSize, 5), "MKHDR");
  EXPECT_EQ(decodeHeader(reinterpret_cast<const unsigned char*>(d2.data() + kRecordSize)).FNAME, "B.TPS");
  EXPECT_EQ(readSet(folderDisks(".")), files);
}

TEST_F(SetFormat, AGivenUpDiskChangeAbandonsTheSet) {
  EXPECT_EQ(writeSet({{"A.TPS", bytes(40000)}}, 13264, false, 2), -1);
}

TEST_F(SetFormat, ACutOrMissingDiskIsReported) {
  std::map<std::string, std::string> files{{"A.TPS", bytes(30000)}, {"B.TPS", bytes(20000)}};
  writeSet(files, 20000);
  ASSERT_TRUE(std::filesystem::exists("3.BKP"));
  std::string err;
  const std::string d2 = get("2.BKP");
  put("2.BKP", d2.substr(0, d2.size() - 100));  // not whole records
  readSet(folderDisks("."), &err);
  EXPECT_EQ(err, "The backup file ends inside a record.");
  put("2.BKP", d2.substr(0, d2.size() - kRecordSize));  // whole records, but short
  readSet(folderDisks("."), &err);
  EXPECT_NE(err, "");
  put("2.BKP", get("1.BKP"));  // disk 1 again
  readSet(folderDisks("."), &err);
  EXPECT_EQ(err, "This disk is not the next disk of the backup set.");
  put("2.BKP", d2);
  std::filesystem::remove("3.BKP");
  readSet(folderDisks("."), &err);
  EXPECT_EQ(err, "The backup set ends before its last file is complete.");
  // A later disk offered first.
  SetReader r([](int) { return std::string("2.BKP"); });
  EXPECT_FALSE(r.open());
  EXPECT_EQ(r.error(), SetReader::Error::NotFirstDisk);
}

}  // namespace
}  // namespace qv::zuvidu
