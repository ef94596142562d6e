#include "runtime/base/presence.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstddef>
#include <cstring>
#include <fstream>
#include <functional>
#include <iostream>
#include <random>
#include <sstream>
#include <vector>

#include "runtime/base/filemode.h"
#include "runtime/base/folder.h"
#include "runtime/base/freshfile.h"
#include "runtime/base/infolder.h"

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
  std::uint32_t spare = 0;
  std::uint8_t machine[16] = {};  // the machine's identity
  std::uint8_t boot[16] = {};     // the machine's boot
  char host[48] = {};             // the machine's name, shown only
};

namespace {

using Record = Presence::Record;
static_assert(sizeof(Record) == 128);

std::atomic<bool> notKept{false};
std::atomic<Presence*> current{nullptr};
PresenceSeam seam;

// Byte 0 of the file is the run hold's; place k's lock is byte 1 + k, its
// record the 128 bytes at 128 * (k + 1).
constexpr off_t kFirstLock = 1;
constexpr std::uint32_t kMagic = 0x34535651;  // "QVS4"
// A station still starting: it has not yet watched the others' records.
// Two starts that see each other moving both know it, and the one with the
// smaller token gives way, so that one of them is let in.
constexpr std::uint32_t kStarting = 0x33535651;  // "QVS3"
constexpr std::size_t kClashAt = offsetof(Record, clash);
// A beat writes the beat and the time alone, never the token: a beat held
// on its way by a share that stops answering may land after another
// station took the place, and must not make that station's record look
// like this one's.
constexpr std::size_t kBeatAt = offsetof(Record, beat);
constexpr std::size_t kBeatEnd = offsetof(Record, started);
// Trouble lasting this long is said.
constexpr std::int64_t kSayAfterMs = 5000;

off_t recordAt(int place) { return off_t(sizeof(Record)) * (place + 1); }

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

// The file's size as its file system has it now. A share or a user-space
// file system answers a plain look from the attributes it keeps for a while
// (a second and more): a size kept from a file since removed and made
// again, or from before another station wrote past the end, which would
// make a whole read look short, or cut a read off at the old end without a
// word. The size is asked of the file system itself, which also makes the
// next read go as far as the file does.
bool freshSize(int fd, off_t& size) {
  struct statx sx {};
  if (::statx(fd, "", AT_EMPTY_PATH | AT_STATX_FORCE_SYNC, STATX_SIZE, &sx) == 0 && (sx.stx_mask & STATX_SIZE)) {
    size = off_t(sx.stx_size);
    return true;
  }
  struct stat st;
  if (::fstat(fd, &st) != 0) return false;
  size = st.st_size;
  return true;
}

// Every read and write goes through the descriptor the station holds (a
// fresh open of the name could meet a pipe or another file). A read that
// stops short leaves the records past its end empty; -1 when nothing was
// read at all.
ssize_t readRecords(int fd, int first, std::vector<Record>& out) {
  std::fill(out.begin(), out.end(), Record{});
  // The cached pages are dropped, so that the read asks the server too.
  off_t before = 0;
  const bool sized = freshSize(fd, before);
  ::posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED);
  ssize_t n;
  while ((n = ::pread(fd, out.data(), out.size() * sizeof(Record), recordAt(first))) < 0 && errno == EINTR) {
  }
  if (n < 0) return -1;
  // A read that stopped before the end the file had when it began tells
  // nothing of the records past where it stopped (another start may
  // lengthen the file while this one reads: that read is not short).
  const off_t wanted = recordAt(first) + off_t(out.size() * sizeof(Record));
  if (sized && recordAt(first) + n < std::min(before, wanted)) {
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

// 16 bytes from the hexadecimal digits of the first line of a file (dashes
// aside): false unless there are 32.
bool readId(const char* file, std::uint8_t out[16]) {
  std::ifstream in(file);
  std::string line;
  if (!std::getline(in, line)) return false;
  std::string digits;
  for (char c : line)
    if (std::isxdigit(static_cast<unsigned char>(c))) digits += c;
  if (digits.size() != 32) return false;
  for (int i = 0; i < 16; ++i) out[i] = std::uint8_t(std::stoi(digits.substr(std::size_t(i) * 2, 2), nullptr, 16));
  return true;
}

MachineIdentity readMachine() {
  MachineIdentity m;
  char host[256] = {};
  ::gethostname(host, sizeof host - 1);
  m.name = host;
  if (!readId("/etc/machine-id", m.machine) && !readId("/var/lib/dbus/machine-id", m.machine)) {
    // A system without a machine id: its name stands for it, as the best
    // there is.
    const std::size_t h = std::hash<std::string>{}(m.name);
    std::memcpy(m.machine, &h, std::min(sizeof h, sizeof m.machine));
  }
  readId("/proc/sys/kernel/random/boot_id", m.boot);
  return m;
}

// This machine as its records say it, a test's stand-in machine included.
MachineIdentity ours() {
  MachineIdentity m = thisMachine();
  if (!seam.machine.empty()) {
    std::memset(m.machine, 0, sizeof m.machine);
    std::memcpy(m.machine, seam.machine.data(), std::min(seam.machine.size(), sizeof m.machine));
  }
  if (!seam.hostName.empty()) m.name = seam.hostName;
  return m;
}

// The start of a process, from the kernel's table (0: unknown, or no such
// process): with its id it names one process of this machine's boot.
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

// What a record in the file says of its station, beside this one.
enum class Seen {
  Free,       // no station's
  Elsewhere,  // another machine's: alive while its beat moves
  AliveHere,  // this machine's, its process running
  CutOff,     // this machine's, its process gone (or the machine booted since)
};
Seen seen(const Record& r, const MachineIdentity& me) {
  if (!used(r)) return Seen::Free;
  if (std::memcmp(r.machine, me.machine, sizeof r.machine) != 0) return Seen::Elsewhere;
  if (std::memcmp(r.boot, me.boot, sizeof r.boot) != 0) return Seen::CutOff;
  return r.started != 0 && processStart(pid_t(r.pid)) == r.started ? Seen::AliveHere : Seen::CutOff;
}

std::string hostOf(const Record& r) { return std::string(r.host, strnlen(r.host, sizeof r.host)); }

std::uint64_t newToken() {
  std::random_device device;
  std::uint64_t t = 0;
  while (t == 0)
    t = (std::uint64_t(device()) << 32 ^ device()) ^ std::uint64_t(::getpid()) ^ std::uint64_t(bootMs()) << 20;
  return t;
}

bool sameFile(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

// The name still leads to the plain file held: its entry looked at in its
// folder, opened as every folder of the data folder is (no link on the
// way), and only looked at: the file itself is never opened again by name.
bool nameLeadsTo(const std::string& path, int fd) {
  struct stat held, named;
  return ::fstat(fd, &held) == 0 && OpenFolder(folderPart(path)).stat(lastPart(path), named) == 0 &&
         S_ISREG(named.st_mode) && sameFile(held, named);
}
const char* kNotKeptText =
    "this folder's share does not keep file locks between stations: nothing more is written in it";

}  // namespace

const MachineIdentity& thisMachine() {
  static const MachineIdentity m = readMachine();
  return m;
}

bool locksFoundNotKept() { return notKept.load(std::memory_order_relaxed); }
void forgetLocksNotKept() { notKept = false; }
void setPresenceSeam(const PresenceSeam& s) { seam = s; }

Presence::Presence(const std::string& path, StartWatchShown shown) : path_(resolveName(path)), shown_(std::move(shown)) {
  Presence* none = nullptr;
  current.compare_exchange_strong(none, this);
  token_ = newToken();
  Answer started;
  {
    std::lock_guard<std::mutex> hold(fdMutex_);
    started = prove(true);
    shown_ = nullptr;  // the start's window goes
    if (started == Answer::Yes) becomeRunning();
    if (started == Answer::No) {
      kept_ = givenUp_;  // a start given up found nothing wrong with the locks
      clearOwn();
      if (fd_ >= 0) ::close(fd_);  // every lock taken goes with it
      fd_ = -1;
      place_ = -1;
      ended_ = true;
      return;
    }
  }
  // Proven, or not yet: an unproven start tries the proof again at every beat.
  beating_ = std::thread([this] { beat(); });
}

// From a proven start on: the record says the station runs (its beats alone
// never touch the magic), and its place is proven at once.
void Presence::becomeRunning() {
  starting_ = false;
  Record running;
  running.magic = kMagic;
  if (fd_ >= 0 && place_ >= 0) writePart(fd_, place_, running, 0, sizeof running.magic);
  proven_ = true;
  look();
}

// The start's proof: holds the folder, takes a place, writes its record, and
// only then reads the others'. No when a live station's lock was granted to
// this one (or the start was given up), Unknown when the file could not be
// opened, read or written.
Answer Presence::prove(bool atStart) {
  if (fd_ < 0 || stale_ || !nameLeadsTo(path_, fd_)) {
    const int fd = openSideFile(path_, newFileMode(path_));
    if (fd < 0) {
      troubled(path_ + " cannot be opened: " + std::strerror(errno));
      return Answer::Unknown;
    }
    if (fd_ >= 0) ::close(fd_);
    fd_ = fd;
    place_ = -1;
    held_ = false;
    stale_ = false;
  }
  if (!held_) held_ = holdShared(fd_);
  const MachineIdentity me = ours();
  std::vector<Record> was(kPlaces);
  if (readRecords(fd_, 0, was) < 0) {
    stale_ = errno == ESTALE;
    troubled(path_ + " cannot be read: " + std::strerror(errno));
    return Answer::Unknown;
  }
  // A place whose lock is granted and whose record is free, this station's
  // own from an earlier try, or a cut-off station's of this machine. One
  // whose lock is granted beside a live record of this machine shows the
  // locks are not kept.
  for (int k = 0; k < kPlaces && place_ < 0; ++k) {
    const Record& r = was[std::size_t(k)];
    const Seen s = r.token == token_ ? Seen::Free : seen(r, me);
    if (s == Seen::Elsewhere) continue;
    if (lockByte(fd_, F_WRLCK, kFirstLock + k) != 0) continue;
    if (s == Seen::AliveHere) return Answer::No;
    place_ = k;
  }
  if (place_ < 0) {
    troubled(path_ + ": no place is free");
    return Answer::Unknown;
  }
  // The time before the last write of the record that a read has found in
  // place: the proof's time, should the start be let in.
  std::int64_t wroteMs = bootMs(), provenMs = 0;
  if (!writeOwn(true)) {
    troubled(path_ + " cannot be written: " + std::strerror(errno));
    return Answer::Unknown;
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(kSettleMs));
  std::vector<Record> now(kPlaces);
  if (readRecords(fd_, 0, now) < 0) {
    stale_ = errno == ESTALE;
    troubled(path_ + " cannot be read: " + std::strerror(errno));
    return Answer::Unknown;
  }
  const Record& mine = now[std::size_t(place_)];
  if (used(mine) && mine.token != token_) return Answer::No;  // another start took the same place
  // A record whose write and read-back took longer than the watch may have
  // landed on the record of a station that took the place meanwhile, and
  // reads back as this one's: it proves nothing. The start stays unproven
  // and proves again from the start at the next beat, writing its record
  // afresh; the station it landed on finds its record rewritten and stops.
  if (bootMs() - wroteMs > watchMs()) {
    troubled(path_ + ": this station's record took longer than the watch to reach it");
    return Answer::Unknown;
  }
  provenMs = wroteMs;
  // Other machines' records whose locks are granted: alive while they move.
  std::vector<int> watched;
  for (int k = 0; k < kPlaces; ++k) {
    const Record& r = now[std::size_t(k)];
    if (k == place_ || !used(r) || lockByte(fd_, F_WRLCK, kFirstLock + k) != 0) continue;
    const Seen s = r.token == token_ ? Seen::CutOff : seen(r, me);  // a place of this start's earlier try
    if (s == Seen::AliveHere) return Answer::No;
    if (s == Seen::CutOff) {
      writePart(fd_, k, Record{}, 0, sizeof(Record));
      lockByte(fd_, F_UNLCK, kFirstLock + k);
      continue;
    }
    watched.push_back(k);
  }
  // Another start that moves and whose token is smaller gives way to this
  // one (it sees this start move too): it is watched until it has cleared
  // its record. Any other record that moves is a live station. A watch
  // that could not read the file throughout proves nothing.
  std::vector<bool> moved(kPlaces, false);
  std::vector<Record> seenNow(kPlaces);
  const std::int64_t until = bootMs() + watchMs();
  bool unread = false;
  while (!watched.empty() && bootMs() < until && !stopping_) {
    const std::int64_t stepBegan = bootMs();
    if (atStart && shown_) {
      std::vector<StartWatch> waits;
      for (int k : watched)
        if (!moved[std::size_t(k)])
          waits.push_back({hostOf(now[std::size_t(k)]), now[std::size_t(k)].pid, int(until - bootMs())});
      if (!waits.empty() && !shown_(waits)) {
        givenUp_ = true;
        return Answer::No;
      }
    }
    // A step of 100 ms, the window's wait taken from it.
    const std::int64_t waited = bootMs() - stepBegan;
    if (waited < 100) std::this_thread::sleep_for(std::chrono::milliseconds(100 - waited));
    if (readRecords(fd_, 0, seenNow) < 0) {
      unread = true;
      continue;
    }
    if (used(seenNow[std::size_t(place_)]) && seenNow[std::size_t(place_)].token != token_) return Answer::No;
    provenMs = wroteMs;
    for (auto it = watched.begin(); it != watched.end();) {
      Record& before = now[std::size_t(*it)];
      const Record& is = seenNow[std::size_t(*it)];
      if (!used(is)) {
        it = watched.erase(it);  // its station ended
        continue;
      }
      if (is.token != before.token || is.beat != before.beat || is.magic != before.magic) {
        if (is.token != before.token || !starting(is) || is.token > token_) return Answer::No;
        moved[std::size_t(*it)] = true;
        before = is;
      }
      ++it;
    }
    wroteMs = bootMs();
    writeOwn(false);  // a start watching is alive too
  }
  if (!watched.empty() && (stopping_ || unread)) {
    troubled(path_ + " could not be read throughout the watch of another station's record");
    return Answer::Unknown;
  }
  // A start that gave way ends within a beat; one still moving at the end
  // of the watch is alive, whatever it waits for.
  for (int k : watched)
    if (moved[std::size_t(k)]) return Answer::No;
  // Records of stations cut off: cleared, so that the next start does not
  // watch them again; their locks let go.
  for (int k : watched) {
    writePart(fd_, k, Record{}, 0, sizeof(Record));
    lockByte(fd_, F_UNLCK, kFirstLock + k);
  }
  provenMs_ = provenMs;
  return Answer::Yes;
}

bool Presence::writeOwn(bool whole) {
  Record r;
  r.magic = starting_ ? kStarting : kMagic;
  r.token = token_;
  r.beat = ++beats_;
  r.timeMs = wallMs();
  r.pid = std::uint32_t(::getpid());
  r.started = processStart(::getpid());
  const MachineIdentity me = ours();
  std::memcpy(r.machine, me.machine, sizeof r.machine);
  std::memcpy(r.boot, me.boot, sizeof r.boot);
  std::memcpy(r.host, me.name.data(), std::min(me.name.size(), sizeof r.host - 1));
  if (!whole) return writePart(fd_, place_, r, kBeatAt, kBeatEnd - kBeatAt);
  return writePart(fd_, place_, r, 0, sizeof r);
}

bool Presence::readOwn(Record& r) {
  std::vector<Record> one(1);
  const ssize_t n = readRecords(fd_, place_, one);
  r = one.front();
  return n >= 0;
}

void Presence::clearOwn() {
  Record mine;
  if (fd_ >= 0 && place_ >= 0 && readOwn(mine) && mine.token == token_)
    writePart(fd_, place_, Record{}, 0, sizeof(Record));
}

// Holds the folder and a place in the file at fd, with this station's
// record written there.
bool Presence::takePlace(int fd) {
  if (!holdShared(fd)) return false;
  std::vector<Record> others(kPlaces);
  if (readRecords(fd, 0, others) < 0) return false;
  int place = -1;
  for (int k = 0; k < kPlaces && place < 0; ++k) {
    const Record& r = others[std::size_t(k)];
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

// Another station wrote in this one's place while it held the lock: its
// record is marked, so that it stops too. Evidence: nothing more is written.
// A station whose last proof is older than the watch does not mark it: it
// may have been taken for cut off while it could not reach the file, and
// its place cleared and taken rightly.
void Presence::taken(const Record& mine) {
  notKept = true;
  if (used(mine) && mine.token != token_ && mine.clash == 0 && bootMs() - provenMs_ <= watchMs()) {
    Record clash = mine;
    clash.clash = 1;
    writePart(fd_, place_, clash, kClashAt, sizeof clash.clash);
  }
}

// What the record read in this station's place says: Yes, its own; No, its
// place was taken (cleared, rewritten by another station, or marked by one
// that found it in its own place); Unknown when the file was cut short in
// place (no station cuts it), so that the record is to be written whole again.
Answer Presence::ownPlace(const Record& r) {
  if (used(r) && r.token == token_ && r.clash == 0) return Answer::Yes;
  off_t size = 0;
  if (r.token == 0 && r.magic == 0 && freshSize(fd_, size) && size < recordAt(place_) + off_t(sizeof(Record)))
    return Answer::Unknown;
  taken(r);
  return Answer::No;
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

// The proof of a running station's place: its record read (its own), its
// beat raised, and the record read back (still its own). The proof counts
// from before the beat was written, whatever the reads and the write took.
Answer Presence::look() {
  if (ended_) return Answer::No;
  if (notKept) return Answer::No;
  // Until the name leads to a file again, the beat goes on in the one held:
  // no other station can read a place there, nor take this one's. A file
  // made again under the name has this station's record written whole in
  // it: the proof counts from before that write.
  const std::int64_t lookMs = bootMs();
  const int heldFd = fd_;
  followName();
  const bool wroteWhole = fd_ != heldFd;
  if (fd_ < 0 || place_ < 0) {
    troubled(path_ + ": no place is held in it");
    return Answer::Unknown;
  }
  auto unread = [this] {
    const int err = errno;
    troubled(path_ + " cannot be read: " + std::strerror(err));
    // A descriptor gone stale (a share's server restarted) is opened again.
    stale_ = err == ESTALE;
    return Answer::Unknown;
  };
  Record mine;
  if (!readOwn(mine)) return unread();
  const Answer before = ownPlace(mine);
  if (before == Answer::No) return Answer::No;
  const std::int64_t proofMs = wroteWhole ? lookMs : bootMs();
  if (!writeOwn(before == Answer::Unknown)) {
    troubled(path_ + " cannot be written: " + std::strerror(errno));
    return Answer::Unknown;
  }
  if (!readOwn(mine)) return unread();
  const Answer after = ownPlace(mine);
  if (after != Answer::Yes) return after;
  // A record written whole that took longer than the watch to land may
  // have landed on the record of a station that took the place meanwhile,
  // and reads back as this one's: it proves nothing, and the station stops.
  if ((before == Answer::Unknown || wroteWhole) && bootMs() - proofMs > watchMs()) {
    taken(Record{});
    return Answer::No;
  }
  provenMs_ = proofMs;
  if (nameLeadsTo(path_, fd_)) troubled({});
  return Answer::Yes;
}

void Presence::beat() {
  std::unique_lock<std::mutex> lock(mutex_);
  for (;;) {
    if (wake_.wait_for(lock, std::chrono::milliseconds(kBeatMs), [this] { return stop_; })) return;
    // No file is touched while the destructor's mutex is held.
    lock.unlock();
    Answer a;
    {
      std::lock_guard<std::mutex> hold(fdMutex_);
      if (proven_) {
        a = look();
      } else {
        a = prove(false);
        if (a == Answer::Yes) becomeRunning();
        if (a == Answer::No && !stopping_) {
          // A live station's lock granted to this one: the locks are not
          // kept, and this station, which wrote nothing, never will.
          notKept = true;
          clearOwn();
        }
      }
    }
    lock.lock();
    if (a == Answer::No) return;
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

Answer Presence::alone() {
  std::lock_guard<std::mutex> hold(fdMutex_);
  if (!proven_ || fd_ < 0 || !held_ || place_ < 0 || !nameLeadsTo(path_, fd_)) return Answer::Unknown;
  std::vector<Record> records(kPlaces);
  if (readRecords(fd_, 0, records) < 0) return Answer::Unknown;
  for (int k = 0; k < kPlaces; ++k)
    if (k != place_ && used(records[std::size_t(k)])) return Answer::No;
  // Our own shared hold turns exclusive only while nobody else holds it.
  if (lockByte(fd_, F_WRLCK, 0) != 0) return errno == EAGAIN || errno == EACCES ? Answer::No : Answer::Unknown;
  lockByte(fd_, F_RDLCK, 0);
  return Answer::Yes;
}

Answer Presence::mayWrite() {
  if (notKept || ended_ || !kept_) return Answer::No;
  if (!proven_) return Answer::Unknown;
  if (bootMs() - provenMs_ <= writeWindowMs()) return Answer::Yes;
  // A lapse: the place is looked at before anything is written.
  std::lock_guard<std::mutex> hold(fdMutex_);
  if (bootMs() - provenMs_ <= writeWindowMs()) return Answer::Yes;
  return look();
}

void Presence::end() {
  std::lock_guard<std::mutex> hold(fdMutex_);
  ended_ = true;
  clearOwn();
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  place_ = -1;
}

Presence::~Presence() {
  if (beating_.joinable()) {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      stop_ = true;
      stopping_ = true;
    }
    wake_.notify_all();
    beating_.join();
  }
  Presence* self = this;
  current.compare_exchange_strong(self, nullptr);
  if (fd_ < 0) return;
  // A place left clear is not watched by the next start.
  clearOwn();
  ::close(fd_);
}

Answer mayWrite() {
  if (notKept) return Answer::No;
  Presence* p = current.load();
  return p ? p->mayWrite() : Answer::Yes;
}

std::string writeRefusal(bool look) {
  if (notKept) return kNotKeptText;
  Presence* p = current.load();
  if (!p) return {};
  switch (p->mayWrite()) {
    case Answer::No:
      if (notKept || !p->kept_) return kNotKeptText;
      return "this program has left the data folder to another: nothing more is written in it";
    case Answer::Unknown: {
      std::string why = p->trouble();
      if (why.empty()) why = "its place in " + p->path_ + " is not yet proven";
      return why + ": whether another station writes in this folder cannot be told, so nothing is written "
             "in it until it can";
    }
    case Answer::Yes: break;
  }
  if (!look) return {};
  // Before a commit: the station's own record read once more. A record that
  // cannot be read just now is no evidence (the last proof is young).
  std::lock_guard<std::mutex> hold(p->fdMutex_);
  Presence::Record mine;
  if (p->fd_ >= 0 && p->place_ >= 0 && !p->ended_ && p->readOwn(mine) && p->ownPlace(mine) == Answer::No)
    return kNotKeptText;
  return {};
}

bool writesAllowed() { return mayWrite() == Answer::Yes; }

void leaveFolder() {
  if (Presence* p = current.load()) p->end();
}

}  // namespace qv::base
