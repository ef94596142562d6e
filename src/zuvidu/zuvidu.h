// The backup and restore utility: its procedures, settings and the pieces
// its procedures share.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/base/bytefile.h"
#include "runtime/base/date.h"
#include "runtime/base/drives.h"
#include "runtime/ui/dialogs.h"

namespace qv::fiber {
class Thread;
}
namespace qv::ui {
class Window;
struct Question;
}

namespace qv::zuvidu {

// Settings files of the working folder.
inline constexpr std::string_view kIniFile = "zuvidu.ini";  // section "setup"
inline constexpr std::string_view kPlacementFile = ".\\bup.ini";
inline constexpr std::string_view kTitle = "Quorvale - Backup & Restore Utility - V4.5";
// The backup identity of this build (10 characters), carried in every
// backup header so that a restore can tell a foreign set.
inline constexpr std::string_view kBackupIdentity = "QVBKP-0450";
inline constexpr int kFocusColour = 11795963;

// Registers the utility's procedures and the program "zuvidu".
void registerZuvidu();
// The program: start-up with the command line's arguments, then the frame.
void zuviduProgram(fiber::Thread& t, const std::vector<std::string>& args);

// What the process ends with: 0, or 1 when an unattended run did not
// complete its set.
int& exitStatus();

// A text of the command line's /PATH switch: the drive letter and the
// folder, or false with the reason when it cannot be used.
struct PathSwitch {
  char drive = 0;
  std::string folder;  // "\BACKUP\" or "\"
};
bool parsePathSwitch(std::string_view arg, PathSwitch& out, std::string* why);
bool isPathSwitch(std::string_view arg);

// The drive table: the station user's own setting, section [drives] of the
// station's settings file (driveTableFile()), never a file of the shared
// data folder, where another account could choose where a backup writes
// and what it erases, or what a restore brings in.
const base::DriveTable& drives();
void reloadDrives();
// The station's settings file that holds the table; "" when there is none
// outside the data folder.
std::string driveTableFile();
// A start with no drive table in the station's file takes over the table
// of an older zuvidu.ini of the data folder, when only the user could have
// written it (base::Writers::ThisAccountAlone: the user's own plain file
// with one name, which nobody else can write, in a folder nobody else can
// write); else it
// writes one that works: drive C: is the user's home folder, A: and B:
// stay unmapped, and comments in the file say how to map a removable
// disk's mount folder to A: or B:. Once the station's file has the
// section, it is left alone.
void settleDriveTable();
// Once after a start that found an older table it could not take over:
// why, and how to map a drive instead (the backup form says it); else "".
std::string takeOverRefusal();
// "E:  stands for /srv/backups" for the backup and restore forms: the
// folder the chosen letter stands for.
std::string driveFolderText(std::int32_t choice, const std::string& other);
// What to tell the user when a folder chosen lies on no drive: the settings
// file and the line that maps it.
std::string unknownFolderMessage(const std::string& folder);
// The drive choice of the backup and restore forms: drives A: and B: are
// offered only when the table maps them; a choice of an unmapped one (the
// first start's) becomes "Other Drive" C:.
void offerMappedDrives(ui::Window& w, std::int32_t& choice, std::string& other);

// ---- the list of files to back up ----------------------------------------------

struct BackupFile {
  std::string FNAME;     // upper case, no folder
  base::Date FDATE = 0;
  base::Time FTIME = 0;
  std::int32_t FSIZE = 0;
  std::uint8_t COMPRESS = 0;
};
std::vector<BackupFile>& BackupFileList();
// What the backup leaves out: names of the working folder it would take
// that are not plain files (a link is never followed into the set, a pipe
// never waited on), with what each is ("a link").
struct LeftOutFile {
  std::string FNAME;  // upper case
  std::string kind;
};
std::vector<LeftOutFile>& LeftOutFiles();
// Fills both lists from the working folder and GLO:FSIZES (no window).
void fillBackupFileList();
// What `name` of the working folder is when it is not a plain file ("a
// link", "a named pipe" ...), looked at without following a link; "" for
// a plain file.
std::string notPlainFile(const std::string& name);

// ---- procedures ----------------------------------------------------------------

void Main(fiber::Thread& t);
void backform(fiber::Thread& t);
void BuildBackupFileList(fiber::Thread& t);
void BackupProcess(fiber::Thread& t);
double getnext(fiber::Thread& t, int disk, base::ByteFile& out);
void EraseBackupFiles(int unused = 0);
// Removes backup files of the destination folder held for the run, by name.
void RemoveListedFiles(const std::vector<std::string>& leaves);
double DriveFreeSpace(std::string_view path);
int AltCompressStub(std::string_view file);
void Win_InformUser(fiber::Thread& t);
void about(fiber::Thread& t);

// The destination folder as a text ("A:\", "E:\BACKUP\") from CFG:DRIVE and GLO:PATH.
std::string buildDestination(std::string_view drive);

// Messages of a run (an unattended run says them on standard error,
// through sayOnStandardError, and shows no box).
ui::Button runMessage(std::string_view text, std::string_view caption = {}, ui::Icon icon = ui::Icon::None,
                      int buttons = ui::Ok, ui::Button defaultButton = ui::None);
void sayOnStandardError(const ui::Question& q);

}  // namespace qv::zuvidu
