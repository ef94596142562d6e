/*
 * Loads the DEFAULTS record into the shared buffer and runs the modal window that edits that
 * buffer in place. Win_Preferences chooses between the two: mode 0 only loads, any other mode
 * makes a Preferences object and runs it. run() loads the record under a watch, settles a few
 * values, fills the type lists and only then takes the copy that Cancel restores, so the order of
 * those steps matters. An accepted OK joins the status choice and the marked types into one
 * filter, rewrites the record and then brings the settings file and the session globals into line.
 */
#include "frame/preferences.h"

#include <filesystem>
#include <string>
#include <vector>

#include "common/audit.h"
#include "common/codes.h"
#include "common/fileuses.h"
#include "common/globals.h"
#include "common/typenames.h"
#include "common/warnings.h"
#include "data/control.h"
#include "data/reference.h"
#include "data/use.h"
#include "frame/preferences_rules.h"
#include "frame/preferences_window.h"
#include "runtime/base/ini.h"
#include "runtime/base/text.h"
#include "runtime/db/file.h"
#include "runtime/fiber/scheduler.h"
#include "runtime/ui/desktop.h"
#include "runtime/ui/dialogs.h"
#include "runtime/ui/window.h"

namespace qv {

namespace {

using ui::Icon;
using ui::Window;

constexpr std::string_view kMissingAtLoad =
    "The 'Defaults.Tps' file is not the original.|This file should be replaced with the original.|"
    "Select 'ignore' from the next window to access the program.";
constexpr std::string_view kMissingAtSave =
    "The 'Defaults.Tps' file is not the original.|This file should be replaced with the original.|"
    "No default preferences can be saved.";

// Does nothing when no desktop is found, so callers need not test for one.
void beep() {
  if (ui::Desktop* d = ui::Desktop::find()) d->beep();
}

// The record into the shared buffer. The filter and key keep their start
// values when the file holds no record. `watchIt`: a later rewrite fails
// when another station or thread changed the record meanwhile.
void loadDefaults(db::File<DEFAULTS>& CTRL, bool watchIt) {
  CTRL.REPORTFILTER = kActiveOnly;
  CTRL.REPORTKEY = "MBR:NameKey";
  // An empty file is reported but does not end the load: next() below then has nothing to read,
  // and its stop box is the "next window" the text speaks of.
  if (db::records(CTRL) == 0) {
    beep();
    ui::message(kMissingAtLoad, "Record missing...", Icon::Cross);
  }
  set(CTRL);
  // The watch is set before the read, so the record next() fetches is the one the later put() is
  // checked against.
  if (watchIt) watch(CTRL);
  if (next(CTRL) != db::NoError) ShowStopBox(db::lastError().text);
}

// The frame's refusal when it is registered; the same box otherwise.
void notAuthorised(fiber::Thread& t) {
  if (fiber::available("ShowNotAuthorised") && fiber::call("ShowNotAuthorised", t)) return;
  ui::message("Option not authorized at your security level", "Security", Icon::Exclamation);
}

// One run of the window. The window binds to CTRL and loc_ by reference, so an edit is in the
// buffer before OK is pressed. The values at opening are kept in tipsAtOpen_ and passwordAtOpen_
// so that ok() can tell what the user changed.
class Preferences {
 public:
  explicit Preferences(fiber::Thread& t) : t_(t), CTRL(use<DEFAULTS>(t)), TYP(use<MTypes>(t)), USE(use<Receipts>(t)) {}

  void run() {
    FileUses uses(CTRL, TYP, USE);
    loadDefaults(CTRL, true);
    loc_.status = statusChoiceOf(CTRL.REPORTFILTER);
    TakeRequest(t_);
    std::error_code ec;
    // Both branches give an absolute folder. With the error code passed in, a failure yields an
    // empty path instead of an exception.
    std::filesystem::path folder =
        db::dataFolder().empty() ? std::filesystem::current_path(ec) : std::filesystem::absolute(db::dataFolder(), ec);
    loc_.longPath = loc_.shortPath = folder.string();

    Window w = preferencesWindow(CTRL, loc_);
    w.resizable(true);
    w.minSize(kWidth, kHeight);
    // The user's settings file wins over the present globals, which are passed along as the
    // fallback values.
    std::string ini = GLO.UserIniFile.str();
    GLO.ENTERASTAB = static_cast<std::uint8_t>(base::readIniInt(ini, "User", "Enter", GLO.ENTERASTAB));
    GLO.TIPFLAG = static_cast<std::uint8_t>(base::readIniInt(ini, "User", "ToolTips", GLO.TIPFLAG));
    // Taken after the settings file is read, so ok() compares with what the window first showed.
    tipsAtOpen_ = GLO.TIPFLAG;
    passwordAtOpen_ = CTRL.PASSWORDYN;
    // Code 0 matches none of the three radios; it becomes 3, no GST, so that one is set.
    if (CTRL.GST == 0) CTRL.GST = 3;
    bool typesRead = fillTypeLists(w);
    // Once users exist and protection is on, the check box is disabled and the note saying why
    // appears instead.
    bool locked = db::records(USE) > 0 && CTRL.PASSWORDYN == 1;
    w["?CTRL:PASSWORDYN"].enable(!locked);
    w[kPasswordNote].hide(!locked);
    showSamples(w);
    if (!w.open()) return;
    w.select("?CTRL:PERIODENDDATE");
    if (!typesRead) w.close();

    // What Cancel puts back.
    const DEFAULTS record = CTRL;
    const std::uint8_t enterAsTab = GLO.ENTERASTAB, tipFlag = GLO.TIPFLAG;
    const base::Date lettersDate = GLO.LETTERSINVDATE;
    bool completed = false;

    while (auto e = w.accept()) {
      if (e.accepted("?Calendar")) {
        pickDate(w, CTRL.PERIODENDDATE, "?CTRL:PERIODENDDATE");
      } else if (e.accepted("?Calendar:2")) {
        pickDate(w, GLO.LETTERSINVDATE, "?GLO:LETTERSINVDATE");
      } else if (e.newSelection(kDefaultTypeList)) {
        ui::List& list = w.list(kDefaultTypeList);
        // Rows count from 1; with no row selected the default type stays as it was.
        if (list.selected() > 0) CTRL.DEFAULTTYPE = list.shown(list.selected(), 1);
      } else if (e.accepted("?GLO:TIPFLAG") || e.accepted("?CTRL:SALUTATIONONOFF") ||
                 e.accepted("?CTRL:HANDICAPONOFF")) {
        showSamples(w);
      } else if (e.accepted("?HelponDisplayPreference")) {
        ui::message(
            "A gradient texture can be applied to most windows.||The programs wallpaper (background) is changed "
            "using the available selections |or any image file on your computer. ||To apply close the 'Defaults' "
            "window and go to 'File > Program Setup > Display Preferences' |then the option 'Select "
            "Wallpaper'.||You can also resize Browse Members, Receipts and the Update Letters windows.",
            "Display Preferences...", Icon::Information);
        w.select("?OK");
      } else if (e.accepted("?OK")) {
        // A refusal returns false and leaves the window open, so a later Cancel still restores the
        // copy.
        completed = ok(w);
      } else if (e.accepted("?Cancel")) {
        w.close();
      }
    }
    if (!completed) {
      // Assigned through the base type so that only the record's fields go back.
      static_cast<DEFAULTS&>(CTRL) = record;
      GLO.ENTERASTAB = enterAsTab;
      GLO.TIPFLAG = tipFlag;
      GLO.LETTERSINVDATE = lettersDate;
    }
    t_.CallResponse = RequestCancelled;
  }

 private:
  // Also the smallest size allowed: the sheet ends at x 4 + 412 = 416 and the buttons at y 242 +
  // 14 = 256, just inside.
  static constexpr int kWidth = 420, kHeight = 262;

  bool noUsers() { return db::records(USE) == 0; }

  // Both member-type lists from MTypes in name order. False when the file
  // could not be read: the window then closes.
  bool fillTypeLists(Window& w) {
    ui::List& defaults = w.list(kDefaultTypeList);
    ui::List& report = w.list(kReportTypeList);
    std::vector<std::string> names;
    const TypesRead read = ReadMemberTypeNames(TYP, names);
    for (const std::string& name : names) {
      defaults.add({name});
      // The row just added is the last one, so count() is its number.
      if (base::textEquals(name, CTRL.DEFAULTTYPE)) defaults.select(defaults.count());
      ui::Row& row = report.add({name});
      row.marked = typeNamedIn(CTRL.REPORTFILTER.str(), name);
    }
    if (read == TypesRead::Failed) return false;
    // Only a completed read that found no types clears the default; after other results it is left
    // alone.
    if (read == TypesRead::Read && defaults.count() == 0) CTRL.DEFAULTTYPE = "";
    return true;
  }

  // The samples follow their check boxes.
  void showSamples(Window& w) {
    // The flag turns tips off, so 1 hides this sample, while 1 shows the two below.
    w[kToolTipSample].hide(GLO.TIPFLAG == 1);
    w[kTitleSample].hide(CTRL.SALUTATIONONOFF != 1);
    w[kHandicapSample].hide(CTRL.HANDICAPONOFF != 1);
  }

  void pickDate(Window& w, base::Date& date, std::string_view id) {
    int picked = date;
    if (!ui::dateDialog(picked)) return;
    date = picked;
    w.display(id);
  }

  // Unmarked rows go along too, because memberTypesCondition compares the marked count with the
  // whole list.
  std::vector<MarkedType> reportTypes(Window& w) {
    std::vector<MarkedType> types;
    ui::List& list = w.list(kReportTypeList);
    for (int n = 1; n <= list.count(); ++n) types.push_back({list.shown(n, 1), list.row(n).marked});
    return types;
  }

  // OK: the defaults back to the file, then what the session keeps. False
  // when this user may not change the defaults: nothing is written.
  bool ok(Window& w) {
    // Tested before anything else, so a user above level 2 can look through the window but store
    // nothing.
    if (GLO.AccessLevel > 2.0) {
      notAuthorised(t_);
      return false;
    }
    // Protection without a user needs a decision now: any answer but the first button takes the
    // tick back before the record is written.
    if (CTRL.PASSWORDYN == 1 && noUsers()) {
      int answer = ui::message("You have selected Password Protection.||This will need to be setup now!",
                               "Please confirm...", Icon::Question, "&Yes do now|&No do later");
      if (answer != 1) {
        CTRL.PASSWORDYN = 0;
        w.display("?CTRL:PASSWORDYN");
        ui::message("Password Protection will be disabled.|To enable re-select Program Defaults later.",
                    "Do later selected...", Icon::Information);
      }
    }
    if (GLO.TIPFLAG != tipsAtOpen_)
      ui::message("The program will need to be restarted| for this change to take effect.", "Tool Tips...",
                  Icon::Information);
    w.close();
    // Builds the filter anew from the two choices; nothing else from the old filter is carried
    // over.
    CTRL.REPORTFILTER = reportFilter(loc_.status, reportTypes(w));
    if (db::records(CTRL) == 0) {
      beep();
      ui::message(kMissingAtSave, "Record missing...", Icon::Cross);
    }
    // The record was watched when the window opened: a change another
    // station made meanwhile fails the rewrite and is reported, not lost.
    bool saved = put(CTRL) == db::NoError;
    if (!saved) ShowStopBox(db::lastError().text);
    // The log and the restart follow only a setting that is stored.
    std::string audit;
    if (saved && CTRL.PASSWORDYN != passwordAtOpen_) {
      audit = CTRL.PASSWORDYN == 1 ? "Password Protection Enabled" : "Password Protection Disabled";
      WriteAuditRecord(audit, "OK");
    }
    // Also reached when protection was already on at opening but still has no user; audit is then
    // empty.
    if (saved && CTRL.PASSWORDYN == 1 && noUsers()) askForRestart(audit);
    std::string ini = GLO.UserIniFile.str();
    base::writeIni(ini, "User", "Enter", std::to_string(GLO.ENTERASTAB));
    base::writeIni(ini, "User", "ToolTips", std::to_string(GLO.TIPFLAG));
    // Code 3 gives 0, and an unknown code keeps the session's rate.
    GLO.GST = gstRate(CTRL.GST, base::Clock::today(), GLO.GST);
    // A number of 0 means none was entered and leaves the session's club id alone.
    if (CTRL.GOLFNZNUMBER > 0) GLO.GolfClubID = CTRL.GOLFNZNUMBER;
    if (ui::Desktop* d = ui::Desktop::find()) d->enterAsTab = GLO.ENTERASTAB == 1;
    return true;
  }

  // Protection is on and nobody can log on yet: the program must start
  // again so that the log-on creates the supervisor.
  void askForRestart(const std::string& audit) {
    ui::message(
        "Password Protection is on.||The program must be closed then restarted to|enable the supervisor to "
        "setup passwords.||           THIS MUST BE DONE NOW!",
        "Important!", Icon::Information);
    std::string ini = GLO.UserIniFile.str();
    base::writeIni(ini, "LOG", "UserID", GLO.UserID.str());
    base::writeIni(ini, "LOG", "LogDate", std::to_string(base::Clock::today()));
    base::writeIni(ini, "LOG", "LogOn", std::to_string(GLO.LogOnTime));
    base::writeIni(ini, "LOG", "CloseOK", "OK");
    base::writeIni(ini, "LOG", "Warn", audit);
    ui::message("Please read the message boxes carefully when |you restart the program.", "Closing the program now...",
                Icon::Exclamation);
    // Only raises the flag; this procedure returns normally and does not end the program itself.
    GLO.RestartRequired = 1;
  }

  fiber::Thread& t_;
  db::File<DEFAULTS>& CTRL;
  db::File<MTypes>& TYP;
  db::File<Receipts>& USE;
  PreferencesLocals loc_;
  std::uint8_t tipsAtOpen_ = 0, passwordAtOpen_ = 0;
};

}  // namespace

// Mode 0 loads without a watch, since nothing is written back afterwards. Any other mode runs the
// window and returns when it is closed.
void Win_Preferences(fiber::Thread& t, std::uint8_t mode) {
  if (mode == 0) {
    // The frame has opened DEFAULTS for the whole process already.
    loadDefaults(use<DEFAULTS>(t), false);
    return;
  }
  Preferences(t).run();
}

}  // namespace qv
