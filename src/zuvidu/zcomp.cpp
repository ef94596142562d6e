#include "zuvidu/zcomp.h"

#include <fcntl.h>
#include <pthread.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <condition_variable>
#include <deque>
#include <functional>
#include <list>
#include <memory>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

#include "runtime/base/bytefile.h"
#include "runtime/base/text.h"
#include "runtime/db/file.h"
#include "runtime/ui/dialogs.h"
#include "runtime/ui/window.h"
#include "zuvidu/bkpformat.h"

namespace qv::zuvidu {

using base::ByteFile;

namespace {

bool failWith(std::string* message, std::string text) {
  if (message) *message = std::move(text);
  return false;
}

// The small window shown while a file is compressed or expanded.
ui::Window busyWindow() {
  ui::Window w("Compressing", "Compressing", ui::WindowKind::Modal);
  w.image("?Image1", "~TIME001.ICO");
  return w;
}

// Helpers kept for the whole program, shared by the compressions at work:
// each offers its chunks not yet taken while it runs, and the helpers take
// the oldest compression's first. They go from one file's chunks to the
// next file's as soon as there are any, rather than each file starting
// helpers of its own that wait for its chunks and end with it.
class Hands {
 public:
  // Started at the first offer; a child process (a fork) has none of the
  // parent's threads, and starts its own.
  static Hands& all() {
    static const bool once = [] {
      ::pthread_atfork(nullptr, nullptr, [] { current().store(nullptr); });
      return true;
    }();
    (void)once;
    Hands* h = current().load();
    if (h) return *h;
    // Never deleted: its threads wait in it until the program ends.
    auto* made = new Hands;
    if (current().compare_exchange_strong(h, made)) return *made;
    delete made;  // another thread made one first; this one started nothing
    return *h;
  }
  // one: takes and works one chunk of a compression, false when it has
  // none; offered until withdrawn.
  void offer(const std::function<bool()>* one) {
    std::lock_guard g(m_);
    if (threads_.empty())
      for (unsigned i = 0; i + 1 < compressionThreads(); ++i) threads_.emplace_back([this] { work(); });
    offers_.push_back({one});
  }
  // Waits for the hands at work on one.
  void withdraw(const std::function<bool()>* one) {
    std::unique_lock lock(m_);
    auto it = std::find_if(offers_.begin(), offers_.end(), [one](const Offer& o) { return o.one == one; });
    if (it == offers_.end()) return;
    it->leaving = true;
    idle_.wait(lock, [&] { return it->busy == 0; });
    offers_.erase(it);
  }
  // A compression has a chunk more to take.
  void more() {
    bool wake;
    {
      std::lock_guard g(m_);
      ++offered_;
      wake = sleeping_ > 0;
    }
    if (wake) moreCv_.notify_one();
  }

 private:
  struct Offer {
    const std::function<bool()>* one;
    int busy = 0;
    bool leaving = false;
  };
  static std::atomic<Hands*>& current() {
    static std::atomic<Hands*> h{nullptr};
    return h;
  }
  void work() {
    std::unique_lock lock(m_);
    for (;;) {
      const std::uint64_t seen = offered_;
      bool worked = false;
      // An offer is not erased while a hand is at work on it.
      for (auto it = offers_.begin(); it != offers_.end() && !worked; ++it) {
        if (it->leaving) continue;
        ++it->busy;
        lock.unlock();
        worked = (*it->one)();
        lock.lock();
        if (--it->busy == 0 && it->leaving) idle_.notify_all();
      }
      if (worked || offered_ != seen) continue;
      ++sleeping_;
      moreCv_.wait(lock, [&] { return offered_ != seen; });
      --sleeping_;
    }
  }
  std::mutex m_;
  std::condition_variable moreCv_, idle_;
  std::list<Offer> offers_;  // the oldest first
  std::uint64_t offered_ = 0;
  int sleeping_ = 0;
  std::vector<std::thread> threads_;
};

// Chunks are independent: a few slots of them are in hand at once, worked
// by helper threads (plain zlib calls, nothing of the program's) and by
// this thread, which works the oldest itself when no helper has taken it,
// so a busy machine never makes the work slower than done alone. They are
// filled and drained in the file's order.
//   fill: 1 a chunk was put in the slot, 0 there are no more, -1 failed;
//   drain: false stops. False when fill or drain failed.
// help: where a thread outside waiting for the drained chunks may work
// one too. shared: the program's kept helpers (Hands) work chunks too.
template <class Slot, class Fill, class Work, class Drain>
bool pipeline(std::vector<Slot>& slots, unsigned helpers, Fill fill, Work work, Drain drain,
              ChunkHelp* help = nullptr, bool shared = false) {
  enum class State { Empty, Ready, Taken, Done };
  std::mutex m;
  // Helpers wait for a chunk to take; this thread waits for the oldest to
  // be done. Each wakes only those that can use what happened.
  std::condition_variable readyCv, doneCv;
  std::vector<State> state(slots.size(), State::Empty);
  std::deque<std::size_t> ready;
  bool stop = false;
  std::size_t awaited = slots.size();  // the slot this thread waits for, if any
  // Takes the oldest chunk not taken and works it, letting the lock go
  // meanwhile (held, with a chunk ready, on entry; held again on return).
  auto workOldest = [&](std::unique_lock<std::mutex>& lock) {
    const std::size_t k = ready.front();
    ready.pop_front();
    state[k] = State::Taken;
    lock.unlock();
    work(slots[k]);
    lock.lock();
    state[k] = State::Done;
    if (k == awaited) doneCv.notify_one();
  };
  std::vector<std::thread> threads;
  for (unsigned i = 0; i < helpers; ++i)
    threads.emplace_back([&] {
      std::unique_lock lock(m);
      for (;;) {
        readyCv.wait(lock, [&] { return stop || !ready.empty(); });
        if (stop) return;
        workOldest(lock);
      }
    });
  // A hand from outside takes the oldest chunk not taken, as a helper does.
  const std::function<bool()> lent = [&] {
    std::unique_lock lock(m);
    if (stop || ready.empty()) return false;
    workOldest(lock);
    return true;
  };
  if (help) help->offer(&lent);
  if (shared) Hands::all().offer(&lent);
  auto finish = [&](bool ok) {
    // A chunk a hand from outside is working is waited for: its slot goes.
    if (help) help->withdraw();
    if (shared) Hands::all().withdraw(&lent);
    {
      std::lock_guard g(m);
      stop = true;
    }
    readyCv.notify_all();
    for (auto& t : threads) t.join();
    return ok;
  };
  const std::size_t n = slots.size();
  std::size_t head = 0, tail = 0;  // the oldest chunk in hand, the next to fill
  bool more = true;
  for (;;) {
    while (more && tail - head < n) {
      const int r = fill(slots[tail % n]);
      if (r < 0) return finish(false);
      if (r == 0) {
        more = false;
        break;
      }
      {
        std::lock_guard g(m);
        state[tail % n] = State::Ready;
        ready.push_back(tail % n);
      }
      if (helpers > 0) readyCv.notify_one();
      if (shared) Hands::all().more();
      ++tail;
    }
    if (head == tail) return finish(true);
    const std::size_t k = head % n;
    // Waiting for the oldest, this thread works what no helper has taken
    // yet, the oldest first.
    std::unique_lock lock(m);
    while (state[k] != State::Done) {
      if (ready.empty()) {
        // Only this thread fills: nothing new can be ready meanwhile.
        awaited = k;
        doneCv.wait(lock, [&] { return state[k] == State::Done; });
        awaited = n;
        break;
      }
      workOldest(lock);
    }
    state[k] = State::Empty;
    lock.unlock();
    if (!drain(slots[k])) return finish(false);
    ++head;
  }
}

// Helpers beside this thread.
unsigned helperThreads() { return compressionThreads() - 1; }

}  // namespace

bool ChunkHelp::lend() {
  const std::function<bool()>* one;
  {
    std::lock_guard g(m_);
    if (!one_) return false;
    one = one_;
    ++busy_;
  }
  const bool worked = (*one)();
  {
    std::lock_guard g(m_);
    --busy_;
  }
  idle_.notify_all();
  return worked;
}

void ChunkHelp::offer(const std::function<bool()>* one) {
  std::lock_guard g(m_);
  one_ = one;
}

void ChunkHelp::withdraw() {
  std::unique_lock lock(m_);
  one_ = nullptr;
  idle_.wait(lock, [this] { return busy_ == 0; });
}

unsigned compressionThreads() {
  // Asked once: each ask reads the system's list of processors, and every
  // file's compression asks.
  static const unsigned n = std::clamp(std::thread::hardware_concurrency(), 1u, 4u);
  return n;
}

void Writeback::open(int fd, std::uint64_t step) {
  close();
  fd_ = fd < 0 ? -1 : ::fcntl(fd, F_DUPFD_CLOEXEC, 0);
  step_ = step;
}

void Writeback::written(std::uint64_t size) {
  if (fd_ < 0 || size < started_ + step_) return;
#ifdef SYNC_FILE_RANGE_WRITE
  // Only a start: no wait, and no error of its own (the sync reports those).
  ::sync_file_range(fd_, static_cast<off_t>(started_), static_cast<off_t>(size - started_), SYNC_FILE_RANGE_WRITE);
#endif
  started_ = size;
}

void Writeback::close() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  started_ = 0;
}

std::string bkxName(std::string_view file) {
  std::string name(file);
  if (auto slash = name.find_last_of("\\/"); slash != std::string::npos) name = name.substr(slash + 1);
  if (auto dot = name.find_last_of('.'); dot != std::string::npos) name.resize(dot);
  return base::upper(base::clip(name)) + ".BKX";
}

std::uint64_t bkxBound(std::uint64_t size) {
  const std::uint64_t chunks = std::max<std::uint64_t>(1, (size + kChunkInput - 1) / kChunkInput);
  return chunks * (kChunkHeaderSize + kChunkOutput);
}

namespace {

// The chunks of a file of `size` bytes, each behind its header, handed to
// `sink` in the file's order (false stops: the failure is then sink's to
// set). readWhole: told once the source has been read to its end. bkx
// names the chunks in the messages.
using ChunkSink = std::function<bool(const unsigned char*, std::size_t, std::string& failure)>;
bool compressChunks(const ReadAt& read, std::uint64_t size, std::string_view bkx, std::string* message,
                    unsigned threads, const ChunkSink& sink, const std::function<void()>& readWhole = {},
                    ChunkHelp* help = nullptr) {
  // Chunks are independent, so a few of them are compressed at once; they
  // are handed on in order, so the chunks are the same as made one by one.
  struct Chunk {
    // Not cleared first: every byte used is written before it is read.
    std::unique_ptr<unsigned char[]> data = std::make_unique_for_overwrite<unsigned char[]>(kChunkInput);
    std::unique_ptr<unsigned char[]> out =
        std::make_unique_for_overwrite<unsigned char[]>(kChunkHeaderSize + kChunkOutput);
    std::size_t got = 0;
    bool last = false;
    uLongf len = 0;
    int rc = Z_OK;
    void run() {
      len = kChunkOutput;
      rc = ::compress(out.get() + kChunkHeaderSize, &len, data.get(), got);
    }
  };
  // As the machine allows: the program's kept helpers beside this thread.
  const bool shared = threads == 0;
  if (shared) threads = compressionThreads();
  // No more threads nor slots than the file has chunks: most files of a
  // folder are one chunk, and helpers started for them only wait to be
  // stopped, each needing a turn of a busy machine's processors to end.
  const std::uint64_t chunkCount = std::max<std::uint64_t>(1, (size + kChunkInput - 1) / kChunkInput);
  threads = static_cast<unsigned>(std::min<std::uint64_t>(threads, chunkCount));
  // Slots enough that a helper held up on a busy machine does not stop the
  // others while the chunk it works is the oldest.
  std::vector<Chunk> slots(static_cast<std::size_t>(std::min<std::uint64_t>(8 * threads, chunkCount)));
  std::uint64_t done = 0;
  int chunks = 0;
  bool last = size == 0;
  std::string failure;
  // The file is read once, 55000 bytes at a time, until its size is
  // reached; a file of a multiple of 55000 bytes has no empty last chunk.
  auto fill = [&](Chunk& c) {
    if (last) return 0;
    auto e = read(done, c.data.get(), kChunkInput, &c.got);
    if ((e && e.code != 33) || c.got == 0) {
      failure = "Cannot Open File: " + std::string(bkx) + " (" + (e ? e.describe() : "the file ended early") + ")";
      return -1;
    }
    done += c.got;
    c.last = last = done >= size;
    if (last && readWhole) readWhole();
    return 1;
  };
  auto drain = [&](Chunk& c) {
    if (c.rc == Z_MEM_ERROR) failure = "Insufficient memory for compression";
    else if (c.rc != Z_OK) failure = "Insufficient room in output buffer for compression";
    if (!failure.empty()) return false;
    const std::string head = encodeChunkHeader({static_cast<std::size_t>(c.len), c.got, c.last});
    std::copy(head.begin(), head.end(), c.out.get());
    if (!sink(c.out.get(), kChunkHeaderSize + c.len, failure)) return false;
    ++chunks;
    return true;
  };
  if (!pipeline(slots, shared ? 0 : threads - 1, fill, [](Chunk& c) { c.run(); }, drain, help, shared && threads > 1))
    return failWith(message, failure);
  return chunks > 0;
}

// A sink into the chunk file `out`, opened Fresh.
ChunkSink intoFile(ByteFile& out, std::string_view bkx) {
  return [&out, bkx](const unsigned char* p, std::size_t n, std::string& failure) {
    if (auto e = out.append(p, n)) {
      failure = "Error adding to ZlibOut: " + std::string(bkx) + " (" + e.describe() + ")";
      return false;
    }
    return true;
  };
}

}  // namespace

bool compressToBkx(const ReadAt& read, std::uint64_t size, std::string_view bkx, std::string* message,
                   unsigned threads) {
  ByteFile out;
  if (auto e = out.open(bkx, kChunkHeaderSize + kChunkOutput, ByteFile::Mode::Fresh))
    return failWith(message, "Error creating ZlibOut: " + std::string(bkx));
  if (!compressChunks(read, size, bkx, message, threads, intoFile(out, bkx))) return false;
  // The chunk file is only the backup's input: the backup file it goes
  // into is the one flushed to the disk.
  if (out.place()) return failWith(message, "Error closing ZlibOut: " + std::string(bkx));
  return true;
}

bool compressToBkx(std::string_view source, std::string_view bkx, std::string* message, unsigned threads) {
  ByteFile in;
  if (auto e = in.open(source, kChunkInput, ByteFile::Mode::ReadOnly))
    return failWith(message, "Cannot Open File: " + std::string(source) + " (" + e.describe() + ")");
  const bool ok = compressToBkx(readerOf(in), in.size(), bkx, message, threads);
  if (in.close() && ok) return failWith(message, "Error closing Zlibin: " + std::string(source));
  return ok;
}

namespace {

// Expands the chunk file open in `in` into the Fresh file `out`, which takes
// its name when whole.
bool expandOpened(ByteFile& in, ByteFile& out, std::string_view target, std::string* message) {
  struct Chunk {
    std::vector<unsigned char> data = std::vector<unsigned char>(kChunkHeaderSize + kChunkOutput);
    std::vector<unsigned char> out = std::vector<unsigned char>(kExpandBuffer);
    ChunkHeader h;
    uLongf len = 0;
    int rc = Z_OK;
    void run() {
      len = kExpandBuffer;
      rc = ::uncompress(out.data(), &len, data.data() + kChunkHeaderSize, h.compressed);
    }
  };
  std::vector<Chunk> slots(8);
  Writeback writeback;
  writeback.open(out.fd());
  std::uint64_t at = 0, expanded = 0;
  int chunks = 0;
  bool last = false;
  std::string failure;
  auto fill = [&](Chunk& c) {
    if (last) return 0;  // anything after the last chunk is not read
    std::size_t got = 0;
    // A chunk file that ends before its "XXXZ" chunk is as damaged as one
    // whose bytes do not expand.
    if (auto e = in.readAt(at, c.data.data(), kChunkHeaderSize, &got); e || got != kChunkHeaderSize) return -1;
    if (!decodeChunkHeader(c.data.data(), c.h)) return -1;
    if (auto e = in.readAt(at + kChunkHeaderSize, c.data.data() + kChunkHeaderSize, c.h.compressed, &got);
        e || got != c.h.compressed)
      return -1;
    at += kChunkHeaderSize + c.h.compressed;
    last = c.h.last;
    return 1;
  };
  // The first chunk that fails, in the file's order, gives the message.
  auto drain = [&](Chunk& c) {
    if (c.rc == Z_MEM_ERROR) failure = "Insufficient memory for compression";
    else if (c.rc == Z_BUF_ERROR && c.len == kExpandBuffer)
      failure = "Insufficient room in output buffer for decompression";
    else if (c.rc != Z_OK || c.len != c.h.expanded) failure = "Input Data Corrupted";
    else if (auto e = out.append(c.out.data(), c.len))
      failure = "Error adding to ZlibBKXOut: " + std::string(target) + " (" + e.describe() + ")";
    if (!failure.empty()) return false;
    ++chunks;
    writeback.written(expanded += c.len);
    return true;
  };
  if (!pipeline(slots, helperThreads(), fill, [](Chunk& c) { c.run(); }, drain))
    return failWith(message, failure.empty() ? "Input Data Corrupted" : failure);
  // Not synced here: the restore makes its staged files durable together,
  // just before they are swapped in.
  writeback.close();
  in.close();
  if (chunks == 0) return false;
  if (out.place()) return failWith(message, "Error closing ZlibBKXOut: " + std::string(target));
  return true;
}

}  // namespace

bool expandBkx(std::string_view bkx, std::string_view target, std::string* message) {
  ByteFile in, out;
  if (auto e = in.open(bkx, kChunkHeaderSize + kChunkOutput, ByteFile::Mode::ReadOnly))
    return failWith(message, "Cannot Open File: " + std::string(bkx) + " (" + e.describe() + ")");
  if (auto e = out.open(target, kExpandBuffer, ByteFile::Mode::Fresh))
    return failWith(message, "Error creating ZlibOut: " + std::string(target));
  return expandOpened(in, out, target, message);
}

bool expandBkx(int dir, std::string_view bkx, std::string_view target, std::string* message) {
  ByteFile in, out;
  if (auto e = in.open(dir, bkx, kChunkHeaderSize + kChunkOutput, ByteFile::Mode::ReadOnly))
    return failWith(message, "Cannot Open File: " + std::string(bkx) + " (" + e.describe() + ")");
  if (auto e = out.open(dir, target, kExpandBuffer, ByteFile::Mode::Fresh))
    return failWith(message, "Error creating ZlibOut: " + std::string(target));
  return expandOpened(in, out, target, message);
}

CompressionJob::CompressionJob(ReadAt source, std::uint64_t size, std::string bkx, const CompressionJob* after,
                               std::uint64_t held)
    : source_(std::move(source)),
      size_(size),
      bkx_(std::move(bkx)),
      held_(held),
      after_(after ? after->progress_ : nullptr) {
  thread_ = std::thread([this] {
    if (after_) {
      std::unique_lock lock(after_->m);
      after_->next.wait(lock, [this] { return after_->readWhole || after_->ended || stop_; });
    }
    const ReadAt read = [this](std::uint64_t at, unsigned char* p, std::size_t n, std::size_t* got) {
      if (stop_) {
        *got = 0;
        return base::FileError::make(90);
      }
      return source_(at, p, n, got);
    };
    Progress& progress = *progress_;
    auto readWhole = [&progress] {
      {
        std::lock_guard g(progress.m);
        progress.readWhole = true;
      }
      progress.next.notify_one();
    };
    auto sink = [this](const unsigned char* p, std::size_t n, std::string& failure) {
      if (hold(p, n)) return true;
      failure = "Error adding to ZlibOut: " + bkx_ + " (given up)";
      return false;
    };
    // Given up before it started: nothing is read.
    const bool ok = !stop_ && compressChunks(read, size_, bkx_, &message_, 0, sink, readWhole, &progress.help);
    {
      std::lock_guard g(progress.m);
      ok_ = ok;
      progress.ended = true;
    }
    progress.cv.notify_one();
    progress.next.notify_one();
  });
}

CompressionJob::~CompressionJob() {
  stop();
  if (after_) {
    // Taken so that a wait for the job before cannot miss the stop.
    { std::lock_guard g(after_->m); }
    after_->next.notify_one();
  }
  join();
}

void CompressionJob::stop() {
  {
    // Taken so that the work, waiting for room, cannot miss the stop.
    std::lock_guard g(progress_->m);
    stop_ = true;
  }
  progress_->room.notify_one();
}

bool CompressionJob::hold(const unsigned char* p, std::size_t n) {
  Progress& progress = *progress_;
  bool wake;
  {
    std::unique_lock lock(progress.m);
    progress.room.wait(lock, [&] { return stop_ || progress.bytes - progress.first <= held_; });
    if (stop_) return false;
    progress.chunks.emplace_back(p, p + n);
    progress.bytes += n;
    wake = progress.bytes > progress.wanted;
  }
  if (wake) progress.cv.notify_one();
  return true;
}

bool CompressionJob::wait(std::string* message) {
  join();
  if (!ok_ && message) *message = message_;
  return ok_;
}

std::uint64_t CompressionJob::grown(std::uint64_t seen, bool* ended) {
  Progress& progress = *progress_;
  std::unique_lock lock(progress.m);
  while (!progress.ended && progress.bytes <= seen) {
    lock.unlock();
    const bool worked = progress.help.lend();
    lock.lock();
    if (worked) continue;
    progress.wanted = seen;
    progress.cv.wait(lock, [&] { return progress.ended || progress.bytes > seen; });
    progress.wanted = UINT64_MAX;
  }
  *ended = progress.ended;
  return progress.bytes;
}

base::FileError CompressionJob::read(std::uint64_t at, unsigned char* p, std::size_t n, std::size_t* got) {
  Progress& progress = *progress_;
  *got = 0;
  // The reader goes forward: the chunks wholly before what it has read are
  // done with, and their room is the work's again.
  auto letGo = [&progress](std::uint64_t before) {
    bool freed = false;
    while (!progress.chunks.empty() && progress.first + progress.chunks.front().size() <= before) {
      progress.first += progress.chunks.front().size();
      progress.chunks.pop_front();
      freed = true;
    }
    return freed;
  };
  bool freed;
  {
    std::lock_guard g(progress.m);
    letGo(at);
    if (at < progress.first) return base::FileError::make(90);
    std::uint64_t skip = at - progress.first;
    for (const auto& c : progress.chunks) {
      if (*got == n) break;
      if (skip >= c.size()) {
        skip -= c.size();
        continue;
      }
      const std::size_t k = std::min<std::size_t>(n - *got, c.size() - static_cast<std::size_t>(skip));
      std::memcpy(p + *got, c.data() + skip, k);
      *got += k;
      skip = 0;
    }
    freed = letGo(at + *got);
  }
  if (freed) progress.room.notify_one();
  return *got == 0 && n > 0 ? base::FileError::make(33) : base::FileError{};
}

ReadAt CompressionJob::reader() {
  return [this](std::uint64_t at, unsigned char* p, std::size_t n, std::size_t* got) { return read(at, p, n, got); };
}

bool CompressionJob::save(std::string* message) {
  ByteFile out;
  if (auto e = out.open(bkx_, kChunkHeaderSize + kChunkOutput, ByteFile::Mode::Fresh)) {
    stop();
    wait();
    return failWith(message, "Error creating ZlibOut: " + bkx_);
  }
  std::vector<unsigned char> piece(kChunkHeaderSize + kChunkOutput);
  std::uint64_t taken = 0;
  for (bool ended = false; !ended;) {
    const std::uint64_t have = grown(taken, &ended);
    while (taken < have) {
      std::size_t got = 0;
      read(taken, piece.data(), static_cast<std::size_t>(std::min<std::uint64_t>(piece.size(), have - taken)), &got);
      if (got == 0) break;
      if (auto e = out.append(piece.data(), got)) {
        stop();
        wait();
        return failWith(message, "Error adding to ZlibOut: " + bkx_ + " (" + e.describe() + ")");
      }
      taken += got;
    }
  }
  if (!wait(message)) return false;
  if (out.place()) return failWith(message, "Error closing ZlibOut: " + bkx_);
  return true;
}

namespace {

// The busy window while `work` runs; its message shown when it fails.
bool withBusyWindow(const std::function<bool(std::string&)>& work) {
  ui::Window w = busyWindow();
  w.open();
  w.waitCursor(true);
  std::string message;
  const bool ok = work(message);
  w.close();
  if (!ok) ui::message(message);
  return ok;
}

}  // namespace

bool zcomp(std::string_view file, const ReadAt* source, std::uint64_t size) {
  return withBusyWindow([&](std::string& message) {
    const std::string bkx = db::findInFolder(bkxName(file));
    return source ? compressToBkx(*source, size, bkx, &message) : compressToBkx(db::findInFolder(file), bkx, &message);
  });
}

bool zcomp(CompressionJob& job) {
  return withBusyWindow([&](std::string& message) { return job.save(&message); });
}

bool zcomp(CompressionJob& job, const std::function<bool()>& meanwhile) {
  bool given = false;
  const bool ok = withBusyWindow([&](std::string& message) {
    if (meanwhile()) return job.wait(&message);
    given = true;
    job.stop();
    job.wait();
    return true;  // nothing to show: the caller says what stopped it
  });
  return ok && !given;
}

bool zucomp(std::string_view, int dir, std::string_view bkx, std::string_view target) {
  return withBusyWindow([&](std::string& message) { return expandBkx(dir, bkx, target, &message); });
}

}  // namespace qv::zuvidu
