// The utility's frame: start-up (settings, the single-copy check through
// cfg.tps, the unattended /PATH mode), its menus and buttons, and its close.
#include <unistd.h>

#include <filesystem>
#include <iostream>

#include "common/globals.h"
#include "common/opendatafile.h"
#include "common/placement.h"
#include "common/running.h"
#include "data/use.h"
#include "runtime/base/ini.h"
#include "runtime/base/text.h"
#include "runtime/db/file.h"
#include "runtime/fiber/scheduler.h"
#include "runtime/ui/desktop.h"
#include "runtime/ui/script.h"
#include "runtime/ui/window.h"
#include "zuvidu/files.h"
#include "zuvidu/restore.h"
#include "zuvidu/zuvidu.h"

namespace qv::zuvidu {

using fiber::Thread;
using ui::Icon;

namespace {

void initialValues() {
  resetGlobals();
  GLO.COMMANDSTRING = std::filesystem::current_path().string() + "/*.tps";
  GLO.DatePicture = "@D5";
  GLO.TimePicture = "@T1";
  GLO.CompressThreshold = 5000;
  GLO.CompressEstimate = 50;
}

// Start-up steps 5 and 6 on cfg.tps. False when the program is to end.
bool singleCopyCheck() {
  db::File<CFG> probe;
  if (db::open(probe, db::ReadWrite | db::DenyWrite) == 0) {
    db::close(probe);
    return true;
  }
  const bool missing = db::errorCode() == db::FileNotFound;
  const std::string folder = std::filesystem::current_path().string();
  if (::access(folder.c_str(), W_OK) != 0) {
    // Nothing can be made or kept here: no set counter, no log.
    runMessage("The data folder " + folder + " cannot be written by this account: the backup utility keeps its set "
               "counter (cfg.tps) and its log there.||Start it as an account that may write in the folder.",
               "Read-only data folder", Icon::Stop);
    exitStatus() = 1;
    return false;
  }
  if (GLO.Unattended) {
    // A scheduled run is never asked anything: it says what is missing and ends.
    std::cerr << "zuvidu: "
              << (missing ? "cfg.tps (the set counter) is missing from " + std::filesystem::current_path().string() +
                                ": start zuvidu once without /PATH to create it"
                          : "cfg.tps cannot be opened: " + db::lastError().text +
                                " (is the backup program already running?)")
              << std::endl;
    exitStatus() = 1;
    return false;
  }
  if (runMessage("IS THE BACKUP PROGRAM ALREADY RUNNING?|If so select 'NO' and revert to the minimised copy, "
                  "otherwise...||The Configuration File (which stores the last used set number) cannot be "
                  "found.||If you answer Yes a new file will be created. It will have a set number of 1.||Do you "
                  "want to create CFG.TPS?",
                  "Cannot Find CFG.TPS!", Icon::Question, ui::Yes | ui::No) != ui::Yes)
    return false;
  // Only a missing file is made: one that exists but cannot be opened is
  // held by another copy or damaged, and holds the set counter.
  bool made = missing && db::create(probe) == 0 && db::open(probe, db::ReadWrite | db::DenyWrite) == 0;
  if (made) {
    db::clear(probe);
    probe.SYSID = 1;
    probe.DRIVE = "1";
    probe.SPARE11 = 1;
    made = db::add(probe) == 0;
    db::close(probe);
  }
  if (!made)
    runMessage("An error occurred creating CFG.TPS!  Please contact your software supplier or helpline.",
                "Error creating CFG.TPS!", Icon::Stop, ui::Cancel);
  return made;
}

// Step 6: the frame's data files, and the configuration record in the buffer.
bool openFiles(Thread& t) {
  OpenDataFile(use<BFLOGI>(t), true);
  OpenDataFile(use<BFLOGM>(t), true);
  OpenDataFile(use<BFLSels>(t), true);
  auto& CFG_ = use<CFG>(t);
  if (!CFG_.isOpen()) OpenDataFile(CFG_, true);
  db::set(CFG_, CFG::K_SYSID);
  const int rc = db::next(CFG_);
  if (rc == 0) return true;
  if (rc == db::NoRecord)
    runMessage("The file CFG.TPS does not contain any records.||Close all programs, locate the file CFG.TPS and "
                "delete it.|As long as the backup utility is not being run twice|this file will recreate itself "
                "correctly and all will be fine.",
                "Backup Utility - ERROR 33");
  else
    runMessage("It appears the Backup program is already running!||Please do not run more than one copy.",
                "Backup Program", Icon::Question);
  return false;
}

std::string frameTitle() {
  std::string title(kTitle);
  const long long date = base::readIniInt(kIniFile, "setup", "Last Date", 0);
  const long long time = base::readIniInt(kIniFile, "setup", "Last Time", 0);
  if (date != 0)
    title += "      Last Backup: " + ui::format(ui::Value(std::int64_t(time)), "@t3") + " on " +
             ui::format(ui::Value(std::int64_t(date)), "@d5");
  return title;
}

void showClock(ui::Window& w) {
  const base::Date today = base::Clock::today();
  w.status(3, std::string(base::clip(base::dayName(today))) + ", " + ui::format(ui::Value(std::int64_t(today)), "@D4"));
  w.status(4, ui::format(ui::Value(std::int64_t(base::Clock::now())), "@T3"));
}

ui::Window frameWindow() {
  ui::Window w("Main", frameTitle(), ui::WindowKind::Frame);
  w.icon("~BACKUP2.ICO");
  w.menu("?FileMenu", "&File");
  w.item("?FileMenu", "?BackupData", "&Backup Data");
  w.item("?FileMenu", "?RestoreData", "&Restore Data").procedure("restform");
  w.item("?FileMenu", "?FormataFloppyDisk", "&Format a Floppy Disk");
  w.item("?FileMenu", "?Exit", "E&xit").statusText("Exit this application");
  w.menu("?LogMenu", "&Backup Log");
  w.item("?LogMenu", "?BrowseLogFile", "&Browse Log File").procedure("BrowseLog");
  w.item("?LogMenu", "?BrowseRestoreLog", "Br&owse Restore Log").procedure("BrowseRestoreLog");
  w.item("?LogMenu", "?PurgeLogFile", "&Purge Log File").procedure("PurgeForm");
  w.menu("?HelpMenu", "Help");
  w.item("?HelpMenu", "?HelpContents", "&Help Contents\tF1 Key");
  w.item("?HelpMenu", "?HelpIndex", "&Help Index");
  w.item("?HelpMenu", "?About", "&About").procedure("about");
  // The buttons stand on a toolbar under the menu: a frame shows nothing
  // else above its area.
  w.button("?BackupButton", "Back&up Data").tip("Start a backup").parent(ui::kToolbar);
  w.button("?RestoreButton", "&Restore Data").tip("Restore data").procedure("restform").parent(ui::kToolbar);
  w.button("?LogFileButton", "LOG FILE")
      .tip("Browse Log File")
      .icon("~PAGE.ICO")
      .procedure("BrowseLog")
      .parent(ui::kToolbar);
  w.statusSections({-1, 80, 160, 80});
  w.helpTopic("Contents");
  return w;
}

void closeLogBrowse(std::int32_t& thread) {
  if (thread) fiber::post(thread, ui::posted::CloseWindow);
  thread = 0;
}

void startLogBrowse(std::string_view procedure, std::int32_t& thread, std::size_t stack) {
  if (!thread) thread = fiber::start(procedure, stack);
}

}  // namespace

void Main(Thread& t) {
  ui::Window w = frameWindow();
  if (!w.open()) return;
  GLO.BackupID = kBackupIdentity;
  if (w.timer() < 1 || w.timer() > 100) w.timer(100);
  showClock(w);
  while (auto e = w.accept()) {
    if (e.is(ui::EventKind::OpenedWindow)) {
      if (GLO.Unattended) {
        BuildBackupFileList(t);
        w.close();
      }
    } else if (e.timer()) {
      showClock(w);
    } else if (e.accepted("?BackupData") || e.accepted("?BackupButton")) {
      closeLogBrowse(GLO.BrowseLogThread);
      if (e.accepted("?BackupButton")) closeLogBrowse(GLO.RestoreLogThread);
      backform(t);
      if (ui::message("         1. Create another backup to another drive.|         2.  Exit",
                      "What would you like to do next?", Icon::Question, "&Stay|&Exit") == 2)
        w.close();
    } else if (e.accepted("?RestoreData") || e.accepted("?RestoreButton")) {
      ui::message("  Restore Membership Data, are you sure?||  If in any doubt at all select the 'Help' button from "
                  "the|  next Window for details on the restore process.",
                  "Restore from Backup...", Icon::Question);
      closeLogBrowse(GLO.BrowseLogThread);
      if (e.accepted("?RestoreButton")) closeLogBrowse(GLO.RestoreLogThread);
      fiber::call("restform", t);
      if (restoreEndsProgram()) w.close();
    } else if (e.accepted("?FormataFloppyDisk")) {
      ui::message("Insert the floppy disk to be formatted in Drive A:", "Format floppy...", Icon::Information);
      // Disks are never formatted by this program.
      ui::message("Not possible to format|Please format the disk with the disk tool of your desktop.");
    } else if (e.accepted("?Exit")) {
      w.close();
    } else if (e.accepted("?BrowseLogFile")) {
      startLogBrowse("BrowseLog", GLO.BrowseLogThread, 35000);
    } else if (e.accepted("?LogFileButton")) {
      startLogBrowse("BrowseLog", GLO.BrowseLogThread, 25000);
    } else if (e.accepted("?BrowseRestoreLog")) {
      startLogBrowse("BrowseRestoreLog", GLO.RestoreLogThread, 35000);
    } else if (e.accepted("?PurgeLogFile")) {
      fiber::call("PurgeForm", t);
    } else if (e.accepted("?HelpContents")) {
      ui::help("Contents");
    } else if (e.accepted("?HelpIndex")) {
      ui::help("Index");
    } else if (e.accepted("?About")) {
      fiber::start("about", 25000);
    }
    if (e.closing() || !w.isOpen()) {
      if (w.isOpen()) w.close();
      ui::Desktop::current().closeDown();
    }
  }
}

void zuviduProgram(Thread& t, const std::vector<std::string>& args) {
  initialValues();
  ui::Desktop& desk = ui::Desktop::current();
  desk.focusHighlight = {kFocusColour, false};
  InstallWindowPlacement(desk, std::string(kPlacementFile));
  // Windows that only show while work goes on keep no placement.
  for (auto p : {"Compressing", "BuildBackupFileList", "BackupProcess"}) KeepNoPlacement(p);
  // The station's drive table, before the command line names a letter of it.
  settleDriveTable();
  // The desktop outlives the run (a test runs the program again).
  struct Attended {
    ~Attended() { ui::setUnattended({}); }
  } attended;
  if (!args.empty() && isPathSwitch(args[0])) {
    PathSwitch p;
    std::string why;
    if (!parsePathSwitch(args[0], p, &why)) {
      std::cerr << "zuvidu: " << why << std::endl;
      exitStatus() = 2;
      return;
    }
    GLO.Unattended = 1;
    // Nobody is at the screen: every message goes to standard error and
    // every question takes the answer that gives up.
    ui::setUnattended(sayOnStandardError);
    GLO.CompressYN = 1;
    GLO.DataFolder = std::filesystem::current_path().string();
    GLO.UnattendedDrive = std::string(1, p.drive);
    GLO.PATH = p.folder == "\\" ? std::string() : p.folder;
    exitStatus() = 1;  // until the set is complete
  }
  GLO.CompressMethod = 1;
  // Taken once it is known whether anybody is at the screen: an unattended
  // start waits for another machine's record without a window.
  ProgramRunning running;
  if (running.givenUp()) return;
  // Nothing is restored, backed up or written where another station's
  // locks are not kept against this one.
  if (!running.locksKept()) {
    runMessage(LocksNotKeptText(), kLocksNotKeptCaption, Icon::Cross);
    exitStatus() = 1;
    return;
  }
  if (!running.proven()) {
    const std::string why = running.trouble();
    runMessage(PlaceNotProvenText(why.empty() ? "its presence file could not be read" : why),
               std::string(kPlaceNotProvenCaption), Icon::Exclamation);
  }
  // The frame's thread holds cfg.tps from start-up to its end, on every way
  // out (an early return, a thread unwound at close-down), so that nothing
  // of one run stays behind for the next.
  struct ConfigHeld {
    db::File<CFG>& f;
    ~ConfigHeld() {
      if (f.isOpen()) db::close(f);
    }
  } held{use<CFG>(t)};
  // A restore cut off by a crash is finished (or undone) before anything of
  // the folder is read or backed up. One that can be neither is said, and
  // the program goes on so that the data can be restored again.
  if (db::finishSwap(db::dataFolder().empty() ? std::filesystem::current_path().string() : db::dataFolder()) != 0) {
    const bool inDoubt = db::lastError().systemCode == db::kSwapInDoubt;
    runMessage(db::lastError().systemText, "Restore Aborting!", Icon::Stop);
    if (!inDoubt) {
      exitStatus() = 1;
      return;
    }
  }
  if (!singleCopyCheck() || !openFiles(t)) return;
  if (base::readIni(kIniFile, "setup", "valid").empty()) {
    base::writeIni(kIniFile, "setup", "valid", "valid");
    base::writeIni(kIniFile, "setup", "path", "");
  }
  if (!GLO.Unattended) GLO.PATH = base::readIni(kIniFile, "setup", "path");
  Main(t);
}

void registerZuvidu() {
  fiber::registerProcedure("backform", backform);
  fiber::registerProcedure("BuildBackupFileList", BuildBackupFileList);
  fiber::registerProcedure("BackupProcess", BackupProcess);
  fiber::registerProcedure("Win_InformUser", Win_InformUser);
  fiber::registerProcedure("about", about);
  registerRestore();
  ui::registerProgram("zuvidu", zuviduProgram);
}

}  // namespace qv::zuvidu
