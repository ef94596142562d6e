#include "frame/secondcopy.h"

#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <thread>

namespace qv {

namespace {

constexpr int kFolderNames = 10;  // quorvale-UID, then quorvale-UID-1 ...

// The display the frame shows on. A program without a screen (the headless
// driver, the offscreen platform) is its own display, one per data folder,
// so scripted runs in different folders never see each other.
std::string displayName() {
  const char* platform = std::getenv("QT_QPA_PLATFORM");
  bool screenless = platform && (std::strcmp(platform, "offscreen") == 0 || std::strcmp(platform, "minimal") == 0);
  if (!screenless) {
    if (const char* d = std::getenv("WAYLAND_DISPLAY"); d && *d) return std::string("wayland") + d;
    if (const char* d = std::getenv("DISPLAY"); d && *d) return std::string("x") + d;
  }
  std::error_code ec;
  return "folder" + std::filesystem::current_path(ec).string();
}

// A folder only this user can enter: the socket's name is then ours alone.
// A folder of the name that is not the user's own with mode 0700 (made
// first by someone else, or opened to others) is never used: the next name
// is tried, and every copy of the program tries them in the same order.
std::string userFolder() {
  if (const char* r = std::getenv("XDG_RUNTIME_DIR"); r && *r) {
    struct stat st {};
    if (::stat(r, &st) == 0 && st.st_uid == ::getuid() && (st.st_mode & 077) == 0) return r;
  }
  const char* tmp = std::getenv("TMPDIR");
  const std::string stem = std::string(tmp && *tmp ? tmp : "/tmp") + "/quorvale-" + std::to_string(::getuid());
  for (int n = 0; n < kFolderNames; ++n) {
    std::string f = n == 0 ? stem : stem + "-" + std::to_string(n);
    ::mkdir(f.c_str(), 0700);
    struct stat st {};
    if (::lstat(f.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::getuid() && (st.st_mode & 077) == 0)
      return f;
  }
  return {};
}

// A short stable name for a long text (a socket path holds ~100 bytes).
std::string digest(std::string_view s) {
  std::uint64_t h = 1469598103934665603ull;  // FNV-1a
  for (unsigned char c : s) h = (h ^ c) * 1099511628211ull;
  char buf[17];
  std::snprintf(buf, sizeof buf, "%016llx", static_cast<unsigned long long>(h));
  return buf;
}

// Only a process of the same user is answered or believed.
bool sameUser(int fd) {
  struct ucred cred {};
  socklen_t len = sizeof cred;
  return ::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &len) == 0 && cred.uid == ::getuid();
}

bool fill(sockaddr_un& addr, const std::string& path) {
  if (path.empty() || path.size() >= sizeof addr.sun_path) return false;
  std::memset(&addr, 0, sizeof addr);
  addr.sun_family = AF_UNIX;
  std::memcpy(addr.sun_path, path.c_str(), path.size());
  return true;
}

}  // namespace

std::string CopySocketPath(std::string_view title) {
  std::string folder = userFolder();
  if (folder.empty()) return {};
  return folder + "/qv-" + digest(std::string(title) + '\n' + displayName());
}

OtherCopy FindRunningCopy(std::string_view title) {
  sockaddr_un addr;
  if (!fill(addr, CopySocketPath(title))) return OtherCopy::None;
  int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return OtherCopy::None;
  OtherCopy found = OtherCopy::None;
  if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0 && sameUser(fd)) {
    pollfd p{fd, POLLIN, 0};
    char answer = 0;
    // A frame that does not answer within a second still holds the name.
    found = OtherCopy::Shown;
    if (::poll(&p, 1, 1000) == 1 && ::read(fd, &answer, 1) == 1 && answer == 'M') found = OtherCopy::Minimized;
  }
  ::close(fd);
  return found;
}

struct CopyListener::State {
  int fd = -1;
  int stop[2] = {-1, -1};
  std::string path;
  std::function<bool()> minimized;
  std::thread thread;
};

CopyListener::CopyListener(std::string_view title, std::function<bool()> minimized) : s_(new State) {
  s_->minimized = std::move(minimized);
  s_->path = CopySocketPath(title);
  sockaddr_un addr;
  if (!fill(addr, s_->path)) return;
  int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return;
  // A name left by a copy that crashed answers nobody: take it over.
  if (::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
    if (FindRunningCopy(title) != OtherCopy::None) {
      ::close(fd);
      return;
    }
    ::unlink(s_->path.c_str());
    if (::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
      ::close(fd);
      return;
    }
  }
  if (::listen(fd, 4) != 0 || ::pipe2(s_->stop, O_CLOEXEC) != 0) {
    ::close(fd);
    ::unlink(s_->path.c_str());
    return;
  }
  s_->fd = fd;
  State* s = s_.get();
  // The answer must come while the frame's own thread is busy (a message
  // box, a long pass), so it is given from a thread of its own that only
  // reads the minimized flag.
  s_->thread = std::thread([s] {
    for (;;) {
      pollfd p[2] = {{s->fd, POLLIN, 0}, {s->stop[0], POLLIN, 0}};
      if (::poll(p, 2, -1) < 0) continue;
      if (p[1].revents) return;
      if (!(p[0].revents & POLLIN)) continue;
      int c = ::accept4(s->fd, nullptr, nullptr, SOCK_CLOEXEC);
      if (c < 0) continue;
      if (sameUser(c)) {
        char answer = s->minimized && s->minimized() ? 'M' : 'S';
        (void)!::write(c, &answer, 1);
      }
      ::close(c);
    }
  });
}

CopyListener::~CopyListener() {
  if (s_->fd < 0) return;
  (void)!::write(s_->stop[1], "x", 1);
  if (s_->thread.joinable()) s_->thread.join();
  ::close(s_->fd);
  ::close(s_->stop[0]);
  ::close(s_->stop[1]);
  ::unlink(s_->path.c_str());
}

bool CopyListener::listening() const { return s_->fd >= 0; }

}  // namespace qv
