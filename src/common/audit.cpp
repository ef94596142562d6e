#include "common/audit.h"

#include "common/globals.h"
#include "common/halt.h"
#include "data/control.h"
#include "runtime/base/text.h"
#include "runtime/db/errors.h"
#include "runtime/db/file.h"
#include "runtime/ui/dialogs.h"

namespace qv {

AuditEntry ActionEntry(std::string_view action, std::string_view closeOk) {
  AuditEntry e;
  e.userId = GLO.UserID.str();
  e.logDate = base::Clock::today();
  e.logOn = GLO.LogOnTime;
  e.logOff = base::Clock::now();
  e.closeOk = std::string(closeOk);
  e.action = std::string(action);
  return e;
}

int OpenAuditLog(db::File<LOG>& log) {
  // The open is shared: the log is only added to, and stations add at the
  // same time.
  return db::open(log, db::SharedReadWrite);
}

std::int64_t LastAuditRecordPos() {
  db::File<LOG> log;
  if (!db::exists(log.name())) return 0;
  if (OpenAuditLog(log) != 0) return -1;
  db::set(log);
  const int rc = db::previous(log);
  const std::int64_t pos = rc == 0 ? db::position(log).pos : rc == db::NoRecord ? 0 : -1;
  db::close(log);
  return pos;
}

int AddAuditRecord(db::File<LOG>& log, const AuditEntry& entry) {
  db::set(log);
  db::clear(log);
  log.USERID = entry.userId;
  log.LOGDATE = entry.logDate;
  log.LOGON = entry.logOn;
  log.LOGOFF = static_cast<std::int64_t>(entry.logOff);
  log.DURATION = entry.logOff - entry.logOn;
  log.CLOSEOK = entry.closeOk;
  log.WARNINGSTRG = entry.action;
  return db::add(log);
}

bool WriteAuditRecord(const AuditEntry& entry) {
  // An instance of its own: the writer never touches a LOG buffer, position
  // or use count that a procedure of this thread may hold.
  db::File<LOG> log;
  if (OpenAuditLog(log) != 0) {
    ShowStopBox(LastFileErrorText());
    return false;
  }
  if (AddAuditRecord(log, entry) != 0) {
    std::string text = LastFileErrorText();
    db::close(log);
    ShowStopBox(text);
    return false;
  }
  db::close(log);
  return true;
}

void ShowStopBox(std::string_view text) {
  ui::Button b = ui::message(text, "Stop", ui::Icon::Stop, ui::Abort | ui::Ignore, ui::Ignore);
  if (b == ui::Abort) EndProgram(text);
}

std::string LastFileErrorText() {
  const db::FileError& e = db::lastError();
  if (e.code == db::FileSystemError && !e.systemText.empty()) return e.systemText;
  // A file that is no data file (another account may put any file at the
  // name): which one.
  if (e.code == db::BadDeclaration && !e.file.empty()) return std::string(db::errorText(e.code)) + ": " + e.file;
  return e.text.empty() ? std::string(db::errorText(e.code)) : e.text;
}

}  // namespace qv
