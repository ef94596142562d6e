// The drive table's place: the station user's settings file, filled once.
#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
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

bool hasDrivesSection(const std::string& file) {
  std::string text;
  if (base::readPlainFile(file, kSettingsCap, text)) return false;
  std::size_t at = 0;
  while (at < text.size()) {
    std::size_t end = text.find('\n', at);
    if (end == std::string::npos) end = text.size();
    const std::string_view line = base::clip(base::leftTrim(std::string_view(text).substr(at, end - at)));
    if (base::equalsNoCase(line, "[drives]")) return true;
    at = end + 1;
  }
  return false;
}

// The bytes of the data folder's zuvidu.ini when it is the user's own: a
// plain file owned by the running user, reached without following a link.
// Another account's file, or a link to one, is never taken for the user's.
bool ownOldSettings(std::string& bytes) {
  const std::string path = base::resolveName(kIniFile);
  const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat st;
  bool own = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == ::getuid() &&
             static_cast<std::uint64_t>(st.st_size) <= kSettingsCap;
  char buf[65536];
  while (own) {
    const ssize_t n = ::read(fd, buf, sizeof buf);
    if (n == 0) break;
    if (n < 0 || bytes.size() + std::size_t(n) > kSettingsCap) own = false;
    if (own) bytes.append(buf, std::size_t(n));
  }
  ::close(fd);
  return own;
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
  std::vector<std::string> body = takenOverTable(file);
  if (body.empty()) body = firstTable();
  if (!body.empty()) base::addIniSection(file, "drives", body);
  reloadDrives();
}

std::string driveFolderText(std::int32_t choice, const std::string& other) {
  const char letter = choice == 1 ? 'A' : choice == 2 ? 'B' : other.empty() ? ' ' : other[0];
  const std::string folder = drives().drive(letter).folder;
  if (letter == ' ') return {};
  return std::string(1, letter) + ": " + (folder.empty() ? "is not in the drive table" : "stands for " + folder);
}

}  // namespace qv::zuvidu
