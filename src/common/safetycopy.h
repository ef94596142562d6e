// The safety copy a bulk run takes of a data file before it changes it,
// kept for as long as the run is under way.
//
// A run that is cut off (the program killed, the machine off) leaves the
// file half changed. Run again, it must not copy that over the copy taken
// before the first run: the copy is the only way back. So the copy is
// taken, and then a mark "<copy>-underway" is made beside it; the mark goes
// when the run has ended. A run that finds the mark takes no copy, says
// that the last run was cut off, and goes on: it finishes what the first
// one began, and the copy still holds the file as it was before it.
//
// The mark names the file it was made for: before the copy, a note of the
// run (db/note.h) goes into the source file, and the mark holds it. The
// note travels with the file's content, so a station that sees the folder
// under another path finds it; a file put under the source's name since
// (an older one restored after the run was cut off) holds another note or
// none, and the mark is not honoured: the run starts afresh with a copy of
// that file. A mark that names no file (made before marks did) is honoured.
//
// The mark also holds the audit log's last record when it was made. A run
// that writes its audit record with its last changes (PassRun::audit) and
// is cut off before the mark goes has finished; the run that finds the
// mark tells so by the log and does not record that run a second time.
//
//   SafetyCopy copy(MBR, "OldMem.tps");
//   if (!copy.take()) return;       // the Stop box was shown
//   ... the run ...
//   if (ranToItsEnd) copy.done();   // otherwise the mark stays
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

#include "runtime/db/file.h"

namespace qv {

class SafetyCopy {
 public:
  // source: the thread's handle of the file, open or not (opened for the
  // moment take() needs it).
  SafetyCopy(db::FileHandle& source, std::string copyName);

  // Takes the copy, unless the mark says a run is under way; false, after
  // the "Stop" box, when the copy or the mark could not be made and the run
  // must not go on. A missing source is nothing to keep (true, no copy).
  bool take();
  // The run has ended: the next run takes a copy of its own.
  void done();
  // The last run was found cut off by take().
  bool wasCutOff() const { return cutOff_; }
  // The run found cut off wrote its audit record `action` (the log holds
  // it after the record noted in the mark). False when the mark notes none.
  bool recordedSince(std::string_view action) const;

  // The mark's disk name.
  std::string markName() const;

 private:
  bool markedFileIsHere(const std::string& identity);
  bool noteSource(const std::string& identity);

  db::FileHandle& source_;
  std::string copy_;
  bool cutOff_ = false;
  std::int64_t logMark_ = -1;  // pos of the log's last record at the mark; -1: not known
};

}  // namespace qv
