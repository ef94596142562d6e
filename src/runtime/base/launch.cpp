#include "runtime/base/launch.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <climits>
#include <thread>

#include "runtime/base/text.h"

extern char** environ;

namespace qv::base {

namespace {

DesktopHooks gHooks;
std::string gClipboard;
std::atomic<int> gBeeps{0};

// The child is reaped on a thread of its own so that it leaves no zombie
// while this program goes on (or ends) without waiting for it.
void reapLater(pid_t pid) {
  std::thread([pid] {
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
  }).detach();
}

FileError spawn(const std::string& program, const std::vector<std::string>& args, const std::string& folder,
                bool searchPath) {
  std::vector<char*> argv;
  argv.push_back(const_cast<char*>(program.c_str()));
  for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawnattr_t attr;
  posix_spawn_file_actions_init(&actions);
  posix_spawnattr_init(&attr);
  if (!folder.empty()) posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
  // Nothing of ours but the standard streams: an inherited descriptor would
  // keep this program's file locks alive in the started one after we end
  // (the backup utility would find its data files still in use).
  posix_spawn_file_actions_addclosefrom_np(&actions, 3);
  // Its own session: the started program outlives this one and is not hit
  // by signals meant for this program's terminal.
  posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSID);
  pid_t pid = 0;
  const int rc = searchPath ? ::posix_spawnp(&pid, program.c_str(), &actions, &attr, argv.data(), environ)
                            : ::posix_spawn(&pid, program.c_str(), &actions, &attr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attr);
  if (rc != 0) return FileError::fromErrno(rc);
  reapLater(pid);
  return {};
}

bool hasScheme(std::string_view s, std::string_view scheme) {
  if (s.size() < scheme.size()) return false;
  for (std::size_t i = 0; i < scheme.size(); ++i) {
    char c = s[i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != scheme[i]) return false;
  }
  return true;
}

}  // namespace

FileError launchProgram(const std::string& program, const std::vector<std::string>& args,
                        const std::string& workingFolder) {
  std::string path = program;
  for (char& c : path)
    if (c == '\\') c = '/';
  if (path.empty()) return FileError::fromErrno(ENOENT);
  if (path[0] != '/') {
    // Relative to this program's current folder, not the child's.
    char cwd[PATH_MAX];
    if (!::getcwd(cwd, sizeof cwd)) return FileError::fromErrno(errno);
    path = std::string(cwd) + "/" + path;
  }
  path = resolveName(path);
  if (::access(path.c_str(), X_OK) != 0) return FileError::fromErrno(errno);
  std::string folder = workingFolder.empty() ? std::string() : resolveName(workingFolder);
  return spawn(path, args, folder, false);
}

std::string programDirectory() {
  char buf[PATH_MAX];
  const ssize_t n = ::readlink("/proc/self/exe", buf, sizeof buf - 1);
  if (n <= 0) return ".";
  std::string p(buf, static_cast<std::size_t>(n));
  const auto slash = p.rfind('/');
  return slash == std::string::npos ? "." : (slash == 0 ? "/" : p.substr(0, slash));
}

namespace {

bool isAlpha(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
bool isDigit(char c) { return c >= '0' && c <= '9'; }

// Whether the text begins with a scheme ("name:"), not a host and its port
// ("www.x.org:8080/", "localhost:80").
bool namesScheme(std::string_view s) {
  const std::size_t colon = s.find(':');
  if (colon == std::string_view::npos || colon == 0 || !isAlpha(s[0])) return false;
  for (std::size_t i = 1; i < colon; ++i)
    if (!isAlpha(s[i]) && !isDigit(s[i]) && s[i] != '+' && s[i] != '-' && s[i] != '.') return false;
  std::size_t end = colon + 1;
  while (end < s.size() && isDigit(s[end])) ++end;
  const bool port = end > colon + 1 && (end == s.size() || s[end] == '/');
  return !port;
}

}  // namespace

std::string mailtoLink(std::string_view address) {
  static const char kHex[] = "0123456789ABCDEF";
  std::string link = "mailto:";
  for (char c : clip(leftTrim(address))) {
    if (isAlpha(c) || isDigit(c) || c == '-' || c == '.' || c == '_' || c == '~' || c == '@') {
      link += c;
      continue;
    }
    const auto byte = static_cast<unsigned char>(c);
    link += '%';
    link += kHex[byte >> 4];
    link += kHex[byte & 15];
  }
  return link;
}

std::string webLink(std::string_view site) {
  const std::string_view s = clip(leftTrim(site));
  if (s.empty()) return {};
  if (hasScheme(s, "http:") || hasScheme(s, "https:")) return std::string(s);
  if (namesScheme(s)) return {};
  return "http://" + std::string(s);
}

bool shellOpen(std::string_view target) {
  const std::string link(clip(firstChars(target, 255)));
  if (!hasScheme(link, "mailto:") && !hasScheme(link, "http:") && !hasScheme(link, "https:")) return false;
  if (gHooks.openUrl) return gHooks.openUrl(link);
  // One argument, no shell: nothing in the link is interpreted here.
  return !spawn("xdg-open", {link}, {}, true);
}

void setClipboardText(std::string_view text) {
  if (gHooks.setClipboardText) return gHooks.setClipboardText(text);
  gClipboard = std::string(text);
}

std::string clipboardText() {
  if (gHooks.clipboardText) return gHooks.clipboardText();
  return gClipboard;
}

void beep() {
  if (gHooks.beep) return gHooks.beep();
  ++gBeeps;
}

void setDesktopHooks(DesktopHooks hooks) { gHooks = std::move(hooks); }

int headlessBeepCount() { return gBeeps; }

void resetHeadlessDesktop() {
  gClipboard.clear();
  gBeeps = 0;
}

}  // namespace qv::base
