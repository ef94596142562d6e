// A station's presence in the folder it works in: the program's hold on the
// folder, the proof that the folder's file system keeps the locks one
// station takes against another, and the station's right to write there,
// all in the one file `running-lock`. This is the one place that answers
// "who else is here": whether a start may run, whether this station is
// alone, and whether it may write just now.
//
// The record layer's safety between stations rests on file locks: SQLite's
// own, the share modes, the single writer of a file made anew. A network
// share mounted without them (NFS with `nolock`, CIFS with `nobrl`) or a
// user-space file system grants every lock asked for, and two stations then
// write over each other's pages without a word. So each running station
// holds a shared lock on byte 0 (the run hold: a start alone in the folder
// makes it exclusive for a moment) and a place: an exclusive lock on a byte
// of its own and a record beside it (a random token, a beat it raises every
// second, its machine, boot and process). A start writes its record before
// it reads the others'; a place whose lock it is granted and whose record
// still moves shows that the locks are not kept, and the program says so
// and writes nothing in the folder. Two starts in the same moment each see
// the other's record move; a record says whether its station is still
// starting, and of two starts the one with the smaller token gives way.
//
// The right to write rests on evidence, never on a guess:
// - Only evidence stops a station: its own place found taken (its record
//   cleared, or rewritten with another's token) or marked by another station
//   that found this one's record in its place. That stops it for the rest
//   of its run (No). A station whose last proof is older than the watch
//   marks nothing it finds in its place: its place may have been taken
//   rightly while it could not reach the file.
// - A lapse (the machine asleep, the process stopped, a share that does not
//   answer) is no evidence: a station whose last proof of its place is older
//   than the write window looks at its place again before it writes, and
//   goes on when it is still its own (Yes); when the place cannot be read it
//   writes nothing until it can (Unknown, looked at again at the next write
//   and every beat).
// - Only proof admits a writer: a start that cannot read the file reads the
//   data but writes nothing until the same proof as a start has been made,
//   tried again at every beat (Unknown until then).
// A station's place is proven by reading its record, raising its beat (the
// beat and its time written alone, never the token, so that a beat a share
// lands late on another station's record never makes it this one's), and
// reading the record back: the time of that proof is taken before the beat
// was written, and its age judged once the reads have returned, so that a
// share stalled inside a beat never makes an old proof look young.
//
// Nothing here compares two machines' clocks: a record of another machine
// is taken for dead only once its beat has stood still for longer than a
// station can pause and live (kWatchMs), and one of this machine (its
// machine identity and boot, never its host name) is alive while its
// process is; one of this machine from an earlier boot is dead.
#pragma once
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace qv::base {

// The answer to a question about the other stations: No and Yes rest on
// what was read in the file; Unknown when it could not be.
enum class Answer { Yes, No, Unknown };

// What a start waits for: another machine's record that has stood still
// since the watch began (its station cut off, or paused).
struct StartWatch {
  std::string host;     // the other machine's name, as its record shows it
  std::uint32_t pid = 0;
  int leftMs = 0;       // until its place is taken for a cut-off station's
};
// Shown while a start watches: called about every 100 ms on the starting
// thread, false to give up (the start then ends as refused, having written
// nothing but its own record, which it clears).
using StartWatchShown = std::function<bool(const std::vector<StartWatch>&)>;

class Presence {
 public:
  // Holds the folder and takes a place in the file at `path` (made when
  // missing). Never blocks: a share that answers slowly is waited for only
  // by the watch of another machine's record, shown through `shown`.
  explicit Presence(const std::string& path, StartWatchShown shown = {});
  ~Presence();
  Presence(const Presence&) = delete;
  Presence& operator=(const Presence&) = delete;

  // False when a live station's lock was granted to this one (the folder's
  // file system does not keep locks between stations), or the start was
  // given up while it watched. True too while that could not yet be told:
  // see proven().
  bool locksKept() const { return kept_; }
  // The start was given up while it watched another machine's record.
  bool givenUp() const { return givenUp_; }
  // This station's place is proven: it may write (while no evidence stops it).
  bool proven() const { return proven_.load(); }
  // The place held (-1: none).
  int place() const { return place_.load(); }

  // Whether any other program holds the folder just now. Unknown when the
  // file could not be held or read, or its name leads to another file: a
  // start that cannot tell must act as if another program were there.
  Answer alone();
  using Alone = Answer;

  // The right to write just now (see above). Looks at the file only when
  // the last proof of the place is older than the write window.
  Answer mayWrite();

  // Leaves the folder: the record cleared, every lock let go, nothing more
  // written (a program handing the folder to another it starts).
  void end();

  // Why this station could not look at the file for a while ("" when all
  // is well).
  std::string trouble() const;

  static constexpr int kPlaces = 64;
  static constexpr int kBeatMs = 1000;
  // How long a record of another machine must stand still before its place
  // is taken: longer than a station is paused by a debugger, swapping or a
  // virtual machine held, and live.
  static constexpr int kWatchMs = 30'000;
  // A station writes without looking at its place again only while its last
  // proof is younger than the watch less this much (the longest a commit is
  // taken to last), so that no commit of its own is still writing when
  // another takes its place.
  static constexpr int kCommitMarginMs = 10'000;
  // How long a start waits after writing its record before reading the
  // others': a station started in the same moment has written its own.
  static constexpr int kSettleMs = 100;

  // A place's record in the file.
  struct Record;

 private:
  Answer prove(bool atStart);
  void becomeRunning();
  Answer look();
  Answer ownPlace(const Record& r);
  void beat();
  bool followName();
  bool readOwn(Record& r);
  bool writeOwn(bool whole);
  bool takePlace(int fd);
  void troubled(const std::string& why);
  void taken(const Record& mine);
  void clearOwn();
  friend std::string writeRefusal(bool look);

  std::string path_;
  StartWatchShown shown_;
  std::mutex fdMutex_;  // fd_, place_ and the record's reads and writes
  int fd_ = -1;
  std::atomic<int> place_{-1};
  bool kept_ = true;
  bool givenUp_ = false;
  std::atomic<bool> proven_{false};
  std::atomic<bool> ended_{false};
  bool held_ = false;  // the run hold on byte 0
  bool starting_ = true;  // until the start has watched the others
  bool stale_ = false;  // the descriptor held answers ESTALE
  std::uint64_t token_ = 0, beats_ = 0;
  // Boot clock when the beat of the last proof of the place was written.
  std::atomic<std::int64_t> provenMs_{0};
  mutable std::mutex troubleMutex_;
  std::string trouble_;
  std::int64_t troubleSince_ = 0;
  bool troubleSaid_ = false;
  std::thread beating_;
  std::mutex mutex_;
  std::condition_variable wake_;
  bool stop_ = false;
  std::atomic<bool> stopping_{false};
};

// True once this station found evidence that the locks of its folder are not
// kept (its place taken by another station). The record layer refuses every
// write from then on.
bool locksFoundNotKept();
// For tests: forgets that finding.
void forgetLocksNotKept();
// The right to write of the running program's presence (Yes with none).
Answer mayWrite();
// Before a write: "" when this station may write, or why not, naming the
// cause. With `look`, before a commit, the station's own record is read
// once more.
std::string writeRefusal(bool look = true);
// The same without a read while the last proof is young, for every write
// of a page: true only on Yes.
bool writesAllowed();
// Ends the running program's presence (see Presence::end).
void leaveFolder();

// This machine as the presence knows it: its machine identity (the
// system's machine id) and its boot, with its name shown to people.
struct MachineIdentity {
  std::uint8_t machine[16] = {};
  std::uint8_t boot[16] = {};
  std::string name;
};
const MachineIdentity& thisMachine();

// For tests: stations of "another machine" (`machine` names a machine
// identity of their own; `hostName`, when given, the name shown instead of
// this machine's), a shorter watch, a clock that runs behind.
struct PresenceSeam {
  std::string machine = {};
  int watchMs = 0;
  std::int64_t clockBehindMs = 0;
  std::string hostName = {};
};
void setPresenceSeam(const PresenceSeam& s);

}  // namespace qv::base
