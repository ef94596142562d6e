// Win_LogonAuthorisedUsers and Win_ExplainNewPassword: the log-on at start
// when password protection is on, and the first user of an empty users file.
#include <string>

#include "common/codes.h"
#include "common/fileuses.h"
#include "common/globals.h"
#include "data/control.h"
#include "data/use.h"
#include "frame/frame.h"
#include "frame/security.h"
#include "runtime/base/ini.h"
#include "runtime/base/text.h"
#include "runtime/db/file.h"
#include "runtime/fiber/scheduler.h"
#include "runtime/ui/dialogs.h"
#include "runtime/ui/window.h"

namespace qv {

using fiber::Thread;
using ui::Icon;
using ui::Window;

namespace {

constexpr int kAttempts = 3;

// The first user of an empty users file: "ADMIN", level 1, with the
// password the settings name (none unless the club set one). This run is
// logged on as that user without a window.
void createFirstUser(Thread& t, db::File<Receipts>& USE) {
  db::clear(USE);
  USE.UserName = "ADMIN";
  USE.G_SECLEVEL = 1;
  GLO.UserID = "ADMIN 1";
  bool added = false;
  std::string initial =
      std::string(base::clip(base::readIni(std::string(kPlacementIniFile), kSecuritySection, kInitialPasswordKey)));
  if (initial.empty()) {
    added = db::add(USE) == 0;
  } else if (auto hash = hashPassword(initial)) {
    USE.PASSWORDHASH = *hash;
    added = db::add(USE) == 0;
  }
  initial.assign(initial.size(), ' ');
  if (!added)
    ui::message("The Password file may be corrupt.||Contact Ketterby, they may|require a backup copy of your data "
                "files.",
                "Error...", Icon::Cross);
  ui::message("Please read the next messages carefully|as they will NOT appear again.", "Important!",
              Icon::Exclamation);
  ui::message("No user exists for program.  A  'ADMIN'  user without a password has been created.  Use it when "
              "running this application to create access for other users.",
              "New Password Security", Icon::Exclamation);
  fiber::call("Win_ExplainNewPassword", t);
  GLO.AccessLevel = 1.0;
}

Window logonWindow(base::FixedText<15>& user, base::FixedText<10>& password) {
  Window w("Win_LogonAuthorisedUsers", "Security", ui::WindowKind::Modal);
  // The padlock at the left, the two entries beside it with their labels in
  // one column, Continue under them at the right.
  w.image("?Image1", "secur08.ico").at(10, 10, 20, 20);
  w.prompt("?LOC:USERNAME:Prompt", "&User Name:").at(40, 9, 44, 10);
  w.entry("?LOC:USERNAME", user, "@s15").upper(true).at(86, 8, 74, 12);
  w.prompt("?LOC:PASSWORD:Prompt", "&Password:").at(40, 25, 44, 10);
  w.entry("?LOC:PASSWORD", password, "@s10").password(true).at(86, 24, 74, 12);
  w.button("?Continue", ">> C&ontinue").makeDefault().at(100, 44, 60, 14);
  return w;
}

// The window: three presses of Continue at most. Answers the result.
int logonRun(db::File<Receipts>& USE) {
  base::FixedText<15> user;
  base::FixedText<10> password;
  Window w = logonWindow(user, password);
  if (!w.open()) return RequestCancelled;
  int result = RequestCancelled;
  int attempts = 0;
  w.select("?LOC:USERNAME");
  while (auto e = w.accept()) {
    if (e.accepted("?LOC:USERNAME") && user.str() == "ADMIN") {
      w.select("?Continue");
    } else if (e.accepted("?Continue")) {
      ++attempts;
      db::clear(USE);
      USE.UserName = user.str();
      std::string failedAt;
      if (db::get(USE, Receipts::K_UserName) != 0) {
        ui::message("You are not a valid user", "Login error", Icon::Stop);
        failedAt = "?LOC:USERNAME";
      } else if (!verifyPassword(USE.PASSWORDHASH.str(), password.str())) {
        ui::message("Invalid Password", "Login error", Icon::Stop);
        failedAt = "?LOC:PASSWORD";
      } else {
        result = RequestCompleted;
        GLO.UserLevel = USE.G_SECLEVEL;
        GLO.UserID = user.str();
        GLO.AccessLevel = static_cast<double>(USE.G_SECLEVEL);
      }
      // A failed log-on stays failed, also when the users file has meanwhile
      // been emptied: an empty file is no pass into a protected folder.
      if (failedAt.empty() || attempts >= kAttempts) {
        w.close();
      } else {
        w.select(failedAt);
      }
    }
  }
  password = "";
  db::clear(USE);
  return result;
}

}  // namespace

void Win_LogonAuthorisedUsers(Thread& t) {
  TakeRequest(t);
  int result = RequestCancelled;
  {
    auto& USE = use<Receipts>(t);
    FileUses uses(USE);
    if (db::records(USE) == 0) {
      createFirstUser(t, USE);
      result = RequestCompleted;
    } else {
      result = logonRun(USE);
    }
  }
  t.CallResponse = result;
}

void Win_ExplainNewPassword(Thread& t) {
  TakeRequest(t);
  std::uint8_t haveRead = 0;
  Window w("Win_ExplainNewPassword", "Reminder...", ui::WindowKind::Modal);
  // The two lines of advice, then a small picture of the log-on window as it
  // will look, then the tick and Continue.
  w.prompt("?String1", "This MUST be keyed the next time you start Quorvale").at(10, 8, 230, 10);
  w.prompt("?String2", "ie. Key  Users Name:  'ADMIN'  and leave the Password BLANK.").at(10, 20, 230, 10);
  w.group("?Group1", "Security").at(10, 36, 230, 52);
  w.prompt("?String3", "Users Name:").parent("?Group1").at(56, 52, 48, 10);
  w.prompt("?String4", "ADMIN").parent("?Group1").at(108, 52, 70, 10);
  w.prompt("?String5", "Password:").parent("?Group1").at(56, 68, 48, 10);
  w.prompt("?String6", "").parent("?Group1").at(108, 68, 70, 10);
  w.image("?Image1", "secur08.ico").parent("?Group1").at(22, 52, 20, 20);
  w.check("?LOC:HAVEREAD", "  I have read and &understood the above. (tick to continue)", haveRead).at(10, 96, 230, 10);
  w.button("?Continue", "C&ontinue").icon("tick.gif").disable().at(180, 112, 60, 16);
  if (!w.open()) {
    t.CallResponse = RequestCancelled;
    return;
  }
  while (auto e = w.accept()) {
    if (e.kind == ui::EventKind::CloseWindow && haveRead == 0) {
      w.cancelClose();
    } else if (e.accepted("?Continue")) {
      w.close();
      break;
    }
    w["?Continue"].enable(haveRead == 1);
  }
  t.CallResponse = RequestCancelled;
}

}  // namespace qv
