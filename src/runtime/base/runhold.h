// A program's hold on the folder it runs in: a shared lock on a file of the
// folder, kept for the whole run by every program that works there, so that
// a program starting can tell whether any other runs there just now, on
// this station or another (the lock is an open-file-description lock, which
// a network share passes on).
#pragma once
#include <string>

namespace qv::base {

class RunHold {
 public:
  // Holds `path` (made when missing) shared; waits out another program's
  // moment of exclusive hold.
  explicit RunHold(const std::string& path);
  ~RunHold();
  RunHold(const RunHold&) = delete;
  RunHold& operator=(const RunHold&) = delete;
  // True when no other program holds the folder: the hold is made exclusive
  // for a moment, then shared again. Also true when the file cannot be
  // held at all (a folder that cannot be written), as nothing says
  // otherwise.
  bool alone();

 private:
  int fd_ = -1;
};

}  // namespace qv::base
