// What the frame's menu items and toolbar buttons do.
#include <cstdlib>
#include <filesystem>

#include "common/codes.h"
#include "common/globals.h"
#include "common/statsrun.h"
#include "data/control.h"
#include "data/use.h"
#include "frame/frame.h"
#include "frame/frameparts.h"
#include "frame/runlog.h"
#include "runtime/base/folder.h"
#include "runtime/base/ini.h"
#include "runtime/base/launch.h"
#include "runtime/base/presence.h"
#include "runtime/fiber/scheduler.h"
#include "runtime/ui/desktop.h"
#include "runtime/ui/dialogs.h"
#include "runtime/ui/window.h"

namespace qv {

using fiber::Thread;
using ui::Icon;
using ui::Window;

namespace {

constexpr int kStack = 25000;
constexpr const char* kCloseAllWindows =
    "Please close all open windows and return to |a blank main screen to enable this option.";
constexpr const char* kCloseStatsReport = "Please close the Statistics Report to enable this option.";

// Holds the exit function behind a reference, so that SetUtilityExit assigns the same object
// launch reads. It is empty until one is set.
std::function<void(const std::string&)>& utilityExit() {
  static std::function<void(const std::string&)> f;
  return f;
}

// The frame and modal windows do not count here, only open MDI children.
bool anyChildOpen() {
  for (Window* x : ui::Desktop::current().windows())
    if (x->kind() == ui::WindowKind::MdiChild && x->isOpen()) return true;
  return false;
}

std::string utilityPath(std::string_view program) {
  return (std::filesystem::path(base::programDirectory()) / std::string(program)).string();
}

// The question is asked only when notFound has text; endText goes into the run log before the
// utility starts.
struct Utility {
  const char* program;
  const char* notFound;  // empty: started without a test or a question
  const char* question;
  const char* endText;
};
constexpr Utility kExportUtility{"QVL_Export",
                                 "The utility program QVL_Export.exe can not be found?||Has it been moved or deleted?",
                                 "This is a separate utility program.||Select [Run] to close this program and open "
                                 "the utility.",
                                 "Run Export to CSV"};
constexpr Utility kNumfind{"Numfind", "The utility program Numfind.exe can not be found?||Has it been moved or deleted?",
                           "The Member Number Register is a separate utility program.||Select [Run] to close this "
                           "program and open the utility.",
                           "Numfind run"};
// The blank notFound makes launch skip both the file test and the question, so choosing this one
// closes the program without asking.
constexpr Utility kZuvidu{"zuvidu", "", "", "Backup/Restore Utility Called"};

// The utility takes over the data folder: this program records its end
// and stops at once, without the close routine.
void launch(Thread& t, const Utility& u) {
  std::string path = utilityPath(u.program);
  if (*u.notFound) {
    if (!base::fileExists(path)) {
      ui::message(u.notFound, "Problem...", Icon::Cross);
      return;
    }
    // Button 1 is Run. Any other answer returns here, before the end is recorded and the folder is
    // left, so the program carries on unchanged.
    if (ui::message(u.question, "Please note - QVL will CLOSE", Icon::Information, "&Run|&Cancel", 1) != 1) return;
  }
  RecordCleanEnd(t, u.endText);
  // The folder is the utility's from here: this program's place goes before
  // the utility looks for the stations there.
  base::leaveFolder();
  // With an error code, current_path gives an empty path on failure instead of throwing, which
  // matters because the clean end is already recorded.
  std::error_code ec;
  base::launchProgram(path, {}, std::filesystem::current_path(ec).string());
  // With an exit function set, control comes back to the menu code and the process lives on.
  // Otherwise _Exit ends it without running destructors or atexit handlers, so anything that must
  // be saved has to be saved above.
  if (utilityExit()) utilityExit()(u.program);
  else std::_Exit(0);
}

// The control with the focus in the window the user works in.
ui::Control* focusedControl() {
  auto& d = ui::Desktop::current();
  Window* target = d.active();
  // When the frame or nothing is active, the field is sought in another window. The loop has no
  // break, so the last non-frame window in the desktop's list wins.
  if (!target || target->kind() == ui::WindowKind::Frame) {
    target = nullptr;
    for (Window* x : d.windows())
      if (x->kind() != ui::WindowKind::Frame) target = x;
  }
  if (!target || target->focus().empty()) return nullptr;
  ui::Control* c = target->find(target->focus());
  if (!c) return nullptr;
  // Kinds that hold editable text pass; for a button, list or other control the answer is null and
  // the clipboard commands do nothing.
  switch (c->kind()) {
    case ui::ControlKind::Entry:
    case ui::ControlKind::Text:
    case ui::ControlKind::RichText:
    case ui::ControlKind::Combo:
    case ui::ControlKind::Spin:
      return c;
    default:
      return nullptr;
  }
}

// Cut, Copy and Paste work on the whole text of the field with the focus,
// which is what a field holds selected when the user comes to it.
void clipboard(std::string_view id) {
  ui::Control* c = focusedControl();
  if (!c) return;
  // Copying comes before the read-only test, so text can be taken from a read-only field; Cut on
  // such a field works as Copy.
  if (id == ids::Copy || id == ids::Cut) base::setClipboardText(c->screen());
  if (c->readOnly()) return;
  if (id == ids::Cut) c->setScreen("");
  if (id == ids::Paste) c->setScreen(base::clipboardText());
}

// Open child windows are tested before a running report, so with both present the user is told to
// close the windows. The toolbar button tests in the opposite order.
void viewStatisticsMenu(Thread& t) {
  if (anyChildOpen()) {
    ui::message(kCloseAllWindows, "Statistics...", Icon::Exclamation);
  } else if (GLO.StatsReportRunning == 1) {
    ui::message(kCloseStatsReport, "Statistics...", Icon::Exclamation);
  } else {
    StartStatisticsRun(&t, StatsOutput::Window);
  }
}

void viewStatisticsButton(Window& w) {
  ui::Control& b = w[ids::TbViewStatistics];
  // The button goes off before any message or start. Each path that opens no statistics window
  // hands it to GateStatsTool, which decides whether it comes on again; after a successful start
  // it stays off and StatsWindowOpen records why.
  b.disable();
  if (GLO.StatsReportRunning == 1) {
    ui::message(kCloseStatsReport, "Statistics...", Icon::Exclamation);
    GateStatsTool(w);
  } else if (anyChildOpen()) {
    ui::message(kCloseAllWindows, "Statistics...", Icon::Exclamation);
    GateStatsTool(w);
  } else if (StartStatisticsRun(nullptr, StatsOutput::Window) == StatsStart::Started) {
    GLO.StatsWindowOpen = 1;
  } else {
    GateStatsTool(w);
  }
}

void monthlySubscriptions(Thread& t) {
  if (ui::message("This option is normally only used for non-annual subscriptions. |(ie. Due monthly on the "
                  "anniversary of a members joining date).||Step 1.  Select the Month to process.|Step 2.  Print the "
                  "'Before' change status report (important). |Step 3.  Make due members 'Inactive' for the selected "
                  "month.|Step 4.  Print the 'After' change status report.||    Press 'Continue' to proceed with the "
                  "above steps.",
                  "Monthly Subscriptions...", Icon::Question, "C&ontinue|&Cancel", 1) != 1)
    return;
  if (!fiber::call("Rpt_MembersDateJoinedForSelMonth", t)) return;
  // The month the report was run for, held for the pass: another thread's
  // birthday report may set the shared global again before the pass reads it.
  std::uint8_t month = GLO.BirthdayMonth;
  // A month of 13 starts no pass, and the shared global goes back to 0.
  if (month == 13) {
    GLO.BirthdayMonth = 0;
    return;
  }
  // Zero means no thread was started. The month is put into the new thread's own RunMonth after
  // start returns, so the pass must not read it before then.
  int n = fiber::start("ProcessMonthlyInactive", kStack);
  if (n) {
    if (Thread* run = ui::Desktop::current().scheduler().thread(n)) run->local<RunMonth>().month = month;
  }
}

// The window reports nothing back: the settings file is read again whatever button closed it, so
// after Cancel the stored picture is simply set once more. A blank name returns early and leaves
// the present picture up until the restart the window's message asks for.
void wallpaper(Thread& t, Window& w) {
  fiber::call("Win_WallpaperSelection", t);
  std::string ini(GLO.UserIniFile.str());
  std::string file(base::clip(base::readIni(ini, "Wallpaper", "Filename")));
  if (file.empty()) return;
  std::string style = base::readIni(ini, "ScrnMode", "WPaperStyle");
  // Any style other than Stretched or Centered, a blank one included, becomes Tiled.
  ui::ImageMode mode = base::textEquals(style, "Stretched")  ? ui::ImageMode::Stretched
                       : base::textEquals(style, "Centered") ? ui::ImageMode::Centred
                                                             : ui::ImageMode::Tiled;
  w.background(file, mode);
}

FrameOutcome programDefaults(Thread& t, Window& w, FrameState& s) {
  // Cleared before the call so that a request left from earlier cannot close the program, and
  // cleared again once it has been taken.
  GLO.RestartRequired = 0;
  t.CallRequest = InsertRecord;  // code 1: the window, not only the load of the record
  fiber::call("Win_Preferences", t);
  FrameOutcome out = FrameOutcome::Stay;
  if (GLO.RestartRequired == 1) {
    GLO.RestartRequired = 0;
    out = FrameOutcome::Close;
  }
  // Runs whether or not a restart was asked for, so the frame follows the record as it now stands.
  ApplyDefaults(w, s);
  return out;
}

}  // namespace

// Builds the path as launch does, beside the program and not in the working folder, so both look
// at the same file.
bool UtilityExists(std::string_view program) { return base::fileExists(utilityPath(program)); }

void SetUtilityExit(std::function<void(const std::string&)> exit) { utilityExit() = std::move(exit); }

// Looks the id up in the action table, makes the level test, then acts by kind. An id missing from
// the table does nothing, even if the chain below names it, so a new command needs its table entry
// too.
FrameOutcome FrameCommand(Thread& t, Window& w, FrameState& s, std::string_view id) {
  auto it = s.actions->find(std::string(id));
  if (it == s.actions->end()) return FrameOutcome::Stay;
  const FrameAction& a = it->second;
  // A limit of 0 means no level test. A refusal stops here, before any before hook has run.
  if (a.limit > 0 && RefusedAtLevel(a.limit)) return FrameOutcome::Stay;
  switch (a.kind) {
    case ActionKind::None:
      return FrameOutcome::Stay;
    case ActionKind::Start:
      if (a.before) a.before();
      fiber::start(a.procedure, kStack);
      // Runs as soon as start returns; the procedure may still be running in its own thread.
      if (a.after) a.after();
      return FrameOutcome::Stay;
    case ActionKind::Inline:
      if (a.before) a.before();
      // Runs on the frame's own thread, so the frame waits for the procedure to end; an after hook
      // is not called for this kind.
      fiber::call(a.procedure, t);
      return FrameOutcome::Stay;
    case ActionKind::Help:
      ui::help(a.topic, a.notFound);
      return FrameOutcome::Stay;
    // Frame actions alone leave the switch and are told apart by id below. Of these, Exit and a
    // restart asked for in the preferences can answer Close.
    case ActionKind::Frame:
      break;
  }
  if (id == ids::ProgramDefaults) return programDefaults(t, w, s);
  if (id == ids::Exit) return FrameOutcome::Close;
  if (id == ids::SelectWallpaper) {
    wallpaper(t, w);
  } else if (id == ids::DisplayToolbar || id == ids::HideToolbar) {
    bool show = id == ids::DisplayToolbar;
    // Stored before the toolbar changes, as the words UNHIDE or HIDE.
    base::writeIni(GLO.UserIniFile.str(), "ToolBar", "Display", show ? "UNHIDE" : "HIDE");
    w.showToolbar(show);
  } else if (id == ids::PrintSetup) {
    ui::printerDialog("Print Setup", t.printer);
  } else if (id == ids::RunExportUtility) {
    launch(t, kExportUtility);
  } else if (id == ids::MemberNumberRegister) {
    launch(t, kNumfind);
  } else if (id == ids::BackupRestore) {
    launch(t, kZuvidu);
  } else if (id == ids::TbBackup) {
    if (anyChildOpen()) ui::message(kCloseAllWindows, "Data Backup...", Icon::Exclamation);
    // A view-only user must not restore over every data file: the button
    // makes the level test of the menu item.
    else if (!RefusedAtLevel(2.0)) launch(t, kZuvidu);
  } else if (id == ids::Cut || id == ids::Copy || id == ids::Paste) {
    clipboard(id);
  } else if (id == ids::ViewStatistics) {
    viewStatisticsMenu(t);
  } else if (id == ids::TbViewStatistics) {
    viewStatisticsButton(w);
  } else if (id == ids::GeneralStatistics) {
    StartStatisticsRun(nullptr, StatsOutput::Report);
  } else if (id == ids::UsingMailMerge) {
    ui::message("Select 'File' then 'Export Data' for the option to create |a Mail Merge file. (see the Help file "
                "for details).||Refer to your Word Processor for details on how to use its 'Mail Merge' feature.",
                "Mail Merge file...", Icon::Information);
  } else if (id == ids::MonthlyInactive) {
    monthlySubscriptions(t);
  } else if (id == ids::Tile) {
    ui::Desktop::current().arrange(ui::Arrangement::Tile);
  } else if (id == ids::Cascade) {
    ui::Desktop::current().arrange(ui::Arrangement::Cascade);
  } else if (id == ids::ArrangeIcons) {
    ui::Desktop::current().arrange(ui::Arrangement::Icons);
  } else if (id == ids::TbViewCalendar) {
    // The date is a local that nothing reads afterwards, so picking a day in the calendar changes
    // nothing.
    int date = base::Clock::today();
    ui::dateDialog(date, "View calendar");
  }
  return FrameOutcome::Stay;
}

}  // namespace qv
