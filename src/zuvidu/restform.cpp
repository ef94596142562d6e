// The restore form, where the user says where the backup is and where the
// data goes, and the disk information window that shows a backup's header.
#include <filesystem>

#include "common/globals.h"
#include "common/opendatafile.h"
#include "data/use.h"
#include "runtime/base/bytefile.h"
#include "runtime/base/folderlist.h"
#include "runtime/base/infolder.h"
#include "runtime/base/ini.h"
#include "runtime/base/text.h"
#include "runtime/db/file.h"
#include "runtime/fiber/scheduler.h"
#include "runtime/fiber/thread.h"
#include "runtime/ui/desktop.h"
#include "runtime/ui/window.h"
#include "zuvidu/bkpformat.h"
#include "zuvidu/files.h"
#include "zuvidu/heldfolder.h"
#include "zuvidu/restore.h"
#include "zuvidu/sideset.h"
#include "zuvidu/zuvidu.h"

namespace qv::zuvidu {

using fiber::Thread;
using ui::Icon;

namespace {

// Holds the values that the form's controls edit and show. restformWindow binds controls to these
// fields, so the state must outlive the window; restform declares it first for that reason.
struct FormState {
  // 1 is drive A, 2 is drive B, and 3 means the letter in OTHERDRIVE, which counts only in that
  // case.
  std::int32_t L_DRIVE = 1;
  std::string OTHERDRIVE;
  std::int32_t TEMPSYSID = 0;
  std::string folder;  // what the chosen letter stands for
};

// Set from the first press of "Disk Info - Continue..." until the form closes.
std::uint8_t& diskInfoShown() {
  static std::uint8_t flag = 0;
  return flag;
}

// Builds the window without opening it. Controls are tied to fields of s and GLO, so restform
// later reads the user's choices from there and calls display after changing one in code.
ui::Window restformWindow(FormState& s) {
  ui::Window w("restform", "Restoring Data", ui::WindowKind::Modal);
  w.sheet("?Sheet1");
  w.tab("?Sheet1", "?RestoreFROM", "Restore FROM");
  w.option("?L:DRIVE", s.L_DRIVE, "Drive To Use").parent("?RestoreFROM");
  // The last argument of each radio is the number L_DRIVE takes when it is chosen: Other Drive
  // stores 3, the value showForChoices and driveOf go by.
  w.radio("?L:DRIVE", "?DriveA", "Drive A", "1");
  w.radio("?L:DRIVE", "?DriveB", "Drive B", "2");
  w.radio("?L:DRIVE", "?OtherDrive", "Other Drive", "3");
  w.entry("?OTHERDRIVE", s.OTHERDRIVE, "@s1").upper(true).parent("?RestoreFROM");
  w.prompt("?NetworkNote", "(Network drives should be \"mapped\" to this drive letter)").parent("?RestoreFROM");
  w.string("?DriveFolder", s.folder).parent("?RestoreFROM");
  w.prompt("?GLO:PATH:Prompt", "Path to restore FROM:").parent("?RestoreFROM");
  w.entry("?GLO:PATH", GLO.PATH, "@s60").parent("?RestoreFROM");
  w.prompt("?PathExample", " for example: \\CLUBDATA\\ ").parent("?RestoreFROM");
  w.button("?LookupPath", "").icon("~DROP.ICO").tip("Browse (choose a folder)").parent("?RestoreFROM");
  w.button("?(clearpath)", "(clear path)").tip("Clear the restore from path").parent("?RestoreFROM");
  w.check("?GLO:SELECTIVERESTORE", "Select which files to restore", GLO.SELECTIVERESTORE).parent("?RestoreFROM");
  w.prompt("?TEMPSYSID:Prompt", "Last Backup Set:").parent("?RestoreFROM");
  w.string("?TEMPSYSID", s.TEMPSYSID, "@n_5").parent("?RestoreFROM");
  w.prompt("?NotInterrupted", "The restore process must not be interrupted!").parent("?RestoreFROM");
  w.tab("?Sheet1", "?RestoreTO", "Restore TO");
  w.option("?GLO:OVERRIDEOPTION", GLO.OVERRIDEOPTION, "Where do you want to restore the data to?").parent("?RestoreTO");
  w.radio("?GLO:OVERRIDEOPTION", "?OriginalLocation", "Original Location", "1");
  w.radio("?GLO:OVERRIDEOPTION", "?OtherLocation", "Other Location:", "2");
  w.prompt("?PathToUse", "Path to use:").parent("?RestoreTO");
  w.entry("?GLO:OVERRIDEPATH", GLO.OVERRIDEPATH, "@s80").parent("?RestoreTO");
  w.button("?...", "...").parent("?RestoreTO");
  w.button("?(clearpath)2", "(clear path)").parent("?RestoreTO");
  w.prompt("?OverrideExample", "for example: C:\\APPS\\DATAPATH").parent("?RestoreTO");
  w.prompt("?DefaultNote", "(current location is the default)").parent("?RestoreTO");
  w.prompt("?OriginalNote",
           "The Original Location is where the data files were located when the back up was done and is the usual "
           "option to choose when doing a restore.")
      .parent("?RestoreTO");
  w.prompt("?OtherNote",
           "In some situations (such as restoring data to a different computer where the application is located on "
           "a different drive and/or path) you will need to choose Other Location.")
      .parent("?RestoreTO");
  w.button("?DiskInfoContinue", "&Disk Info - Continue...").tip("Information about the BKP file");
  w.button("?Start", "&Start").tip("Start the restore process");
  w.button("?Cancel", "&Cancel").tip("Cancel and return to main menu");
  w.button("?Help", "Help");
  // Where each control stands, in dialog units. The controls of a tab
  // count from the window's corner too, so theirs start under the row of
  // tabs (the sheet's top plus about 14).
  w["?Sheet1"].at(4, 4, 292, 166);
  w["?L:DRIVE"].at(12, 24, 100, 52);
  w["?DriveA"].at(20, 36, 80, 11);
  w["?DriveB"].at(20, 49, 80, 11);
  w["?OtherDrive"].at(20, 62, 80, 11);
  w["?OTHERDRIVE"].at(122, 32, 16, 12);
  w["?NetworkNote"].at(142, 28, 146, 20);
  w["?DriveFolder"].at(122, 49, 166, 10);
  w["?TEMPSYSID:Prompt"].at(122, 62, 64, 10);
  w["?TEMPSYSID"].at(188, 62, 40, 10);
  w["?GLO:PATH:Prompt"].at(12, 84, 100, 10);
  w["?GLO:PATH"].at(12, 96, 180, 12);
  w["?LookupPath"].at(196, 95, 16, 14);
  w["?(clearpath)"].at(216, 95, 44, 14);
  w["?PathExample"].at(12, 110, 180, 10);
  w["?GLO:SELECTIVERESTORE"].at(12, 124, 140, 11);
  w["?NotInterrupted"].at(12, 144, 276, 10);
  w["?GLO:OVERRIDEOPTION"].at(12, 24, 276, 42);
  w["?OriginalLocation"].at(20, 36, 100, 11);
  w["?OtherLocation"].at(20, 49, 100, 11);
  w["?PathToUse"].at(12, 76, 48, 10);
  w["?GLO:OVERRIDEPATH"].at(62, 74, 160, 12);
  w["?..."].at(226, 73, 16, 14);
  w["?(clearpath)2"].at(246, 73, 42, 14);
  w["?OverrideExample"].at(62, 88, 160, 10);
  w["?DefaultNote"].at(62, 98, 160, 10);
  w["?OriginalNote"].at(12, 114, 276, 18);
  w["?OtherNote"].at(12, 136, 276, 26);
  w["?DiskInfoContinue"].at(4, 176, 96, 15);
  w["?Start"].at(134, 176, 50, 15);
  w["?Cancel"].at(190, 176, 50, 15);
  w["?Help"].at(246, 176, 50, 15);
  return w;
}

// Brings the window in line with the current choices. restform calls it once before its event loop
// and again after an event, so a branch that changes a choice need not adjust these controls
// itself.
void showForChoices(ui::Window& w, FormState& s) {
  const bool other = s.L_DRIVE == 3;
  // The text is compared first so that the window is redrawn only when the drive's folder has
  // really changed, not after each event.
  if (std::string f = driveFolderText(s.L_DRIVE, s.OTHERDRIVE); f != s.folder) {
    s.folder = std::move(f);
    w.display();
  }
  w["?OTHERDRIVE"].hide(!other);
  w["?NetworkNote"].hide(!other);
  const bool elsewhere = GLO.OVERRIDEOPTION == 2;
  for (auto id : {"?GLO:OVERRIDEPATH", "?...", "?PathToUse", "?OverrideExample"}) w[id].enable(elsewhere);
}

// Turns the choice back into the form kept in CFG's DRIVE, the reverse of what restform does on
// entry: 1 gives "1", 2 gives "2", and 3 with the letter E gives "E". sourceFolder understands the
// same three forms.
std::string driveOf(const FormState& s) {
  return s.L_DRIVE == 1 ? "1" : s.L_DRIVE == 2 ? "2" : std::string(base::clip(s.OTHERDRIVE));
}

// An empty path stays empty, because the Start branch tests for that to find a missing override
// path, and sourceFolder takes it as the root. "C:\DATA" becomes "C:\DATA\"; a path that already
// ends in a backslash is unchanged.
std::string withTrailing(std::string p) {
  if (!p.empty() && p.back() != '\\') p += '\\';
  return p;
}

// Adds one record for a finished run. It works on a file object of its own, not the thread's
// RESTLOG, which restform has closed by then. A failure is told to the user but does not stop the
// ending of the program.
void writeRestoreLog() {
  db::File<RESTLOG> RES;
  // A first open that works skips the rest. Only a missing file is created and then opened again;
  // another error goes straight to the message, so an existing log that cannot be opened is never
  // created over.
  if (db::open(RES, db::ReadWrite | db::DenyWrite) != 0 &&
      (db::errorCode() != db::FileNotFound || db::create(RES) != 0 ||
       db::open(RES, db::ReadWrite | db::DenyWrite) != 0)) {
    ui::message("Error with " + std::string(RES.name()));
    return;
  }
  db::clear(RES);
  RES.RDATE = base::Clock::today();
  RES.RTime = base::Clock::now();
  // diskinfo fills this global from the backup header it reads.
  RES.FIRSTFILE = base::lower(GLO.RestoreFirstFile.str());
  const std::string path(GLO.OVERRIDEPATH.str());
  // An empty override path logs COMMANDSTRING instead. A path of one or two characters, such as a
  // lone backslash, logs the fixed text, which the lowering around the whole choice turns into "no
  // path defined!".
  RES.RESTOREDTO = base::lower(path.empty()       ? GLO.COMMANDSTRING.str()
                               : path.size() <= 2 ? std::string("No PATH defined!")
                                                  : path);
  RES.TAGIFPATHDIFF = 1;
  if (db::add(RES) != 0) ui::message("Error with " + std::string(RES.name()));
  db::close(RES);
}

}  // namespace

// The folder of the source drive and path ("E:\BACKUP\"), held as the
// backup's destination is: never through a link below the drive's folder.
// Its descriptor, good until the next call; -1 when it cannot be held.
int sourceFolder(std::string_view drive) {
  // The static owns the open folder, so the descriptor stays usable after the return. Callers must
  // not close it, nor keep it across another call that comes through here, such as sourceDiskFile
  // or readFirstBackupHeader.
  static HeldFolder held;
  const std::string letter = drive == "1" ? "A" : drive == "2" ? "B" : std::string(base::clip(drive));
  // Drive "1" with the path "\BACKUP\" gives "A:\BACKUP\"; with an empty path it gives "A:\".
  const std::string path(GLO.PATH.str());
  HeldFolder now;
  holdSetFolder(letter + ":" + (path.empty() ? "\\" : path), false, now);
  // Moved over the old hold even when the new one failed, so that a failure yields -1 and not the
  // descriptor of the folder asked for before.
  held = std::move(now);
  return held.isOpen() ? held.fd() : -1;
}

// Disk 2 is looked for as "2.BKP". Going through sourceFolder replaces the folder held there, so a
// descriptor obtained earlier is no longer good after this call.
SetDisk sourceDiskFile(std::string_view drive, int disk) {
  const int folder = sourceFolder(drive);
  if (folder < 0) return {};
  return SetDisk(folder, entryIn(folder, std::to_string(disk) + ".BKP"));
}

// The header of the first backup file on the disk in the drive, read as
// the drive is now. False after the message that none was found.
bool readFirstBackupHeader(std::string_view drive, BackupHeader& h) {
  // Must come before sourceFolder, so that the letter is resolved with the drives as they are now.
  reloadDrives();
  const int folder = sourceFolder(drive);
  // A set a backup run left complete under its side name is the newest.
  settleSideSets(folder, false);
  // Looked up only after the side sets are settled, since settling can change which backup files
  // the folder offers.
  const std::string name = folder < 0 ? std::string() : firstBackupFile(folder);
  base::ByteFile in;
  // Preset so that the message has an error text when no name was found, as then neither the open
  // nor the read runs to supply one.
  base::FileError err = base::FileError::make(2);
  // Zeroed, so bytes that the read does not fill reach decodeHeader as zeros.
  unsigned char r[kRecordSize] = {};
  std::size_t got = 0;
  if (name.empty() || (err = in.open(folder, name, kRecordSize, base::ByteFile::Mode::ReadOnly)) ||
      (err = in.readAt(0, r, 500, &got))) {
    ui::message("Backup files have an \"ending\" of BKP (as in 1.BKP).No backup files have been found on this disk. (" +
                    name + ")",
                "No Backup File Found!  " + err.text, Icon::Exclamation);
    return false;
  }
  // h is written only here; after a failure the caller still has the values it passed in.
  h = decodeHeader(r);
  return true;
}

// The backup file the disk information shows: the lowest-numbered *.BKP of
// the source, so that disk one is found whatever order the folder lists in.
std::string firstBackupFile(int folder) {
  std::string best;
  // -1 means that no file has been taken yet. With no match in the folder, the empty name is
  // returned, and readFirstBackupHeader treats that as nothing found.
  long long bestNumber = -1;
  for (const auto& e : base::listFolder(folder, "*.BKP")) {
    // The three characters after the first dot must be BKP in either case: "1.bkp" passes, while
    // "1.OLD.BKP" is passed over because OLD follows its first dot.
    const std::size_t dot = e.name.find('.');
    if (dot == std::string::npos || base::upper(e.name.substr(dot + 1, 3)) != "BKP") continue;
    long long n = 0;
    try {
      // Compared as numbers, not as text, so "2.BKP" comes before "10.BKP".
      n = std::stoll(e.name.substr(0, dot));
    } catch (...) {
      // A name that does not start with a number, such as "DATA.BKP", or whose number is too
      // large, ranks behind ordinary disk numbers and is taken only when there is nothing better.
      n = 1LL << 62;
    }
    if (bestNumber < 0 || n < bestNumber) {
      bestNumber = n;
      best = e.name;
    }
  }
  return best;
}

// Runs the form from set-up to the closing message. Disk Info must be pressed before Start
// appears; Start stores the choices and restores. Afterwards the log is written and the program is
// marked to end, whereas Cancel leaves both undone.
void restform(Thread& t) {
  auto& CFG_ = use<CFG>(t);
  FormState s;
  const std::string drive(CFG_.DRIVE.str());
  // Anything but "1" or "2" counts as a letter: a stored "E" gives 3 with OTHERDRIVE "E".
  s.L_DRIVE = drive == "1" ? 1 : drive == "2" ? 2 : 3;
  if (s.L_DRIVE == 3) s.OTHERDRIVE = drive;
  // Also applies when drive A or B was stored, so that changing to Other Drive starts from C and
  // not from a blank letter.
  if (base::clip(s.OTHERDRIVE).empty()) s.OTHERDRIVE = "C";
  GLO.PATH = base::readIni(kIniFile, "setup", "path");
  OpenDataFile(use<RESTLOG>(t), true);
  // The last set is one below the stored number: with SPARE11 at 8 the form shows 7.
  s.TEMPSYSID = CFG_.SPARE11 - 1;
  // These globals outlive the form, so they are reset here to keep an earlier restore's target
  // from carrying over.
  GLO.OVERRIDEOPTION = 1;
  GLO.OVERRIDEPATH = "";
  GLO.SELECTIVERESTORE = 0;
  ui::Window w = restformWindow(s);
  offerMappedDrives(w, s.L_DRIVE, s.OTHERDRIVE);
  w["?GLO:SELECTIVERESTORE"].hide();
  // Stays hidden until the Disk Info branch shows it, so a restore cannot be started before that
  // step.
  w["?Start"].hide();
  w.helpTopic("Restore Data");
  if (!w.open()) {
    db::close(use<RESTLOG>(t));
    return;
  }
  diskInfoShown() = 0;
  w.select(w["?DriveA"].enabled() ? "?DriveA" : "?OtherDrive");
  // Separates the ending through Start from Cancel or a closed window, and so decides which
  // closing message appears and whether the log is written.
  bool ran = false;
  // Cleared on entry so that a cancelled form leaves it false; only the last line of this
  // procedure sets it.
  restoreEndsProgram() = false;
  showForChoices(w, s);
  while (auto e = w.accept()) {
    if (e.accepted("?LookupPath")) {
      std::string folder = std::filesystem::current_path().string();
      if (ui::folderDialog("Select a Folder to restore FROM", folder)) {
        char letter = 0;
        std::string rest;
        // "E:\BACKUP" splits into the letter E and "\BACKUP". A folder without a drive letter is
        // looked up among the known drives, and one that belongs to none is refused with the form
        // left unchanged.
        if (folder.size() >= 2 && folder[1] == ':') {
          letter = folder[0];
          rest = folder.substr(2);
        } else if (!drives().locate(folder, letter, rest)) {
          ui::message(unknownFolderMessage(folder), "Select a Folder to restore FROM", Icon::Exclamation);
          continue;
        }
        // The cast to unsigned char is needed because toupper is undefined for negative char
        // values.
        s.OTHERDRIVE = std::string(1, static_cast<char>(std::toupper(static_cast<unsigned char>(letter))));
        GLO.PATH = rest.substr(0, 60);
        w.display();
      }
    } else if (e.control == "?(clearpath)" && (e.is(ui::EventKind::Accepted) || e.is(ui::EventKind::Selected))) {
      GLO.PATH = "";
      w.display();
    } else if (e.control == "?(clearpath)2" && (e.is(ui::EventKind::Accepted) || e.is(ui::EventKind::Selected))) {
      GLO.OVERRIDEPATH = "";
      w.display();
    } else if ((e.newSelection("?GLO:OVERRIDEOPTION") || e.accepted("?GLO:OVERRIDEOPTION")) &&
               GLO.OVERRIDEOPTION == 2 && GLO.OVERRIDEPATH.empty()) {
      // Filled in only while the path is empty, so switching between the two locations does not
      // overwrite what the user has entered.
      GLO.OVERRIDEPATH = std::filesystem::current_path().string();
      w.display();
    } else if (e.accepted("?...")) {
      std::string folder(GLO.OVERRIDEPATH.str());
      if (ui::folderDialog("Select a Folder to restore TO", folder)) {
        GLO.OVERRIDEPATH = withTrailing(folder);
        w.display();
      }
    } else if (e.accepted("?DiskInfoContinue")) {
      diskInfoShown() = 1;
      // diskinfo takes the drive from CFG_ and the path from GLO, not from the form, so both must
      // be set before it is called.
      CFG_.DRIVE = driveOf(s);
      GLO.PATH = withTrailing(GLO.PATH.str());
      db::put(CFG_);
      Win_InformUser(t);
      diskinfo(t);
      w["?Start"].unhide();
    } else if (e.accepted("?Start")) {
      // Taken again from the form, as the user may have changed the drive or path since Disk Info
      // was pressed.
      CFG_.DRIVE = driveOf(s);
      std::string path = withTrailing(GLO.PATH.str());
      // sourceFolder joins letter, colon and path, so the path needs its leading backslash:
      // "BACKUP" becomes "\BACKUP\" and then "E:\BACKUP\". An empty path is left alone and means
      // the root.
      if (!path.empty() && path.front() != '\\') path.insert(path.begin(), '\\');
      GLO.PATH = path;
      GLO.OVERRIDEPATH = withTrailing(GLO.OVERRIDEPATH.str());
      w.display();
      if (s.L_DRIVE == 3 && base::clip(s.OTHERDRIVE).empty()) {
        ui::message(
            "Please select a drive for the source of the backup file(s).||If no path is specified the root "
            "folder will be used.|",
            "No Drive selected!", Icon::Exclamation);
        w.select("?L:DRIVE");
        continue;
      }
      if (GLO.OVERRIDEOPTION == 2 && GLO.OVERRIDEPATH.empty()) {
        ui::message("Enter an override path on the \"Restore To\" Tab", "Override Path not specified!",
                    Icon::Exclamation);
        w.select("?GLO:OVERRIDEPATH");
        continue;
      }
      // Written only after both checks have passed, so a refused Start stores nothing in the file.
      db::put(CFG_);
      // Without selection the restore runs at once. With it, PickRestoreFiles runs first, and its
      // 0 means that RestProc is not called.
      if (GLO.SELECTIVERESTORE == 0 || PickRestoreFiles(t) != 0) RestProc(t);
      ran = true;
      w.close();
    } else if (e.accepted("?Cancel") || e.closing()) {
      ran = false;
      w.close();
    }
    // A branch above may have closed the window, and its controls are then no longer touched.
    if (w.isOpen()) showForChoices(w, s);
  }
  // The thread's RESTLOG is closed on both endings, and before writeRestoreLog opens the same file
  // with other writers denied.
  db::close(use<RESTLOG>(t));
  diskInfoShown() = 0;
  if (!ran) {
    ui::message("  NO FILES HAVE BEEN RESTORED | |        Process cancelled by user", "Restore aborted",
                Icon::Exclamation);
    return;
  }
  ui::message(
      "Process complete if no errors were encounted?|Should the process have been interrupted or aborted it "
      "will need to be repeated.|Retain this backup disk until you have confirmed that the restore was "
      "successful.||This utility will now close.",
      "Done...", Icon::Information);
  writeRestoreLog();
  restoreEndsProgram() = true;
}

bool& restoreEndsProgram() {
  static bool ends = false;
  return ends;
}

// Shows the header of the source's first backup file. The window is built and opened on blank
// values and filled once the header is read, so the controls are tied to locals that are declared
// before it.
void diskinfo(Thread& t) {
  auto& CFG_ = use<CFG>(t);
  BackupHeader h;
  h.DISKNO = 0;
  h.VERSION = "";
  std::int32_t DISKNO = 0, SYSID = 0;
  std::int64_t CDATE = 0, CTIME = 0;
  std::string FNAME, VERSION, shownVersion = "4.5";
  ui::Window w("diskinfo", "Disk Information", ui::WindowKind::Modal);
  w.prompt("?DiskPrompt", "Disk #:");
  w.string("?INF:DISKNO", DISKNO, "@n-6");
  w.prompt("?SetPrompt", "Backup set:");
  w.string("?INF:SYSID", SYSID, "@n-13");
  w.prompt("?DatePrompt", "Date of backup:");
  w.string("?INF:CDATE", CDATE, "@D4");
  w.prompt("?TimePrompt", "Time of backup:");
  w.string("?INF:CTIME", CTIME, "@t3");
  w.prompt("?FilePrompt", "First file on this disk:");
  w.string("?INF:FNAME", FNAME, "@s80");
  w.prompt("?VersionPrompt", "Backed up with version:");
  w.string("?Version", shownVersion);
  w.string("?INF:VERSION", VERSION).hide();
  w.button("?Continue", "C&ontinue").makeDefault();
  w.button("?Help", "Help");
  w["?DiskPrompt"].at(8, 8, 90, 10);
  w["?INF:DISKNO"].at(100, 8, 40, 10);
  w["?SetPrompt"].at(8, 20, 90, 10);
  // The set number comes padded to 13 places and the disk number to 6:
  // the set's field starts further left so that both end in one column.
  w["?INF:SYSID"].at(88, 20, 52, 10);
  w["?DatePrompt"].at(8, 32, 90, 10);
  w["?INF:CDATE"].at(100, 32, 112, 10);
  w["?TimePrompt"].at(8, 44, 90, 10);
  w["?INF:CTIME"].at(100, 44, 60, 10);
  w["?FilePrompt"].at(8, 56, 90, 10);
  w["?INF:FNAME"].at(16, 67, 196, 10);
  w["?VersionPrompt"].at(8, 82, 90, 10);
  w["?Version"].at(100, 82, 40, 10);
  w["?INF:VERSION"].at(144, 82, 30, 10);
  w["?Continue"].at(106, 98, 50, 15);
  w["?Help"].at(162, 98, 50, 15);
  w.helpTopic("Disk Information");
  // The placeholder the header is read through, as other copies expect to find it.
  if (base::ByteFile f; !base::entryThere(db::findInFolder("mkdat.tps")) &&
                        !f.open(db::findInFolder("mkdat.tps"), 1, base::ByteFile::Mode::Fresh))
    f.place();
  if (!w.open()) return;
  if (!readFirstBackupHeader(CFG_.DRIVE.str(), h)) {
    // The message has already been shown by readFirstBackupHeader; closing here lets the event
    // loop below end without waiting for the user.
    w.close();
  } else {
    DISKNO = h.DISKNO;
    SYSID = h.SYSID;
    CDATE = h.CDATE;
    CTIME = h.CTIME;
    FNAME = h.FNAME;
    VERSION = h.VERSION;
    // Kept beyond this window for the restore log, which writeRestoreLog fills after the run.
    GLO.RestoreFirstFile = base::lower(base::clip(h.FNAME));
    // The window is already open with the blank values, so the copied ones appear only after a
    // redraw.
    w.display();
  }
  while (auto e = w.accept()) {
    if (e.accepted("?Continue") || e.closing())
      w.close();
  }
}

}  // namespace qv::zuvidu
