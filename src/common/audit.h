// The audit log LOG and the "Stop" box.
//
// Every subsystem that records a session or a bulk action calls one
// function:
//
//   WriteAuditRecord("All Members tagged");            // an action entry, "n/a"
//   WriteAuditRecord("Password Protection Enabled", "OK");
//
// It opens LOG for this one add (shared, without a use count, so a log
// browse open on any thread is not disturbed), adds the record and closes
// the file again. The record carries GLO:UserID and GLO:LogOnTime, today's
// date and the clock time now; the duration is the difference of the two
// times, negative for a session that began before midnight. When the open or
// the add fails the file layer's error shows in the "Stop" box: Abort ends
// the program, Ignore goes on.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

#include "data/control.h"
#include "runtime/base/date.h"
#include "runtime/db/file.h"

namespace qv {

// One LOG record as its writer fills it.
struct AuditEntry {
  std::string userId;      // LOG:USERID
  base::Date logDate = 0;  // LOG:LOGDATE
  base::Time logOn = 0;    // LOG:LOGON
  base::Time logOff = 0;   // LOG:LOGOFF (LOG:DURATION is logOff - logOn)
  std::string closeOk;     // LOG:CLOSEOK: "OK", "NOT OK!" or "n/a"
  std::string action;      // LOG:WARNINGSTRG
};

// The entry of an action done now by the logged-on user: GLO:UserID,
// today, GLO:LogOnTime, the clock time now.
AuditEntry ActionEntry(std::string_view action, std::string_view closeOk = "n/a");

// Adds `entry` to LOG (a session entry names its own user, date and times).
// True when the record was added; after a failure the "Stop" box has been
// answered with Ignore (Abort does not return).
bool WriteAuditRecord(const AuditEntry& entry);
inline bool WriteAuditRecord(std::string_view action, std::string_view closeOk = "n/a") {
  return WriteAuditRecord(ActionEntry(action, closeOk));
}

// A change and its audit records commit together: the caller opens `log`
// (OpenAuditLog, shared), names it among the files of its transaction and
// adds the records inside it. Neither asks anything: each answers the file
// layer's code (0 done), and the caller shows its error once the
// transaction has been rolled back.
int OpenAuditLog(db::File<LOG>& log);
// The pos of the log's last record: 0 when there is none (or no log), -1
// when the log cannot be read. Records added later have higher ones (pos is
// never used twice), so it marks where the log stood at a moment.
std::int64_t LastAuditRecordPos();
int AddAuditRecord(db::File<LOG>& log, const AuditEntry& entry);
inline int AddAuditRecord(db::File<LOG>& log, std::string_view action) {
  return AddAuditRecord(log, ActionEntry(action));
}

// The "Stop" box where no standard warning fits (audit records, safety
// copies, the defaults record, a failed rewrite in a pass): `text` with a
// stop icon and the buttons Abort and Ignore. Abort ends the program at
// once; Ignore (or closing the box) returns.
void ShowStopBox(std::string_view text);

// The file layer's last error as the "Stop" box shows it: its text, or the
// system's own text for a file-system failure.
std::string LastFileErrorText();

}  // namespace qv
