// Rollback journals left by crashes: a journal stays with its own file, a
// commit journal of several files is kept while a journal names it, and a
// transaction cut off under another path of the folder is not recovered
// one file at a time.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <vector>

#include "runtime/base/infolder.h"
#include "runtime/base/text.h"
#include "runtime/db/files.h"

namespace qv::db {

namespace {

std::string folderOf(const std::string& path) {
  auto slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

std::string baseOf(const std::string& path) {
  auto slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::uint32_t bigEndian(const unsigned char* p) {
  return std::uint32_t(p[0]) << 24 | std::uint32_t(p[1]) << 16 | std::uint32_t(p[2]) << 8 | std::uint32_t(p[3]);
}

// The names of the held folder `dir` (only read).
std::vector<std::string> namesIn(int dir) {
  std::vector<std::string> out;
  const int fd = ::openat(dir, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return out;
  DIR* d = ::fdopendir(fd);
  if (!d) {
    ::close(fd);
    return out;
  }
  while (dirent* e = ::readdir(d)) out.emplace_back(e->d_name);
  ::closedir(d);
  return out;
}

bool isJournal(const std::string& n) { return n.size() > 8 && n.compare(n.size() - 8, 8, "-journal") == 0; }

}  // namespace

std::string commitJournalOf(const std::string& journal) {
  // The journal's tail: name, its length, its checksum, then the magic.
  static const unsigned char kMagic[8] = {0xd9, 0xd5, 0x05, 0xf9, 0x20, 0xa1, 0x63, 0xd7};
  // Never through a link, nor waiting on a pipe: only a plain journal names one.
  int fd = base::openIn(journal, O_RDONLY);
  if (fd < 0) return {};
  std::string name;
  struct stat st;
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    return {};
  }
  unsigned char tail[16];
  // A journal whose first byte is zero is not hot: its header was never
  // finished (or the commit that made it is over), SQLite never plays it
  // back, and so it names nothing, whatever its tail says.
  unsigned char first = 0;
  if (::pread(fd, &first, 1, 0) == 1 && first != 0 && ::fstat(fd, &st) == 0 && st.st_size >= 16 + 4 &&
      ::pread(fd, tail, 16, st.st_size - 16) == 16 && std::memcmp(tail + 8, kMagic, 8) == 0) {
    const std::uint32_t n = bigEndian(tail), sum = bigEndian(tail + 4);
    if (n > 0 && n < 65536 && off_t(n) + 16 <= st.st_size) {
      name.resize(n);
      std::uint32_t check = 0;
      if (::pread(fd, name.data(), n, st.st_size - 16 - off_t(n)) == ssize_t(n)) {
        for (char c : name) check += std::uint32_t(static_cast<signed char>(c));
        if (check != sum) name.clear();
        else name.resize(std::strlen(name.c_str()));
      } else {
        name.clear();
      }
    }
  }
  ::close(fd);
  return name;
}

namespace {

// True while a connection anywhere holds the file's reserved lock (the lock
// SQLite takes on its own byte of the file from a transaction's first write
// to the end of its commit). Locks of this process do not show, but this
// process never opens a file in the middle of its own commit.
bool writerHolds(const std::string& path) {
  int dfd = base::openIn(path, O_RDONLY);
  if (dfd < 0) return false;
  struct flock fl;
  std::memset(&fl, 0, sizeof fl);
  fl.l_type = F_WRLCK;
  fl.l_whence = SEEK_SET;
  fl.l_start = 0x40000001;  // the reserved byte
  fl.l_len = 1;
  const bool writer = ::fcntl(dfd, F_GETLK, &fl) == 0 && fl.l_type != F_UNLCK;
  ::close(dfd);
  return writer;
}

}  // namespace

int checkCommitJournal(const std::string& path, std::string_view file) {
  // A journal SQLite could not reach through the door either is left alone.
  const InFolder journal(path + "-journal");
  struct stat js;
  if (journal.stat(js) != 0 || !S_ISREG(js.st_mode) || js.st_size == 0) return 0;
  // A journal is hot only while no connection anywhere is writing the file.
  if (writerHolds(path)) return 0;
  const std::string mj = commitJournalOf(path + "-journal");
  if (mj.empty()) return 0;
  // Only a commit journal of SQLite's making, a plain file of this folder
  // (or gone: the commit was made), is one; the journal is played back
  // against nothing else. SQLite reaches it again by its name through the
  // door, which leads nowhere but into the held folder however that name
  // is switched meanwhile.
  const InFolder commit(mj);
  struct stat ms, ds, cs;
  if (commit.ok() && isCommitJournalName(commit.leaf()) && ::fstatat(journal.dir(), ".", &ds, 0) == 0 &&
      ::fstatat(commit.dir(), ".", &cs, 0) == 0 && ds.st_dev == cs.st_dev && ds.st_ino == cs.st_ino) {
    if (commit.stat(ms) != 0 ? errno == ENOENT : S_ISREG(ms.st_mode)) return 0;
  }
  return fail(FileSystemError, file, {}, EXDEV,
              std::string(file) + "-journal names " + mj +
                  " as its commit journal, which is no commit journal of this data folder: the journal is left "
                  "as it stands and not played back. A transaction cut off at a station that sees the data folder "
                  "as " + folderOf(mj) + " is finished by opening the file there; otherwise remove the journal");
}

// A commit over several files whose first file is F makes its commit
// journal (F-mjHEX), then names it at the end of each file's journal,
// writes the files, and deletes it: that deletion is the commit. All the
// while it holds the reserved lock of F. A station killed before the
// deletion leaves the commit journal behind; if no hot journal names it,
// the kill came before any file was written (each file's own journal undoes
// it) or after the commit, and nothing will ever read it. So the order
// here, for every commit journal of the folder of `path`: the candidates
// first, then no writer on their first files (a commit that made a
// candidate is over, or was cut off and can name nothing more), then the
// names the journals hold. The whole folder is swept: the journal that
// last named a commit journal may belong to any of its files.
void removeStaleCommitJournals(const std::string& path) {
  const InFolder file(path);
  if (!file.ok()) return;
  const int dir = file.dir();
  const std::string folder = folderOf(path);
  const std::vector<std::string> names = namesIn(dir);
  std::vector<std::string> candidates;
  for (const std::string& n : names) {
    if (!isCommitJournalName(n)) continue;
    const auto mj = base::upper(n).rfind("-MJ");
    if (!writerHolds(folder + "/" + n.substr(0, mj))) candidates.push_back(n);
  }
  if (candidates.empty()) return;
  std::vector<std::string> named;
  for (const std::string& j : names) {
    if (!isJournal(j)) continue;
    std::string mj = commitJournalOf(folder + "/" + j);
    if (!mj.empty()) named.push_back(base::upper(baseOf(mj)));
  }
  for (auto& c : candidates) {
    bool wanted = false;
    for (auto& m : named) wanted = wanted || m == base::upper(c);
    struct stat st;
    if (!wanted && ::fstatat(dir, c.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(st.st_mode))
      ::unlinkat(dir, c.c_str(), 0);
  }
}

}  // namespace qv::db
