// The backup set-up form and the building of the list of files to back up.
#include <filesystem>

#include "common/globals.h"
#include "data/use.h"
#include "runtime/base/cooperative.h"
#include "runtime/base/ini.h"
#include "runtime/base/text.h"
#include "runtime/db/file.h"
#include "runtime/fiber/thread.h"
#include "runtime/ui/window.h"
#include "zuvidu/files.h"
#include "zuvidu/zuvidu.h"

namespace qv::zuvidu {

using fiber::Thread;
using ui::Icon;

namespace {

// Lets the user choose where a backup goes and whether it is compressed, then gathers the files
// and runs the backup. FormState holds the choices while the form is open: the window's controls
// are bound to it and to GLO, and backform fills it from the configuration record and the ini
// file. After each event that leaves the form open, the display is matched to the chosen drive.
// Start saves the choices first, because the run started through BuildBackupFileList reads them
// from CFG and GLO, and that run ends before the form closes.
struct FormState {
  // 1 is drive A, 2 is drive B and 3 is the letter in OTHERDRIVE.
  std::int32_t L_DRIVE = 1;
  std::string OTHERDRIVE;
  std::string folder;  // what the chosen letter stands for
};

// The controls refer to the fields of s, so s must outlive the returned window; backform declares
// it first for that reason.
ui::Window backformWindow(FormState& s) {
  ui::Window w("backform", "Back Up Data", ui::WindowKind::Modal);
  w.prompt("?BackupPrompt", "Backup:");
  w.string("?GLO:COMMANDSTRING", GLO.COMMANDSTRING);
  w.option("?L:DRIVE", s.L_DRIVE, "Drive to backup to:");
  w.radio("?L:DRIVE", "?DriveA", "Drive A", "1");
  w.radio("?L:DRIVE", "?DriveB", "Drive B", "2");
  w.radio("?L:DRIVE", "?OtherDrive", "Other Drive", "3");
  w.entry("?OTHERDRIVE", s.OTHERDRIVE, "@s1").upper(true);
  w.prompt("?NetworkNote", "Network drives should be \"mapped\" to this drive letter");
  w.option("?GLO:BFLFLOPPYSIZE", GLO.BFLFLOPPYSIZE, "Disk Size");
  w.radio("?GLO:BFLFLOPPYSIZE", "?1.4MB(HD)", "1.4MB (HD)", "1");
  w.radio("?GLO:BFLFLOPPYSIZE", "?120MB(LS120)", "120MB (LS120)", "2");
  w.string("?DriveFolder", s.folder);
  w.prompt("?DiskNote1", "A backup to disks asks for the next disk when one is full.");
  w.prompt("?DiskNote2", "Every disk is cleared of old backup files before it is written.");
  w.prompt("?GLO:PATH:Prompt", "Path (optional):");
  w.entry("?GLO:PATH", GLO.PATH, "@s60");
  w.prompt("?PathExample", " for example: \\CLUBDATA\\ ");
  w.button("?LookupPath", "").icon("~DROP.ICO");
  w.button("?(clearpath)", "(clear path)");
  w.check("?GLO:CompressYN", "Compress Data Files", GLO.CompressYN);
  w.button("?Start", "&Start").makeDefault();
  w.button("?Cancel", "&Cancel");
  w.button("?Help", "Help").helpTopic("Backup Data", "Not found");
  // Where each control stands, in dialog units: the two choices side by
  // side (the other drive's letter takes the disk size's place), the notes
  // about disks, the path with its buttons, then the buttons in a row.
  w["?BackupPrompt"].at(8, 8, 36, 10);
  w["?GLO:COMMANDSTRING"].at(46, 8, 226, 10);
  w["?L:DRIVE"].at(8, 22, 104, 54);
  w["?DriveA"].at(16, 34, 80, 11);
  w["?DriveB"].at(16, 47, 80, 11);
  w["?OtherDrive"].at(16, 60, 80, 11);
  w["?GLO:BFLFLOPPYSIZE"].at(120, 22, 152, 54);
  w["?1.4MB(HD)"].at(128, 34, 120, 11);
  w["?120MB(LS120)"].at(128, 47, 120, 11);
  w["?OTHERDRIVE"].at(120, 58, 16, 12);
  w["?NetworkNote"].at(140, 54, 132, 20);
  w["?DriveFolder"].at(8, 80, 264, 10);
  w["?DiskNote1"].at(8, 92, 264, 10);
  w["?DiskNote2"].at(8, 102, 264, 10);
  w["?GLO:PATH:Prompt"].at(8, 120, 58, 10);
  w["?GLO:PATH"].at(68, 118, 140, 12);
  w["?LookupPath"].at(210, 117, 16, 14);
  w["?(clearpath)"].at(228, 117, 44, 14);
  w["?PathExample"].at(68, 132, 140, 10);
  w["?GLO:CompressYN"].at(8, 148, 120, 11);
  w["?Start"].at(110, 166, 50, 15);
  w["?Cancel"].at(166, 166, 50, 15);
  w["?Help"].at(222, 166, 50, 15);
  return w;
}

void showForDrive(ui::Window& w, FormState& s) {
  const bool disks = s.L_DRIVE == 1 || s.L_DRIVE == 2;
  // Redraws only when the text differs, since this runs after nearly every event. It also picks up
  // a letter newly typed in OTHERDRIVE.
  if (std::string f = driveFolderText(s.L_DRIVE, s.OTHERDRIVE); f != s.folder) {
    s.folder = std::move(f);
    w.display();
  }
  w["?OTHERDRIVE"].hide(disks);
  w["?NetworkNote"].hide(disks);
  w["?GLO:BFLFLOPPYSIZE"].hide(!disks);
}

}  // namespace

void backform(Thread& t) {
  auto& CFG_ = use<CFG>(t);
  FormState s;
  const std::string drive(CFG_.DRIVE.str());
  // A stored "1" or "2" is a disk drive and anything else is taken as a letter: "D" gives L_DRIVE
  // 3 and OTHERDRIVE "D".
  s.L_DRIVE = drive == "1" ? 1 : drive == "2" ? 2 : 3;
  if (s.L_DRIVE == 3) s.OTHERDRIVE = drive;
  // Also applies when a disk drive was stored, so that choosing Other Drive later starts from C
  // and not from a blank letter.
  if (base::clip(s.OTHERDRIVE).empty()) s.OTHERDRIVE = "C";
  GLO.CompressYN = static_cast<std::uint8_t>(base::readIniInt(kIniFile, "setup", "CompressYN", GLO.CompressYN));
  GLO.DataFolder = std::filesystem::current_path().string();
  GLO.BFLFLOPPYSIZE = static_cast<std::int32_t>(base::readIniInt(kIniFile, "setup", "floppy", 1));

  ui::Window w = backformWindow(s);
  offerMappedDrives(w, s.L_DRIVE, s.OTHERDRIVE);
  s.folder = driveFolderText(s.L_DRIVE, s.OTHERDRIVE);
  // The notes are visible as built and showForDrive does not touch them, so a form opening on a
  // letter must hide them here.
  if (s.L_DRIVE == 3) {
    w["?DiskNote1"].hide();
    w["?DiskNote2"].hide();
  }
  if (!w.open()) return;
  bool started = false;
  while (auto e = w.accept()) {
    if (e.is(ui::EventKind::OpenedWindow)) {
      // A refusal is only reported; the form stays usable.
      if (const std::string why = takeOverRefusal(); !why.empty())
        ui::message(why, "Drive table", Icon::Exclamation);
    }
    // Changing the drive resets the other choices: a disk clears the path and turns compression
    // on, a letter turns it off. A tick the user set earlier is overwritten.
    if (e.newSelection("?L:DRIVE") || e.accepted("?L:DRIVE")) {
      if (s.L_DRIVE == 1 || s.L_DRIVE == 2) {
        GLO.PATH = "";
        w["?DiskNote1"].unhide();
        w["?DiskNote2"].unhide();
        GLO.CompressYN = 1;
      } else {
        w["?DiskNote1"].hide();
        w["?DiskNote2"].hide();
        GLO.CompressYN = 0;
      }
      w.display();
    } else if (e.accepted("?LookupPath")) {
      std::string folder = std::filesystem::current_path().string();
      if (ui::folderDialog("Select Folder to back up to", folder)) {
        char letter = 0;
        std::string rest;
        // "D:\CLUB" splits into letter D and path "\CLUB". Any other form of folder name has to be
        // found through the drive table, which supplies both parts.
        if (folder.size() >= 2 && folder[1] == ':') {  // already a drive text
          letter = folder[0];
          rest = folder.substr(2);
        } else if (!drives().locate(folder, letter, rest)) {
          ui::message(unknownFolderMessage(folder), "Select Folder", Icon::Exclamation);
          continue;
        }
        // The cast to unsigned char is needed because toupper is undefined for negative char
        // values.
        s.OTHERDRIVE = std::string(1, static_cast<char>(std::toupper(static_cast<unsigned char>(letter))));
        GLO.PATH = rest;
        w.display();
      }
    } else if (e.accepted("?(clearpath)")) {
      GLO.PATH = "";
      w.display();
    } else if (e.accepted("?Start")) {
      std::string path(GLO.PATH.str());
      // Checked before anything is saved, so a refused path leaves the record and the ini file as
      // they were.
      if (path.find(':') != std::string::npos) {
        ui::message("The optional path should not contain a drive letter. Please enter the drive letter using the "
                    "radio buttons above the optional path.||A typical Optional Path would be:||\\BACKUP|",
                    "Invalid Path!");
        w.select("?GLO:PATH");
        continue;
      }
      // Must come before BuildBackupFileList: BackupProcess takes its destination drive from this
      // field, in the same coding that is read back when the form opens.
      CFG_.DRIVE = s.L_DRIVE == 1 ? "1" : s.L_DRIVE == 2 ? "2" : base::clip(s.OTHERDRIVE);
      db::put(CFG_);
      // Puts a backslash at both ends: "BACKUP" becomes "\BACKUP\", and a lone "\" stays as it is.
      // An empty path stays empty, which the run takes as having no folder to create.
      if (!path.empty()) {
        if (path.back() != '\\') path += '\\';
        if (path.front() != '\\') path.insert(path.begin(), '\\');
      }
      GLO.PATH = path;
      base::writeIni(kIniFile, "setup", "path", path);
      base::writeIni(kIniFile, "setup", "CompressYN", std::to_string(GLO.CompressYN));
      // Returns only when the backup has finished or been given up; started is set either way.
      BuildBackupFileList(t);
      // The form ends at once: the disk size chosen is kept only by a form
      // closed without Start.
      started = true;
      w.close();
    } else if (e.accepted("?Cancel")) {
      ui::message(" NO FILES HAVE BEEN BACKED UP ||        Process cancelled by user.", "Backup aborted...",
                  Icon::Exclamation);
      w.close();
    } else if (e.closing()) {
      w.close();
    }
    // Closing does not leave the loop at once, so the controls are updated only while the window
    // is still open.
    if (w.isOpen()) showForDrive(w, s);
  }
  if (!started) {
    base::writeIni(kIniFile, "setup", "floppy", std::to_string(GLO.BFLFLOPPYSIZE));
  }
}

// The inner block ends the information window before BackupProcess opens its own modal window. The
// list has to be filled first, as the run works through it by index.
void BuildBackupFileList(Thread& t) {
  {
    ui::Window w("BuildBackupFileList", "Information", ui::WindowKind::Modal);
    w.prompt("?Reading", "Reading in file information. Please wait ...");
    w.open();
    base::cooperativeSleep(0);  // let the window show before the folder is read
    fillBackupFileList();
    w.close();
  }
  BackupProcess(t);
}

}  // namespace qv::zuvidu
