#include <pwd.h>
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <iostream>

#include "common/globals.h"
#include "runtime/base/folderlist.h"
#include "runtime/base/ini.h"
#include "runtime/base/text.h"
#include "runtime/ui/desktop.h"
#include "runtime/ui/window.h"
#include "zuvidu/zuvidu.h"

namespace qv::zuvidu {

int& exitStatus() {
  static int status = 0;
  return status;
}

bool isPathSwitch(std::string_view arg) {
  return arg.size() >= 5 && base::equalsNoCase(arg.substr(0, 5), "/PATH");
}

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
    return refuse(std::string("drive ") + letter + ": is not in the drive table of zuvidu.ini");
  std::string folder(arg.substr(8));
  if (base::charCount(folder) > 60) return refuse("the folder of /PATH is longer than 60 characters");
  if (folder.front() != '\\' || folder.back() != '\\')
    return refuse("the folder of /PATH must begin and end with \\");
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
base::DriveTable& table() {
  static base::DriveTable t = base::DriveTable::load(kIniFile);
  return t;
}
}  // namespace

const base::DriveTable& drives() { return table(); }
void reloadDrives() { table() = base::DriveTable::load(kIniFile); }

namespace {

// The user's login name, as the desktop names the folder it mounts disks in.
std::string userName() {
  if (const passwd* pw = ::getpwuid(::getuid()); pw && pw->pw_name) return pw->pw_name;
  if (const char* u = std::getenv("USER"); u && *u) return u;
  return "USER";
}

std::string homeFolder() {
  if (const char* h = std::getenv("HOME"); h && *h) return h;
  if (const passwd* pw = ::getpwuid(::getuid()); pw && pw->pw_dir) return pw->pw_dir;
  return {};
}

std::string iniPath() { return std::filesystem::absolute(base::resolveName(kIniFile)).lexically_normal().string(); }

}  // namespace

void writeFirstDriveTable() {
  const std::string home = homeFolder();
  if (home.empty()) return;  // nothing sound to map C: to: the table stays for the user to write
  base::addIniSection(kIniFile, "drives",
                      {"; The drive table: each drive letter the backup utility offers is a folder of",
                       "; this computer. \"Other Drive\" C: is your home folder; a path such as \\BACKUP\\",
                       "; in the backup form is a folder below it.",
                       "; Drives A: and B: are for removable disks (a USB stick or disk) and stay",
                       "; unavailable until they are mapped. To map one, name the folder the disk is",
                       "; mounted on (lsblk -o NAME,MOUNTPOINT shows it), for example:",
                       ";   A=/media/" + userName() + "/USBSTICK",
                       ";   A.Removable=1",
                       "; Any other letter from D to Z may name a folder the same way. The table is",
                       "; read again each time the backup or restore form opens.",
                       "C=" + home});
  reloadDrives();
}

std::string unknownFolderMessage(const std::string& folder) {
  char letter = 'D';
  while (letter < 'Z' && drives().GetDriveTypeA(letter) != base::DriveUnmapped) ++letter;
  return "The folder chosen is on no drive of the drive table.||To use it, add the line|     " +
         std::string(1, letter) + "=" + folder + "|to the section [drives] of " + iniPath() +
         "|(A= or B= for a removable disk), then open this window again.";
}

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

std::string hostFolder(std::string_view destination) {
  std::string host;
  return drives().resolve(destination, host) ? host : std::string();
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

void fillBackupFileList() {
  auto& list = BackupFileList();
  list.clear();
  GLO.FSIZES = 0;
  for (const char* mask : {"*.tps", "*.csv", "*.txt"}) {
    for (const auto& e : base::listFolder(".", mask)) {
      if (e.size == 0) continue;
      BackupFile f;
      f.FNAME = base::upper(e.name);
      f.FDATE = e.date;
      f.FTIME = e.time;
      f.FSIZE = static_cast<std::int32_t>(std::min<std::uint64_t>(e.size, INT32_MAX));
      f.COMPRESS = GLO.CompressYN == 1 && f.FSIZE > GLO.CompressThreshold ? 1 : 0;
      // In name order; a name listed by an earlier mask is not listed twice.
      auto at = std::lower_bound(list.begin(), list.end(), f.FNAME,
                                 [](const BackupFile& a, const std::string& n) { return a.FNAME < n; });
      if (at != list.end() && at->FNAME == f.FNAME) continue;
      GLO.FSIZES += f.FSIZE;
      list.insert(at, std::move(f));
    }
  }
  // The program's own files never go into a backup.
  auto own = [](const std::string& n) {
    for (const char* o : {"cfg.tps", "bflog.tps", "zlib.dll", "bflsels.tps", "RestLog.tps"})
      if (n == base::upper(o)) return true;
    return n.size() > 4 && (n.ends_with(".EXE") || n.ends_with(".DLL"));
  };
  for (auto it = list.begin(); it != list.end();) {
    if (own(it->FNAME)) {
      GLO.FSIZES -= it->FSIZE;
      it = list.erase(it);
    } else {
      ++it;
    }
  }
}

}  // namespace qv::zuvidu
