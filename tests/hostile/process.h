// A program run by the hostile tests: in a folder, with its environment,
// its output into a file, killed with its process group past its time.
#pragma once
#include <chrono>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace qv::test {

struct Ended {
  bool hung = false;
  int signal = 0;  // the signal that ended it, 0 when it exited
  int status = 0;
  std::string output;  // what it wrote on its output and error output
};

Ended runProgram(const std::vector<std::string>& args, const std::vector<std::string>& env, const std::string& dir,
                 const std::string& outputFile, std::chrono::seconds limit);

// The strace arguments that trace a run into `trace` (every call on a name
// or a descriptor, with the paths descriptors stand for).
std::vector<std::string> straceArgs(const std::string& trace);

// The names beneath `root` a line of strace output names: a path, or a
// folder's descriptor and a name in it (fds: what each descriptor stands
// for, followed from the calls that opened them).
void namesIn(const std::string& line, const std::string& root, std::map<std::string, std::string>& fds,
             std::set<std::string>& out);
// The names beneath `root` the trace file shows reached.
std::set<std::string> tracedNames(const std::string& trace, const std::string& root);

// What the desktop's libraries look at in the home folder is no name of
// the programs'.
bool librariesOwn(const std::string& name);

}  // namespace qv::test
