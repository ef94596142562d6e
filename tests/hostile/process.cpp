/*
 * Runs a program in its own process group under a time limit, and turns an strace record of such a
 * run into the names it reached beneath a folder. The strace arguments go in front of the
 * program's own; once it has ended, the trace is read line by line, with one descriptor table
 * carried through so that later calls can be resolved by earlier ones.
 */
#include "hostile/process.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <regex>
#include <thread>

#include "hostile/plants.h"

namespace qv::test {

Ended runProgram(const std::vector<std::string>& args, const std::vector<std::string>& env, const std::string& dir,
                 const std::string& outputFile, std::chrono::seconds limit) {
  // exec wants writable char pointers, so they point into these copies, which must stay unchanged
  // until the fork. Building them here leaves the child nothing to allocate.
  std::vector<std::string> a = args, e = env;
  std::vector<char*> argv, envp;
  for (auto& x : a) argv.push_back(x.data());
  argv.push_back(nullptr);
  for (auto& x : e) envp.push_back(x.data());
  envp.push_back(nullptr);
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::setpgid(0, 0);
    // Opened before the chdir, so a relative output path is taken from the caller's folder. Status
    // 126 means this setup failed, 127 that the program could not be started.
    const int fd = ::open(outputFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (fd < 0 || ::chdir(dir.c_str()) != 0) ::_exit(126);
    ::dup2(fd, 1);
    ::dup2(fd, 2);
    ::execvpe(argv[0], argv.data(), envp.data());
    ::_exit(127);
  }
  Ended ended;
  int status = 0;
  const auto until = std::chrono::steady_clock::now() + limit;
  // With WNOHANG, waitpid gives 0 while the child still runs, so the limit is checked about every
  // 5 ms.
  while (::waitpid(pid, &status, WNOHANG) == 0) {
    if (std::chrono::steady_clock::now() > until) {
      ended.hung = true;
      ::kill(-pid, SIGKILL);
      ::waitpid(pid, &status, 0);
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  // Whatever the run left behind in its group (a helper it started) goes too.
  ::kill(-pid, SIGKILL);
  // The SIGKILL sent to a hung run is not reported as its own signal.
  if (WIFSIGNALED(status) && !ended.hung) ended.signal = WTERMSIG(status);
  if (WIFEXITED(status)) ended.status = WEXITSTATUS(status);
  ended.output = slurp(outputFile);
  return ended;
}

std::vector<std::string> straceArgs(const std::string& trace) {
  return {"strace", "-f", "-y", "-qq", "-o", trace, "-e", "trace=%file,%desc", "-e", "signal=none"};
}

void namesIn(const std::string& line, const std::string& root, std::map<std::string, std::string>& fds,
             std::set<std::string>& out) {
  static const std::regex call("^[0-9]+ +([a-z0-9_]+)\\(");
  static const std::regex relative("(?:-?[0-9]+|AT_FDCWD)<([^>]*)>, \"([^\"]*)\"");
  static const std::regex absolute("\"(/[^\"]*)\"");
  static const std::regex opened("= ([0-9]+)<([^>]*)>$");
  static const std::regex byFd("^/proc/self/fd/([0-9]+)(/.*)?$");
  std::smatch m;
  if (!std::regex_search(line, m, call)) return;
  // Noted before the early return below: a line ending in "= 5</r/club.tps>" sets fds["5"] to
  // "/r/club.tps".
  if (std::smatch o; std::regex_search(line, o, opened)) fds[o[1]] = o[2];
  const std::string name = m[1];
  // The quoted text of these calls is file data, which could look like a path.
  if (name == "read" || name == "write" || name == "pread64" || name == "pwrite64") return;
  auto take = [&](std::string path) {
    // With descriptor 7 standing for /r/datacopy, "/proc/self/fd/7/a" becomes "/r/datacopy/a".
    if (std::smatch f; std::regex_match(path, f, byFd) && fds.count(f[1])) path = fds[f[1]] + std::string(f[2]);
    if (path.ends_with("/.")) path.resize(path.size() - 2);
    // The added slash keeps out the root itself and neighbours such as "/r/data-config" when the
    // root is "/r/data".
    if (!path.starts_with(root + "/")) return;
    path = path.substr(root.size() + 1);
    while (path.starts_with("./")) path = path.substr(2);
    if (!path.empty() && path != "." && !path.ends_with("/")) out.insert(path);
  };
  if (name.ends_with("at") || name.ends_with("at2"))
    for (auto it = std::sregex_iterator(line.begin(), line.end(), relative); it != std::sregex_iterator(); ++it) {
      const std::string n = (*it)[2];
      // An absolute name ignores the folder descriptor, so it is taken as it stands.
      take(n.starts_with("/") ? n : std::string((*it)[1]) + "/" + n);
    }
  for (auto it = std::sregex_iterator(line.begin(), line.end(), absolute); it != std::sregex_iterator(); ++it)
    take((*it)[1]);
}

std::set<std::string> tracedNames(const std::string& trace, const std::string& root) {
  std::set<std::string> seen;
  std::map<std::string, std::string> fds;
  std::ifstream in(trace);
  for (std::string line; std::getline(in, line);) namesIn(line, root, fds, seen);
  return seen;
}

bool librariesOwn(const std::string& name) {
  return name.starts_with(".cache") || name.starts_with(".fonts") || name.starts_with(".fontconfig") ||
         name.starts_with(".local") || name.starts_with(".config") || name.starts_with(".cups");
}

}  // namespace qv::test
