// Main: the application frame. Start-up in the order the program has always
// kept (second copy, defaults, splash, window, log-on, reminders, run log),
// the event loop of menus and toolbar, and the close routine.
#include <atomic>
#include <cstdio>

#include "common/audit.h"
#include "common/clubrecord.h"
#include "common/codes.h"
#include "common/fileuses.h"
#include "common/globals.h"
#include "common/opendatafile.h"
#include "common/placement.h"
#include "common/running.h"
#include "data/control.h"
#include "data/members.h"
#include "data/reference.h"
#include "data/use.h"
#include "frame/frame.h"
#include "frame/settings_register.h"
#include "frame/frameparts.h"
#include "frame/menus.h"
#include "frame/runlog.h"
#include "frame/secondcopy.h"
#include "runtime/base/folder.h"
#include "runtime/base/ini.h"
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

constexpr const char* kRolloverText =
    "The periodical rollover must be done 'BEFORE' processing|any transactions for the new financial period.||";

// Close-off reminders on the close-off date of the financial period.
void closeOffReminders(base::Date closeOff, base::Date today) {
  if (closeOff == 0) return;
  std::string first = std::string(kRolloverText) +
                      "        The Close Off date is reset under 'Defaults'|                  (refer to the Help "
                      "file for details)";
  if (closeOff > today && closeOff - today <= 7) {
    ui::message(first, "Reminder, nearly Close Off date...", Icon::Information);
  } else if (today > closeOff) {
    ui::message(std::string(kRolloverText) +
                    "After the rollover reset the Close Off date under 'DEFAULTS'|                  (refer to the "
                    "Help file for details)",
                "Close Off date elapsed...", Icon::Exclamation);
  } else if (today == closeOff) {
    ui::message(first, "Close Off date is today...", Icon::Information);
  }
}

// The club's name, from the club details record.
void readClubName(Thread& t) {
  auto& CLB = use<ClubData>(t);
  if (ReadClubRecord(CLB) == ClubRead::Read) GLO.ClubName = CLB.CLUBNAME;
}

ui::ImageMode wallpaperMode(std::string_view style) {
  if (base::textEquals(style, "Stretched")) return ui::ImageMode::Stretched;
  if (base::textEquals(style, "Centered")) return ui::ImageMode::Centred;
  return ui::ImageMode::Tiled;
}

// The frame's own background, from the user's settings.
void frameBackground(Window& w) {
  std::string ini(GLO.UserIniFile.str());
  std::string file = base::readIni(ini, "Wallpaper", "Filename");
  if (base::clip(file).empty()) return;
  w.background(base::clip(file), wallpaperMode(base::readIni(ini, "ScrnMode", "WPaperStyle")));
}

std::string statusDate(base::Date d) {
  return std::string(base::monthName(base::monthOf(d))) + " " + std::to_string(base::dayOf(d)) + ", " +
         std::to_string(base::yearOf(d));
}

std::string statusTime(base::Time t) {
  int h = base::hoursOf(t), m = base::minutesOf(t);
  char buf[16];
  std::snprintf(buf, sizeof buf, "%d:%02d%s", h % 12 == 0 ? 12 : h % 12, m, h < 12 ? "AM" : "PM");
  return buf;
}

void showClock(Window& w) {
  w.status(3, statusDate(base::Clock::today()));
  w.status(4, statusTime(base::Clock::now()));
}


// 9.-12. The last run as the settings file recorded it (a run that did not
// end cleanly goes into the audit log and is warned about), then this run
// marked as under way. The settings file is the folder's: while another
// program runs there its "NOT OK!" is that run's, which is going on and was
// not cut off, so nothing is said.
void RecordLastRun(Thread& t, ProgramRunning& running) {
  GLO.UserIniFile = kUserIniFile;
  std::string ini(GLO.UserIniFile.str());
  RecordCutOffRun(t, running);
  GLO.ENTERASTAB = static_cast<std::uint8_t>(base::readIniInt(ini, "User", "Enter"));
  GLO.WALLPAPERONOFF = static_cast<std::uint8_t>(base::readIniInt(ini, "User", "Wallpaper"));
  MarkRunUnderWay();
}

// A start with no other program in the folder finds no Add Member form open
// anywhere: a member record still marked unsaved was primed at a station cut
// off with its form open, and goes (out of every run and count meanwhile),
// each named in the audit log. A saved member never carries the mark.
void RemoveCutOffPrimes(Thread& t, ProgramRunning& running) {
  auto& MBR = use<Members2>(t);
  if (!db::exists(MBR.layout().diskName) || !running.alone()) return;
  FileUses uses(MBR);
  db::eraseUnsaved(MBR, [&MBR] {
    WriteAuditRecord("Unsaved new member removed: MNum " + std::to_string(MBR.MemberNumber) + " ID " +
                     std::to_string(MBR.MemberID));
  });
}

// 14. The program file of an old version, renamed out of the way.
void RenameOldProgram() {
  if (!base::fileExists("QVale.exe")) return;
  base::renameFile("QVale.exe", "QVale_Old.exe");
  ui::message("Your old program file 'QVale.exe' has been renamed to 'QVale_Old.exe'||'QVale4.exe' is your NEW "
              "program file!||It is recommended to remove the shortcut icon to the OLD program later.",
              "IMPORTANT Update information...", Icon::Exclamation);
}

// 15.-20. Tips, Enter as Tab, the defaults of an unprotected run, the
// frame's background and toolbar, the export utility's item, the clock.
void ApplyUserSettings(Window& w, FrameState& s, bool protectedRun) {
  std::string ini(GLO.UserIniFile.str());
  auto& desktop = ui::Desktop::current();
  GLO.TIPFLAG = static_cast<std::uint8_t>(base::readIniInt(ini, "User", "ToolTips"));
  desktop.toolTips = GLO.TIPFLAG == 0;
  desktop.enterAsTab = GLO.ENTERASTAB == 1;
  if (!protectedRun) ApplyDefaults(w, s);
  frameBackground(w);
  std::string toolbar = base::readIni(ini, "ToolBar", "Display");
  if (base::textEquals(toolbar, "HIDE")) w.showToolbar(false);
  else if (base::textEquals(toolbar, "UNHIDE")) w.showToolbar(true);
  GLO.LETTERSINVDATE = 0;
  w[ids::RunExportUtility].hide(!UtilityExists("QVL_Export"));
  if (w.timer() < 1 || w.timer() > 100) w.timer(100);
  showClock(w);
  s.childOpen = false;
  ApplyChildGating(w, s, true);
}

// 21. The frame's events until it closes.
void RunFrame(Thread& t, Window& w, FrameState& s) {
  auto& CTRL = defaults();
  while (auto e = w.accept()) {
    s.minimized = w.placement().minimized;
    if (e.closing()) {
      CloseFrame(t, w, s);
      break;
    }
    bool gate = true;
    switch (e.kind) {
      case ui::EventKind::OpenedWindow:
        if (CTRL.OPENATBROWSEYN == 1 && fiber::available("BrowseMembers")) fiber::start("BrowseMembers", 25000);
        [[fallthrough]];
      case ui::EventKind::GainFocus:
        if (!w.acceptingAll()) GateStatsTool(w);
        w.display();
        gate = false;
        break;
      case ui::EventKind::Posted:
        if (e.number == ui::posted::Refresh) {
          GateStatsTool(w);
          w.display();
          gate = false;
        }
        break;
      case ui::EventKind::AlertKey:
      case ui::EventKind::OpenWindow:
        gate = false;
        break;
      case ui::EventKind::Timer:
        showClock(w);
        break;
      case ui::EventKind::Accepted:
        if (FrameCommand(t, w, s, e.control) == FrameOutcome::Close) {
          CloseFrame(t, w, s);
        }
        break;
      default:
        break;
    }
    if (!w.isOpen()) break;
    if (gate) ApplyChildGating(w, s, false);
  }
}

}  // namespace

bool GstRateFor(int code, base::Date today, int& tenths) {
  switch (code) {
    case 1: tenths = today < 76613 ? 125 : 150; return true;  // 1 October 2010
    case 2: tenths = 100; return true;
    case 3: tenths = 0; return true;
    default: return false;
  }
}

void ApplyDefaults(Window& w, const FrameState& s) {
  auto& CTRL = defaults();
  GLO.StatsReportRunning = 0;
  GLO.StatsWindowOpen = 0;
  if (CTRL.GOLFNZNUMBER > 0) GLO.GolfClubID = CTRL.GOLFNZNUMBER;
  if (CTRL.PRINTRCONOFF == 1) GLO.AutoPrintReceipt = 1;
  else if (CTRL.PRINTRCONOFF == 0) GLO.AutoPrintReceipt = 0;
  int tenths = 0;
  if (GstRateFor(CTRL.GST, base::Clock::today(), tenths)) GLO.GST = base::Decimal::fromUnits(tenths, 1);
  w[ids::AuthorizePasswords].enable(CTRL.PASSWORDYN == 1);
  w[ids::BrowseHandicaps].enable(CTRL.HANDICAPONOFF == 1);
  w[ids::Handicaps].enable(CTRL.HANDICAPONOFF == 1);
  w[ids::GstTaxInvoices].enable(!GLO.GST.value().isZero() && !GLO.GST.value().isNegative());
  ApplyLevelGating(w, s);
}

bool LevelGateOpen() {
  // Levels 1 to 3 pass; a run without a level (no log-on) has no gate.
  return GLO.UserLevel != 4;
}

void ApplyLevelGating(Window& w, const FrameState& s) {
  int level = GLO.UserLevel;
  if (level < 1 || level > 4) return;
  for (auto& [id, a] : *s.actions)
    if (a.levelGated) w[id].enable(LevelGateOpen());
  if (level == 3) w[ids::MassUpdate].disable();
  GateStatsTool(w);
}

void GateStatsTool(Window& w) { w[ids::TbViewStatistics].enable(GLO.StatsWindowOpen == 0 && LevelGateOpen()); }

void ApplyChildGating(Window& w, FrameState& s, bool force) {
  if (GLO.UserLevel == 4) return;
  bool open = false;
  for (Window* x : ui::Desktop::current().windows())
    if (x->kind() == ui::WindowKind::MdiChild && x->isOpen()) open = true;
  if (open == s.childOpen && !force) return;
  s.childOpen = open;
  for (auto& [id, a] : *s.actions)
    if (a.childGated) w[id].enable(!open);
  if (!open && GLO.UserLevel == 3) w[ids::MassUpdate].disable();
  for (const char* id : {ids::Tile, ids::Cascade, ids::ArrangeIcons}) w[id].enable(open);
  GateStatsTool(w);
}

void Main(Thread& t) {
  t.CallResponse = RequestCancelled;
  // 1. One copy per user and display. Without a folder of its own for the
  // check, a copy could neither be found nor find the others: it refuses.
  if (CopySocketPath(kFrameTitle).empty()) {
    ui::message(
        "The check that only one copy runs needs a folder of this user's own,|but the ones for it in the "
        "temporary folder belong to another user or are open to others.||Press Ok to end this copy",
        "Can not run", Icon::Cross);
    return;
  }
  OtherCopy other = FindRunningCopy(kFrameTitle);
  if (other != OtherCopy::None) {
    ui::message(other == OtherCopy::Minimized
                    ? "There is already a minimized copy of this application running!|Select the button on the "
                      "taskbar to maximize."
                    : "There is already another copy of this application running!|Press Ok to end this copy",
                "Can not run two copies", Icon::Exclamation);
    return;
  }

  ProgramRunning running;
  if (RefusedForLocksNotKept(running)) return;

  // 2. The program defaults, held by the frame for the whole run.
  FrameState s;
  if (DefaultsOpenCount() == 0) {
    UseDataFile(defaults());
    s.holdsDefaults = true;
  }
  // A frame unwound without its close routine still lets the file go.
  struct DefaultsHold {
    FrameState& s;
    ~DefaultsHold() {
      if (s.holdsDefaults) ReleaseDataFile(defaults());
    }
  } hold{s};
  readClubName(t);

  // 3. The splash loads the defaults record.
  fiber::call("Win_Splash", t);

  // 4. The frame window.
  Window w("Main", std::string(kFrameTitle), ui::WindowKind::Frame);
  w.icon("qvale4.png");
  auto actions = DeclareFrameMenus(w);
  s.actions = &actions;
  w.statusSections({-1, 60, 130, 70});
  // The register's windows need the room: the frame fills the screen until
  // the user leaves it elsewhere (a stored placement replaces this one).
  ui::Placement whole;
  whole.maximized = true;
  w.placement(whole);
  auto& CTRL = defaults();
  bool protectedRun = CTRL.PASSWORDYN == 1;
  // Nobody is logged on yet: what the level gates stays off until the
  // log-on has named the level, so the frame never shows live an item the
  // level then takes away, whatever runs before the gate.
  if (protectedRun)
    for (auto& [id, a] : actions)
      if (a.levelGated) w[id].disable();
  if (!w.open()) return;
  CopyListener listener(kFrameTitle, [&s] { return s.minimized.load(); });

  // 5.-7. The log-on.
  if (protectedRun) {
    LogOn(t);
  } else {
    GLO.UserID = "Password Off";
  }
  GLO.LogOnTime = base::Clock::now();
  if (protectedRun && t.CallResponse == RequestCancelled) {
    CloseFrame(t, w, s);
    return;
  }
  if (protectedRun) ApplyDefaults(w, s);

  // 8. Close-off reminders.
  closeOffReminders(CTRL.PERIODENDDATE, base::Clock::today());

  RecordLastRun(t, running);
  RemoveCutOffPrimes(t, running);
  RenameOldProgram();
  ApplyUserSettings(w, s, protectedRun);

  RunFrame(t, w, s);
  t.CallResponse = RequestCancelled;
}

void CloseFrame(Thread& t, Window& w, FrameState& s) {
  // Every other logical thread ends first (forms give up their unsaved
  // records, browses save their placement), then the copies are taken of
  // files nobody writes any more.
  ui::Desktop::current().closeDown();
  if (s.holdsDefaults) {
    s.holdsDefaults = false;
    ReleaseDataFile(defaults());
    RecordCleanEnd(t, "Correctly shut down");
    MakeSafetyCopies();
  }
  if (w.isOpen()) w.close();
}

void LogOn(Thread& t) {
  if (fiber::call("Win_LogonAuthorisedUsers", t)) return;
  // Without the log-on window nobody can be checked: a protected folder
  // stays closed.
  ui::message("Password protection is on for this folder,|but this program has no log-on yet.||The program will "
              "close.",
              "Log on", Icon::Exclamation);
  t.CallResponse = RequestCancelled;
}

void registerFrame() {
  fiber::registerProcedure("Main", Main);
  registerFrameWindows();
  registerFrameSettings();
}

}  // namespace qv
