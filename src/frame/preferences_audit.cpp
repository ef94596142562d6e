#include "frame/preferences_audit.h"

#include <string>

#include "common/globals.h"
#include "common/halt.h"
#include "data/control.h"
#include "runtime/base/date.h"
#include "runtime/db/file.h"
#include "runtime/ui/dialogs.h"

namespace qv {

void ShowStop(std::string_view text) {
  ui::Button b = ui::message(text, "Stop", ui::Icon::Stop, ui::Abort | ui::Ignore, ui::Abort);
  if (b == ui::Abort) Halt(text);
}

bool AddAuditEntry(std::string_view what, std::string_view closeOk) {
  // A handle of its own, open just for this add and shared: other stations
  // keep reading the log, and a log browse on this thread keeps its place.
  db::File<qv::LOG> LOG;
  if (db::open(LOG, db::SharedReadWrite) != db::NoError) {
    ShowStop(db::lastError().text);
    return false;
  }
  set(LOG);
  db::clear(LOG);
  LOG.USERID = GLO.UserID;
  LOG.LOGDATE = base::Clock::today();
  LOG.LOGON = GLO.LogOnTime;
  base::Time now = base::Clock::now();
  LOG.LOGOFF = static_cast<std::int64_t>(now);
  LOG.DURATION = now - GLO.LogOnTime;
  LOG.CLOSEOK = closeOk;
  LOG.WARNINGSTRG = what;
  bool added = add(LOG) == db::NoError;
  std::string error = added ? std::string() : db::lastError().text;
  db::close(LOG);
  if (!added) ShowStop(error);
  return added;
}

}  // namespace qv
