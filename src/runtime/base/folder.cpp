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
std::string findEntry(const std::string& dir, std::string_view part) {
  DIR* d = ::opendir(dir.empty() ? "." : dir.c_str());
  if (!d) return std::string(part);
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
  Fd in(::open(src.c_str(), O_RDONLY | O_CLOEXEC));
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
  const std::string tmp = dst + ".qvcopy" + std::to_string(::getpid());
  Fd out(::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, st.st_mode & 0777));
  if (out.get() < 0) return FileError::fromErrno(errno, true);
  setFileMode(out.get(), st.st_mode);  // the copy's mode is its source's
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
  if (err == 0 && ::rename(tmp.c_str(), dst.c_str()) != 0) err = errno;
  if (err != 0) ::unlink(tmp.c_str());
  return FileError::fromErrno(err);
}

FileError renameFile(std::string_view from, std::string_view to) {
  const std::string src = resolveName(from);
  const std::string dst = resolveName(to);
  struct stat s, d;
  if (::lstat(src.c_str(), &s) != 0) return FileError::fromErrno(errno);
  if (::lstat(dst.c_str(), &d) == 0) {
    // Only a change of letter case of the same file is no clash.
    if (s.st_dev != d.st_dev || s.st_ino != d.st_ino) return FileError::fromErrno(EEXIST);
    std::string target(to);
    for (char& c : target)
      if (c == '\\') c = '/';
    if (::rename(src.c_str(), target.c_str()) != 0) return FileError::fromErrno(errno);
    return {};
  }
  // renameat2 refuses to replace a target created meanwhile.
  if (::renameat2(AT_FDCWD, src.c_str(), AT_FDCWD, dst.c_str(), RENAME_NOREPLACE) == 0) return {};
  if (errno != EINVAL && errno != ENOSYS) return FileError::fromErrno(errno);
  if (::link(src.c_str(), dst.c_str()) != 0) return FileError::fromErrno(errno);
  ::unlink(src.c_str());
  return {};
}

FileError removeFile(std::string_view name) {
  const std::string path = resolveName(name);
  if (::unlink(path.c_str()) != 0) return FileError::fromErrno(errno);
  return {};
}

}  // namespace qv::base
