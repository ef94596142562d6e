#include "runtime/base/wholetext.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "runtime/base/folder.h"

namespace qv::base {

FileError WholeTextWriter::open(std::string_view name, TextWriter::Writes writes, Over over) {
  abandon();
  path_ = resolveName(name);
  over_ = over;
  // A file of its own, never one a killed writer still had open.
  if (::unlink(making().c_str()) != 0 && errno != ENOENT) return FileError::fromErrno(errno);
  return out_.open(making(), TextWriter::Mode::Replace, writes);
}

FileError WholeTextWriter::close() {
  if (!out_.isOpen()) return {};
  FileError e = out_.close();
  // On the disk before it takes the name: a crash after the rename finds
  // the whole new file, never the name over blocks that were lost.
  if (!e) {
    const int fd = ::open(making().c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0 || ::fsync(fd) != 0) e = FileError::fromErrno(errno);
    if (fd >= 0) ::close(fd);
  }
  if (!e) {
    if (over_ == Over::Nothing)
      e = renameFile(making(), path_);
    else if (::rename(making().c_str(), path_.c_str()) != 0)
      e = FileError::fromErrno(errno);
  }
  if (e) ::unlink(making().c_str());
  return e;
}

void WholeTextWriter::abandon() {
  if (!out_.isOpen()) return;
  out_.close();
  ::unlink(making().c_str());
}

}  // namespace qv::base
