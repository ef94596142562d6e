// Files built from nothing: the whole build is one write transaction on a
// connection of the builder's own, held from every other reader, and the
// file is marked unfinished on the disk until it is kept.
#include "runtime/db/scratch.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <set>

#include "runtime/base/filemode.h"
#include "runtime/base/freshfile.h"
#include "runtime/base/infolder.h"
#include "runtime/db/files.h"

namespace qv::db {

namespace {

std::string markPath(const std::string& path) { return path + "-unfinished"; }

// A data file's folder, opened for one step (no link in any part of its
// name), the file's name and its mark's in it: every look, sync and removal
// of the mark, and the file's sync, go through it.
struct Marked {
  base::OpenFolder dir;
  std::string file, mark;
  explicit Marked(const std::string& path)
      : dir(base::folderPart(path)), file(base::lastPart(path)), mark(base::lastPart(markPath(path))) {}
  // A mark is a plain file of a mark's size (it is made empty): a link, a
  // pipe, a folder or a file of any size another account put at its name
  // marks nothing, and a build that would make the mark there refuses what
  // stands at it, by name.
  bool marked() const {
    struct stat st;
    return dir.stat(mark, st) == 0 && S_ISREG(st.st_mode) && std::uint64_t(st.st_size) <= base::kSettingsCap;
  }
  int unmark() const { return dir.remove(mark); }
  // fsync of the file; false (errno set) when it fails.
  bool syncFile() const {
    const int fd = dir.open(file, O_RDONLY);
    if (fd < 0) return false;
    const bool ok = ::fsync(fd) == 0;
    const int saved = errno;
    ::close(fd);
    errno = saved;
    return ok;
  }
};

int systemFail(std::string_view file) { return fail(FileSystemError, file, {}, errno, std::strerror(errno)); }
// The mark could not be made or removed: what stands at its name, by name.
int markFail(std::string_view file) {
  const int err = errno == EISDIR ? EINVAL : errno;
  return fail(FileSystemError, file, {}, err, oddFileText(std::string(file) + "-unfinished", err));
}

// The builder's connection: no disk waits and no journal on the disk while
// building (an unfinished file is thrown away, so a crash may leave it
// damaged), and the file locked against every reader from the start.
int openBuilder(const std::string& path, Conn& c) {
  int rc = openConnection(path, false, &c.db);
  if (rc == SQLITE_OK) rc = c.exec("PRAGMA synchronous=OFF");
  if (rc == SQLITE_OK) rc = execWaiting(c, "PRAGMA journal_mode=MEMORY", kDefaultWaitMs);
  if (rc == SQLITE_OK) rc = c.exec("PRAGMA locking_mode=EXCLUSIVE");
  if (rc == SQLITE_OK) rc = execWaiting(c, "BEGIN EXCLUSIVE", kDefaultWaitMs);
  return rc;
}

// Back to a connection like any other: its lock goes with its next access,
// and it becomes the process's connection to the file if there is none.
void endBuilding(const std::shared_ptr<Database>& d) {
  d->scratch = false;
  d->conn.exec("PRAGMA locking_mode=NORMAL");
  d->conn.exec("SELECT count(*) FROM sqlite_master");
  d->conn.exec("PRAGMA journal_mode=DELETE");
  d->conn.exec("PRAGMA synchronous=FULL");
  if (auto& shared = registry()[d->path]; shared.expired()) shared = d;
}

// Files this process made for a build that has not begun yet: marked
// unfinished, yet seen here, so that the builder can open them.
std::set<std::string>& born() {
  static auto* s = new std::set<std::string>;
  return *s;
}

// The mark on the disk, with its folder entry.
int makeMark(const std::string& path) {
  const int fd = base::openSideFile(markPath(path), base::newFileMode(markPath(path)));
  if (fd < 0) return errno;
  ::close(fd);
  const Marked m(path);
  if (m.dir.sync() == 0) return 0;
  const int err = errno;
  m.unmark();
  return err;
}

}  // namespace

int markBorn(const std::string& path) {
  if (int err = makeMark(path)) return err;
  born().insert(path);
  return 0;
}

int createForBuild(FileHandle& f) { return createFile(f, true); }

std::vector<std::weak_ptr<Database>>& scratchDatabases() {
  static auto* v = new std::vector<std::weak_ptr<Database>>;
  std::erase_if(*v, [](const std::weak_ptr<Database>& w) { return w.expired(); });
  return *v;
}

bool unfinished(const std::string& path) {
  const Marked m(path);
  if (!m.marked() || born().count(path)) return false;
  // Left by a builder that is gone (a crash, a kill): nobody may ever take
  // it for a finished file, so it is cleared away once nobody uses it.
  const int fd = openLockFile(path);
  if (fd >= 0 && ofdLock(fd, F_WRLCK, InUse)) {
    if (m.dir.has(m.file)) {
      removeHeld(path, path);
    } else {
      m.unmark();
    }
  }
  if (fd >= 0) ::close(fd);
  return true;
}

void forgetUnfinished(const std::string& path) {
  born().erase(path);
  Marked(path).unmark();
}

int beginScratch(FileHandle& f) {
  if (!f.isOpen()) return fail(NotOpen, f.name());
  if (txn()) return fail(TransactionActive, f.name());
  HandleState& s = stateOf(f);
  if (s.db->scratch) return succeed();
  const std::string path = s.db->path;
  // The mark reaches the disk before anything of the build can (a file made
  // for the build has it from its making).
  born().erase(path);
  const Marked m(path);
  // Anything but a mark at its name is refused as the mark is made.
  const bool marked = m.marked();
  if (!marked)
    if (int err = makeMark(path)) {
      errno = err;
      return markFail(f.name());
    }
  auto d = std::make_shared<Database>();
  d->path = path;
  if (int rc = openBuilder(path, d->conn); rc != SQLITE_OK) {
    const int err = sqlFail(rc, d->conn.db, f.name());
    if (!marked) m.unmark();
    return err;
  }
  d->scratch = true;
  dropReadAhead(f);
  s.db = d;
  scratchDatabases().push_back(d);
  auto it = registry().find(path);
  if (it != registry().end() && it->second.expired()) registry().erase(it);
  return succeed();
}

int keepScratch(FileHandle& f) {
  if (!f.isOpen()) return fail(NotOpen, f.name());
  const std::shared_ptr<Database> db = stateOf(f).db;
  Database& d = *db;
  if (!d.scratch) return fail(NoTransaction, f.name());
  int code;
  if (takeFault(FaultOp::Commit, f.layout().label, f.name(), &code)) {
    dropScratch(f);
    return fail(code, f.name());
  }
  if (int rc = d.conn.exec("COMMIT"); rc != SQLITE_OK) {
    const int err = sqlFail(rc, d.conn.db, f.name());
    dropScratch(f);
    return err;
  }
  endBuilding(db);
  // Finished: it goes to the disk once, and only then is it unmarked.
  const Marked m(d.path);
  if (!m.syncFile()) return systemFail(f.name());
  if (m.unmark() != 0) return markFail(f.name());
  if (auto shared = registry()[d.path].lock(); shared && shared != db) ++shared->changes;
  return succeed();
}

int dropScratch(FileHandle& f) {
  if (!f.isOpen()) return fail(NotOpen, f.name());
  const std::shared_ptr<Database> db = stateOf(f).db;
  if (!db->scratch) return fail(NoTransaction, f.name());
  db->conn.exec("ROLLBACK");
  ++db->changes;
  endBuilding(db);
  return succeed();
}

bool building(const FileHandle& f) { return f.isOpen() && stateOf(f).db->scratch; }

}  // namespace qv::db
