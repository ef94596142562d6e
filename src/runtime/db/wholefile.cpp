// Whole-file verbs: remove, copy, rename, replace, and whether a file is used.
//
// Each acts in the folder of its files opened once (base::OpenFolder: no
// link in any part of its name), on the files' last names by its
// descriptor: a folder on the way switched for a link meanwhile leads no
// copy, rename or removal outside the data folder or onto another file.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <sstream>
#include <vector>

#include "runtime/base/filemode.h"
#include "runtime/base/folder.h"
#include "runtime/base/freshfile.h"
#include "runtime/base/infolder.h"
#include "runtime/db/copies.h"
#include "runtime/db/files.h"

namespace qv::db {

namespace {

int systemFail(std::string_view file, int err) { return fail(FileSystemError, file, {}, err, std::strerror(err)); }

}  // namespace

int removeHeld(const std::string& path, std::string_view diskName) {
  evictPath(path);
  const base::OpenFolder dir(base::folderPart(path));
  const std::string leaf = base::lastPart(path);
  // The journal first: left behind, it would be played into the next file
  // given this name.
  if (dir.remove(leaf + "-journal") != 0 && errno != ENOENT) return systemFail(diskName, errno);
  if (dir.remove(leaf) != 0) return systemFail(diskName, errno);
  forgetUnfinished(path);
  removeStaleCommitJournals(path);
  return succeed();
}

std::string makeMaking(const std::string& path, unsigned mode, int* fd) {
  base::FreshFile made;
  if (auto e = base::makeFresh(path, "-making", mode, made)) {
    errno = e.systemCode ? e.systemCode : EIO;
    return {};
  }
  if (fd) *fd = made.release();
  return made.path();
}

void dropMaking(const std::string& path) {
  const base::OpenFolder dir(base::folderPart(path));
  const std::string prefix = base::lastPart(path) + "-making";
  for (const std::string& name : dir.list())
    if (name.starts_with(prefix)) dir.remove(name);
}

int moveIntoPlace(const std::string& making, const std::string& path) {
  // Every maker holds the file's exclusive use while it moves a file in.
  // The made file is looked for in the folder as it stands now: one switched
  // meanwhile holds no such name, and nothing moves.
  const base::OpenFolder dir(base::folderPart(path));
  const int err = dir.ok() ? base::moveToFreshName(dir.fd(), base::lastPart(making), dir.fd(), base::lastPart(path),
                                                   base::NameGuard::Held)
                           : dir.error();
  if (err == 0) return 0;
  dropMaking(path);
  return err == EEXIST ? 0 : err;
}

namespace {

// A copy is a change of the file: its change counter moves on (with the
// number that says the header's page count is current), so that a copy is
// never byte for byte the file it was taken from. 0 or errno.
int markAsCopy(int fd) {
  unsigned char h[4];
  const ssize_t n = ::pread(fd, h, 4, 24);
  if (n != 4) return n < 0 ? errno : 0;  // no header: nothing to mark
  const std::uint32_t counter =
      (std::uint32_t(h[0]) << 24 | std::uint32_t(h[1]) << 16 | std::uint32_t(h[2]) << 8 | h[3]) + 1;
  for (int i = 0; i < 4; ++i) h[i] = static_cast<unsigned char>(counter >> (24 - 8 * i));
  if (::pwrite(fd, h, 4, 24) != 4 || ::pwrite(fd, h, 4, 92) != 4) return errno ? errno : EIO;
  return 0;
}

// The bytes of the file `src` has open into the new file `out` (left open,
// its bytes not yet synced); 0 or errno. They are read through the
// connection's own file handle: opening and closing another descriptor of
// the file would drop every lock this process holds on it (POSIX locks
// belong to the process), the read lock the copy is taken under and any
// other connection's with it. The copy is made durable by madeDurable once
// that read lock has ended: what was read is the copy's own by then, and a
// station waiting to write to the file need not wait for the disk's sync of
// a whole copy.
int copyBytes(sqlite3* src, int out) {
  sqlite3_file* file = nullptr;
  sqlite3_int64 size = 0;
  if (sqlite3_file_control(src, "main", SQLITE_FCNTL_FILE_POINTER, &file) != SQLITE_OK || !file || !file->pMethods ||
      file->pMethods->xFileSize(file, &size) != SQLITE_OK)
    return EIO;
  int err = 0;
  std::vector<char> buf(std::size_t(1) << 20);
  for (sqlite3_int64 at = 0; at < size && err == 0;) {
    const int n = int(std::min<sqlite3_int64>(sqlite3_int64(buf.size()), size - at));
    if (file->pMethods->xRead(file, buf.data(), n, at) != SQLITE_OK) {
      err = EIO;
      break;
    }
    for (int done = 0; done < n;) {
      const ssize_t w = ::write(out, buf.data() + done, std::size_t(n - done));
      if (w < 0) {
        if (errno == EINTR) continue;
        err = errno;
        break;
      }
      done += int(w);
    }
    at += n;
  }
  if (err == 0) err = markAsCopy(out);
  return err;
}

// The copy copyBytes wrote to `out` (err: how that went) synced and closed;
// 0 or errno.
int madeDurable(int out, int err) {
  if (out < 0) return err;
  if (err == 0 && ::fsync(out) != 0) err = errno;
  if (::close(out) != 0 && err == 0) err = errno;
  return err;
}

// The mode of the data file at `from` for its copy: what the club narrowed
// stays narrow.
unsigned copyMode(const std::string& from, const std::string& beside) {
  struct stat st;
  return base::OpenFolder(base::folderPart(from)).stat(base::lastPart(from), st) == 0 ? st.st_mode
                                                                                       : base::newFileMode(beside);
}

// A consistent copy of `source`; the target must not be in use. The file's
// bytes are copied while its read lock is held (no station can change it
// meanwhile, and a journal left by a cut-off write has been played back),
// into a new file beside the target that takes its name once it is whole
// and on the disk: a copy that fails leaves an old target as it was.
// The data file `source` opened for a copy, its read lock held until the
// caller's COMMIT; 0 or the failure, failed for `source`.
int openForCopy(const std::string& from, std::string_view source, sqlite3*& src) {
  src = nullptr;
  if (int err = refuseOddJournal(from, source)) return err;
  if (int err = checkCommitJournal(from, source)) return err;
  // Opened for writing, so that a journal left by a write cut off is played
  // back before the bytes are read (only read; a file the system lets no
  // one write is opened for reading).
  int rc = openThroughDoor(from, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOFOLLOW, &src);
  if (rc == SQLITE_OK) rc = sqlite3_exec(src, "BEGIN", nullptr, nullptr, nullptr);
  if (rc == SQLITE_OK) {
    // The read lock: taken by the first read, waited for while another
    // station commits.
    for (int waited = 0;;) {
      rc = sqlite3_exec(src, "SELECT count(*) FROM sqlite_master", nullptr, nullptr, nullptr);
      if (!((rc & 0xff) == SQLITE_BUSY || (rc & 0xff) == SQLITE_LOCKED) || waited >= kDefaultWaitMs) break;
      pauseForBusy(20);
      waited += 20;
    }
  }
  if (rc == SQLITE_OK) return 0;
  const int code = sqlFail(sqlite3_errcode(src), src, std::string(source));
  sqlite3_close_v2(src);
  src = nullptr;
  return code;
}

// A consistent copy of `source`; the target must not be in use. The file's
// bytes are copied while its read lock is held (no station can change it
// meanwhile, and a journal left by a cut-off write has been played back),
// into a new file beside the target that takes its name once it is whole
// and on the disk: a copy that fails leaves an old target as it was.
int copyFile(std::string_view source, std::string_view target) {
  const std::string from = findInFolder(source), to = findInFolder(target);
  auto failed = [&](int e) { return fail(FileSystemError, target, {}, e, std::string(target) + ": " + std::strerror(e)); };
  const base::OpenFolder dir(base::folderPart(to));
  const std::string leaf = base::lastPart(to);
  if (!dir.ok()) return failed(dir.error());
  ExclusiveUse use(to);
  if (!use.ok()) return use.refused(target);
  evictPath(to);
  const bool fresh = !dir.has(leaf);
  dropMaking(to);
  sqlite3* src = nullptr;
  if (int code = openForCopy(from, source, src)) return code;
  base::FreshFile made;
  int err = 0;
  if (auto e = base::makeFresh(dir.fd(), leaf, "-making", copyMode(from, to) & 0777, made))
    err = e.systemCode ? e.systemCode : EIO;
  else
    err = copyBytes(src, made.fd());
  sqlite3_exec(src, "COMMIT", nullptr, nullptr, nullptr);
  sqlite3_close_v2(src);
  if (made.fd() >= 0) err = madeDurable(made.release(), err);
  if (err != 0) {
    made.drop();
    return failed(err);
  }
  if (fresh) {
    // Every maker holds the file's exclusive use while it moves a file in.
    err = base::moveToFreshName(dir.fd(), made.leaf(), dir.fd(), leaf, base::NameGuard::Held);
    // Made by another station meanwhile: that one stands.
    if (err == EEXIST) {
      made.drop();
      err = 0;
    }
  } else {
    // The old copy's journal goes before the new copy takes its name: it
    // would be played into it.
    if (dir.remove(leaf + "-journal") != 0 && errno != ENOENT) err = errno;
    if (err == 0) err = made.giveName(leaf);
  }
  if (err != 0) {
    made.drop();
    return failed(err);
  }
  dir.sync();
  return succeed();
}

}  // namespace

namespace {

// The bytes `src` holds (its read lock taken) into a new file `made` in
// the folder `folder` beside `leaf`; 0 or errno. The read lock stays.
int copyHeld(sqlite3* src, const std::string& from, int folder, std::string_view leaf, base::FreshFile& made) {
  if (auto e = base::makeFresh(folder, leaf, "-making", copyMode(from, from) & 0777, made))
    return e.systemCode ? e.systemCode : EIO;
  return copyBytes(src, made.fd());
}

// The copy copyHeld made (err: how that went), once the read lock has
// ended: made durable and given `leaf`'s name, replacing what had it.
int placeCopy(int folder, std::string_view leaf, base::FreshFile& made, int err, std::string_view target) {
  if (made.fd() >= 0) err = madeDurable(made.release(), err);
  // The old copy's journal goes before the new copy takes its name (it would
  // be played into it); the name is then replaced, whatever stood there.
  const std::string name(leaf);
  std::string failed(target);
  if (err == 0 && ::unlinkat(folder, (name + "-journal").c_str(), 0) != 0 && errno != ENOENT) {
    err = errno;
    failed += "-journal";
  }
  if (err == 0) err = made.giveName(name);
  if (err != 0) {
    made.drop();
    return fail(FileSystemError, target, {}, err, failed + ": " + std::strerror(err));
  }
  ::fsync(folder);
  return succeed();
}

void endCopy(sqlite3* src) {
  sqlite3_exec(src, "COMMIT", nullptr, nullptr, nullptr);
  sqlite3_close_v2(src);
}

// A plain file as stat sees it, by its entry in `dir` (a link is no file),
// or (AT_EMPTY_PATH) the open file `dir` itself.
bool stampOf(int dir, const std::string& name, CopyTaken::Stamp& s, int flags = AT_SYMLINK_NOFOLLOW) {
  struct stat st;
  if (::fstatat(dir, name.c_str(), &st, flags) != 0 || !S_ISREG(st.st_mode)) return false;
  s = {std::uint64_t(st.st_dev), std::uint64_t(st.st_ino), std::int64_t(st.st_size),
       std::int64_t(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec,
       std::int64_t(st.st_ctim.tv_sec) * 1000000000 + st.st_ctim.tv_nsec};
  return true;
}

// The header's change counter, read through the connection's own handle.
std::int64_t counterOf(sqlite3* src) {
  sqlite3_file* file = nullptr;
  unsigned char b[4];
  if (sqlite3_file_control(src, "main", SQLITE_FCNTL_FILE_POINTER, &file) != SQLITE_OK || !file || !file->pMethods ||
      file->pMethods->xRead(file, b, 4, 24) != SQLITE_OK)
    return -1;
  return std::int64_t(b[0]) << 24 | std::int64_t(b[1]) << 16 | std::int64_t(b[2]) << 8 | std::int64_t(b[3]);
}

// Whether the copy was made after the file's last change by a clock that
// stamped both: a change after the copy then moves the file's change time
// off the note. Files on two devices may be stamped by two clocks.
bool madeAfterLastChange(const CopyTaken& t) {
  const std::int64_t margin = t.source.dev == t.copy.dev ? 0 : std::int64_t(2000000000);
  return t.copy.ctimeNs > t.source.ctimeNs + margin;
}

}  // namespace

int copyInto(std::string_view source, int folder, std::string_view leaf, std::string_view target) {
  if (int err = plainFileThere(source)) return err;
  const std::string from = findInFolder(source);
  sqlite3* src = nullptr;
  if (int code = openForCopy(from, source, src)) return code;
  base::FreshFile made;
  const int err = copyHeld(src, from, folder, leaf, made);
  endCopy(src);
  return placeCopy(folder, leaf, made, err, target);
}

int refreshCopyInto(std::string_view source, int folder, std::string_view leaf, std::string_view target,
                    CopyTaken& taken, bool* kept) {
  if (kept) *kept = false;
  const CopyTaken last = taken;
  taken = {};
  if (int err = plainFileThere(source)) return err;
  const std::string from = findInFolder(source), name(leaf);
  const base::OpenFolder fromDir(base::folderPart(from));
  const std::string fromLeaf = base::lastPart(from);
  // The file is stamped before its read lock and again under it: stamps
  // that differ (a journal played back, a file renamed over it) are no
  // stamp of the bytes read.
  CopyTaken::Stamp before, during, copy;
  const bool stamped = stampOf(fromDir.fd(), fromLeaf, before);
  sqlite3* src = nullptr;
  if (int code = openForCopy(from, source, src)) return code;
  const std::int64_t counter = counterOf(src);
  const bool steady = stamped && counter >= 0 && stampOf(fromDir.fd(), fromLeaf, during) && during == before;
  if (steady && last.known() && before == last.source && counter == last.counter && stampOf(folder, name, copy) &&
      copy == last.copy) {
    endCopy(src);
    taken = last;
    if (kept) *kept = true;
    return succeed();
  }
  base::FreshFile made;
  const int err = copyHeld(src, from, folder, leaf, made);
  // The copy's bytes as the read lock ends: their change time, later than
  // the file's last change, tells that the clock had moved past it before
  // anyone could change the file again.
  CopyTaken::Stamp written;
  const bool unchanged = steady && stampOf(fromDir.fd(), fromLeaf, during) && during == before && made.fd() >= 0 &&
                         stampOf(made.fd(), "", written, AT_EMPTY_PATH);
  endCopy(src);
  const int code = placeCopy(folder, leaf, made, err, target);
  if (code == 0 && unchanged && madeAfterLastChange(CopyTaken{before, written, counter}) &&
      stampOf(folder, name, copy))
    taken = CopyTaken{before, copy, counter};
  return code;
}

std::map<std::string, CopyTaken> readCopiesTaken(int folder) {
  std::map<std::string, CopyTaken> notes;
  const int fd = base::openBeneath(folder, kCopiesTaken, O_RDONLY);
  if (fd < 0) return notes;
  struct stat st;
  std::string text;
  if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && std::uint64_t(st.st_size) <= base::kSettingsCap) {
    text.resize(std::size_t(st.st_size));
    const ssize_t n = ::pread(fd, text.data(), text.size(), 0);
    text.resize(n < 0 ? 0 : std::size_t(n));
  }
  ::close(fd);
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream fields(line);
    std::string leaf;
    CopyTaken t;
    auto& s = t.source;
    auto& c = t.copy;
    if (fields >> leaf >> s.dev >> s.ino >> s.size >> s.mtimeNs >> s.ctimeNs >> t.counter >> c.dev >> c.ino >> c.size >>
        c.mtimeNs >> c.ctimeNs)
      notes[leaf] = t;
  }
  return notes;
}

int writeCopiesTaken(int folder, const std::map<std::string, CopyTaken>& notes, unsigned mode) {
  std::ostringstream out;
  for (const auto& [leaf, t] : notes) {
    if (!t.known()) continue;
    const auto& s = t.source;
    const auto& c = t.copy;
    out << leaf << ' ' << s.dev << ' ' << s.ino << ' ' << s.size << ' ' << s.mtimeNs << ' ' << s.ctimeNs << ' '
        << t.counter << ' ' << c.dev << ' ' << c.ino << ' ' << c.size << ' ' << c.mtimeNs << ' ' << c.ctimeNs << '\n';
  }
  const std::string text = out.str();
  base::FreshFile made;
  if (auto e = base::makeFresh(folder, kCopiesTaken, "-making", mode, made)) return e.systemCode ? e.systemCode : EIO;
  // Not synced: the copies it notes are on the disk before it, and notes
  // lost or cut short by a power cut name no copy there (its inode and
  // change time are new), which is then only made again.
  int err = ::write(made.fd(), text.data(), text.size()) == ssize_t(text.size()) ? 0 : (errno ? errno : EIO);
  if (err == 0) err = made.giveName(kCopiesTaken);
  if (err != 0) made.drop();
  return err;
}

int remove(std::string_view diskName) {
  if (int err = plainFileThere(diskName)) return err;
  const std::string path = findInFolder(diskName);
  ExclusiveUse use(path);
  if (!use.ok()) return use.refused(diskName);
  return removeHeld(path, diskName);
}

int remove(FileHandle& f) {
  if (f.isOpen()) return fail(AlreadyOpen, f.name());
  return remove(std::string_view(f.name()));
}

int copy(std::string_view source, std::string_view target) {
  if (int err = plainFileThere(source)) return err;
  return copyFile(source, target);
}

int copy(FileHandle& f, std::string_view target) { return copy(std::string_view(f.name()), target); }

int copyAndRemove(std::string_view diskName, std::string_view target) {
  if (int err = plainFileThere(diskName)) return err;
  const std::string path = findInFolder(diskName);
  // Held from here until the file is gone: an open anywhere fails meanwhile.
  ExclusiveUse use(path);
  if (!use.ok()) return use.refused(diskName);
  evictPath(path);
  if (int rc = copyFile(diskName, target); rc != 0) return rc;
  return removeHeld(path, diskName);
}

int rename(std::string_view from, std::string_view to) {
  if (int err = plainFileThere(from)) return err;
  if (exists(to)) return fail(AccessDenied, to);
  const std::string a = findInFolder(from), b = findInFolder(to);
  const base::OpenFolder aDir(base::folderPart(a)), bDir(base::folderPart(b));
  const std::string aLeaf = base::lastPart(a), bLeaf = base::lastPart(b);
  ExclusiveUse use(a);
  if (!use.ok()) return use.refused(from);
  evictPath(a);
  // A journal left under the new name belongs to a file that is gone.
  if (bDir.remove(bLeaf + "-journal") != 0 && errno != ENOENT) return systemFail(to, errno);
  if (aDir.rename(aLeaf, bDir, bLeaf) != 0) return systemFail(from, errno);
  aDir.rename(aLeaf + "-journal", bDir, bLeaf + "-journal");
  removeStaleCommitJournals(a);
  return succeed();
}

int replace(std::string_view target, std::string_view source) {
  const std::string to = findInFolder(target);
  ExclusiveUse use(to);
  if (!use.ok()) return use.refused(target);
  evictPath(to);
  // The old file's journal goes before the new file takes its name.
  if (base::OpenFolder(base::folderPart(to)).remove(base::lastPart(to) + "-journal") != 0 && errno != ENOENT)
    return systemFail(target, errno);
  base::FileError e = base::copyFile(source, to);
  if (e) return fail(e.code, target, {}, e.systemCode, e.systemText);
  return succeed();
}

bool inUse(std::string_view diskName) {
  if (!exists(diskName)) return false;
  int fd = openLockFile(findInFolder(diskName));
  if (fd < 0) return false;
  bool used = heldByOthers(fd, InUse);
  ::close(fd);
  return used;
}

}  // namespace qv::db
