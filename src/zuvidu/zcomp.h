// Compressing a data file into its chunk file (NAME.BKX) before it goes
// into a backup, and expanding a chunk file back into the data file.
#pragma once
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "zuvidu/bkpformat.h"

namespace qv::zuvidu {

// The work itself, without windows: true on success, else false with the
// message to show in *message. The source is only read. threads: chunks
// compressed at once (0: as the machine allows, up to 4, with helpers the
// program keeps for all its compressions). A new file (the chunk file, the expanded file) is made
// beside its name under a name nobody foresees and takes its name by a
// rename once whole: a link planted at the name is never written through.
bool compressToBkx(std::string_view source, std::string_view bkx, std::string* message = nullptr,
                   unsigned threads = 0);
bool compressToBkx(const ReadAt& source, std::uint64_t size, std::string_view bkx, std::string* message = nullptr,
                   unsigned threads = 0);
// Chunks compressed at once: up to four, fewer on a smaller machine.
unsigned compressionThreads();
// The most bytes the chunk file of a `size`-byte file can take.
std::uint64_t bkxBound(std::uint64_t size);
bool expandBkx(std::string_view bkx, std::string_view target, std::string* message = nullptr);
// The same for two names in the folder the descriptor `dir` holds.
bool expandBkx(int dir, std::string_view bkx, std::string_view target, std::string* message = nullptr);

// Lets the disk start writing a file that is being appended to, a few
// megabytes at a time, without waiting for it: the sync that makes the file
// durable before it is swapped in then has little left to wait for.
class Writeback {
 public:
  Writeback() = default;
  ~Writeback() { close(); }
  Writeback(const Writeback&) = delete;
  Writeback& operator=(const Writeback&) = delete;
  // The file open at `fd` (a descriptor of its own is kept); step: bytes
  // gathered before the disk is asked to start on them.
  void open(int fd, std::uint64_t step = 4 << 20);
  // The file now holds `size` bytes.
  void written(std::uint64_t size);
  void close();

 private:
  int fd_ = -1;
  std::uint64_t step_ = 4 << 20;
  std::uint64_t started_ = 0;
};

// Lets a thread that waits for a compression's chunks compress one of them
// meanwhile, rather than sleep until they come: on a busy machine a thread
// that sleeps waits for a processor again at each wake-up. The compression
// offers its work while it runs.
class ChunkHelp {
 public:
  // Compresses one chunk that no thread has taken yet: false when there was
  // none, or no work is offered.
  bool lend();
  // one: takes and works one chunk, false when there is none.
  void offer(const std::function<bool()>* one);
  // No more work offered; waits for a chunk being worked by a lent hand.
  void withdraw();

 private:
  std::mutex m_;
  std::condition_variable idle_;
  const std::function<bool()>* one_ = nullptr;
  int busy_ = 0;
};

// A file compressed on a thread of its own, so that the caller can go on
// with other work meanwhile (the backup writes the file before into the set
// and commits its log record). Its chunks, each behind its header, are held
// in memory as they are made, for the caller to take in order (reader()):
// the set takes them from there, and no chunk file is written and read back
// on the way. The work waits while the chunks not yet taken hold more than
// `held` bytes. `source` is read by that thread only, until wait() has
// returned or the job is gone. A job given up before its end (gone without
// wait()) stops at its next chunk.
class CompressionJob {
 public:
  static constexpr std::uint64_t kHeldChunkBytes = 4 << 20;
  // bkx: the chunk file's name, for the messages and save(). after: a job
  // this one waits for before it starts (the file before in the backup):
  // the next file starts once that one has read its file whole, while its
  // last chunks are compressed, so that the threads are not left idle at
  // the end of each file, and with no more than two jobs at work at once.
  CompressionJob(ReadAt source, std::uint64_t size, std::string bkx, const CompressionJob* after = nullptr,
                 std::uint64_t held = kHeldChunkBytes);
  ~CompressionJob();
  CompressionJob(const CompressionJob&) = delete;
  CompressionJob& operator=(const CompressionJob&) = delete;
  // Waits for the work: true on success, else false with the message to
  // show in *message. The chunks not taken stay for reader().
  bool wait(std::string* message = nullptr);
  // The chunks as they come: waits until more than `seen` bytes of them
  // have been made or the work has ended (*ended), and gives the bytes made.
  // While it waits, it compresses chunks of the file no thread has taken.
  std::uint64_t grown(std::uint64_t seen, bool* ended);
  // The chunks' bytes, read forward: the bytes read, and every byte before
  // them, are let go of (a read further back fails).
  ReadAt reader();
  // Takes the chunks into the chunk file (made fresh, named bkx once whole)
  // as they come, and waits for the work: as wait().
  bool save(std::string* message = nullptr);
  // Gives the work up at its next chunk (wait() then answers false).
  void stop();

 private:
  // How far the work has come, and the chunks made; kept by a job that
  // waits for this one for as long as it needs it.
  struct Progress {
    std::mutex m;
    std::condition_variable cv;    // grown(): more bytes, or the end
    std::condition_variable next;  // a job waiting for this one
    std::condition_variable room;  // the work: chunks were taken
    ChunkHelp help;                 // grown(): its wait compresses meanwhile
    std::deque<std::vector<unsigned char>> chunks;  // made and not let go of
    std::uint64_t first = 0;              // the offset of chunks.front()
    std::uint64_t bytes = 0;              // made so far
    std::uint64_t wanted = UINT64_MAX;    // grown() is woken by more bytes than these
    bool readWhole = false;               // the source has been read to its end
    bool ended = false;
  };
  // The work's side: holds a chunk, waiting for room; false once stopped.
  bool hold(const unsigned char* p, std::size_t n);
  base::FileError read(std::uint64_t at, unsigned char* p, std::size_t n, std::size_t* got);
  void join() {
    if (thread_.joinable()) thread_.join();
  }
  ReadAt source_;
  std::uint64_t size_;
  std::string bkx_;
  std::uint64_t held_;
  bool ok_ = false;
  std::atomic<bool> stop_{false};
  std::string message_;
  std::shared_ptr<Progress> progress_ = std::make_shared<Progress>();
  std::shared_ptr<Progress> after_;
  std::thread thread_;
};

// The chunk file's name for a data file: its base name in upper case and
// ".BKX" ("members2.tps" -> "MEMBERS2.BKX").
std::string bkxName(std::string_view file);

// The procedures: a busy window while they work, messages on failure.
// zcomp compresses a data file of the working folder into NAME.BKX there;
// zucomp expands the chunk file bkx into target, both in a restore's staging
// folder held at `dir`; file names the data file in its message.
// source: where to read the file's `size` bytes from instead (a data file
// held still while it is read).
bool zcomp(std::string_view file, const ReadAt* source = nullptr, std::uint64_t size = 0);
// The same for a compression started earlier: the busy window while its
// chunks go into its chunk file (CompressionJob::save).
bool zcomp(CompressionJob& job);
// The same while `meanwhile` works beside the compression (takes its chunks
// as they come). meanwhile answering false gives the compression up:
// false, and no message shown.
bool zcomp(CompressionJob& job, const std::function<bool()>& meanwhile);
bool zucomp(std::string_view file, int dir, std::string_view bkx, std::string_view target);

}  // namespace qv::zuvidu
