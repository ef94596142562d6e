/*
 * Reads text files line by line, taking LF or CRLF as the line end, and writes lines that end in
 * CRLF. Both ways of opening a reader end in opened(), which admits only regular files up to
 * kTextCap and fixes how many bytes will be read; readLine then searches the buffer and calls
 * fill() when no line end is in it. The writer sends each line at once or collects lines in
 * pending_, which flush() and close() write out.
 */
#include "runtime/base/textfile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "runtime/base/filefault.h"
#include "runtime/base/filemode.h"
#include "runtime/base/infolder.h"

namespace qv::base {

FileError writeAll(int fd, std::string_view bytes) {
  if (takeFileWriteFault()) return FileError::fromErrno(ENOSPC);
  // A write may take only part of the bytes, so the loop goes on from where it stopped. After an
  // error, some of them may already be in the file.
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t w = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (w < 0) {
      if (errno == EINTR) continue;
      return FileError::fromErrno(errno);
    }
    done += static_cast<std::size_t>(w);
  }
  return {};
}

// ---- reader ----

TextReader::~TextReader() { close(); }

FileError TextReader::open(std::string_view name) {
  close();
  if (FileError e = openPlainFile(name, O_RDONLY, kTextCap, fd_)) return error_ = e;
  return opened();
}

FileError TextReader::open(int held) {
  close();
  // The duplicate is the reader's to close, while `held` stays open. Both share one file offset,
  // so the rewind and every read move it for `held` too.
  fd_ = ::fcntl(held, F_DUPFD_CLOEXEC, 0);
  if (fd_ >= 0 && ::lseek(fd_, 0, SEEK_SET) < 0) {
    // Kept before close(), which may change errno and also clears error_.
    const int err = errno;
    close();
    return error_ = FileError::fromErrno(err);
  }
  return opened();
}

FileError TextReader::opened() {
  // Relies on errno still being that of the failed duplication, so no other call may come between.
  if (fd_ < 0) return error_ = FileError::fromErrno(errno);
  struct stat st;
  int err = 0;
  if (::fstat(fd_, &st) != 0)
    err = errno;
  else if (S_ISDIR(st.st_mode))
    err = EISDIR;
  else if (!S_ISREG(st.st_mode))
    err = EINVAL;  // a pipe or a device, which may never end
  else if (static_cast<std::uint64_t>(st.st_size) > kTextCap)
    err = EFBIG;
  if (err) {
    close();
    return error_ = FileError::fromErrno(err);
  }
  size_ = static_cast<std::uint64_t>(st.st_size);
  return {};
}

void TextReader::close() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  buf_.clear();
  pos_ = 0;
  eof_ = false;
  lineStart_ = position_ = size_ = taken_ = 0;
  lineEnd_ = {};
  error_ = {};
}

bool TextReader::fill() {
  if (eof_ || fd_ < 0) return false;
  // Bytes already handed out as lines are dropped; an unfinished line stays at the front and the
  // new chunk joins it.
  buf_.erase(0, pos_);
  pos_ = 0;
  char chunk[65536];
  while (true) {
    // Never reads past the size found at opening, so a file that grows meanwhile still comes to an
    // end.
    const std::uint64_t left = size_ - taken_;
    if (left == 0) {
      eof_ = true;
      return false;
    }
    const ssize_t n = ::read(fd_, chunk, static_cast<std::size_t>(std::min<std::uint64_t>(left, sizeof chunk)));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      error_ = FileError::fromErrno(errno);
      eof_ = true;
      return false;
    }
    // The file has become shorter than it was at opening.
    if (n == 0) {
      eof_ = true;
      return false;
    }
    buf_.append(chunk, static_cast<std::size_t>(n));
    taken_ += static_cast<std::uint64_t>(n);
    return true;
  }
}

bool TextReader::readLine(std::string& line) {
  line.clear();
  lineEnd_ = {};
  if (fd_ < 0 || error_) return false;
  lineStart_ = position_;
  std::size_t scanned = pos_;
  while (true) {
    const std::size_t nl = buf_.find('\n', scanned);
    if (nl != std::string::npos) {
      std::size_t end = nl;
      lineEnd_ = "\n";
      // A CR is dropped only right before the LF and within this line: "ab\r\n" gives "ab" and
      // moves position_ by 4. A CR elsewhere stays in the text.
      if (end > pos_ && buf_[end - 1] == '\r') {
        --end;
        lineEnd_ = "\r\n";
      }
      line.assign(buf_, pos_, end - pos_);
      position_ += nl + 1 - pos_;
      pos_ = nl + 1;
      return true;
    }
    // Skips what was already searched: with 10 bytes held and pos_ 4, fill() moves the 6 left to
    // the front, and the search resumes at 6.
    scanned = buf_.size() - pos_;  // relative to the buffer after fill()
    if (!fill()) break;
  }
  // After a read error the part of a line already held is not returned as a line.
  if (error_ || pos_ >= buf_.size()) return false;
  line.assign(buf_, pos_, std::string::npos);  // a last line without an end
  position_ += buf_.size() - pos_;
  pos_ = buf_.size();
  return true;
}

// ---- writer ----

TextWriter::~TextWriter() { close(); }

FileError TextWriter::open(std::string_view name, Mode mode, Writes writes) {
  close();
  writes_ = writes;
  const std::string path = resolveName(name);
  // O_NONBLOCK keeps the open from waiting on a pipe without a reader. The F_SETFL below drops it
  // once the file is known to be regular, and keeps O_APPEND when appending.
  const int flags =
      O_WRONLY | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | (mode == Mode::Append ? O_APPEND : O_TRUNC);
  const unsigned access = newFileMode(path);
  fd_ = openIn(path, flags, access);
  if (fd_ < 0) return FileError::fromErrno(errno, true);
  struct stat st;
  if (::fstat(fd_, &st) != 0 || !S_ISREG(st.st_mode)) {
    close();
    return FileError::fromErrno(EINVAL);
  }
  ::fcntl(fd_, F_SETFL, O_APPEND & flags);
  setFileMode(fd_, access);
  return {};
}

// Takes over `fd`, which close() or the destructor then closes; writing starts at its present
// offset.
void TextWriter::adopt(int fd, Writes writes) {
  close();
  writes_ = writes;
  fd_ = fd;
}

FileError TextWriter::writeLine(std::string_view line) {
  if (fd_ < 0) return FileError::fromErrno(EBADF);
  if (writes_ == Writes::Collected) {
    pending_.append(line);
    pending_.append("\r\n");
    // A collected line can succeed here and fail later: the error then comes from the call that
    // writes the block out.
    return pending_.size() >= kBlock ? flush() : FileError{};
  }
  std::string bytes;
  bytes.reserve(line.size() + 2);
  bytes.append(line);
  bytes.append("\r\n");
  return writeAll(fd_, bytes);
}

FileError TextWriter::flush() {
  if (pending_.empty()) return {};
  FileError e = writeAll(fd_, pending_);
  // Cleared after a failure too: part may have been written, and a second try would repeat it.
  pending_.clear();
  return e;
}

FileError TextWriter::close() {
  if (fd_ < 0) return {};
  // An error in writing the last lines takes precedence over one from ::close. The destructor
  // drops both, so a caller that must know calls close() itself.
  FileError e = flush();
  const int fd = fd_;
  fd_ = -1;
  if (::close(fd) != 0 && !e) return FileError::fromErrno(errno);
  return e;
}

}  // namespace qv::base
