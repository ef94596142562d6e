// A set of files moved in place of data files all at once (a restore's
// staged files), and the finishing of such a move that a crash cut off.
//
// The protocol, in the order the steps reach the disk:
//   1. Every target is checked (absent or a regular file) and held unused
//      by anyone for the whole move; every staged file is made durable.
//   2. The old file of each target (and its journal, if any) gets a second
//      name beside its staged file (a hard link, "<staged>.old"), so the old
//      set stays whole until the new set is complete.
//   3. The intent record ".swap-intent" is written in the targets' folder
//      (to a temporary name, synced, renamed, the folder synced): for each
//      target its path, its staged file with that file's identity (device
//      and inode), whether an old file was there and where it was kept. The
//      swapping process holds a lock on the record while it works.
//   4. The staged files are renamed over their targets, one by one.
//   5. The folder is synced; the kept old files, then the record, go.
// A failure in step 4 renames the kept old files back (a target that had
// none is removed), so a failed move leaves the folder as it was.
//
// A crash anywhere leaves either no record (nothing was renamed yet: the
// folder is as it was), or a record that nobody holds. The next open of any
// data file in that folder (finishSwap, called by open) reads it: when every
// target is either its new file already (the same inode as the staged file)
// or its staged file is still there, the move is finished; otherwise it is
// undone from the kept old files. Either way the folder holds one whole set.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <memory>
#include <sstream>
#include <vector>

#include "runtime/db/files.h"

namespace qv::db {

namespace {

constexpr const char* kIntent = ".swap-intent";
constexpr const char* kHeader = "qv-swap 1";

SwapSeam& seam() {
  static SwapSeam s;
  return s;
}

std::string folderOfPath(const std::string& path) {
  const std::string f = std::filesystem::path(path).parent_path().string();
  return f.empty() ? "." : f;
}

std::string baseName(const std::string& path) { return std::filesystem::path(path).filename().string(); }

bool present(const std::string& path) {
  struct stat st;
  return ::lstat(path.c_str(), &st) == 0;
}

void syncFolder(const std::string& folder) {
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

int syncFile(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return errno;
  const int rc = ::fdatasync(fd) == 0 ? 0 : errno;
  ::close(fd);
  return rc;
}

// FNV-1a: the record is whole and is this program's.
std::uint64_t sum(const std::string& s) {
  std::uint64_t h = 1469598103934665603ULL;
  for (unsigned char c : s) h = (h ^ c) * 1099511628211ULL;
  return h;
}

struct Entry {
  std::string target, staged, old;
  FileId id;            // the staged file's
  bool hadOld = false;  // the target existed
  bool hadJournal = false;
  bool madeLock = false;  // its side lock file was made by this move
};

// The state of one move, in this process or read back from its record.
struct Move {
  std::string folder;
  std::vector<Entry> entries;
  std::vector<std::unique_ptr<ExclusiveUse>> held;
  int intentFd = -1;

  std::string intentPath() const { return folder + "/" + kIntent; }
  bool isNew(const Entry& e) const { return e.id.ino != 0 && fileId(e.target) == e.id; }

  std::string text() const {
    std::ostringstream s;
    s << kHeader << "\n" << entries.size() << "\n";
    for (const auto& e : entries)
      s << e.hadOld << ' ' << e.hadJournal << ' ' << e.id.dev << ' ' << e.id.ino << '\t' << e.target << '\t'
        << e.staged << '\t' << e.old << "\n";
    const std::string body = s.str();
    return body + "end " + std::to_string(sum(body)) + "\n";
  }

  bool parse(const std::string& all) {
    const auto endAt = all.rfind("end ");
    if (endAt == std::string::npos) return false;
    const std::string body = all.substr(0, endAt);
    if (std::to_string(sum(body)) + "\n" != all.substr(endAt + 4))
      return false;
    std::istringstream s(body);
    std::string line;
    std::size_t n = 0;
    if (!std::getline(s, line) || line != kHeader || !(s >> n)) return false;
    std::getline(s, line);
    for (std::size_t i = 0; i < n; ++i) {
      Entry e;
      unsigned long long dev = 0, ino = 0;
      if (!(s >> e.hadOld >> e.hadJournal >> dev >> ino) || s.get() != '\t' || !std::getline(s, e.target, '\t') ||
          !std::getline(s, e.staged, '\t') || !std::getline(s, e.old))
        return false;
      e.id = {dev_t(dev), ino_t(ino)};
      entries.push_back(std::move(e));
    }
    return true;
  }

  // Holds every target unused by anyone; notes the side lock files it makes.
  int holdTargets() {
    for (auto& e : entries) {
      e.madeLock = !present(lockPath(e.target));
      held.push_back(std::make_unique<ExclusiveUse>(e.target));
      if (!held.back()->ok()) return fail(AccessDenied, baseName(e.target));
      evictPath(e.target);
    }
    return 0;
  }

  // Gives the targets back; the side lock files of targets that are not
  // there (a target that had no file) go with the hold.
  void release() {
    held.clear();
    for (const auto& e : entries)
      if ((e.madeLock || !e.hadOld) && !present(e.target)) ::unlink(lockPath(e.target).c_str());
  }

  void dropIntent() {
    ::unlink(intentPath().c_str());
    syncFolder(folder);
    if (intentFd >= 0) ::close(intentFd);
    intentFd = -1;
  }

  // Puts the kept old files back where the new ones were put; the targets
  // that had none lose the new file. The staged files left are removed.
  int undo() {
    int failed = 0;
    for (const auto& e : entries) {
      const bool moved = isNew(e);
      if (moved && e.hadOld) {
        if (::rename(e.old.c_str(), e.target.c_str()) != 0 && !failed) failed = errno;
      } else if (moved) {
        ::unlink(e.target.c_str());
      }
      if (e.hadJournal && present(e.old + "-journal"))
        ::rename((e.old + "-journal").c_str(), (e.target + "-journal").c_str());
      ::unlink(e.old.c_str());
      if (!moved) ::unlink(e.staged.c_str());
    }
    syncFolder(folder);
    return failed;
  }

  // Renames the staged files that are not in place yet over their targets.
  int forward(std::size_t from, std::size_t* stoppedAt) {
    for (std::size_t i = from; i < entries.size(); ++i) {
      const Entry& e = entries[i];
      if (isNew(e)) continue;
      // A journal at the target's name belongs to the old file: it must not
      // be played into the new one.
      ::unlink((e.target + "-journal").c_str());
      const bool injected = seam().failRename == int(i) + 1;
      if (injected || ::rename(e.staged.c_str(), e.target.c_str()) != 0) {
        if (stoppedAt) *stoppedAt = i;
        return injected ? EIO : errno;
      }
      if (seam().stopAfter == int(i) + 1) stop();
    }
    return 0;
  }

  // The move is complete: the kept old files and the record go.
  void tidy() {
    syncFolder(folder);
    for (const auto& e : entries) {
      ::unlink(e.old.c_str());
      ::unlink((e.old + "-journal").c_str());
    }
    dropIntent();
  }

  // The seam: the process ends here, as if killed (a child process in a
  // test), or the move leaves everything as it stands (the record stays
  // for the next open to find).
  void stop() {
    if (seam().exitProcess) ::_exit(137);
    throw Stopped{};
  }
  struct Stopped {};
};

// Checks a target and its staged file before anything moves; 0 or the
// error, naming the file and what is wrong with it.
int checkPair(const SwapPair& p, const std::string& target) {
  struct stat st;
  if (::lstat(target.c_str(), &st) == 0 && !S_ISREG(st.st_mode))
    return fail(AccessDenied, p.target, {}, EISDIR,
                S_ISDIR(st.st_mode) ? "a folder of this name is in the way" : "something other than a file has this name");
  if (::lstat(p.source.c_str(), &st) != 0 || !S_ISREG(st.st_mode))
    return fail(FileNotFound, p.target, {}, ENOENT, "its restored copy is missing");
  if (target.find_first_of("\t\n") != std::string::npos || p.source.find_first_of("\t\n") != std::string::npos)
    return fail(AccessDenied, p.target, {}, EINVAL, "the name cannot be used");
  return 0;
}

int writeIntent(Move& m) {
  const std::string tmp = m.intentPath() + ".tmp";
  const int fd = ::open(tmp.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) return errno;
  const std::string t = m.text();
  int err = 0;
  if (::write(fd, t.data(), t.size()) != ssize_t(t.size()) || ::fsync(fd) != 0) err = errno ? errno : EIO;
  // Held while this process works: an open elsewhere meanwhile leaves it alone.
  if (!err && !ofdLock(fd, F_WRLCK, 0)) err = EAGAIN;
  if (!err && ::rename(tmp.c_str(), m.intentPath().c_str()) != 0) err = errno;
  if (err) {
    ::close(fd);
    ::unlink(tmp.c_str());
    return err;
  }
  m.intentFd = fd;
  syncFolder(m.folder);
  return 0;
}

int systemFail(const std::string& file, int err, std::string_view what) {
  return fail(FileSystemError, file, {}, err, std::string(what) + ": " + std::strerror(err));
}

}  // namespace

void setSwapSeam(SwapSeam s) { seam() = s; }

int swapIn(const std::vector<SwapPair>& files) {
  if (files.empty()) return succeed();
  Move m;
  for (const auto& f : files) {
    Entry e;
    e.target = findInFolder(f.target);
    e.staged = f.source;
    e.old = f.source + ".old";
    if (int err = checkPair(f, e.target)) return err;
    if (m.folder.empty()) m.folder = folderOfPath(e.target);
    if (folderOfPath(e.target) != m.folder) return fail(AccessDenied, f.target, {}, EXDEV, "not in the same folder");
    m.entries.push_back(std::move(e));
  }
  // A move cut off before, not finished yet, comes first.
  if (int err = finishSwap(m.folder)) return err;
  if (int err = m.holdTargets()) {
    m.release();
    return err;
  }
  auto undoAll = [&](const std::string& file, int err, std::string_view what) {
    m.undo();
    m.release();
    if (m.intentFd >= 0) m.dropIntent();
    return systemFail(file, err, what);
  };
  for (std::size_t i = 0; i < files.size(); ++i) {
    Entry& e = m.entries[i];
    if (int err = syncFile(e.staged)) return undoAll(files[i].target, err, "its restored copy cannot be written");
    e.id = fileId(e.staged);
    e.hadOld = present(e.target);
    e.hadJournal = present(e.target + "-journal");
    ::unlink(e.old.c_str());
    ::unlink((e.old + "-journal").c_str());
    if (e.hadOld && ::link(e.target.c_str(), e.old.c_str()) != 0)
      return undoAll(files[i].target, errno, "the old file cannot be kept");
    if (e.hadJournal && ::link((e.target + "-journal").c_str(), (e.old + "-journal").c_str()) != 0)
      return undoAll(files[i].target, errno, "the old file's journal cannot be kept");
  }
  for (const auto& e : m.entries) syncFolder(folderOfPath(e.staged));
  if (int err = writeIntent(m)) return undoAll(files[0].target, err, "the restore's record cannot be written");
  try {
    if (seam().stopAfter == 0) m.stop();
    std::size_t at = 0;
    if (int err = m.forward(0, &at)) return undoAll(files[at].target, err, "it cannot be replaced");
  } catch (const Move::Stopped&) {
    // As if the process had ended: the record stays, unheld.
    ::close(m.intentFd);
    m.held.clear();
    return fail(FileSystemError, files[0].target, {}, EINTR, "stopped");
  }
  m.tidy();
  m.release();
  return succeed();
}

int finishSwap(const std::string& folder) {
  Move m;
  m.folder = folder.empty() ? "." : folder;
  const int fd = ::open(m.intentPath().c_str(), O_RDWR | O_CLOEXEC);
  if (fd < 0) return 0;
  m.intentFd = fd;
  // Held: the move is still being made, here or by another process.
  if (!ofdLock(fd, F_WRLCK, 0)) {
    ::close(fd);
    return 0;
  }
  std::string all;
  char buf[4096];
  for (ssize_t n; (n = ::read(fd, buf, sizeof buf)) > 0;) all.append(buf, std::size_t(n));
  if (!m.parse(all)) {
    ::close(fd);
    return fail(FileSystemError, kIntent, {}, EBADMSG,
                "The record of a restore cut off in " + m.folder + " cannot be read; the restore must be repeated");
  }
  if (int err = m.holdTargets()) {
    m.release();
    ::close(fd);
    return err;
  }
  bool canFinish = true;
  for (const auto& e : m.entries) canFinish = canFinish && (m.isNew(e) || fileId(e.staged) == e.id);
  int err = 0;
  if (canFinish) {
    std::size_t at = 0;
    err = m.forward(0, &at);
    if (err) m.undo();
  } else {
    err = m.undo();
  }
  if (err) {
    m.release();
    ::close(fd);
    m.intentFd = -1;
    return systemFail(kIntent, err, "A restore cut off in " + m.folder + " cannot be finished");
  }
  m.tidy();
  m.release();
  return 0;
}

int finishSwapFor(const std::string& path) { return finishSwap(folderOfPath(path)); }

}  // namespace qv::db
