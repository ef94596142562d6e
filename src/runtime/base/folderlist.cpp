/*
 * Answers questions about folders by going to the file system on each call; no state is kept
 * between calls. Names given as text first pass through one helper that settles letter case and
 * the empty name. Both listing functions only open a directory stream, then hand it to a shared
 * routine that filters by mask and kind, stamps, closes and sorts. Failures come back as a
 * FileError, or as -1, 0 or false where a plain value is returned.
 */
#include "runtime/base/folderlist.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <ctime>

#include "runtime/base/filemode.h"

namespace qv::base {

namespace {

// The cast keeps bytes above 127 from reaching toupper as negative values, which is undefined.
char fold(char c) { return static_cast<char>(std::toupper(static_cast<unsigned char>(c))); }

bool match(std::string_view n, std::string_view m) {
  // Iterative wildcard match with one back-track point for the last '*'.
  std::size_t i = 0, j = 0, star = std::string_view::npos, mark = 0;
  while (i < n.size()) {
    if (j < m.size() && (m[j] == '?' || fold(m[j]) == fold(n[i]))) {
      ++i, ++j;
    } else if (j < m.size() && m[j] == '*') {
      star = j++;
      mark = i;
    } else if (star != std::string_view::npos) {
      // The last '*' takes in one more character and the rest of the mask is tried again. For
      // "aab" against "*ab", the second 'a' fails against 'b', so i goes back to 1 and "ab" then
      // matches.
      j = star + 1;
      i = ++mark;
    } else {
      return false;
    }
  }
  while (j < m.size() && m[j] == '*') ++j;
  return j == m.size();
}

// An empty name becomes "." because the system calls refuse an empty path.
std::string hostPath(std::string_view name) { return resolveName(name.empty() ? std::string_view(".") : name); }

}  // namespace

bool matchesMask(std::string_view name, std::string_view mask) {
  if (mask == "*.*" || mask == "*") return true;
  return match(name, mask);
}

void fileStamp(long long secs, Date& date, Time& time) {
  std::time_t t = static_cast<std::time_t>(secs);
  std::tm tm{};
  localtime_r(&t, &tm);
  // tm counts months from 0 and years from 1900: March 2024 arrives as 2 and 124.
  date = makeDate(tm.tm_mon + 1, tm.tm_mday, tm.tm_year + 1900);
  time = makeTime(tm.tm_hour, tm.tm_min, tm.tm_sec);
}

namespace {

// The entries of the folder `d` reads; `statFlags` says whether a link is
// looked through (0) or left out as neither file nor folder.
std::vector<FolderEntry> listEntries(DIR* d, std::string_view mask, bool files, bool folders, int statFlags) {
  std::vector<FolderEntry> out;
  while (const dirent* e = ::readdir(d)) {
    const std::string_view n = e->d_name;
    if (n == "." || n == ".." || !matchesMask(n, mask)) continue;
    struct stat st;
    // An entry removed since it was read is skipped, as is a dangling link when links are
    // followed.
    if (::fstatat(::dirfd(d), e->d_name, &st, statFlags) != 0) continue;
    const bool isDir = S_ISDIR(st.st_mode);
    if (isDir ? !folders : (!files || !S_ISREG(st.st_mode))) continue;
    FolderEntry f;
    f.name = std::string(n);
    f.isFolder = isDir;
    f.size = isDir ? 0 : static_cast<std::uint64_t>(st.st_size);
    fileStamp(st.st_mtime, f.date, f.time);
    out.push_back(std::move(f));
  }
  ::closedir(d);
  // readdir promises no order; by bytes, "B" comes before "a".
  std::sort(out.begin(), out.end(), [](const FolderEntry& a, const FolderEntry& b) { return a.name < b.name; });
  return out;
}

}  // namespace

std::vector<FolderEntry> listFolder(std::string_view folder, std::string_view mask, bool files, bool folders,
                                    FileError* err) {
  const std::string dir = hostPath(folder);
  DIR* d = ::opendir(dir.c_str());
  if (!d) {
    if (err) *err = FileError::fromErrno(errno);
    return {};
  }
  if (err) *err = {};
  return listEntries(d, mask, files, folders, 0);
}

std::vector<FolderEntry> listFolder(int folder, std::string_view mask, bool files, bool folders, FileError* err) {
  // A descriptor of its own: the caller's stays where it was.
  const int fd = ::openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  // On success the stream owns fd and closedir closes it; only a failure leaves it to be closed
  // here.
  DIR* d = fd < 0 ? nullptr : ::fdopendir(fd);
  if (!d) {
    if (err) *err = FileError::fromErrno(errno);
    if (fd >= 0) ::close(fd);
    return {};
  }
  if (err) *err = {};
  return listEntries(d, mask, files, folders, AT_SYMLINK_NOFOLLOW);
}

FileError makeFolder(std::string_view folder) {
  std::string p = hostPath(folder);
  while (p.size() > 1 && p.back() == '/') p.pop_back();
  const unsigned access = newFolderMode(p);
  // A missing parent is reported as code 3, not 2.
  if (::mkdir(p.c_str(), access) != 0) return FileError::fromErrno(errno, true);
  setFileMode(p, access);
  return {};
}

bool folderExists(std::string_view folder) {
  struct stat st;
  return ::stat(hostPath(folder).c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

long long freeSpace(std::string_view path) {
  struct statvfs v;
  if (::statvfs(hostPath(path).c_str(), &v) != 0) return -1;
  return static_cast<long long>(v.f_bavail) * static_cast<long long>(v.f_frsize);
}

long long folderBytes(std::string_view folder) {
  long long total = 0;
  const std::string dir = hostPath(folder);
  DIR* d = ::opendir(dir.c_str());
  if (!d) return 0;
  while (const dirent* e = ::readdir(d)) {
    const std::string_view n = e->d_name;
    if (n == "." || n == "..") continue;
    const std::string p = dir + "/" + std::string(n);
    struct stat st;
    if (::lstat(p.c_str(), &st) != 0) continue;
    // lstat does not follow links, so a link back to a parent folder cannot make this recursion
    // endless.
    if (S_ISDIR(st.st_mode)) total += folderBytes(p);
    else if (S_ISREG(st.st_mode)) total += st.st_size;
  }
  ::closedir(d);
  return total;
}

bool folderWritable(std::string_view folder) {
  // mkstemp writes the name it chose over the X's in p, which unlink then uses.
  std::string p = hostPath(folder) + "/.probe-XXXXXX";
  const int fd = ::mkstemp(p.data());
  if (fd < 0) return false;
  ::close(fd);
  ::unlink(p.c_str());
  return true;
}

}  // namespace qv::base
