// The names each program run of tests/hostile/runs opens, makes, renames,
// removes or looks at in its folder, for the hostile-folder test over the
// programs themselves. A run's names come from the declarations of the
// files it uses (each record file with its journal, its -wal and its lock
// file) and, for the rest, from a list checked against what an strace of
// the run shows: a name a run reaches that no list holds fails that check.
#pragma once
#include <string>
#include <vector>

namespace qv::test {

struct ProgramRun {
  std::string id;                  // runs/<id>.uis, after runs/<id>.prep.uis when there is one
  std::vector<std::string> names;  // beneath the run's folder; "drive_E/1.BKP" lies in a drive's folder
};

const std::vector<ProgramRun>& programRuns();

// A name a run uses that no one can foresee (made fresh under a random
// name, or a folder the user chose), which is no name to plant at.
bool unforeseeable(const std::string& name);

}  // namespace qv::test
