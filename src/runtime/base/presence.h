// A station's presence in the folder it works in: the program's hold on the
// folder and the proof that the folder's file system keeps the locks one
// station takes against another, both in the one file `running-lock`.
//
// The record layer's safety between stations rests on file locks: SQLite's
// own, the share modes, the single writer of a file made anew. A network
// share mounted without them (NFS with `nolock`, CIFS with `nobrl`) or a
// user-space file system grants every lock asked for, and two stations then
// write over each other's pages without a word. So each running station
// holds a shared lock on byte 0 (the run hold: a start alone in the folder
// makes it exclusive for a moment) and a place: an exclusive lock on a byte
// of its own and a record beside it (a random token, a beat it raises every
// second, its machine and process). A start writes its record before it
// reads the others'; a place whose lock it is granted and whose record
// still moves shows that the locks are not kept, and the program says so
// and writes nothing in the folder. Two starts in the same moment each see
// the other's record move; a record says whether its station is still
// starting, and of two starts the one with the smaller token gives way.
//
// Nothing here compares two machines' clocks: a record of another machine
// is taken for dead only once its beat has stood still for longer than a
// station can pause and live (kWatchMs), and one of this machine is alive
// while its process is. A station that cannot beat for that long (paused,
// suspended, or its file unreadable) writes nothing more, since its place
// may have been taken meanwhile.
//
// What cannot be known (the file cannot be opened or read, a short read) is
// neither a refusal nor "alone": it is looked at again at the next beat, and
// said on standard error when it lasts. A file removed or replaced under a
// running station is made again (never through a link or a pipe) and its
// place taken again.
#pragma once
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>

namespace qv::base {

class Presence {
 public:
  // Holds the folder and takes a place in the file at `path` (made when
  // missing). Never blocks: a share that answers slowly is waited for only
  // by the watch of another machine's record.
  explicit Presence(const std::string& path);
  ~Presence();
  Presence(const Presence&) = delete;
  Presence& operator=(const Presence&) = delete;

  // False when a live station's lock was granted to this one: the folder's
  // file system does not keep locks between stations. True too when that
  // could not be told at the start (the file could not be read).
  bool locksKept() const { return kept_; }
  // The place held (-1: none).
  int place() const { return place_.load(); }

  enum class Alone { Yes, No, Unknown };
  // Whether any other program holds the folder just now. Unknown when the
  // file could not be held or read, or its name leads to another file: a
  // start that cannot tell must act as if another program were there.
  Alone alone();

  // Why this station could not look at the file for a while ("" when all
  // is well).
  std::string trouble() const;

  static constexpr int kPlaces = 64;
  static constexpr int kBeatMs = 1000;
  // How long a record of another machine must stand still before its place
  // is taken: longer than a station is paused by a debugger, swapping or a
  // virtual machine held, and live.
  static constexpr int kWatchMs = 30'000;
  // A station writes only while its last beat is younger than the watch
  // less this much (the longest a commit is taken to last), so that no
  // commit of its own is still writing when another takes its place.
  static constexpr int kCommitMarginMs = 10'000;
  // How long a start waits after writing its record before reading the
  // others': a station started in the same moment has written its own.
  static constexpr int kSettleMs = 100;

  // A place's record in the file.
  struct Record;

 private:
  bool start();
  void beat();
  bool beatOnce();
  bool followName();
  bool readOwn(Record& r);
  bool writeOwn(bool whole);
  bool takePlace(int fd);
  void troubled(const std::string& why);
  bool taken(const Record& mine);
  friend std::string writeRefusal();
  friend bool writesAllowed();

  std::string path_;
  std::mutex fdMutex_;  // fd_, place_ and the record's writes
  int fd_ = -1;
  std::atomic<int> place_{-1};
  bool kept_ = true;
  bool held_ = false;  // the run hold on byte 0
  bool starting_ = true;  // until the start has watched the others
  bool stale_ = false;  // the descriptor held answers ESTALE
  std::uint64_t token_ = 0, beats_ = 0;
  std::atomic<std::int64_t> lastBeatMs_{0};  // boot clock of the last beat written
  mutable std::mutex troubleMutex_;
  std::string trouble_;
  std::int64_t troubleSince_ = 0;
  bool troubleSaid_ = false;
  std::thread beating_;
  std::mutex mutex_;
  std::condition_variable wake_;
  bool stop_ = false;
};

// True once a running station found its place in a presence file taken by
// another (the locks of its folder are not kept after all), or found itself
// paused past the watch. The record layer refuses every write from then on.
bool locksFoundNotKept();
// For tests: forgets that finding.
void forgetLocksNotKept();
// Before a commit writes a data file: "" when this station may write, or
// why not. One read of the station's own record.
std::string writeRefusal();
// The same without a read, for every write of a page: false once the
// station's writes have stopped or its last beat is too old.
bool writesAllowed();

// For tests: stations of "another machine" (a host name of their own), a
// shorter watch, a clock that runs behind.
struct PresenceSeam {
  std::string host;
  int watchMs = 0;
  std::int64_t clockBehindMs = 0;
};
void setPresenceSeam(const PresenceSeam& s);

}  // namespace qv::base
