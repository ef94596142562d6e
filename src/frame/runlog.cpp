#include "frame/runlog.h"

#include <unistd.h>

#include <map>
#include <string>

#include "common/audit.h"
#include "common/globals.h"
#include "common/halt.h"
#include "common/opendatafile.h"
#include "common/running.h"
#include "data/control.h"
#include "data/use.h"
#include "frame/frame.h"
#include "runtime/base/filemode.h"
#include "runtime/base/folderlist.h"
#include "runtime/base/infolder.h"
#include "runtime/base/ini.h"
#include "runtime/db/copies.h"
#include "runtime/db/errors.h"
#include "runtime/db/file.h"
#include "runtime/fiber/scheduler.h"
#include "runtime/ui/dialogs.h"

namespace qv {

namespace {

std::string iniFile() {
  std::string f(GLO.UserIniFile.str());
  return f.empty() ? std::string(kUserIniFile) : f;
}

}  // namespace

bool LastRun::endedCleanly() const { return CloseOK.empty() || CloseOK == "OK"; }

LastRun ReadLastRun() {
  std::string f = iniFile();
  LastRun r;
  r.UserID = base::readIni(f, "LOG", "UserID");
  r.LogDate = static_cast<base::Date>(base::readIniInt(f, "LOG", "LogDate"));
  r.LogOn = static_cast<base::Time>(base::readIniInt(f, "LOG", "LogOn"));
  r.CloseOK = base::readIni(f, "LOG", "CloseOK");
  r.Warn = base::readIni(f, "LOG", "Warn");
  r.SessionLogOn = static_cast<base::Time>(base::readIniInt(f, "LOG", "SessionLogOn"));
  if (!base::readIni(f, "LOG", "ClosingLogPos").empty())
    r.ClosingLogPos = base::readIniInt(f, "LOG", "ClosingLogPos", -1);
  return r;
}

namespace {

void noteClosing() {
  const std::int64_t pos = LastAuditRecordPos();
  base::writeIni(iniFile(), "LOG", "ClosingLogPos", pos < 0 ? std::string() : std::to_string(pos));
}

}  // namespace

// The close writes the session's "OK" record and then "OK" in the run log:
// a close cut off between the two leaves the run log saying "NOT OK!" for a
// session whose end is recorded. Its record is told by what it carries, the
// user and GLO:LogOnTime, among the records added once the close began: by
// then every other thread of the session has ended, so no other record of
// the session with "OK" (a change of the password settings) comes after.
void MarkRunUnderWay() {
  std::string f = iniFile();
  // Noted before "NOT OK!": a start cut off between the two leaves the last
  // run's "OK", never this run's "NOT OK!" beside the last run's session.
  base::writeIni(f, "LOG", "ClosingLogPos", "");
  base::writeIni(f, "LOG", "SessionLogOn", std::to_string(GLO.LogOnTime));
  WriteRunLog(GLO.UserID, base::Clock::today(), base::Clock::now(), "NOT OK!", "Check Data-Corruption possible");
}

void RecordCutOffRun(fiber::Thread& t, ProgramRunning& running) {
  LastRun last = ReadLastRun();
  EnsureLogFile(t);
  if (last.endedCleanly()) return;
  // Another program in the folder: its run goes on. One that cannot be told
  // of may be there, or the last run was cut off: the warning is given, and
  // the run is recorded only by a start alone.
  const base::Answer alone = running.base::Presence::alone();
  if (alone == base::Answer::No || SessionRecordedOk(last)) return;
  if (alone == base::Answer::Yes)
    AddFrameLogRecord(t, last.UserID, last.LogDate, last.LogOn, last.LogOn, last.CloseOK, last.Warn);
  fiber::call("Win_WarnShutDownError", t);
}

bool SessionRecordedOk(const LastRun& last) {
  if (last.ClosingLogPos < 0 || !db::exists("log.tps")) return false;
  db::File<LOG> log;
  if (OpenAuditLog(log) != 0) return false;
  bool found = false;
  if (db::reset(log, db::Position{last.ClosingLogPos, -1, {}}, false) == 0)
    while (!found && db::next(log) == 0)
      found = log.CLOSEOK.str() == "OK" && log.LOGON == last.SessionLogOn &&
              log.USERID.str() == base::FixedText<15>(last.UserID).str();
  db::close(log);
  return found;
}

void WriteRunLog(std::string_view userId, base::Date date, base::Time logOn, std::string_view closeOk,
                 std::string_view warn) {
  std::string f = iniFile();
  base::writeIni(f, "LOG", "UserID", std::string(base::FixedText<15>(userId).str()));
  base::writeIni(f, "LOG", "LogDate", std::to_string(date));
  base::writeIni(f, "LOG", "LogOn", std::to_string(logOn));
  base::writeIni(f, "LOG", "CloseOK", std::string(base::FixedText<10>(closeOk).str()));
  base::writeIni(f, "LOG", "Warn", std::string(base::FixedText<60>(warn).str()));
}

void EnsureLogFile(fiber::Thread& t) {
  if (db::exists("log.tps")) return;
  auto& LOGF = use<LOG>(t);
  if (db::create(LOGF) != 0) ShowStopBox(LastFileErrorText());
}

void AddFrameLogRecord(fiber::Thread& t, std::string_view userId, base::Date date, base::Time logOn, base::Time logOff,
                       std::string_view closeOk, std::string_view action) {
  // The frame's session entries may come before its start-up made the file
  // (a failed log-on): the frame creates the log it writes to.
  EnsureLogFile(t);
  WriteAuditRecord(AuditEntry{std::string(userId), date, logOn, logOff, std::string(closeOk), std::string(action)});
}

void RecordCleanEnd(fiber::Thread& t, std::string_view warn) {
  base::Date today = base::Clock::today();
  // The session's record first: "OK" in the run log says the run ended with
  // everything recorded, so a run cut off before its record is warned of at
  // the next start (one cut off after it is known by the log, see
  // SessionRecordedOk).
  noteClosing();
  AddFrameLogRecord(t, GLO.UserID, today, GLO.LogOnTime, base::Clock::now(), "OK", warn);
  WriteRunLog(GLO.UserID, today, GLO.LogOnTime, "OK", warn);
}

const char* const kSafetyCopies[15] = {"assetreg.tps", "cats.tps",    "clubdata.tps", "defaults.tps", "events.tps",
                                       "labels.tps",   "letters.tps", "log.tps",      "members2.tps", "mphones.tps",
                                       "mtypes.tps",   "ptypes.tps",  "receipts.tps", "subsrc.tps",   "sundryrc.tps"};

void MakeSafetyCopies() {
  // The folder is opened once, without following a link at its name (or on
  // the way to it), and every copy is made in it by that descriptor: a link
  // another account put at "datacopy" would have the copies replace files
  // wherever it points.
  const std::string folderName = db::findInFolder("datacopy");
  int folder = -1;
  const base::FileError refused = base::openOrMakeFolderIn(folderName, folder);
  // A copy whose file nobody changed since it was taken is left as it is
  // (db/copies.h): the close costs the files that changed.
  std::map<std::string, db::CopyTaken> taken;
  if (!refused) taken = db::readCopiesTaken(folder);
  bool noted = false;
  for (const char* name : kSafetyCopies) {
    if (!db::exists(name)) {  // a file this folder never had
      noted = taken.erase(name) > 0 || noted;
      continue;
    }
    // No copy can be made: each file says so, as a failed copy does.
    if (refused) {
      ShowStopBox(refused.systemText.empty() ? refused.describe() : refused.systemText);
      continue;
    }
    // The copy replaces the old copy whole, in one rename: cut off, the old
    // copy stays as it was.
    bool kept = false;
    const int code = db::refreshCopyInto(name, folder, name, "datacopy/" + std::string(name), taken[name], &kept);
    noted = noted || !kept;
    if (code == 0 || code == 1 || code == db::FileNotFound) continue;
    // The box names the file whose copy failed, whatever the layer's words.
    const std::string why = LastFileErrorText();
    ShowStopBox(why.find(name) == std::string::npos ? std::string(name) + ": " + why : why);
  }
  // Not written, the notes that stand name copies since replaced: those are
  // made again at the next close.
  if (noted && folder >= 0) db::writeCopiesTaken(folder, taken, base::newFileMode(folderName + "/" + db::kCopiesTaken));
  if (folder >= 0) ::close(folder);
}

}  // namespace qv
