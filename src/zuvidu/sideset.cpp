#include "zuvidu/sideset.h"


#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <utility>

#include "runtime/base/folderlist.h"
#include "runtime/db/file.h"
#include "zuvidu/bkpformat.h"
#include "zuvidu/files.h"
#include "zuvidu/heldfolder.h"

namespace qv::zuvidu {

namespace {

constexpr std::string_view kSidePrefix = "1.BKP-set";

struct SideName {
  std::int32_t set = 0;
  base::Date date = 0;
  base::Time time = 0;
};

// The run a side name stands for; false for a name not made by sideSetName.
bool parseSide(const std::string& name, SideName& s) {
  long long set = 0, date = 0, time = 0;
  int end = 0;
  const std::string rest = name.substr(kSidePrefix.size());
  if (std::sscanf(rest.c_str(), "%lld-%lld-%lld%n", &set, &date, &time, &end) != 3 ||
      end != static_cast<int>(rest.size()))
    return false;
  s = {static_cast<std::int32_t>(set), static_cast<base::Date>(date), static_cast<base::Time>(time)};
  return true;
}

enum class Logged { Complete, CutOff, Unknown };

// What the log says of the run's set: complete, cut off, or nothing (the
// run was another computer's, whose log this folder does not hold).
Logged logged(const SideName& s) {
  db::File<BFLOGM> log;
  if (db::open(log) != 0) return Logged::Unknown;
  Logged said = Logged::Unknown;
  log.DATE = s.date;
  log.Time = s.time;
  db::set(log, BFLOGM::K_DATE, db::At::Values);
  while (said != Logged::Complete && db::next(log) == 0 && log.DATE == s.date && log.Time == s.time)
    if (log.SetID == s.set) said = setCutOff(log) ? Logged::CutOff : Logged::Complete;
  db::close(log);
  return said;
}

// The set's own mark of completion: read whole, every seal holding, it ends
// with its end record.
bool endsWhole(int folder, const std::string& leaf) {
  SetReader reader([&](int disk) { return disk == 1 ? SetDisk(folder, leaf) : SetDisk(); });
  if (!reader.open()) return false;
  BackupHeader h;
  while (reader.next(h))
    if (h.kind == RecordKind::SetEnd) return true;
  return false;
}

bool complete(const SideName& s, int folder, const std::string& leaf) {
  const Logged said = logged(s);
  return said == Logged::Complete || (said == Logged::Unknown && endsWhole(folder, leaf));
}

}  // namespace

std::string sideSetName(const BFLOGM& set) {
  return std::string(kSidePrefix) + std::to_string(set.SetID) + "-" + std::to_string(set.DATE) + "-" +
         std::to_string(set.Time);
}

void settleSideSets(int folder, bool dropOthers) {
  if (folder < 0) return;
  // The newest complete set goes in place; an older one left beside it
  // (never by one run) is no newer than what is there.
  std::string newest;
  SideName best;
  std::vector<std::string> others;
  for (const auto& e : base::listFolder(folder, std::string(kSidePrefix) + "*")) {
    SideName s;
    if (parseSide(e.name, s) && complete(s, folder, e.name) &&
        (newest.empty() || std::pair(s.date, s.time) > std::pair(best.date, best.time))) {
      if (!newest.empty()) others.push_back(newest);
      newest = e.name;
      best = s;
    } else {
      others.push_back(e.name);
    }
  }
  if (!newest.empty()) putSetInPlace(folder, newest);
  if (dropOthers)
    for (const std::string& leaf : others) ::unlinkat(folder, leaf.c_str(), 0);
}

base::FileError putSetInPlace(int folder, const std::string& side, std::vector<int>* held) {
  const std::string first = entryIn(folder, "1.BKP");
  const int old = held ? ::openat(folder, first.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC) : -1;
  if (old >= 0) held->push_back(old);
  // One step, over the set before (a reader finds the one or the other,
  // whole), and the folder synced so that it outlasts a power cut.
  if (::renameat(folder, side.c_str(), folder, first.c_str()) != 0) return base::FileError::fromErrno(errno);
  if (::fsync(folder) != 0) return base::FileError::fromErrno(errno);
  // The set before may have had more disk files (a disk mapped here once,
  // or a set of another drive copied in): none of them is of this set.
  for (const auto& e : base::listFolder(folder, "*.BKP")) {
    if (e.name != first) removeBackupFile(folder, e.name, held);
  }
  return {};
}

bool removeBackupFile(int folder, const std::string& leaf, std::vector<int>* held) {
  const int fd = held ? ::openat(folder, leaf.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC) : -1;
  const bool removed = ::unlinkat(folder, leaf.c_str(), 0) == 0;
  if (removed && fd >= 0)
    held->push_back(fd);
  else if (fd >= 0)
    ::close(fd);
  return removed;
}

}  // namespace qv::zuvidu
