// The frame's record of each run: section LOG of the user settings file,
// the audit LOG records of sessions and utility starts, and the safety
// copies of the data files at a clean close.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

#include "runtime/base/date.h"

namespace qv::fiber {
class Thread;
}

namespace qv {

struct ProgramRunning;

// Section LOG of the user settings file as it was left by the last run.
struct LastRun {
  std::string UserID;
  base::Date LogDate = 0;
  base::Time LogOn = 0;
  std::string CloseOK;  // blank counts as "OK"
  std::string Warn;
  // The session the section names: its log-on time (GLO:LogOnTime, noted
  // at its start) and, once its close began, the audit log's last record
  // then (-1: not begun).
  base::Time SessionLogOn = 0;
  std::int64_t ClosingLogPos = -1;
  bool endedCleanly() const;
};
LastRun ReadLastRun();
// The close of the session `last` names wrote its "OK" record to the audit
// log and was cut off before the run log said "OK": the session ended
// cleanly and is neither recorded again nor warned of.
bool SessionRecordedOk(const LastRun& last);

// The start's look at the last run: one that did not end cleanly goes into
// the audit log (made when missing) and is warned about, unless another
// program runs in the folder (its "NOT OK!" is that run's) or the log holds
// the session's end.
void RecordCutOffRun(fiber::Thread& t, ProgramRunning& running);
// This run marked as under way: the session noted (GLO:UserID,
// GLO:LogOnTime), then "NOT OK!".
void MarkRunUnderWay();
// Writes the five keys of section LOG.
void WriteRunLog(std::string_view userId, base::Date date, base::Time logOn, std::string_view closeOk,
                 std::string_view warn);

// Adds one audit LOG record; an error shows the error text in a Stop box
// (Abort ends the program, Ignore goes on). The shared audit writer of the
// kit takes this over once it is there: this is the frame's only write.
void AddFrameLogRecord(fiber::Thread& t, std::string_view userId, base::Date date, base::Time logOn,
                       base::Time logOff, std::string_view closeOk, std::string_view action);

// Creates log.tps when it does not exist (a Stop box on failure).
void EnsureLogFile(fiber::Thread& t);

// A clean end of the run that the close routine and the utility launches
// share: section LOG says "OK" with `warn`, and a LOG record of the session.
void RecordCleanEnd(fiber::Thread& t, std::string_view warn);

// The 15 data files copied into .\datacopy (made when missing), in their
// order, each a consistent snapshot; a missing source is skipped and any
// other error shows a Stop box.
extern const char* const kSafetyCopies[15];
void MakeSafetyCopies();


}  // namespace qv
