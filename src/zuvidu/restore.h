// The restore side of the utility: the restore form and its disk
// information, the run that reads a backup set back, the next-disk window,
// the choice of files, and the logs (backup log browse, reports and purge;
// restore log browse and report).
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/db/file.h"
#include "zuvidu/bkpformat.h"

namespace qv::fiber {
class Thread;
}

namespace qv::zuvidu {

// Registers the procedures below.
void registerRestore();

void restform(fiber::Thread& t);
// Set when a restore form ended with Start: the program ends, without going
// back to the frame's menus.
bool& restoreEndsProgram();
void diskinfo(fiber::Thread& t);
void RestProc(fiber::Thread& t);
// The next disk: 0 the restore is abandoned; 1 its second record goes on
// with the current file; 2 it is the set's end; 3 it starts the next file.
int getnext2(fiber::Thread& t, int disk, std::int32_t set);
void SyncHelp(fiber::Thread& t);
int AltUncompressStub(std::string_view file);
// 1: the restore goes on (with the files tagged in BFLSels), 0: cancelled.
int PickRestoreFiles(fiber::Thread& t);

// The backup file of disk n on the source (CFG:DRIVE, GLO:PATH): "A:\BACKUP\2.BKP".
std::string restoreDiskName(std::string_view drive, int disk);
// The source folder of CFG:DRIVE and GLO:PATH held open (its descriptor,
// -1 when the drive is not mapped or the folder cannot be held), and the
// backup file it starts with: the lowest-numbered *.BKP, so disk one is
// found whatever order it lists in.
int sourceFolder(std::string_view drive);
// The backup file of disk n in that folder (no name when the folder cannot
// be held).
SetDisk sourceDiskFile(std::string_view drive, int disk);
std::string firstBackupFile(int folder);
// The header of that first backup file, read as the disk in the drive is
// now; false after the message "No Backup File Found!".
struct BackupHeader;
bool readFirstBackupHeader(std::string_view drive, BackupHeader& h);
// The restore's last step: the staged files are swapped in place of their
// targets (all or none, also across a crash, through the record layer).
// 0 when swapped; otherwise nothing was, and the layer's last error names
// the file and what failed.
int swapStaged(const std::vector<db::SwapPair>& files);
// For tests: called with the staging folder's path once the restore holds
// it, before anything is staged (as another account could act then).
void setStageSeam(std::function<void(const std::string&)> seam);
// The temporary folder a restore stages its files in, below the working folder.
inline constexpr std::string_view kStageFolder = "BKP236X7";

}  // namespace qv::zuvidu
