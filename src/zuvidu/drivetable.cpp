// The drive table's place: the station user's settings file, filled once.
#include <pwd.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "runtime/base/freshfile.h"
#include "runtime/base/ini.h"
#include "runtime/base/plainread.h"
#include "runtime/base/text.h"
#include "zuvidu/zuvidu.h"

namespace qv::zuvidu {

namespace {

constexpr std::size_t kSettingsCap = 1 << 20;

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

bool holdsDrivesSection(const std::string& text) {
  std::size_t at = 0;
  while (at < text.size()) {
    std::size_t end = text.find('\n', at);
    if (end == std::string::npos) end = text.size();
    std::string_view line = std::string_view(text).substr(at, end - at);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);  // a line ended CR LF
    line = base::clip(base::leftTrim(line));
    if (base::equalsNoCase(line, "[drives]")) return true;
    at = end + 1;
  }
  return false;
}

bool hasDrivesSection(const std::string& file) {
  std::string text;
  return !base::readPlainFile(file, kSettingsCap, text) && holdsDrivesSection(text);
}

// Why the older table was not taken over at this start ("" when it was, or
// there was none to take), for the backup form to say once.
std::string& notTaken() {
  static std::string why;
  return why;
}

// The bytes of the data folder's zuvidu.ini when only the user could have
// written it (base::Writers::ThisAccountAlone): in a folder other accounts
// of the club can write, one of them could have rewritten the user's own
// file, renamed another of the user's files to the name or hard-linked one
// there, and the table it holds would choose where backups write and what
// a restore brings in. Such a file, a link, or anything but a plain file
// is not taken.
bool ownOldSettings(std::string& bytes) {
  const base::FileError e =
      base::readPlainFile(kIniFile, kSettingsCap, bytes, nullptr, base::Writers::ThisAccountAlone);
  if (!e) return true;
  bytes.clear();
  // Said only where there was a table to take.
  if (e.systemCode == EPERM && hasDrivesSection(std::string(kIniFile))) notTaken() = e.systemText;
  return false;
}

// The lines of the older table, read from a copy beside the station's
// file (never from the shared file again after it was checked).
std::vector<std::string> takenOverTable(const std::string& station) {
  std::vector<std::string> lines;
  std::string bytes;
  if (!ownOldSettings(bytes)) return lines;
  base::FreshFile copy;
  if (base::makeFresh(station, ".taking", 0600, copy)) return lines;
  const bool written = ::write(copy.fd(), bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size());
  const std::string copied = copy.path();
  copy.close();
  if (written) {
    const base::IniSection old(copied, "drives");
    for (char c = 'A'; c <= 'Z'; ++c) {
      const std::string key(1, c);
      const std::string folder = old.get(key);
      if (folder.empty()) continue;
      lines.push_back(key + "=" + folder);
      for (const char* more : {".Removable", ".Capacity"})
        if (const std::string v = old.get(key + more); !v.empty()) lines.push_back(key + more + "=" + v);
    }
  }
  ::unlink(copied.c_str());
  if (!lines.empty()) {
    const std::string from = std::filesystem::absolute(base::resolveName(kIniFile)).lexically_normal().string();
    lines.insert(lines.begin(), "; The drive table, taken over from " + from + ".");
  }
  return lines;
}

std::vector<std::string> firstTable() {
  const std::string home = homeFolder();
  if (home.empty()) return {};  // nothing sound to map C: to: the table stays for the user to write
  return {"; The drive table: each drive letter the backup utility offers is a folder of",
          "; this computer. \"Other Drive\" C: is your home folder; a path such as \\BACKUP\\",
          "; in the backup form is a folder below it.",
          "; Drives A: and B: are for removable disks (a USB stick or disk) and stay",
          "; unavailable until they are mapped. To map one, name the folder the disk is",
          "; mounted on (lsblk -o NAME,MOUNTPOINT shows it), for example:",
          ";   A=/media/" + userName() + "/USBSTICK",
          ";   A.Removable=1",
          "; Any other letter from D to Z may name a folder the same way. The table is",
          "; read again each time the backup or restore form opens.",
          "C=" + home};
}

}  // namespace

void settleDriveTable() {
  const std::string file = driveTableFile();
  if (file.empty() || hasDrivesSection(file)) {
    reloadDrives();
    return;
  }
  std::error_code ec;
  std::filesystem::create_directories(std::filesystem::path(file).parent_path(), ec);
  notTaken().clear();
  std::vector<std::string> body = takenOverTable(file);
  if (body.empty()) body = firstTable();
  if (!body.empty()) base::addIniSection(file, "drives", body);
  reloadDrives();
}

std::string takeOverRefusal() {
  std::string why = std::exchange(notTaken(), std::string());
  if (why.empty()) return why;
  return "The drive table of an older version was not taken over: " + why +
         ".||Drive C: is your home folder. To map another drive, add a line such as|     E=/media/" + userName() +
         "/BACKUP|to the section [drives] of " + driveTableFile() + "|(A= or B= with A.Removable=1 for a removable disk), then open this window again.";
}

std::string driveFolderText(std::int32_t choice, const std::string& other) {
  const char letter = choice == 1 ? 'A' : choice == 2 ? 'B' : other.empty() ? ' ' : other[0];
  const std::string folder = drives().drive(letter).folder;
  if (letter == ' ') return {};
  return std::string(1, letter) + ": " + (folder.empty() ? "is not in the drive table" : "stands for " + folder);
}

}  // namespace qv::zuvidu
