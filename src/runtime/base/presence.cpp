#include "runtime/base/presence.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstddef>
#include <cstring>
#include <fstream>
#include <iostream>
#include <random>
#include <sstream>
#include <vector>

#include "runtime/base/filemode.h"
#include "runtime/base/folder.h"
#include "runtime/base/freshfile.h"

namespace qv::base {

// Written and read as this machine lays it out: the stations of one club
// run on one kind of machine.
struct Presence::Record {
  std::uint32_t magic = 0;
  std::uint32_t clash = 0;  // set by a station that found this record in its own place
  std::uint64_t token = 0;
  std::uint64_t beat = 0;
  std::int64_t timeMs = 0;     // the writer's clock at the beat, for a person reading the file
  std::uint64_t started = 0;   // the process's start, in the machine's ticks since boot
  std::uint32_t pid = 0;
  char host[20] = {};
};

namespace {

using Record = Presence::Record;
static_assert(sizeof(Record) == 64);

std::atomic<bool> notKept{false};
std::atomic<bool> paused{false};
std::atomic<Presence*> current{nullptr};
PresenceSeam seam;

// Byte 0 of the file is the run hold's; place k's lock is byte 1 + k, its
// record the 64 bytes at 64 * (k + 1).
constexpr off_t kFirstLock = 1;
constexpr std::uint32_t kMagic = 0x32535651;  // "QVS2"
// A station still starting: it has not yet watched the others' records.
// Two starts that see each other moving both know it, and the one with the
// smaller token gives way, so that one of them is let in.
constexpr std::uint32_t kStarting = 0x31535651;  // "QVS1"
constexpr std::size_t kClashAt = offsetof(Record, clash);
constexpr std::size_t kTokenAt = offsetof(Record, token);
// Trouble lasting this long is said.
constexpr std::int64_t kSayAfterMs = 5000;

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

// The run hold, shared: another start's exclusive moment is waited out by
// short tries, never by a blocking lock.
bool holdShared(int fd) {
  for (int tries = 0; tries < 200; ++tries) {
    if (lockByte(fd, F_RDLCK, 0) == 0) return true;
    if (errno != EAGAIN && errno != EACCES) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return false;
}

// Every read and write goes through the descriptor the station holds (a
// fresh open of the name could meet a pipe or another file). A read that
// stops short leaves the records past its end empty; -1 when nothing was
// read at all.
ssize_t readRecords(int fd, int first, std::vector<Record>& out) {
  std::fill(out.begin(), out.end(), Record{});
  // A share or a user-space file system serves a descriptor held open from
  // its cache: the size is looked at again (once the attributes' time is
  // up) and the cached pages dropped, so that the read asks the server.
  struct stat st;
  ::fstat(fd, &st);
  ::posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED);
  ssize_t n;
  while ((n = ::pread(fd, out.data(), out.size() * sizeof(Record), recordAt(first))) < 0 && errno == EINTR) {
  }
  if (n < 0) return -1;
  // A read that stopped before the end of the file tells nothing of the
  // records past where it stopped.
  const off_t wanted = recordAt(first) + off_t(out.size() * sizeof(Record));
  if (::fstat(fd, &st) == 0 && recordAt(first) + n < std::min(st.st_size, wanted)) {
    errno = EIO;
    return -1;
  }
  const std::size_t whole = std::size_t(n) / sizeof(Record);
  for (std::size_t i = whole; i < out.size(); ++i) out[i] = Record{};
  return ssize_t(whole);
}

bool writePart(int fd, int place, const Record& r, std::size_t from, std::size_t length) {
  const char* bytes = reinterpret_cast<const char*>(&r);
  return ::pwrite(fd, bytes + from, length, recordAt(place) + off_t(from)) == static_cast<ssize_t>(length);
}

std::int64_t wallMs() {
  using namespace std::chrono;
  return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count() - seam.clockBehindMs;
}

// A clock that goes on while the machine sleeps or the process is stopped.
std::int64_t bootMs() {
  timespec ts{};
  ::clock_gettime(CLOCK_BOOTTIME, &ts);
  return std::int64_t(ts.tv_sec) * 1000 + ts.tv_nsec / 1'000'000;
}

int watchMs() { return seam.watchMs > 0 ? seam.watchMs : Presence::kWatchMs; }
int writeWindowMs() {
  return seam.watchMs > 0 ? seam.watchMs * 2 / 3 : Presence::kWatchMs - Presence::kCommitMarginMs;
}

std::string thisHost() {
  if (!seam.host.empty()) return seam.host;
  char host[sizeof Record::host] = {};
  ::gethostname(host, sizeof host - 1);
  return host;
}

// The start of a process, from the kernel's table (0: unknown, or no such
// process): with its id it names one process of this machine.
std::uint64_t processStart(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
  std::string line;
  if (!std::getline(in, line)) return 0;
  const auto close = line.rfind(')');
  if (close == std::string::npos) return 0;
  std::istringstream rest(line.substr(close + 2));
  std::string field;
  // Fields 3.. follow the name; the start time is field 22.
  for (int i = 3; i < 22 && rest >> field; ++i) {
  }
  std::uint64_t started = 0;
  rest >> started;
  return started;
}

bool used(const Record& r) { return (r.magic == kMagic || r.magic == kStarting) && r.token != 0; }
bool starting(const Record& r) { return r.magic == kStarting; }
bool ofThisMachine(const Record& r) { return std::string(r.host, strnlen(r.host, sizeof r.host)) == thisHost(); }
// A record of this machine whose process runs is alive whatever its beat.
bool aliveHere(const Record& r) { return r.started != 0 && processStart(pid_t(r.pid)) == r.started; }

std::uint64_t newToken() {
  std::random_device device;
  std::uint64_t t = 0;
  while (t == 0)
    t = (std::uint64_t(device()) << 32 ^ device()) ^ std::uint64_t(::getpid()) ^ std::uint64_t(bootMs()) << 20;
  return t;
}

bool sameFile(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

// The name still leads to the plain file held.
bool nameLeadsTo(const std::string& path, int fd) {
  struct stat held, named;
  return ::fstat(fd, &held) == 0 && ::lstat(path.c_str(), &named) == 0 && S_ISREG(named.st_mode) &&
         sameFile(held, named);
}

const char* kNotKeptText = "locks not kept";

}  // namespace

bool locksFoundNotKept() { return notKept.load(std::memory_order_relaxed) || paused.load(std::memory_order_relaxed); }
void forgetLocksNotKept() {
  notKept = false;
  paused = false;
}
void setPresenceSeam(const PresenceSeam& s) { seam = s; }

Presence::Presence(const std::string& path) : path_(resolveName(path)) {
  Presence* none = nullptr;
  current.compare_exchange_strong(none, this);
  token_ = newToken();
  lastBeatMs_ = bootMs();
  const bool started = start();
  starting_ = false;
  if (started && fd_ >= 0 && place_ >= 0) {
    // Running from here: the record says so (its beats alone never touch
    // the magic).
    Record running;
    running.magic = kMagic;
    writePart(fd_, place_, running, 0, sizeof running.magic);
  }
  if (!started) {
    kept_ = false;
    std::lock_guard<std::mutex> hold(fdMutex_);
    // A record left would be watched by the next start of another machine.
    Record mine;
    if (fd_ >= 0 && place_ >= 0 && readOwn(mine) && mine.token == token_)
      writePart(fd_, place_, Record{}, 0, sizeof(Record));
    if (fd_ >= 0) ::close(fd_);  // every lock taken goes with it
    fd_ = -1;
    place_ = -1;
    return;
  }
  beating_ = std::thread([this] { beat(); });
}

// Holds the folder, takes a place, writes its record, and only then reads
// the others': false when a live station's lock was granted to this one.
bool Presence::start() {
  fd_ = openSideFile(path_, newFileMode(path_));
  if (fd_ < 0) {
    troubled(path_ + " cannot be opened: " + std::strerror(errno));
    return true;  // looked at again at the next beat
  }
  held_ = holdShared(fd_);
  std::vector<Record> seen(kPlaces);
  if (readRecords(fd_, 0, seen) < 0) {
    troubled(path_ + " cannot be read: " + std::strerror(errno));
    return true;
  }
  // A place whose lock is granted and whose record is free, or a cut-off
  // station's of this machine. One whose lock is granted beside a live
  // record of this machine shows the locks are not kept.
  for (int k = 0; k < kPlaces && place_ < 0; ++k) {
    const Record& r = seen[std::size_t(k)];
    if (used(r) && !ofThisMachine(r)) continue;
    if (lockByte(fd_, F_WRLCK, kFirstLock + k) != 0) continue;
    if (used(r) && aliveHere(r)) return false;
    place_ = k;
  }
  if (place_ < 0) {
    troubled(path_ + ": no place is free");
    return true;
  }
  if (!writeOwn(true)) {
    troubled(path_ + " cannot be written: " + std::strerror(errno));
    return true;
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(kSettleMs));
  std::vector<Record> now(kPlaces);
  if (readRecords(fd_, 0, now) < 0) {
    troubled(path_ + " cannot be read: " + std::strerror(errno));
    return true;
  }
  const Record& mine = now[std::size_t(place_)];
  if (used(mine) && mine.token != token_) return false;  // another start took the same place
  // Other machines' records whose locks are granted: alive while they move.
  std::vector<int> watched;
  for (int k = 0; k < kPlaces; ++k) {
    const Record& r = now[std::size_t(k)];
    if (k == place_ || !used(r) || lockByte(fd_, F_WRLCK, kFirstLock + k) != 0) continue;
    if (ofThisMachine(r)) {
      if (aliveHere(r)) return false;
      writePart(fd_, k, Record{}, 0, sizeof(Record));  // a station of this machine cut off
      lockByte(fd_, F_UNLCK, kFirstLock + k);
      continue;
    }
    watched.push_back(k);
  }
  // Another start that moves and whose token is smaller gives way to this
  // one (it sees this start move too): it is watched until it has cleared
  // its record. Any other record that moves is a live station.
  std::vector<bool> moved(kPlaces, false);
  const std::int64_t until = bootMs() + watchMs();
  while (!watched.empty() && bootMs() < until) {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    if (readRecords(fd_, 0, seen) < 0) continue;
    if (used(seen[std::size_t(place_)]) && seen[std::size_t(place_)].token != token_) return false;
    for (auto it = watched.begin(); it != watched.end();) {
      Record &was = now[std::size_t(*it)];
      const Record& is = seen[std::size_t(*it)];
      if (!used(is)) {
        it = watched.erase(it);  // its station ended
        continue;
      }
      if (is.token != was.token || is.beat != was.beat || is.magic != was.magic) {
        if (is.token != was.token || !starting(is) || is.token > token_) return false;
        moved[std::size_t(*it)] = true;
        was = is;
      }
      ++it;
    }
    writeOwn(false);  // a start watching is alive too
  }
  // A start that gave way ends within a beat; one still moving at the end
  // of the watch is alive, whatever it waits for.
  for (int k : watched)
    if (moved[std::size_t(k)]) return false;
  // Records of stations cut off: cleared, so that the next start does not
  // watch them again; their locks let go.
  for (int k : watched) {
    writePart(fd_, k, Record{}, 0, sizeof(Record));
    lockByte(fd_, F_UNLCK, kFirstLock + k);
  }
  return true;
}

bool Presence::writeOwn(bool whole) {
  Record r;
  r.magic = starting_ ? kStarting : kMagic;
  r.token = token_;
  r.beat = ++beats_;
  r.timeMs = wallMs();
  r.pid = std::uint32_t(::getpid());
  r.started = processStart(::getpid());
  const std::string host = thisHost();
  std::memcpy(r.host, host.data(), std::min(host.size(), sizeof r.host - 1));
  const std::size_t from = whole ? 0 : kTokenAt;
  if (!writePart(fd_, place_, r, from, sizeof r - from)) return false;
  lastBeatMs_ = bootMs();
  return true;
}

bool Presence::readOwn(Record& r) {
  std::vector<Record> one(1);
  const ssize_t n = readRecords(fd_, place_, one);
  r = one.front();
  return n >= 0;
}

// Holds the folder and a place in the file at fd, with this station's
// record written there.
bool Presence::takePlace(int fd) {
  if (!holdShared(fd)) return false;
  std::vector<Record> seen(kPlaces);
  if (readRecords(fd, 0, seen) < 0) return false;
  int place = -1;
  for (int k = 0; k < kPlaces && place < 0; ++k) {
    const Record& r = seen[std::size_t(k)];
    if (used(r) && r.token != token_) continue;
    if (lockByte(fd, F_WRLCK, kFirstLock + k) == 0) place = k;
  }
  if (place < 0) return false;
  std::swap(fd, fd_);
  const int was = place_;
  place_ = place;
  if (!writeOwn(true)) {
    std::swap(fd, fd_);
    place_ = was;
    return false;
  }
  held_ = true;
  if (fd >= 0) {
    // The same file opened again (its descriptor had gone stale): the
    // record of the place held before is cleared.
    struct stat a, b;
    if (was >= 0 && was != place && ::fstat(fd, &a) == 0 && ::fstat(fd_, &b) == 0 && sameFile(a, b))
      writePart(fd_, was, Record{}, 0, sizeof(Record));
    ::close(fd);
  }
  return true;
}

// A station whose place holds another's token: another station wrote there
// while this one held its lock. Its record is marked, so that it stops too.
bool Presence::taken(const Record& mine) {
  if (mine.clash != 0 || (used(mine) && mine.token != token_)) {
    notKept = true;
    if (mine.token != token_) {
      Record clash = mine;
      clash.clash = 1;
      writePart(fd_, place_, clash, kClashAt, sizeof clash.clash);
    }
    return true;
  }
  return false;
}

// The name no longer leads to the file held (removed, replaced by another
// file, a link or a pipe), or the held file can no longer be read: the
// file is made again under the name and the place taken again there.
bool Presence::followName() {
  if (fd_ >= 0 && !stale_ && nameLeadsTo(path_, fd_)) return true;
  const int fd = openSideFile(path_, newFileMode(path_));
  if (fd < 0) {
    troubled(path_ + " cannot be opened: " + std::strerror(errno));
    return false;
  }
  if (!takePlace(fd)) {
    ::close(fd);
    troubled(path_ + ": no place can be taken in it");
    return false;
  }
  stale_ = false;
  return true;
}

bool Presence::beatOnce() {
  std::lock_guard<std::mutex> hold(fdMutex_);
  if (fd_ >= 0 && bootMs() - lastBeatMs_ > writeWindowMs()) {
    // Stopped or unable to beat for so long that another station may have
    // taken this one for dead: nothing more is written.
    paused = true;
    return false;
  }
  // Until the name leads to a file again, the beat goes on in the one held:
  // no other station can read a place there, nor take this one's.
  followName();
  if (fd_ < 0) {
    lastBeatMs_ = bootMs();  // no place held, none to be taken
    return true;
  }
  Record mine;
  if (!readOwn(mine)) {
    const int err = errno;
    troubled(path_ + " cannot be read: " + std::strerror(err));
    // A descriptor gone stale (a share's server restarted) is opened again.
    stale_ = err == ESTALE;
    return true;
  }
  if (taken(mine)) return false;
  // A record found empty (the file emptied or cut short in place) is
  // written whole again.
  if (!writeOwn(!used(mine))) {
    troubled(path_ + " cannot be written: " + std::strerror(errno));
    return true;
  }
  if (nameLeadsTo(path_, fd_)) troubled({});
  return true;
}

void Presence::beat() {
  std::unique_lock<std::mutex> lock(mutex_);
  for (;;) {
    if (wake_.wait_for(lock, std::chrono::milliseconds(kBeatMs), [this] { return stop_; })) return;
    // No file is touched while the destructor's mutex is held.
    lock.unlock();
    const bool goOn = beatOnce();
    lock.lock();
    if (!goOn) return;
  }
}

void Presence::troubled(const std::string& why) {
  std::lock_guard<std::mutex> lock(troubleMutex_);
  if (why.empty()) {
    trouble_.clear();
    troubleSince_ = 0;
    troubleSaid_ = false;
    return;
  }
  if (trouble_.empty()) troubleSince_ = bootMs();
  trouble_ = why;
  if (!troubleSaid_ && bootMs() - troubleSince_ >= kSayAfterMs) {
    troubleSaid_ = true;
    std::cerr << "Quorvale: " << why << "; whether other stations work in the folder cannot be told" << std::endl;
  }
}

std::string Presence::trouble() const {
  std::lock_guard<std::mutex> lock(troubleMutex_);
  return trouble_;
}

Presence::Alone Presence::alone() {
  std::lock_guard<std::mutex> hold(fdMutex_);
  if (fd_ < 0 || !held_ || place_ < 0 || !nameLeadsTo(path_, fd_)) return Alone::Unknown;
  std::vector<Record> records(kPlaces);
  if (readRecords(fd_, 0, records) < 0) return Alone::Unknown;
  for (int k = 0; k < kPlaces; ++k)
    if (k != place_ && used(records[std::size_t(k)])) return Alone::No;
  // Our own shared hold turns exclusive only while nobody else holds it.
  if (lockByte(fd_, F_WRLCK, 0) != 0) return errno == EAGAIN || errno == EACCES ? Alone::No : Alone::Unknown;
  lockByte(fd_, F_RDLCK, 0);
  return Alone::Yes;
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
  Presence* self = this;
  current.compare_exchange_strong(self, nullptr);
  if (fd_ < 0) return;
  // A place left clear is not watched by the next start.
  Record mine;
  if (place_ >= 0 && readOwn(mine) && mine.token == token_) writePart(fd_, place_, Record{}, 0, sizeof(Record));
  ::close(fd_);
}

std::string writeRefusal() {
  if (notKept) return kNotKeptText;
  Presence* p = current.load();
  if (!p) return {};
  if (!writesAllowed()) {
    paused = true;
    return kNotKeptText;
  }
  std::lock_guard<std::mutex> hold(p->fdMutex_);
  Presence::Record mine;
  if (p->fd_ >= 0 && p->place_ >= 0 && p->readOwn(mine) && p->taken(mine)) return kNotKeptText;
  return {};
}

bool writesAllowed() {
  if (notKept || paused) return false;
  Presence* p = current.load();
  return !p || !p->kept_ || bootMs() - p->lastBeatMs_ <= writeWindowMs();
}

}  // namespace qv::base
