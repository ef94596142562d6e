#include "runtime/base/folder.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

#include "runtime/base/filemode.h"
#include "runtime/base/freshfile.h"
#include "runtime/base/infolder.h"
#include "runtime/base/text.h"

namespace qv::base {

namespace {

const char* textOf(int code) {
  switch (code) {
    case 2: return "File Not Found";
    case 3: return "Path Not Found";
    case 4: return "Too Many Open Files";
    case 5: return "Access Denied";
    case 32: return "File Is Already Locked";
    case 33: return "Record Not Available";
    default: return "File System Error";
  }
}


bool exists(const std::string& path) {
  struct stat st;
  return ::lstat(path.c_str(), &st) == 0;
}

// The entry of folder `dir` matching `part` without regard to case.
// The folder is listed only when reached with no link on the way
// (infolder.h): a link another account put there is never looked into.
std::string findEntry(const std::string& dir, std::string_view part) {
  const int fd = openIn(dir.empty() ? "." : dir, O_RDONLY | O_DIRECTORY);
  DIR* d = fd < 0 ? nullptr : ::fdopendir(fd);
  if (!d) {
    if (fd >= 0) ::close(fd);
    return std::string(part);
  }
  std::string best;
  bool found = false;
  while (const dirent* e = ::readdir(d)) {
    const std::string_view n = e->d_name;
    if (!equalsNoCase(n, part)) continue;
    if (!found || n < best) best = std::string(n);
    found = true;
  }
  ::closedir(d);
  return found ? best : std::string(part);
}

class Fd {
 public:
  explicit Fd(int fd = -1) : fd_(fd) {}
  ~Fd() {
    if (fd_ >= 0) ::close(fd_);
  }
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  int get() const { return fd_; }
  int release() {
    const int f = fd_;
    fd_ = -1;
    return f;
  }

 private:
  int fd_;
};

}  // namespace

FileError FileError::make(int code) {
  FileError e;
  e.code = code;
  e.text = textOf(code);
  return e;
}

FileError FileError::fromErrno(int err, bool creating) {
  int code = 90;
  switch (err) {
    case 0: return {};
    case ENOENT: code = creating ? 3 : 2; break;
    case ENOTDIR: code = 3; break;
    case EMFILE:
    case ENFILE: code = 4; break;
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR: code = 5; break;
    default: break;
  }
  FileError e = make(code);
  e.systemCode = err;
  e.systemText = std::strerror(err);
  return e;
}

std::string FileError::describe() const {
  if (code == 90) return systemText + " (" + std::to_string(systemCode) + ")";
  return text + " (" + std::to_string(code) + ")";
}

std::string resolveName(std::string_view name) {
  std::string path(name);
  for (char& c : path)
    if (c == '\\') c = '/';
  if (path.empty() || exists(path)) return path;
  // Mostly the folder stands as named and only its last entry is missing
  // or named in another case: one look in that folder, not one at each
  // folder on the way.
  if (const std::size_t slash = path.rfind('/'); slash != std::string::npos && slash > 0) {
    const std::string dir = path.substr(0, slash + 1);
    const std::string_view last = std::string_view(path).substr(slash + 1);
    if (!last.empty() && last != "." && last != ".." && exists(dir)) return dir + findEntry(dir, last);
  }

  std::string out;
  std::size_t i = 0;
  if (path[0] == '/') {
    out = "/";
    i = 1;
  }
  bool resolving = true;  // once a part is missing, the rest cannot exist
  while (i <= path.size()) {
    std::size_t j = path.find('/', i);
    if (j == std::string::npos) j = path.size();
    const std::string_view part = std::string_view(path).substr(i, j - i);
    std::string piece(part);
    if (resolving && !part.empty() && part != "." && part != "..") {
      const std::string dir = out;
      if (!exists(out + piece)) {
        piece = findEntry(dir, part);
        resolving = exists(out + piece);
      }
    }
    out += piece;
    if (j < path.size()) out += '/';
    i = j + 1;
  }
  return out;
}

bool fileExists(std::string_view name) { return exists(resolveName(name)); }

FileError copyFile(std::string_view from, std::string_view to) {
  const std::string src = resolveName(from);
  Fd in(openIn(src, O_RDONLY));
  if (in.get() < 0) return FileError::fromErrno(errno);
  return copyFile(in.get(), to);
}

FileError copyFile(int from, std::string_view to) {
  const std::string dst = resolveName(to);
  struct stat st;
  if (::fstat(from, &st) != 0) return FileError::fromErrno(errno);
  if (S_ISDIR(st.st_mode)) return FileError::fromErrno(EISDIR);

  // Into a new file beside the target, then over it in one step, so that a
  // failed copy (a full disk) leaves the old target whole.
  // The copy's mode is its source's. Under a name nobody foresees: a link
  // planted beside the target is never written through.
  FreshFile tmpFile;
  if (auto e = makeFresh(dst, ".qvcopy", st.st_mode & 0777, tmpFile)) return e;
  Fd out(tmpFile.release());
  std::vector<char> buf(1 << 16);
  int err = 0;
  // From the start whatever the descriptor's place: the caller may hold it
  // for more than this copy.
  for (off_t at = 0;;) {
    const ssize_t n = ::pread(from, buf.data(), buf.size(), at);
    if (n == 0) break;
    if (n < 0) {
      if (errno == EINTR) continue;
      err = errno;
      break;
    }
    at += n;
    for (ssize_t done = 0; done < n && err == 0;) {
      const ssize_t w = ::write(out.get(), buf.data() + done, static_cast<std::size_t>(n - done));
      if (w < 0) {
        if (errno != EINTR) err = errno;
        continue;
      }
      done += w;
    }
    if (err) break;
  }
  if (err == 0) {
    const timespec times[2] = {st.st_atim, st.st_mtim};
    ::futimens(out.get(), times);
    if (::close(out.release()) != 0) err = errno;
  }
  // Renamed in the folder it was made in, over whatever has the name.
  if (err == 0) err = tmpFile.giveName(lastPart(dst));
  if (err != 0) tmpFile.drop();
  return FileError::fromErrno(err);
}

FileError renameFile(std::string_view from, std::string_view to) {
  const std::string src = resolveName(from);
  const std::string dst = resolveName(to);
  const OpenFolder srcDir(folderPart(src)), dstDir(folderPart(dst));
  struct stat s, d;
  if (srcDir.stat(lastPart(src), s) != 0) return FileError::fromErrno(errno);
  if (dstDir.stat(lastPart(dst), d) == 0) {
    // Only a change of letter case of the same file is no clash.
    if (s.st_dev != d.st_dev || s.st_ino != d.st_ino) return FileError::fromErrno(EEXIST);
    if (srcDir.rename(lastPart(src), dstDir, lastPart(to)) != 0) return FileError::fromErrno(errno);
    return {};
  }
  if (!dstDir.ok()) return FileError::fromErrno(dstDir.error());
  // Never over a target created meanwhile.
  return FileError::fromErrno(moveToFreshName(srcDir.fd(), lastPart(src), dstDir.fd(), lastPart(dst)));
}

namespace {

// A file system that does not know the call's flag or the call: the network
// and user-space file systems answer so, where a local disk would do it.
bool notOffered(int err) { return err == EINVAL || err == ENOSYS || err == EOPNOTSUPP; }

}  // namespace

int moveToFreshName(const std::string& from, const std::string& to, NameGuard guard) {
  return moveToFreshName(AT_FDCWD, from, AT_FDCWD, to, guard);
}

int moveToFreshName(int fromDir, const std::string& from, int toDir, const std::string& to, NameGuard guard) {
  // The one call that does it all at once, where the file system has it
  // (the network clients and many user-space file systems refuse the flag).
  if (::renameat2(fromDir, from.c_str(), toDir, to.c_str(), RENAME_NOREPLACE) == 0) return 0;
  if (!notOffered(errno)) return errno;
  // A second name fails as the flag does when the name is taken; the first
  // then goes. Killed in between, the file has both names: the first is a
  // making name, which the next maker drops.
  if (::linkat(fromDir, from.c_str(), toDir, to.c_str(), 0) == 0) {
    ::unlinkat(fromDir, from.c_str(), 0);
    return 0;
  }
  if (errno != EPERM && !notOffered(errno)) return errno;
  // No hard links either (some user-space file systems): only a plain
  // rename is left, which replaces whatever holds the name.
  if (guard == NameGuard::Held) {
    // Every maker of this name holds the caller's lock while it gives the
    // name, so no one can take it between this look and the rename, and a
    // kill at any point leaves either no file under the name or the whole
    // one.
    if (::faccessat(toDir, to.c_str(), F_OK, AT_SYMLINK_NOFOLLOW) == 0) return EEXIST;
    if (errno != ENOENT) return errno;
    return ::renameat(fromDir, from.c_str(), toDir, to.c_str()) == 0 ? 0 : errno;
  }
  // Unguarded, the name is taken first by creating an empty file under it,
  // which fails when the name is taken as the flag does (an exclusive create
  // is one step on the server for every such file system), and the rename
  // then replaces only that empty file of our own. A kill between the two
  // leaves that empty file under the name.
  const int fd = ::openat(toDir, to.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) return errno;
  ::close(fd);
  if (::renameat(fromDir, from.c_str(), toDir, to.c_str()) == 0) return 0;
  const int err = errno;
  ::unlinkat(toDir, to.c_str(), 0);
  return err;
}

FileError removeFile(std::string_view name) {
  const std::string path = resolveName(name);
  if (OpenFolder(folderPart(path)).remove(lastPart(path)) != 0) return FileError::fromErrno(errno);
  return {};
}

FileError replaceFile(std::string_view from, std::string_view to) {
  const std::string from_ = resolveName(from), to_ = resolveName(to);
  const OpenFolder fromDir(folderPart(from_)), toDir(folderPart(to_));
  if (fromDir.rename(lastPart(from_), toDir, lastPart(to_)) != 0) return FileError::fromErrno(errno);
  if (toDir.sync() != 0) return FileError::fromErrno(errno);
  return {};
}

FileError syncFolderOf(std::string_view path) {
  if (OpenFolder(folderPart(path)).sync() != 0) return FileError::fromErrno(errno);
  return {};
}

}  // namespace qv::base
