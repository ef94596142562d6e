// Opening the data files, and the use counts around it.
//
// Every procedure opens the files it needs with UseDataFile when its window
// opens and lets them go with ReleaseDataFile when it ends. The count lives
// with the file instance: per logical thread for the per-thread files, one
// for the whole process for DEFAULTS (its one instance), so a file is opened
// once per thread however many of the thread's procedures use it.
#pragma once
#include "runtime/db/csvfile.h"
#include "runtime/db/file.h"

namespace qv {

// Opens `file` (shared read/write unless `openMode` says otherwise), repairing
// what can be repaired: a missing file is created when `allowCreate`, a file
// left locked gets "Recover=10" and one more open, damaged keys are rebuilt
// when the user agrees. Returns only with the file open; every other outcome
// shows its standard warning and ends the program.
void OpenDataFile(db::FileHandle& file, bool allowCreate, int openMode = db::SharedReadWrite);

// The same for a comma-separated record file (also taken by the FileHandle
// form when the handle is one): a missing one is created empty when
// `allowCreate`; any other failure shows its standard warning and ends the
// program.
void OpenDataFile(db::CsvFileHandle& file, bool allowCreate, int openMode = db::SharedReadWrite);

// A key of `file` found short of the rows it takes (BadKeyFile from a read,
// a count, a look-up or a write that trusts it, nothing of which was shown
// or written): standard warning 2 offers to rebuild the file's keys, as at
// its opening. No ends the program, and so does a rebuild that fails
// (warning 3). Returns once the keys are rebuilt: what was asked may be
// asked again.
void RebuildDamagedKeys(db::FileHandle& file);

// A read of `file` that ended on `rc`, neither its end nor a record not
// found: a key found short of its rows (BadKeyFile) offers its rebuild, at
// once or, inside a pass or report run of this thread, once the run has
// let go of its files; anything else is standard warning 35 naming
// `label`. The caller stops as after any failed read.
void SayReadFailed(db::FileHandle& file, int rc, std::string_view label);

// Runs `ask` (a look-up, a number-in-use test, a walk to the last number:
// anything of `file` that trusts a key and writes nothing) and, where it
// finds a key short of its rows, has the keys rebuilt and runs it once more.
// Its code.
template <class Ask>
int AskWithKeysWhole(db::FileHandle& file, Ask&& ask) {
  int rc = ask();
  if (rc == db::BadKeyFile) {
    RebuildDamagedKeys(file);
    rc = ask();
  }
  return rc;
}

// The use-count convention: open when the count is 0, then add 1.
void UseDataFile(db::FileHandle& file, bool allowCreate = true, int openMode = db::SharedReadWrite);
// Subtract 1; the use that brings the count from 1 to 0 closes the file. A
// release without a use leaves the count negative and closes nothing.
void ReleaseDataFile(db::FileHandle& file);

// The use count of the one DEFAULTS instance, shared by every thread.
int& DefaultsOpenCount();

// One use for the life of a scope (the integrity functions' dependants).
class DataFileUse {
 public:
  explicit DataFileUse(db::FileHandle& file) : file_(file) { UseDataFile(file_); }
  ~DataFileUse() { ReleaseDataFile(file_); }
  DataFileUse(const DataFileUse&) = delete;
  DataFileUse& operator=(const DataFileUse&) = delete;

 private:
  db::FileHandle& file_;
};

}  // namespace qv
