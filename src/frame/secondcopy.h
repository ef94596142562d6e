// The second-copy check. The running frame listens on a per-user,
// per-display local socket named after its title from the moment its
// window opens; a starting copy asks it whether it is there and whether
// its window is minimized.
#pragma once
#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace qv {

enum class OtherCopy { None, Shown, Minimized };

// Asks for a running frame with this title.
OtherCopy FindRunningCopy(std::string_view title);

// Answers FindRunningCopy for this process while it lives. `minimized` is
// asked on the listening thread for each question; it must only read a flag.
class CopyListener {
 public:
  CopyListener(std::string_view title, std::function<bool()> minimized);
  ~CopyListener();
  CopyListener(const CopyListener&) = delete;
  CopyListener& operator=(const CopyListener&) = delete;
  bool listening() const;

 private:
  struct State;
  std::unique_ptr<State> s_;
};

// Where the socket of `title` lies: in XDG_RUNTIME_DIR when that is the
// user's alone, else in a folder of the user's own with mode 0700 named
// quorvale-UID under TMPDIR (or /tmp). Blank when no such folder can be had
// (every name is taken by another user): the check cannot be made.
std::string CopySocketPath(std::string_view title);

}  // namespace qv
