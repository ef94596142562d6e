/*
 * Decides which drives and folders a backup may use and which files go into it. The drive table is
 * read on first use from the file driveTableFile names and kept in one object for the whole
 * process; parsePathSwitch, unknownFolderMessage and offerMappedDrives look letters up in it. An
 * edited table file takes effect once reloadDrives has run. fillBackupFileList scans the current
 * folder into two process-wide lists, the plain files to back up and the entries set aside with
 * their kind, and leaves the total size in GLO.FSIZES.
 */
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <iostream>

#include "common/globals.h"
#include "common/station.h"
#include "runtime/base/folderlist.h"
#include "runtime/base/infolder.h"
#include "runtime/base/ini.h"
#include "runtime/base/text.h"
#include "runtime/db/file.h"
#include "runtime/ui/desktop.h"
#include "runtime/ui/window.h"
#include "zuvidu/zuvidu.h"

namespace qv::zuvidu {

int& exitStatus() {
  static int status = 0;
  return status;
}

// Only the first five characters count, in either case, so a malformed /PATHX is still a path
// switch here and parsePathSwitch refuses it with a reason.
bool isPathSwitch(std::string_view arg) { return arg.size() >= 5 && base::equalsNoCase(arg.substr(0, 5), "/PATH"); }

bool parsePathSwitch(std::string_view arg, PathSwitch& out, std::string* why) {
  auto refuse = [&](std::string text) {
    if (why) *why = std::move(text);
    return false;
  };
  // /PATH=E:\BACKUP\ : the letter is the 7th character, the folder starts at the 9th.
  if (!isPathSwitch(arg) || arg.size() < 9 || arg[5] != '=' || arg[7] != ':')
    return refuse("/PATH must be written as /PATH=E:\\FOLDER\\");
  const char letter = static_cast<char>(std::toupper(static_cast<unsigned char>(arg[6])));
  if (letter < 'A' || letter > 'Z') return refuse("/PATH names no drive letter");
  if (drives().GetDriveTypeA(letter) == base::DriveUnmapped)
    return refuse(std::string("drive ") + letter + ": is not in the drive table of " + driveTableFile());
  std::string folder(arg.substr(8));
  if (base::charCount(folder) > 60) return refuse("the folder of /PATH is longer than 60 characters");
  if (folder.front() != '\\' || folder.back() != '\\') return refuse("the folder of /PATH must begin and end with \\");
  std::string_view rest = folder;
  while (!rest.empty()) {
    const std::size_t j = rest.find('\\');
    const std::string_view part = rest.substr(0, j);
    if (part == "." || part == ".." || part.find_first_of(":/") != std::string_view::npos)
      return refuse("the folder of /PATH must not contain \".\", \"..\", \":\" or \"/\"");
    rest = j == std::string_view::npos ? std::string_view() : rest.substr(j + 1);
  }
  out.drive = letter;
  out.folder = folder;
  return true;
}

namespace {
base::DriveTable loadTable() {
  const std::string file = driveTableFile();
  return file.empty() ? base::DriveTable() : base::DriveTable::load(file);
}
base::DriveTable& table() {
  static base::DriveTable t = loadTable();
  return t;
}
}  // namespace

const base::DriveTable& drives() { return table(); }
// Assigns into the same object, so a reference obtained earlier from drives() sees the new
// contents.
void reloadDrives() { table() = loadTable(); }

// Returns an empty name when the table file lies, by its real path, where InDataFolder holds, or
// when no real path is found; loadTable then gives an empty table.
std::string driveTableFile() {
  const std::string file = StationSettingsFile();
  if (file.empty()) return {};
  // Where the file is or would be, by the real path of the nearest folder
  // on its way that exists.
  std::filesystem::path at = std::filesystem::path(file).parent_path();
  std::filesystem::path tail = std::filesystem::path(file).filename();
  // Each folder without a real path moves from `at` to the front of `tail`. If only /a exists of
  // /a/b/c.ini, `at` ends as /a and `tail` as b/c.ini.
  while (RealPath(at.string()).empty() && at.has_relative_path()) {
    tail = at.filename() / tail;
    at = at.parent_path();
  }
  const std::string real = RealPath(at.string());
  if (real.empty() || InDataFolder((std::filesystem::path(real) / tail).string())) return {};
  return file;
}

// The search for a free letter starts at D: with D and E mapped, the line suggested begins with
// F=.
std::string unknownFolderMessage(const std::string& folder) {
  char letter = 'D';
  while (letter < 'Z' && drives().GetDriveTypeA(letter) != base::DriveUnmapped) ++letter;
  return "The folder chosen is on no drive of the drive table.||To use it, add the line|     " +
         std::string(1, letter) + "=" + folder + "|to the section [drives] of " + driveTableFile() +
         "|(A= or B= for a removable disk), then open this window again.";
}

// Choices 1 and 2 stand for A and B, 3 for the letter in `other`. A choice whose drive is no
// longer mapped falls back to C, which is not itself looked up.
void offerMappedDrives(ui::Window& w, std::int32_t& choice, std::string& other) {
  reloadDrives();
  const bool a = drives().GetDriveTypeA('A') != base::DriveUnmapped;
  const bool b = drives().GetDriveTypeA('B') != base::DriveUnmapped;
  w["?DriveA"].enable(a);
  w["?DriveB"].enable(b);
  if ((choice == 1 && !a) || (choice == 2 && !b)) {
    choice = 3;
    other = "C";
  }
}

std::string buildDestination(std::string_view drive) {
  const std::string letter = drive == "1" ? "A" : drive == "2" ? "B" : std::string(base::clip(drive));
  const std::string path(GLO.PATH.str());
  return letter + ":" + (path.empty() ? "\\" : path);
}

ui::Button runMessage(std::string_view text, std::string_view caption, ui::Icon icon, int buttons,
                      ui::Button defaultButton) {
  return ui::message(text, caption, icon, buttons, defaultButton);
}

void sayOnStandardError(const ui::Question& q) {
  std::string t = q.text;
  std::replace(t.begin(), t.end(), '|', ' ');
  std::cerr << "zuvidu: " << q.caption << (q.caption.empty() ? "" : ": ") << t << std::endl;
}

// ---- the list of files to back up --------------------------------------------

std::vector<BackupFile>& BackupFileList() {
  static std::vector<BackupFile> list;
  return list;
}

std::vector<LeftOutFile>& LeftOutFiles() {
  static std::vector<LeftOutFile> list;
  return list;
}

namespace {

// An empty result means a plain file. A link is recognised only if the mode came from a stat that
// does not follow links.
std::string kindOf(mode_t mode) {
  if (S_ISREG(mode)) return {};
  if (S_ISLNK(mode)) return "a link";
  if (S_ISFIFO(mode)) return "a named pipe";
  if (S_ISDIR(mode)) return "a folder";
  if (S_ISCHR(mode) || S_ISBLK(mode)) return "a device";
  if (S_ISSOCK(mode)) return "a socket";
  return "not a plain file";
}

// The program's own files never go into a backup.
bool ownFile(const std::string& n) {
  // `n` must already be in upper case, since only the table's names are raised before comparing.
  for (const char* o : {"cfg.tps", "bflog.tps", "zlib.dll", "bflsels.tps", "RestLog.tps"})
    if (n == base::upper(o)) return true;
  return n.size() > 4 && (n.ends_with(".EXE") || n.ends_with(".DLL"));
}

}  // namespace

// Empty both for a plain file and for one that cannot be looked up, so it does not prove that the
// file exists.
std::string notPlainFile(const std::string& name) {
  struct stat st;
  if (::fstatat(AT_FDCWD, db::findInFolder(name).c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) return {};
  return kindOf(st.st_mode);
}

void fillBackupFileList() {
  auto& list = BackupFileList();
  auto& left = LeftOutFiles();
  list.clear();
  left.clear();
  GLO.FSIZES = 0;
  // Every entry looked at as it is, never through a link: only a plain
  // file goes into the set.
  std::vector<std::pair<std::string, struct stat>> entries;
  const base::OpenFolder here(".");
  for (const std::string& n : here.list()) {
    struct stat st;
    if (here.stat(n, st) != 0) continue;
    entries.emplace_back(n, st);
  }
  // Sorting makes the result independent of the folder's own order, also when two names differ
  // only in case and just the first can be listed.
  std::sort(entries.begin(), entries.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  for (const char* mask : {"*.tps", "*.csv", "*.txt"}) {
    for (const auto& [name, st] : entries) {
      if (!base::matchesMask(name, mask)) continue;
      const std::string upper = base::upper(name);
      if (ownFile(upper)) continue;
      if (const std::string kind = kindOf(st.st_mode); !kind.empty()) {
        left.push_back({upper, kind});
        continue;
      }
      // An empty file is passed over without an entry in the left-out list.
      if (st.st_size == 0) continue;
      BackupFile f;
      f.FNAME = upper;
      base::fileStamp(st.st_mtime, f.FDATE, f.FTIME);
      // Held at INT32_MAX, because a plain cast of a 3,000,000,000-byte size would turn negative.
      f.FSIZE = static_cast<std::int32_t>(std::min<std::uint64_t>(static_cast<std::uint64_t>(st.st_size), INT32_MAX));
      f.COMPRESS = GLO.CompressYN == 1 && f.FSIZE > GLO.CompressThreshold ? 1 : 0;
      // In name order; a name listed by an earlier mask is not listed twice.
      auto at = std::lower_bound(list.begin(), list.end(), f.FNAME,
                                 [](const BackupFile& a, const std::string& n) { return a.FNAME < n; });
      // Also drops a second name that becomes the same in upper case. It must come before the
      // total is raised, or that file's size would be counted.
      if (at != list.end() && at->FNAME == f.FNAME) continue;
      // The total stops at the largest the field holds: files of 2 GB each would overflow it.
      GLO.FSIZES =
          static_cast<std::int32_t>(std::min<std::int64_t>(static_cast<std::int64_t>(GLO.FSIZES) + f.FSIZE, INT32_MAX));
      list.insert(at, std::move(f));
    }
  }
}

}  // namespace qv::zuvidu
