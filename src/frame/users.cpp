// BrowseAuthorisedUsers: the supervisor's list of the users who may log on.
// It keeps at least one user of level 1, writes the audit record of the
// users added or deleted while it was open, and can remove password
// protection altogether.
#include <cstdlib>
#include <memory>
#include <string>

#include "common/audit.h"
#include "common/browse.h"
#include "common/codes.h"
#include "common/fileuses.h"
#include "common/globals.h"
#include "common/placement.h"
#include "data/control.h"
#include "data/use.h"
#include "frame/frame.h"
#include "frame/security.h"
#include "runtime/db/file.h"
#include "runtime/fiber/scheduler.h"
#include "runtime/ui/desktop.h"
#include "runtime/ui/dialogs.h"
#include "runtime/ui/window.h"

namespace qv {

using fiber::Thread;
using ui::Icon;
using ui::Window;

namespace {

// The stack size given to the threads started for the printed list and for the log.
constexpr int kStack = 25000;
// The limit put to RefusedAtLevel before a browse action is allowed and before the list is
// printed.
constexpr double kUsersLimit = 1.0;

// Without a desktop there is no sound, and the caller carries on.
void beep() {
  if (ui::Desktop* d = ui::Desktop::find()) d->beep();
}

// Only describes the window; run() opens it. The control names are matched as text in run(), so a
// name changed here must change there too.
Window usersWindow() {
  Window w("BrowseAuthorisedUsers", "Browse Authorized Users", ui::WindowKind::MdiChild);
  w.icon("secur08.ico");
  w.role(ui::WindowRole::Browse);
  w.resizable(true);
  w.minSize(360, 200);
  // Four columns, which browse.row fills in this same order: logon name, mask, full name, level.
  w.list("?Browse:1", "64L(2)|M~User Name~@s15@48L(2)|M~Password~@s10@100L(2)|M~Full Name~@s25@20C|M~Level~L@s2@");
  w.button("?Insert", "&Insert").tip("Add an authorized user");
  w.button("?Change", "Ch&ange").tip("Change selected users details");
  w.button("?Delete", "&Delete").tip("Delete the selected user");
  w.button("?RemovePasswordProtection", "&Remove Password Protection")
      .icon("delete.gif")
      .tip("Delete all users and remove password protection.");
  w.button("?ViewLog", "View &Log");
  w.button("?Print", "&Print").tip("Print authorized users and their passwords.");
  w.button("?Close", "Cl&ose");
  w.button("?Help", "").icon("help.ico").helpTopic("Password setup");
  return w;
}

// One opening of the users window, driven by run(). A delete is judged beforehand by allowed(), an
// insert or change afterwards by warnWithoutSupervisor(), and leaving by mayClose(). These checks
// read users into the shared USE record, so its contents may differ after any of them.
class UsersWindow {
 public:
  explicit UsersWindow(Thread& t) : t_(t), CTRL(defaults()), USE(use<Receipts>(t)) {}

  void run() {
    FileUses ctrlUse(CTRL);
    // Held through a pointer because removeProtection() must give up this use in the middle of the
    // run and may have to take a new one.
    usersUse_ = std::make_unique<FileUses>(USE);
    // Counted before the user can change anything, as the base that auditCount() compares with.
    atOpening_ = db::records(USE);
    Window w = usersWindow();
    w_ = &w;
    Browse<Receipts> browse(t_, w, "?Browse:1", USE);
    browse_ = &browse;
    browse.formProcedure = "UpdateAuthorisedUsers";
    browse.closeButton = "";  // Close keeps the rule that one user must stay (mayClose)
    browse.fileLabel = "Receipts";
    browse.row = [&](ui::Row& r) {
      r.cell(USE.UserName).cell(std::string(kPasswordMask)).cell(USE.USERFULLNAME).cell(std::to_string(USE.G_SECLEVEL));
    };
    browse.allowed = [&](BrowseAction a) { return allowed(a); };
    // A delete needs no check here, since allowed() has already judged it.
    browse.afterForm = [&](BrowseAction a, int) {
      if (a != BrowseAction::Delete) warnWithoutSupervisor();
    };
    browse.setOrder({.key = &Receipts::K_UserName, .thumb = ThumbStops::Keys});
    if (!w.open()) return;
    w["?ViewLog"].hide();
    browse.start();
    while (auto e = w.accept()) {
      if (e.kind == ui::EventKind::CloseWindow) {
        // The close box keeps the same rule as the Close button.
        if (!mayClose()) w.cancelClose();
        else closeNormally();
        continue;
      }
      // Writes the count when the window is taken down without passing through closeNormally().
      // The event still goes on to the browse.
      if (e.kind == ui::EventKind::CloseDown) auditCount();
      if (browse.take(e)) continue;
      // The rule is tested as soon as the button gets the focus, and a refusal sends the focus
      // back to the list. Pressing the button tests it again.
      if (e.selected("?Close")) {
        if (!mayClose()) w.select("?Browse:1");
      } else if (e.accepted("?Close")) {
        if (mayClose()) closeNormally();
      } else if (e.accepted("?RemovePasswordProtection")) {
        removeProtection();
      } else if (e.accepted("?Print")) {
        // The level guards only the start of the report; the list is refreshed either way.
        if (!RefusedAtLevel(kUsersLimit)) fiber::start("Rpt_AuthorizedUsers", kStack);
        browse.refresh();
      } else if (e.accepted("?ViewLog")) {
        fiber::start("BrowseLogFile", kStack);
        browse.refresh();
      }
    }
    // Both pointers lead to locals of this method, so they must not outlive it.
    browse_ = nullptr;
    w_ = nullptr;
    // Empty after a successful removeProtection(), which has already given up the use.
    if (usersUse_) usersUse_->release();
  }

 private:
  // The only user left, read afresh; false when there is not exactly one.
  bool onlyUser() {
    if (db::records(USE) != 1) return false;
    // Going back to the start and reading one record leaves the only user in USE, so a caller may
    // look at G_SECLEVEL right after a true result, and only then.
    db::set(USE);
    return db::next(USE) == 0;
  }

  // The user of the highlighted row, as stored now.
  bool highlighted() { return !browse_->empty() && db::reget(USE, browse_->selectedPosition()) == 0; }

  bool allowed(BrowseAction a) {
    if (RefusedAtLevel(kUsersLimit)) return false;
    if (a != BrowseAction::Delete) return true;
    // The last user stays whatever its level; only removeProtection() takes away the whole file.
    if (db::records(USE) == 1) {
      beep();
      ui::message("MUST HAVE AT LEAST ONE LEVEL 1 USER!||       Password protection is still on.", "Can not delete...",
                  Icon::Cross);
      return false;
    }
    // The level is read again from the file rather than taken from the row on the screen, which
    // may be older.
    if (highlighted() && USE.G_SECLEVEL == 1) {
      ui::message(" With Password Protection enabled you must| have at least one Level 1 User!|| To delete firstly "
                  "'Change' the Level to 2, 3 or 4",
                  "Can not delete level 1 users...", Icon::Exclamation);
      return false;
    }
    return true;
  }

  // Only warns, as the form has already finished. If the one user left has level 2, say, the
  // message appears here and mayClose() then holds the window open.
  void warnWithoutSupervisor() {
    if (!onlyUser() || USE.G_SECLEVEL == 1) return;
    beep();
    ui::message("YOU MUST HAVE AT LEAST ONE LEVEL 1 USER!||Only Security Level 1 Users can Add or Edit Passwords!",
                "WARNING!", Icon::Cross);
  }

  bool mayClose() {
    if (onlyUser() && USE.G_SECLEVEL != 1) {
      beep();
      ui::message("MUST HAVE AT LEAST ONE LEVEL 1 USER!||Only Security Level 1 Users can Add or Edit Passwords!",
                  "Add a Level 1 User!", Icon::Cross);
      return false;
    }
    // An empty list also blocks closing: the user must add somebody or remove the protection.
    if (db::records(USE) == 0) {
      ui::message("Either 1. Select the 'Remove Password Protection' button.||        2. Add a Level 1 user to retain "
                  "passwords.",
                  "No Authorized Users ?", Icon::Question);
      return false;
    }
    return true;
  }

  void closeNormally() {
    auditCount();
    w_->close();
  }

  // The users added or deleted while the window was open, here or anywhere.
  void auditCount() {
    const std::int64_t now = db::records(USE);
    // A negative count writes nothing. Opening with 4 users and ending with 6 writes "2" and the
    // Added text; ending with 3 writes "1" and the Deleted text. Only the totals are compared, so
    // one added and one deleted write no record.
    if (now >= 0 && now != atOpening_) {
      // The number of users added or deleted, never a negative count.
      const std::int64_t diff = std::llabs(now - atOpening_) % 256;
      WriteAuditRecord(std::to_string(diff) + (now > atOpening_ ? "   Authorised User(s) Added"
                                                                 : "   Authorised User(s) Deleted"),
                       "OK");
    }
  }

  void removeProtection() {
    // Yes is the second button, so every answer but 2 leaves the protection on.
    if (ui::message("Remove Password Protection?||All user names and passwords will be deleted.", "Please confirm...",
                    Icon::Question, "&No|&Yes", 1) != 2) {
      ui::message("Password protection is still on.", "No action taken...", Icon::Information);
      w_->select("?Close");
      return;
    }
    // The file goes only when nobody else has it open: a station still
    // logged on through it, or another window of this program, keeps it.
    usersUse_->release();
    // This window's own use is given up first, and the file closed if it is still open, so that it
    // does not itself stand in the way of the removal.
    if (USE.isOpen()) db::close(USE);
    if (db::remove(USE) != 0) {
      // The old use was released above, so the list needs a new one before it can be read again.
      usersUse_ = std::make_unique<FileUses>(USE);
      ui::message("The users file is in use at another station or in another window,|so it can not be deleted "
                  "now.||Password protection is still on.",
                  "Not removed...", Icon::Cross);
      browse_->refresh(true);
      return;
    }
    // Tells the end of run() that there is no use left to release.
    usersUse_.reset();
    ui::message("Password protection has been removed.", "Done...", Icon::Information);
    if (CTRL.isOpen()) {
      db::set(CTRL);
      int rc = db::next(CTRL);
      if (rc == 0) {
        // With 0 here BrowseAuthorisedUsers turns the caller away until protection is enabled
        // again.
        CTRL.PASSWORDYN = 0;
        rc = db::put(CTRL);
      }
      // Reports a failed read or a failed write alike; by now the users file is already gone.
      if (rc != 0) ShowStopBox(LastFileErrorText());
    } else {
      ui::message("Un-check the Enable Password check box in Program Defaults", "Remember to ...", Icon::Information);
    }
    WriteAuditRecord("Password Protection Removed", "OK");
    DropPlacementAtClose(*w_);
    w_->close();
  }

  Thread& t_;
  db::File<DEFAULTS>& CTRL;
  db::File<Receipts>& USE;
  std::unique_ptr<FileUses> usersUse_;
  std::int64_t atOpening_ = 0;
  Window* w_ = nullptr;
  BrowseCore* browse_ = nullptr;
};

}  // namespace

// Opens the list only while password protection is enabled. Both ways out answer RequestCancelled.
void BrowseAuthorisedUsers(Thread& t) {
  if (defaults().PASSWORDYN == 0) {
    ui::message("Password protection must firstly be |enabled under Program Defaults", "Access Denied...",
                Icon::Cross);
    TakeRequest(t);
    t.CallResponse = RequestCancelled;
    return;
  }
  UsersWindow(t).run();
  t.CallResponse = RequestCancelled;
}

}  // namespace qv
