// A station's presence in the folder it works in, and the proof that the
// folder's file system keeps the locks one station takes against another.
//
// The record layer's safety between stations rests on file locks: SQLite's
// own, the share modes, the single writer of a file made anew. A network
// share mounted without them (NFS with `nolock`, CIFS with `nobrl`) or a
// user-space file system grants every lock asked for, and two stations then
// write over each other's pages without a word. So each running station
// holds a place in a presence file: an exclusive lock on a byte of its own
// and a record beside it (a random token, a beat it raises every second, the
// time, its process and host). A station that is granted the byte of a
// place whose record still beats knows the locks are not kept: it says so
// and writes nothing in the folder. Where clocks or a pause fool that look
// (a record taken for dead), the station whose place was taken finds
// another's token in it at its next beat, marks the intruder's record and
// both stop writing (`locksFoundNotKept`).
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
  // Takes a place in the file at `path` (made when missing). A place whose
  // record beat lately and whose lock this station is granted is watched
  // for up to kWatchMs: a station cut off leaves a record that beats no
  // more.
  explicit Presence(const std::string& path);
  ~Presence();
  Presence(const Presence&) = delete;
  Presence& operator=(const Presence&) = delete;

  // False when a live station's lock was granted to this one: the folder's
  // file system does not keep locks between stations. True too when the
  // file cannot be held at all (a folder that cannot be written, or every
  // place taken), as nothing says otherwise.
  bool locksKept() const { return kept_; }
  // The place held (-1: none).
  int place() const { return place_; }

  static constexpr int kPlaces = 64;
  static constexpr int kBeatMs = 1000;
  static constexpr int kWatchMs = 2500;

 private:
  void beat();
  bool claim(const std::string& path);

  std::string path_;
  int fd_ = -1;
  int place_ = -1;
  bool kept_ = true;
  std::uint64_t token_ = 0, beats_ = 0;
  std::thread beating_;
  std::mutex mutex_;
  std::condition_variable wake_;
  bool stop_ = false;
};

// True once a running station found its place in a presence file taken by
// another: the locks of its folder are not kept after all. The record
// layer refuses every write from then on.
bool locksFoundNotKept();
// For tests: forgets that finding.
void forgetLocksNotKept();

}  // namespace qv::base
