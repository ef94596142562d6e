// What the kernel tells of changes to the data files of this machine's own
// disks (inotify), so that the look at an open file each time the event loop
// turns (lookOnDisk) costs one read of the notices for every file together,
// not a stat of each: a window showing a list and a panel of three files
// turns its loop many times a second.
//
// A file is watched, and so is its folder (for another file renamed onto
// its name, or the name removed). Any notice for either since the file was
// last armed marks it touched; a look then stats it as before. Arming comes
// before the stat whose result it stands for, so a change made after that
// stat is always told. Notices are only ever read together, once each time
// the loop turns; one lost (the queue overflowed) marks every file touched.
#include <pthread.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <string>
#include <unordered_map>

#include "runtime/base/cooperative.h"
#include "runtime/db/files.h"

namespace qv::db {

namespace {

constexpr std::uint32_t kFileNotices = IN_MODIFY | IN_ATTRIB | IN_CLOSE_WRITE | IN_MOVE_SELF | IN_DELETE_SELF;
constexpr std::uint32_t kFolderNotices =
    IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO | IN_MOVE_SELF | IN_DELETE_SELF | IN_ONLYDIR;

struct Watched {
  int wd = -1;          // the file's watch (-1: none)
  int folderWd = -1;    // its folder's
  std::string name;     // its name in the folder
  bool touched = true;  // a notice came since it was armed
};

struct Watches {
  int fd = -2;  // -2: not made yet; -1: the kernel gave none
  std::uint64_t readAt = ~std::uint64_t(0);
  std::unordered_map<std::string, Watched> files;  // by path
  std::unordered_map<int, std::string> folders;    // by watch
  std::unordered_map<std::string, int> folderWds;  // by folder path
};

Watches& watches() {
  // Never destroyed, as the registry of connections.
  static auto* w = new Watches;
  return *w;
}

// A process forked from this one shares the notices' queue: what it read
// would be lost to this one. It starts on a queue of its own.
void forgetInChild() {
  Watches& w = watches();
  if (w.fd >= 0) ::close(w.fd);
  w.fd = -2;
  w.readAt = ~std::uint64_t(0);
  w.files.clear();
  w.folders.clear();
  w.folderWds.clear();
}

bool ready(Watches& w) {
  if (w.fd == -2) {
    w.fd = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    static const bool forks = pthread_atfork(nullptr, nullptr, forgetInChild) == 0;
    if (!forks && w.fd >= 0) {
      ::close(w.fd);
      w.fd = -1;
    }
  }
  return w.fd >= 0;
}

void touchAll(Watches& w) {
  for (auto& [path, f] : w.files) f.touched = true;
}

void take(Watches& w, const inotify_event& e) {
  if (e.mask & IN_Q_OVERFLOW) return touchAll(w);
  auto folder = w.folders.find(e.wd);
  if (folder == w.folders.end()) {
    for (auto& [path, f] : w.files)
      if (f.wd == e.wd) {
        f.touched = true;
        if (e.mask & IN_IGNORED) f.wd = -1;  // the kernel may hand the number out again
      }
    return;
  }
  if (e.len > 0 && !(e.mask & (IN_MOVE_SELF | IN_DELETE_SELF | IN_IGNORED))) {
    const std::string name(e.name);
    for (auto& [path, f] : w.files)
      if (f.folderWd == e.wd && f.name == name) f.touched = true;
    return;
  }
  // The folder itself moved or went: every name in it may stand for another file now.
  for (auto& [path, f] : w.files)
    if (f.folderWd == e.wd) {
      f.touched = true;
      if (e.mask & IN_IGNORED) f.folderWd = -1;
    }
  if (e.mask & IN_IGNORED) {
    w.folderWds.erase(folder->second);
    w.folders.erase(folder);
  }
}

// Every notice waiting, once each time the event loop turns.
void readNotices(Watches& w) {
  const std::uint64_t turns = base::loopTurns();
  if (w.readAt == turns) return;
  w.readAt = turns;
  alignas(inotify_event) char buf[8192];
  for (;;) {
    const ssize_t n = ::read(w.fd, buf, sizeof buf);
    if (n <= 0) {
      if (n < 0 && errno == EINTR) continue;
      // EAGAIN: nothing more. Anything else leaves nothing trustworthy.
      if (n < 0 && errno != EAGAIN) touchAll(w);
      return;
    }
    for (ssize_t at = 0; at < n;) {
      const auto* e = reinterpret_cast<const inotify_event*>(buf + at);
      take(w, *e);
      at += ssize_t(sizeof(inotify_event) + e->len);
    }
  }
}

}  // namespace

bool watchOnDisk(const std::string& path) {
  Watches& w = watches();
  if (!ready(w)) return false;
  const std::size_t slash = path.rfind('/');
  const std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
  Watched& f = w.files[path];
  f.name = slash == std::string::npos ? path : path.substr(slash + 1);
  f.touched = true;
  auto known = w.folderWds.find(folder);
  if (known == w.folderWds.end()) {
    const int wd = inotify_add_watch(w.fd, folder.c_str(), kFolderNotices);
    if (wd < 0) return false;
    known = w.folderWds.emplace(folder, wd).first;
    w.folders[wd] = folder;
  }
  f.folderWd = known->second;
  // The file now under the name; a watch it had is kept (the same number).
  f.wd = inotify_add_watch(w.fd, path.c_str(), kFileNotices);
  if (f.wd < 0) return false;
  f.touched = false;
  return true;
}

bool touchedOnDisk(const std::string& path) {
  Watches& w = watches();
  if (w.fd < 0) return true;
  auto it = w.files.find(path);
  if (it == w.files.end()) return true;
  readNotices(w);
  Watched& f = it->second;
  if (f.wd < 0 || f.folderWd < 0) {
    watchOnDisk(path);  // armed again before the stat that follows
    return true;
  }
  const bool touched = f.touched;
  f.touched = false;
  return touched;
}

}  // namespace qv::db
