// A second station for the record-layer tests: a child process running a
// body, talking to the test over two pipes.
#pragma once
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <functional>

namespace qv::dbtest {

// A second station: a child process running `body`, talking over two pipes.
class Station {
 public:
  explicit Station(const std::function<int(Station&)>& body) {
    if (pipe(toChild_) != 0 || pipe(toParent_) != 0) std::abort();
    pid_ = fork();
    if (pid_ == 0) {
      ::close(toChild_[1]);
      ::close(toParent_[0]);
      inChild_ = true;
      int rc = body(*this);
      std::fflush(nullptr);
      _exit(rc);
    }
    ::close(toChild_[0]);
    ::close(toParent_[1]);
  }
  ~Station() {
    if (pid_ > 0 && !waited_) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
  }
  // Either side: send one byte / wait for one.
  void signal() {
    char c = 1;
    (void)!write(inChild_ ? toParent_[1] : toChild_[1], &c, 1);
  }
  bool await() {
    char c;
    return read(inChild_ ? toChild_[0] : toParent_[0], &c, 1) == 1;
  }
  // Either side: waits up to `ms` for a byte (taken) or the other side's
  // end; false when neither came.
  bool await(int ms) {
    pollfd p{inChild_ ? toChild_[0] : toParent_[0], POLLIN, 0};
    if (::poll(&p, 1, ms) != 1) return false;
    await();
    return true;
  }
  // Either side: a byte has come (taken), without waiting for one.
  bool ready() {
    pollfd p{inChild_ ? toChild_[0] : toParent_[0], POLLIN, 0};
    return ::poll(&p, 1, 0) == 1 && await();
  }
  int wait() {
    int status = 0;
    waitpid(pid_, &status, 0);
    waited_ = true;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  void killNow() {
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
    waited_ = true;
  }

 private:
  int toChild_[2], toParent_[2];
  pid_t pid_ = -1;
  bool inChild_ = false, waited_ = false;
};

}  // namespace qv::dbtest
