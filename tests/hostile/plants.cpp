/*
 * Sets up the obstacles the hostile tests put in a program's way and counts what happens to the
 * user's own file and folder. A test plants one object at a path, runs something that reaches it,
 * then asks the watch for its events. Reading them empties the queue, so each count covers only
 * the time since the last one.
 */
#include "hostile/plants.h"

#include <fcntl.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace qv::test {

namespace fs = std::filesystem;

const char* nameOf(Plant p) {
  switch (p) {
    case Plant::FileLink:
      return "a link to a file";
    case Plant::FolderLink:
      return "a link to a folder";
    case Plant::Pipe:
      return "a named pipe";
    case Plant::Sparse:
      return "a 40 GB sparse file";
    case Plant::Folder:
      return "a folder";
  }
  return "";
}

const char* labelOf(Plant p) {
  switch (p) {
    case Plant::FileLink:
      return "FileLink";
    case Plant::FolderLink:
      return "FolderLink";
    case Plant::Pipe:
      return "Pipe";
    case Plant::Sparse:
      return "Sparse";
    case Plant::Folder:
      return "Folder";
  }
  return "";
}

std::string slurp(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

bool plantAt(const fs::path& path, Plant p, const fs::path& file, const fs::path& folder) {
  fs::create_directories(path.parent_path());
  // Removes a link itself, not what it points to. The path must be clear, since making a link, a
  // pipe or an O_EXCL file fails on an existing name.
  fs::remove_all(path);
  switch (p) {
    case Plant::FileLink:
      fs::create_symlink(file, path);
      return true;
    case Plant::FolderLink:
      fs::create_symlink(folder, path);
      return true;
    case Plant::Pipe:
      return ::mkfifo(path.c_str(), 0660) == 0;
    case Plant::Sparse: {
      const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0660);
      // Widened before the shift, as 40 * 2^30 = 42949672960 does not fit a 32-bit int. Only the
      // length is set; no data is written.
      const bool made = fd >= 0 && ::ftruncate(fd, off_t(40) << 30) == 0;
      if (fd >= 0) ::close(fd);
      return made;
    }
    case Plant::Folder:
      return fs::create_directory(path);
  }
  return false;
}

UserFilesWatch::UserFilesWatch(const fs::path& file, const fs::path& folder)
    : fd_(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {
  if (fd_ < 0) return;
  ::inotify_add_watch(fd_, file.c_str(), IN_ALL_EVENTS);
  ::inotify_add_watch(fd_, folder.c_str(), IN_ALL_EVENTS);
}

UserFilesWatch::~UserFilesWatch() {
  if (fd_ >= 0) ::close(fd_);
}

int UserFilesWatch::events() {
  alignas(inotify_event) char buf[4096];
  int n = 0;
  // The descriptor is non-blocking, so read fails on an empty queue and ends the loop instead of
  // waiting. Records vary in length: a header plus len bytes of name.
  for (ssize_t got; (got = ::read(fd_, buf, sizeof buf)) > 0;)
    for (char* p = buf; p < buf + got; p += sizeof(inotify_event) + reinterpret_cast<inotify_event*>(p)->len) {
      const auto* e = reinterpret_cast<inotify_event*>(p);
      if (std::getenv("QV_HOSTILE_EVENTS")) std::fprintf(stderr, "event %x %s\n", e->mask, e->len ? e->name : "");
      ++n;
    }
  return n;
}

}  // namespace qv::test
