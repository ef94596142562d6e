// A set of files moved in place of data files all at once (a restore's
// staged files), and the finishing of such a move that a crash cut off.
//
// The protocol, in the order the steps reach the disk:
//   1. Every target is checked (absent or a regular file) and held unused
//      by anyone for the whole move; every staged file is made durable.
//   2. The intent record is written in the targets' folder under a
//      temporary name of its own (".swap-intent.tmp<random>") and synced:
//      the folder as this station sees it, and for each target its name in
//      the folder, the name its staged file takes in the folder and the name
//      its old file will be kept under (both "<name>-restored<random>" and
//      "<name>-kept<random>"), each with the content signature of the staged
//      and of the old file (size and a hash of the bytes), and whether an
//      old file and a journal were there. The swapping process holds a lock
//      on the record from its creation while it works. Then every staged
//      file is moved into the folder under its name there.
//   3. The old file of each target (and its journal, if any) gets its
//      second name (a hard link), so the old set stays whole until the new
//      set is complete.
//   4. The record takes its name ".swap-intent" (renamed, the folder synced).
//   5. The staged files are renamed over their targets, one by one.
//   6. The folder is synced; the kept old files, then the record, go.
// A failure in step 5 renames the kept old files back (a target that had
// none is removed), so a failed move leaves the folder as it was.
//
// The record names nothing but plain names of its own folder: another
// account that can write the folder can write a record too (its checksum
// proves only that it is whole), so a record that names anything else (a
// folder, "..", a full path) is refused and nothing it names is touched,
// and no file outside the folder is ever moved, opened or removed for one.
//
// The folder is opened once for each move or look (base::OpenFolder: no
// link in any part of its name beneath the data folder) and every step acts
// on a name of it by its descriptor: however another account switches a
// folder on the way (a staging folder, a folder above) while the move runs,
// no file outside it is opened, renamed, linked or removed.
//
// A crash before step 4 leaves no record (nothing was renamed over a
// target yet: the folder is as it was), perhaps with a temporary record
// that nobody holds: the next look at the folder removes the staged files
// and second names it lists, then the temporary record. A crash after step 4 leaves a record that nobody
// holds. The next open of any
// data file in that folder (finishSwap, called by open), from this station
// or another, reads it. The files are known by their names in the folder and
// their contents, never by device and inode, which another station (a
// network share, a disk mounted again) sees otherwise. When every target
// holds its new file already or its staged file is still whole, the move is
// finished; when every target holds its old file, or its new one with the
// old kept whole beside it, it is undone. When neither is certain nothing is
// touched: the record stays and every open of a file it moved refuses,
// naming the cut-off restore, until the data is restored again (a new move over
// every target of the record takes its place). A kept old file is removed
// only once the whole set is in place, or the whole old set is back.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <sstream>
#include <vector>

#include "runtime/base/filemode.h"
#include "runtime/base/folder.h"
#include "runtime/base/freshfile.h"
#include "runtime/base/infolder.h"
#include "runtime/base/text.h"
#include "runtime/db/files.h"

namespace qv::db {

namespace {

constexpr const char* kIntent = ".swap-intent";
constexpr std::string_view kDraft = ".swap-intent.tmp";
constexpr const char* kHeader = "qv-swap 2";
// A record of an earlier version names staged files by device and inode.
constexpr const char* kHeaderByInode = "qv-swap 1";

SwapSeam& seam() {
  static SwapSeam s;
  return s;
}

std::string folderOfPath(const std::string& path) { return base::folderPart(path); }

std::string baseName(const std::string& path) { return base::lastPart(path); }

// The folder's full name as this station writes it in a record: only text,
// never used to reach a file.
std::string absolutePath(const std::string& path) {
  std::filesystem::path p(path);
  if (p.is_relative()) {
    char cwd[4096];
    if (::getcwd(cwd, sizeof cwd)) p = std::filesystem::path(cwd) / p;
  }
  std::string a = p.lexically_normal().string();
  while (a.size() > 1 && a.back() == '/') a.pop_back();
  return a;
}

// Never through a link, and never held up by a pipe at the name.
int openPlain(const base::OpenFolder& dir, const std::string& leaf, int flags) {
  const int fd = dir.open(leaf, flags);
  if (fd < 0) return -1;
  struct stat st;
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    errno = EINVAL;
    return -1;
  }
  ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  return fd;
}

// A name the record may carry: a file of its own folder.
bool plainName(std::string_view name) {
  return !name.empty() && name != "." && name != ".." && name.find('/') == std::string_view::npos;
}

int syncFile(const base::OpenFolder& dir, const std::string& leaf) {
  const int fd = openPlain(dir, leaf, O_RDONLY);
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

// What a file holds, as any station sees it: its size and a hash of its
// bytes. Size -1: there is no file; -2: it cannot be read.
struct Signature {
  std::int64_t size = -1;
  std::uint64_t hash = 0;
  bool operator==(const Signature&) const = default;
};

Signature signature(const base::OpenFolder& dir, const std::string& leaf) {
  Signature sig;
  const int fd = openPlain(dir, leaf, O_RDONLY);
  if (fd < 0) {
    if (errno != ENOENT) sig.size = -2;
    return sig;
  }
  std::vector<unsigned char> buf(std::size_t(1) << 20);
  std::uint64_t h = 0x9e3779b97f4a7c15ULL;
  auto mix = [&h](std::uint64_t w) {
    h = (h ^ w) * 0x100000001b3ULL;
    h ^= h >> 29;
  };
  std::int64_t size = 0;
  std::uint64_t word = 0;
  int inWord = 0;
  ssize_t n;
  while ((n = ::read(fd, buf.data(), buf.size())) > 0) {
    size += n;
    for (ssize_t k = 0; k < n; ++k) {
      word = word << 8 | buf[std::size_t(k)];
      if (++inWord == 8) {
        mix(word);
        word = 0;
        inWord = 0;
      }
    }
  }
  ::close(fd);
  if (n < 0) {
    sig.size = -2;
    return sig;
  }
  mix(word);
  mix(std::uint64_t(size));
  sig.size = size;
  sig.hash = h;
  return sig;
}

struct Entry {
  std::string name;    // the target's name in the folder
  std::string target;  // its path, for its side lock file and connections
  // The staged file where the restore made it: its folder and name there.
  std::shared_ptr<base::OpenFolder> sourceDir;
  std::string source;
  std::string staged, old;  // the names the staged and the old file take in the folder
  Signature stagedSig, oldSig;
  FileId id;            // the staged file's, in a record of the earlier version
  bool hadOld = false;  // the target existed
  bool hadJournal = false;
  bool madeLock = false;  // its side lock file was made by this move
  // Where the move stands for this target.
  bool newIn = false;  // it holds its new file
  bool oldIn = true;   // it holds its old file (or none, when it had none)
};

// The state of one move, in this process or read back from its record.
struct Move {
  std::string folder;    // as this station names it
  base::OpenFolder dir;  // and as every step reaches it
  std::string recorded;  // its full path, as the station that made the move saw it
  bool byInode = false;  // a record of the earlier version
  std::vector<Entry> entries;
  std::vector<std::unique_ptr<ExclusiveUse>> held;
  int intentFd = -1;
  std::string draft;    // the record's temporary name, while it has it
  std::string refused;  // why a record read cannot be used

  bool present(const std::string& leaf) const { return dir.has(leaf); }
  void syncFolder() const { dir.sync(); }

  std::string text() const {
    std::ostringstream s;
    s << kHeader << "\n" << recorded << "\n" << entries.size() << "\n";
    for (const auto& e : entries)
      s << e.hadOld << ' ' << e.hadJournal << ' ' << e.stagedSig.size << ' ' << e.stagedSig.hash << ' ' << e.oldSig.size
        << ' ' << e.oldSig.hash << '\t' << e.name << '\t' << e.staged << '\t' << e.old << "\n";
    const std::string body = s.str();
    return body + "end " + std::to_string(sum(body)) + "\n";
  }

  bool parse(const std::string& all) {
    const auto endAt = all.rfind("end ");
    if (endAt == std::string::npos) return false;
    const std::string body = all.substr(0, endAt);
    if (std::to_string(sum(body)) + "\n" != all.substr(endAt + 4)) return false;
    std::istringstream s(body);
    std::string line;
    std::size_t n = 0;
    if (!std::getline(s, line) || (line != kHeader && line != kHeaderByInode)) return false;
    byInode = line == kHeaderByInode;
    if (!byInode && !std::getline(s, recorded)) return false;
    if (!(s >> n)) return false;
    std::getline(s, line);
    if (recorded.empty()) recorded = absolutePath(folder);
    for (std::size_t i = 0; i < n; ++i) {
      Entry e;
      std::string staged, old;
      bool read;
      if (byInode) {
        unsigned long long dev = 0, ino = 0;
        read = bool(s >> e.hadOld >> e.hadJournal >> dev >> ino);
        e.id = {dev_t(dev), ino_t(ino)};
      } else {
        read = bool(s >> e.hadOld >> e.hadJournal >> e.stagedSig.size >> e.stagedSig.hash >> e.oldSig.size >>
                    e.oldSig.hash);
      }
      if (!read || s.get() != '\t' || !std::getline(s, e.name, '\t') || !std::getline(s, staged, '\t') ||
          !std::getline(s, old))
        return false;
      for (const std::string* n : {&e.name, &staged, &old})
        if (!plainName(*n)) {
          refused = *n;
          return false;
        }
      e.target = folder + "/" + e.name;
      e.staged = staged;
      e.old = old;
      entries.push_back(std::move(e));
    }
    return true;
  }

  // Holds every target unused by anyone; notes the side lock files it makes.
  int holdTargets() {
    for (auto& e : entries) {
      e.madeLock = !present(baseName(lockPath(e.target)));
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
      if ((e.madeLock || !e.hadOld) && !present(e.name)) dir.remove(baseName(lockPath(e.target)));
  }

  void dropIntent() {
    if (!draft.empty()) dir.remove(draft);
    draft.clear();
    dir.remove(kIntent);
    syncFolder();
    if (intentFd >= 0) ::close(intentFd);
    intentFd = -1;
  }

  // Puts the kept old files back where new ones were put (a target that had
  // none loses its new file). Only when every target holds its old file
  // again do the kept names and the staged files left go.
  int undo() {
    for (auto& e : entries) {
      if (!e.oldIn) {
        const int rc = e.hadOld ? dir.rename(e.old, dir, e.name) : dir.remove(e.name);
        if (rc != 0) return errno;
        e.oldIn = true;
        e.newIn = false;
      }
      if (e.hadJournal && !present(e.name + "-journal") && present(e.old + "-journal"))
        dir.rename(e.old + "-journal", dir, e.name + "-journal");
    }
    syncFolder();
    for (const auto& e : entries) {
      dir.remove(e.old);
      dir.remove(e.old + "-journal");
      dir.remove(e.staged);
    }
    syncFolder();
    return 0;
  }

  // Renames the staged files that are not in place yet over their targets.
  int forward(std::size_t* stoppedAt) {
    for (std::size_t i = 0; i < entries.size(); ++i) {
      Entry& e = entries[i];
      if (e.newIn) continue;
      // A journal at the target's name belongs to the old file: it must not
      // be played into the new one.
      dir.remove(e.name + "-journal");
      const bool injected = seam().failRename == int(i) + 1;
      if (injected || dir.rename(e.staged, dir, e.name) != 0) {
        if (stoppedAt) *stoppedAt = i;
        return injected ? EIO : errno;
      }
      e.newIn = true;
      e.oldIn = false;
      if (seam().stopAfter == int(i) + 1) stop();
    }
    return 0;
  }

  // The move is complete: the kept old files and the record go.
  void tidy() {
    syncFolder();
    for (const auto& e : entries) {
      dir.remove(e.old);
      dir.remove(e.old + "-journal");
    }
    dropIntent();
  }

  // What a cut-off move left: where each target stands, and whether the
  // move can be finished (every target new, or its staged file whole) or
  // undone (every target old, or new with its old file kept whole). `why`
  // names what stands in the way of both.
  void look(bool& canFinish, bool& canUndo, std::string& why) {
    canFinish = canUndo = true;
    std::string noFinish, noUndo;
    struct stat here;
    const bool sameDisk = dir.ok() && ::fstat(dir.fd(), &here) == 0;
    for (auto& e : entries) {
      bool stagedWhole, keptWhole;
      if (byInode) {
        // Device and inode numbers hold only on the disk as the restoring
        // station saw it.
        if (!sameDisk || here.st_dev != e.id.dev) {
          canFinish = canUndo = false;
          why = "its files are known by numbers that hold only where it was made";
          return;
        }
        e.newIn = idOf(e.name) == e.id;
        e.oldIn = !e.newIn && e.hadOld == present(e.name);
        stagedWhole = !e.newIn && idOf(e.staged) == e.id;
        keptWhole = !e.hadOld || present(e.old);
      } else {
        const Signature now = signature(dir, e.name);
        e.newIn = now == e.stagedSig;
        e.oldIn = e.hadOld ? now == e.oldSig : now.size == -1;
        stagedWhole = !e.newIn && signature(dir, e.staged) == e.stagedSig;
        keptWhole = !e.hadOld || e.oldIn || signature(dir, e.old) == e.oldSig;
      }
      if (!e.newIn && !stagedWhole) {
        canFinish = false;
        if (noFinish.empty()) noFinish = "the restored copy of " + e.name;
      }
      if (!e.oldIn && !(e.newIn && keptWhole)) {
        canUndo = false;
        if (noUndo.empty()) noUndo = e.newIn ? "the old " + e.name + " kept beside it" : "the file " + e.name;
      }
    }
    if (!canFinish && !canUndo) why = noFinish + " and " + noUndo + " are missing or changed";
  }

  FileId idOf(const std::string& leaf) const {
    struct stat st;
    if (dir.stat(leaf, st) != 0) return {};
    return {st.st_dev, st.st_ino};
  }

  // The refusal when a cut-off move can be neither finished nor undone: it
  // names the restore and what to do.
  int refuse(const std::string& why) const {
    std::string text = "A restore cut off in " + recorded;
    if (byInode && recorded != absolutePath(folder))
      text += " must be finished from a station that sees the data folder as " + recorded +
              ": start the program there (or restore the data from the backup again)";
    else
      text += " can be neither finished nor undone (" + why +
              "): the files are left as they stand; restore the data from the backup again";
    return fail(FileSystemError, kIntent, {}, kSwapInDoubt, text);
  }

  // The process ends here, as if killed (a child process in a test), or the
  // move leaves everything as it stands (the record stays for the next open
  // to find).
  void stop() {
    if (seam().exitProcess) ::_exit(137);
    throw Stopped{};
  }
  struct Stopped {};
};

// Checks a target and its staged file before anything moves; 0 or the
// error, naming the file and what is wrong with it.
int checkPair(const SwapPair& p, const base::OpenFolder& dir, const Entry& e) {
  const std::string& target = e.target;
  struct stat st;
  if (!dir.ok() || !e.sourceDir->ok()) {
    const int err = !dir.ok() ? dir.error() : e.sourceDir->error();
    return fail(AccessDenied, p.target, {}, err,
                (!dir.ok() ? "its folder" : "the folder of its restored copy") + std::string(" cannot be reached: ") +
                    (err == ELOOP ? "a link stands on the way" : std::strerror(err)));
  }
  if (dir.stat(e.name, st) == 0 && !S_ISREG(st.st_mode))
    return fail(AccessDenied, p.target, {}, EISDIR,
                S_ISDIR(st.st_mode) ? "a folder of this name is in the way" : "something other than a file has this name");
  // The old file is kept, and known by its content, until the restore ends:
  // one of a size no data file has (a sparse file another account put
  // there) would be read for ever.
  if (dir.stat(e.name, st) == 0 && std::uint64_t(st.st_size) > base::kDataFileCap)
    return fail(AccessDenied, p.target, {}, EFBIG,
                "the file of this name is larger than any data file; it is left as it stands");
  if (e.sourceDir->stat(e.source, st) != 0 || !S_ISREG(st.st_mode))
    return fail(FileNotFound, p.target, {}, ENOENT, "its restored copy is missing");
  if (target.find_first_of("\t\n") != std::string::npos || p.source.find_first_of("\t\n") != std::string::npos)
    return fail(AccessDenied, p.target, {}, EINVAL, "the name cannot be used");
  return 0;
}

// Step 2: the record under a temporary name of its own, held from its
// creation, so that a look at the folder meanwhile leaves it alone.
int draftIntent(Move& m) {
  base::FreshFile made;
  if (!m.dir.ok()) return m.dir.error();
  if (auto e = base::makeFresh(m.dir.fd(), kIntent, ".tmp", base::newFileMode(m.dir.fd(), kIntent), made))
    return e.systemCode ? e.systemCode : EIO;
  m.draft = made.leaf();
  const int fd = made.release();
  const std::string t = m.text();
  int err = ofdLock(fd, F_WRLCK, 0) ? 0 : EAGAIN;
  if (!err && (::write(fd, t.data(), t.size()) != ssize_t(t.size()) || ::fsync(fd) != 0)) err = errno ? errno : EIO;
  if (err) {
    ::close(fd);
    m.dir.remove(m.draft);
    m.draft.clear();
    return err;
  }
  m.intentFd = fd;
  return 0;
}

// Step 4: the record takes its name.
int writeIntent(Move& m) {
  if (m.dir.rename(m.draft, m.dir, kIntent) != 0) return errno;
  m.draft.clear();
  m.syncFolder();
  return 0;
}

// Temporary records that nobody holds were cut off before their move
// replaced anything: the staged files and second names each lists go, then
// the record. One that cannot be read was cut off while being written,
// before any file was moved for it.
void sweepDrafts(const Move& m) {
  std::vector<std::string> drafts;
  for (std::string& name : m.dir.list())
    if (name.starts_with(kDraft)) drafts.push_back(std::move(name));
  for (const std::string& tmp : drafts) {
    Move d;
    d.folder = m.folder;
    const int fd = openPlain(m.dir, tmp, O_RDWR);
    if (fd < 0) continue;
    if (!ofdLock(fd, F_WRLCK, 0)) {
      ::close(fd);
      continue;
    }
    std::string all;
    char buf[4096];
    for (ssize_t n; (n = ::read(fd, buf, sizeof buf)) > 0;) all.append(buf, std::size_t(n));
    if (d.parse(all))
      for (const auto& e : d.entries) {
        m.dir.remove(e.staged);
        m.dir.remove(e.old);
        m.dir.remove(e.old + "-journal");
      }
    // A record naming files elsewhere is left for a person to look at.
    if (d.refused.empty()) m.dir.remove(tmp);
    ::close(fd);
  }
}

int systemFail(const std::string& file, int err, std::string_view what) {
  return fail(FileSystemError, file, {}, err, std::string(what) + ": " + std::strerror(err));
}

// The record of a move cut off in m.folder, read and held: 1 when there is
// one nobody holds, 0 when there is none (or its move is still being made),
// -1 when it cannot be read (the error is set).
int readIntent(Move& m) {
  if (!m.dir.ok()) m.dir = base::OpenFolder(m.folder);
  int fd = openPlain(m.dir, kIntent, O_RDWR);
  // A record names a few files: one of more bytes than a settings file is
  // no record (a sparse file another account put there), and is not read.
  struct stat st;
  if (fd >= 0 && (::fstat(fd, &st) != 0 || std::uint64_t(st.st_size) > base::kSettingsCap)) {
    ::close(fd);
    fd = -1;
    errno = EINVAL;
  }
  if (fd < 0 && errno == EINVAL) {
    fail(FileSystemError, kIntent, {}, EINVAL,
         "The record of a restore cut off in " + m.folder + " (" + kIntent +
             ") is not a plain file of its size; it is left as it stands");
    return -1;
  }
  if (fd < 0) return 0;
  // Held: the move is still being made, here or by another process.
  if (!ofdLock(fd, F_WRLCK, 0)) {
    ::close(fd);
    return 0;
  }
  m.intentFd = fd;
  std::string all;
  char buf[4096];
  for (ssize_t n; (n = ::read(fd, buf, sizeof buf)) > 0;) all.append(buf, std::size_t(n));
  if (!m.parse(all)) {
    ::close(fd);
    m.intentFd = -1;
    if (!m.refused.empty())
      fail(FileSystemError, kIntent, {}, EPERM,
           "The record of a restore cut off in " + m.folder + " (" + kIntent + ") names \"" + m.refused +
               "\", which is no file of the data folder; nothing it names is touched");
    else
      fail(FileSystemError, kIntent, {}, EBADMSG,
           "The record of a restore cut off in " + m.folder + " (" + kIntent +
               ") cannot be read; the restore must be repeated");
    return -1;
  }
  return 1;
}

}  // namespace

void setSwapSeam(SwapSeam s) { seam() = s; }

int swapIn(const std::vector<SwapPair>& files) {
  if (files.empty()) return succeed();
  Move m;
  std::map<std::string, std::shared_ptr<base::OpenFolder>> sourceFolders;
  for (const auto& f : files) {
    Entry e;
    e.target = findInFolder(f.target);
    e.name = baseName(e.target);
    if (m.folder.empty()) {
      m.folder = folderOfPath(e.target);
      m.dir = base::OpenFolder(m.folder);
    }
    if (folderOfPath(e.target) != m.folder) return fail(AccessDenied, f.target, {}, EXDEV, "not in the same folder");
    // The staged files' folder, opened once for all the files staged in it.
    const std::string sourceFolder = folderOfPath(f.source);
    auto& staging = sourceFolders[sourceFolder];
    if (!staging) staging = std::make_shared<base::OpenFolder>(sourceFolder);
    e.sourceDir = staging;
    e.source = baseName(f.source);
    if (int err = checkPair(f, m.dir, e)) return err;
    // The staged file is moved into the folder, and the old file kept
    // there, under names of their own, so that the record names nothing
    // outside the folder.
    e.staged = baseName(base::freshName(e.name, "-restored"));
    e.old = baseName(base::freshName(e.name, "-kept"));
    m.entries.push_back(std::move(e));
  }
  m.recorded = absolutePath(m.folder);
  // A move cut off before, not finished yet, comes first. One that can be
  // neither finished nor undone gives way to a restore of every file it
  // moved: that restore's whole set takes the place of whatever it left.
  if (int err = finishSwap(m.folder)) {
    if (lastError().systemCode != kSwapInDoubt) return err;
    Move cut;
    cut.folder = m.folder;
    if (readIntent(cut) != 1) return err;
    for (const auto& c : cut.entries) {
      bool covered = false;
      for (const auto& e : m.entries) covered = covered || e.name == c.name;
      if (!covered) {
        ::close(cut.intentFd);
        return err;
      }
    }
    cut.dropIntent();
  }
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
    if (int err = syncFile(*e.sourceDir, e.source))
      return undoAll(files[i].target, err, "its restored copy cannot be written");
    e.stagedSig = signature(*e.sourceDir, e.source);
    e.hadOld = m.present(e.name);
    e.hadJournal = m.present(e.name + "-journal");
    if (e.hadOld) e.oldSig = signature(m.dir, e.name);
  }
  const std::string kUnwritten = std::string("the restore's record (") + kIntent + ") cannot be written";
  if (int err = draftIntent(m)) return undoAll(files[0].target, err, kUnwritten);
  for (std::size_t i = 0; i < files.size(); ++i) {
    Entry& e = m.entries[i];
    if (int err = base::moveToFreshName(e.sourceDir->fd(), e.source, m.dir.fd(), e.staged))
      return undoAll(files[i].target, err, "its restored copy cannot be moved into the folder");
    if (e.hadOld && m.dir.link(e.name, m.dir, e.old) != 0)
      return undoAll(files[i].target, errno, "the old file cannot be kept");
    if (e.hadJournal && m.dir.link(e.name + "-journal", m.dir, e.old + "-journal") != 0)
      return undoAll(files[i].target, errno, "the old file's journal cannot be kept");
  }
  for (const auto& [folder, staging] : sourceFolders) staging->sync();
  m.syncFolder();
  if (int err = writeIntent(m)) return undoAll(files[0].target, err, kUnwritten);
  try {
    if (seam().stopAfter == 0) m.stop();
    std::size_t at = 0;
    if (int err = m.forward(&at)) return undoAll(files[at].target, err, "it cannot be replaced");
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
  const int found = readIntent(m);
  if (found == 0) sweepDrafts(m);
  if (found <= 0) return found < 0 ? FileSystemError : 0;
  const int fd = m.intentFd;
  if (int err = m.holdTargets()) {
    m.release();
    ::close(fd);
    return err;
  }
  auto refused = [&](int err) {
    m.release();
    ::close(fd);
    m.intentFd = -1;
    return err;
  };
  bool canFinish, canUndo;
  std::string why;
  m.look(canFinish, canUndo, why);
  if (!canFinish && !canUndo) return refused(m.refuse(why));
  int err = 0;
  if (canFinish) {
    std::size_t at = 0;
    err = m.forward(&at);
    // Cut short again: undone instead, when that is certain now.
    if (err) {
      m.look(canFinish, canUndo, why);
      if (canUndo) err = m.undo();
    } else {
      m.tidy();
    }
  } else {
    err = m.undo();
  }
  if (err) return refused(systemFail(kIntent, err, "A restore cut off in " + m.recorded + " cannot be finished"));
  if (m.intentFd >= 0) m.dropIntent();
  m.release();
  return 0;
}

int finishSwapFor(const std::string& path) {
  const std::string folder = folderOfPath(path);
  const int err = finishSwap(folder);
  if (err == 0 || lastError().systemCode != kSwapInDoubt) return err;
  // A move in doubt holds back only the files it moved: the others (the
  // backup utility's own) open, so that the data can be restored again.
  const FileError doubt = lastError();
  Move cut;
  cut.folder = folder;
  if (readIntent(cut) != 1) return fail(doubt.code, doubt.file, {}, doubt.systemCode, doubt.systemText);
  bool moved = false;
  for (const auto& e : cut.entries) moved = moved || base::upper(e.name) == base::upper(baseName(path));
  ::close(cut.intentFd);
  return moved ? fail(doubt.code, doubt.file, {}, doubt.systemCode, doubt.systemText) : succeed();
}

}  // namespace qv::db
