#include "runtime/base/filemode.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "runtime/base/infolder.h"

namespace qv::base {

namespace {

std::string folderOf(std::string_view path) {
  std::string p(path);
  while (p.size() > 1 && p.back() == '/') p.pop_back();
  const auto slash = p.rfind('/');
  return slash == std::string::npos ? "." : slash == 0 ? "/" : p.substr(0, slash);
}

// The entry at path, looked at in its folder opened as every folder is
// (infolder.h), no link followed; the folder's own error when it cannot be
// opened.
int entryAt(std::string_view path, struct stat& st) {
  std::string p(path);
  while (p.size() > 1 && p.back() == '/') p.pop_back();
  return OpenFolder(folderOf(p)).stat(lastPart(p), st);
}

// Whether the folder of `path` is shared with a group: it lets the group
// write, or hands new entries its group (set-group-id).
bool sharedWithGroup(const struct stat& folder) { return (folder.st_mode & (S_IWGRP | S_ISGID)) != 0; }
bool sharedWithGroup(std::string_view path) {
  const OpenFolder folder(folderOf(path));
  struct stat st;
  return folder.ok() && ::fstat(folder.fd(), &st) == 0 && sharedWithGroup(st);
}
bool sharedWithGroup(int dir) {
  struct stat st;
  return ::fstatat(dir, "", &st, AT_EMPTY_PATH) == 0 && sharedWithGroup(st);
}

// A new file's bits by its folder, no wider than the plain file it replaces
// (rc: that file's stat result).
unsigned narrowedBy(bool shared, int rc, const struct stat& old) {
  unsigned mode = shared ? 0660 : 0600;
  if (rc == 0 && S_ISREG(old.st_mode)) mode &= old.st_mode;
  return mode;
}

int apply(const struct stat& st, int rc, unsigned mode, auto&& chmod) {
  if (rc != 0) return errno;
  mode &= 0777;
  if ((st.st_mode & 0777) == mode || st.st_uid != ::geteuid()) return 0;
  // A folder keeps its set-group-id: its new entries stay the group's.
  if (S_ISDIR(st.st_mode)) mode |= st.st_mode & S_ISGID;
  return chmod(mode) == 0 ? 0 : errno;
}

}  // namespace

unsigned newFileMode(std::string_view path) {
  struct stat st;
  const int rc = entryAt(path, st);
  return narrowedBy(sharedWithGroup(path), rc, st);
}

unsigned newFileMode(int dir, std::string_view leaf) {
  struct stat st;
  const int rc = ::fstatat(dir, std::string(leaf).c_str(), &st, AT_SYMLINK_NOFOLLOW);
  return narrowedBy(sharedWithGroup(dir), rc, st);
}

unsigned replacingFileMode(int dir, std::string_view leaf) {
  struct stat st;
  if (::fstatat(dir, std::string(leaf).c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(st.st_mode))
    return st.st_mode & 0777;
  return newFileMode(dir, leaf);
}

unsigned newFolderMode(int dir) { return sharedWithGroup(dir) ? 0770 : 0700; }

unsigned replacingFileMode(std::string_view path) {
  struct stat st;
  if (entryAt(path, st) == 0 && S_ISREG(st.st_mode)) return st.st_mode & 0777;
  return newFileMode(path);
}

unsigned newFolderMode(std::string_view path) { return sharedWithGroup(path) ? 0770 : 0700; }

int setFileMode(int fd, unsigned mode) {
  struct stat st;
  const int rc = ::fstat(fd, &st);
  return apply(st, rc, mode, [fd](unsigned m) { return ::fchmod(fd, m); });
}

int setFileMode(std::string_view path, unsigned mode) {
  const std::string p(path);
  struct stat st;
  const int rc = ::stat(p.c_str(), &st);
  return apply(st, rc, mode, [&p](unsigned m) { return ::chmod(p.c_str(), m); });
}

}  // namespace qv::base
