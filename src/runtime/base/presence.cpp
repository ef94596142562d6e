#include "runtime/base/presence.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstddef>
#include <cstring>
#include <random>
#include <vector>

#include "runtime/base/filemode.h"
#include "runtime/base/folder.h"
#include "runtime/base/freshfile.h"

namespace qv::base {

namespace {

std::atomic<bool> notKept{false};

// Byte 0 of the file is the run hold's (runhold.h); place k's lock is byte
// 1 + k, its record the 64 bytes at 64 * (k + 1).
constexpr off_t kFirstLock = 1;
constexpr std::uint32_t kMagic = 0x54535651;  // "QVST"

// Written and read as this machine lays it out: the stations of one club
// run on one kind of machine.
struct Record {
  std::uint32_t magic = 0;
  std::uint32_t clash = 0;  // set by a station that found this record in its own place
  std::uint64_t token = 0;
  std::uint64_t beat = 0;
  std::int64_t timeMs = 0;  // the writer's clock at the beat
  std::uint32_t pid = 0;
  char host[28] = {};
};
static_assert(sizeof(Record) == 64);
constexpr std::size_t kClashAt = offsetof(Record, clash);
constexpr std::size_t kTokenAt = offsetof(Record, token);

off_t recordAt(int place) { return off_t(64) * (place + 1); }

int lockByte(int fd, short type, off_t at) {
  struct flock fl {};
  fl.l_type = type;
  fl.l_whence = SEEK_SET;
  fl.l_start = at;
  fl.l_len = 1;
  int rc;
  while ((rc = ::fcntl(fd, F_OFD_SETLK, &fl)) != 0 && errno == EINTR) {
  }
  return rc;
}

// Read through a descriptor of its own, opened for the read: a share (or a
// user-space file system) serves a descriptor held open from its cache, and
// an open looks again. Closing it drops no lock: the places' locks belong
// to the presence's own open file description.
// Places from `first` on, `count` of them, in one read (a share answers
// each read over the network); those past the file's end read empty.
std::vector<Record> readRecords(const std::string& path, int first, int count) {
  std::vector<Record> out(static_cast<std::size_t>(count));
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return out;
  const ssize_t n = ::pread(fd, out.data(), out.size() * sizeof(Record), recordAt(first));
  ::close(fd);
  for (std::size_t i = n < 0 ? 0 : std::size_t(n) / sizeof(Record); i < out.size(); ++i) out[i] = Record{};
  return out;
}

Record readRecord(const std::string& path, int place) { return readRecords(path, place, 1).front(); }

bool writePart(int fd, int place, const Record& r, std::size_t from, std::size_t length) {
  const char* bytes = reinterpret_cast<const char*>(&r);
  return ::pwrite(fd, bytes + from, length, recordAt(place) + off_t(from)) == static_cast<ssize_t>(length);
}

std::int64_t nowMs() {
  using namespace std::chrono;
  return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

std::string thisHost() {
  char host[sizeof Record::host] = {};
  ::gethostname(host, sizeof host - 1);
  return host;
}

// A station beat in this record lately, by this station's clock (a record
// from a clock ahead of this one counts too), unless it is a process of
// this machine that has ended: a station cut off is seen as such at once
// by the next start on its machine.
bool lately(const Record& r) {
  constexpr std::int64_t kStaleMs = 10'000;
  if (r.magic != kMagic || r.token == 0 || r.timeMs <= nowMs() - kStaleMs) return false;
  const std::string host(r.host, strnlen(r.host, sizeof r.host));
  return !(host == thisHost() && ::kill(pid_t(r.pid), 0) != 0 && errno == ESRCH);
}

std::uint64_t newToken() {
  std::random_device device;
  std::uint64_t t = 0;
  while (t == 0)
    t = (std::uint64_t(device()) << 32 ^ device()) ^ std::uint64_t(::getpid()) ^ std::uint64_t(nowMs()) << 20;
  return t;
}

}  // namespace

bool locksFoundNotKept() { return notKept.load(std::memory_order_relaxed); }
void forgetLocksNotKept() { notKept = false; }

Presence::Presence(const std::string& path) : path_(resolveName(path)) {
  // Never through a link another account put at the name.
  fd_ = openSideFile(path_, newFileMode(path_));
  if (fd_ < 0) return;
  if (!claim(path_)) {
    kept_ = false;
    ::close(fd_);  // every lock taken goes with it
    fd_ = -1;
    place_ = -1;
    return;
  }
  if (place_ < 0) return;
  token_ = newToken();
  Record r;
  r.magic = kMagic;
  r.token = token_;
  r.beat = beats_ = 1;
  r.timeMs = nowMs();
  r.pid = std::uint32_t(::getpid());
  const std::string host = thisHost();
  std::memcpy(r.host, host.data(), std::min(host.size(), sizeof r.host - 1));
  writePart(fd_, place_, r, 0, sizeof r);
  beating_ = std::thread([this] { beat(); });
}

// Takes the first place whose lock is granted, then watches every place
// whose record beat lately and whose lock is granted too: false when one of
// them beats on.
bool Presence::claim(const std::string& path) {
  for (int k = 0; k < kPlaces && place_ < 0; ++k)
    if (lockByte(fd_, F_WRLCK, kFirstLock + k) == 0) place_ = k;
  if (place_ < 0) return true;
  struct Watched {
    int place;
    Record seen;
  };
  std::vector<Watched> watched;
  const std::vector<Record> records = readRecords(path, 0, kPlaces);
  for (int k = 0; k < kPlaces; ++k) {
    const Record& r = records[std::size_t(k)];
    if (!lately(r)) continue;
    // A place held by a live station is refused where locks are kept.
    if (k != place_ && lockByte(fd_, F_WRLCK, kFirstLock + k) != 0) continue;
    watched.push_back({k, r});
  }
  const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(kWatchMs);
  while (!watched.empty() && std::chrono::steady_clock::now() < until) {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    const std::vector<Record> seen = readRecords(path, 0, kPlaces);
    for (const Watched& w : watched) {
      const Record& now = seen[std::size_t(w.place)];
      // A record gone (its station ended) tells nothing; one that beat on,
      // or another station's written there, shows a live station holding
      // the lock this one was granted.
      if (now.token != 0 && (now.token != w.seen.token || now.beat != w.seen.beat)) return false;
    }
  }
  // Records of stations cut off: cleared, so that the next start does not
  // watch them again; their locks let go.
  for (const Watched& w : watched) {
    if (w.place == place_) continue;
    writePart(fd_, w.place, Record{}, 0, sizeof(Record));
    lockByte(fd_, F_UNLCK, kFirstLock + w.place);
  }
  return true;
}

void Presence::beat() {
  std::unique_lock<std::mutex> lock(mutex_);
  for (;;) {
    if (wake_.wait_for(lock, std::chrono::milliseconds(kBeatMs), [this] { return stop_; })) return;
    const Record mine = readRecord(path_, place_);
    if (mine.token != token_ || mine.clash != 0) {
      // Another station wrote in this place while this one held its lock.
      notKept = true;
      if (mine.token != 0 && mine.token != token_) {
        Record clash = mine;
        clash.clash = 1;
        writePart(fd_, place_, clash, kClashAt, sizeof clash.clash);
      }
      return;
    }
    Record r = mine;
    r.beat = ++beats_;
    r.timeMs = nowMs();
    writePart(fd_, place_, r, kTokenAt, sizeof r - kTokenAt);
  }
}

Presence::~Presence() {
  if (beating_.joinable()) {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      stop_ = true;
    }
    wake_.notify_all();
    beating_.join();
  }
  if (fd_ < 0) return;
  // A place left clear is not watched by the next start.
  if (place_ >= 0 && readRecord(path_, place_).token == token_) writePart(fd_, place_, Record{}, 0, sizeof(Record));
  ::close(fd_);
}

}  // namespace qv::base
