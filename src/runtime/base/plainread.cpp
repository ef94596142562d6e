/*
 * Loads a whole file into a string under a size cap, and can first refuse a file that another
 * account could have changed. The overload taking a name opens the file, optionally records its
 * identity, runs the ownership check on that same descriptor, then hands it to the overload taking
 * a descriptor, which does the reading. The checks and the read therefore concern one open file,
 * even if the name is moved meanwhile. Each refusal leaves the output string empty.
 */
#include "runtime/base/plainread.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>

#include "runtime/base/infolder.h"

namespace qv::base {

namespace {

// The error code comes from err, while the system's wording is replaced by name and text joined as
// they are, so text brings its own leading space or colon.
FileError failed(std::string_view name, int err, std::string text) {
  FileError e = FileError::fromErrno(err);
  e.systemText = std::string(name) + text;
  return e;
}

// The folder `name` lies in, opened as the name itself is reached.
int folderOf(const std::string& name) {
  std::string folder = name;
  for (char& c : folder)
    if (c == '\\') c = '/';
  const std::size_t slash = folder.rfind('/');
  // "data/x.ini" gives "data", "/x.ini" gives "/", and a bare "x.ini" gives ".".
  folder = slash == std::string::npos ? "." : slash == 0 ? "/" : folder.substr(0, slash);
  return openIn(folder, O_PATH | O_DIRECTORY);
}

// Why another account could have written the open file `fd` at `name`;
// empty when none could.
std::string otherWriter(int fd, const std::string& name) {
  const uid_t me = ::geteuid();
  struct stat st;
  if (::fstat(fd, &st) != 0) return "cannot be looked at";
  if (st.st_uid != me) return "belongs to another account";
  if (st.st_nlink != 1) return "has more than one name (a hard link another account may have made)";
  if (st.st_mode & (S_IWGRP | S_IWOTH)) return "can be written by other accounts";
  const int dir = folderOf(name);
  struct stat folder;
  const bool seen = dir >= 0 && ::fstat(dir, &folder) == 0;
  if (dir >= 0) ::close(dir);
  if (!seen) return "lies in a folder that cannot be looked at";
  // A folder may also belong to uid 0, whereas the file itself must belong to the running account.
  if (folder.st_uid != me && folder.st_uid != 0) return "lies in a folder of another account";
  if (folder.st_mode & (S_IWGRP | S_IWOTH)) return "lies in a folder other accounts can write";
  return {};
}

}  // namespace

FileError readPlainFile(int fd, std::string_view name, std::size_t cap, std::string& bytes) {
  bytes.clear();
  struct stat st;
  if (::fstat(fd, &st) != 0) return failed(name, errno, ": cannot be looked at");
  if (!S_ISREG(st.st_mode))
    return failed(name, EINVAL, " is not a plain file (a pipe, a device or a folder); it is not used");
  if (static_cast<std::uint64_t>(st.st_size) > cap)
    return failed(name, EFBIG, " is larger than " + std::to_string(cap) + " bytes; it is not read");
  // The size may grow while it is read: never more than the cap.
  char buf[65536];
  std::uint64_t at = 0;
  int err = 0;
  while (err == 0) {
    // Reading at an explicit offset starts from byte 0 wherever the caller's descriptor stands,
    // and leaves its position alone.
    const ssize_t n = ::pread(fd, buf, sizeof buf, static_cast<off_t>(at));
    if (n == 0) break;
    if (n < 0) {
      // After an interrupted call, at is unchanged, so the same offset is read again.
      if (errno != EINTR) err = errno;
      continue;
    }
    at += std::uint64_t(n);
    // Checked before appending: with a cap of 100000, a first chunk of 65536 is kept, and a second
    // of 40000 would make 105536 and ends the read with EFBIG.
    if (bytes.size() + std::size_t(n) > cap)
      err = EFBIG;
    else
      bytes.append(buf, std::size_t(n));
  }
  if (err == 0) return {};
  // A partial read is dropped, so the caller never gets the beginning of a file as if it were the
  // whole.
  bytes.clear();
  return err == EFBIG ? failed(name, err, " grew past its size while it was read")
                      : failed(name, err, ": " + FileError::fromErrno(err).systemText);
}

FileError readPlainFile(std::string_view name, std::size_t cap, std::string& bytes, FileId* id, Writers writers) {
  bytes.clear();
  int fd = -1;
  if (FileError e = openPlainFile(name, O_RDONLY, cap, fd)) return e;
  struct stat st;
  // When fstat fails, id keeps what the caller put in it.
  if (id && ::fstat(fd, &st) == 0) *id = FileId{std::uint64_t(st.st_dev), std::uint64_t(st.st_ino)};
  if (writers == Writers::ThisAccountAlone) {
    if (const std::string why = otherWriter(fd, resolveName(name)); !why.empty()) {
      ::close(fd);
      return failed(name, EPERM, " " + why + "; it is not taken");
    }
  }
  FileError e = readPlainFile(fd, name, cap, bytes);
  ::close(fd);
  return e;
}

}  // namespace qv::base
