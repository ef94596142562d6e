// Text files read and written a line at a time: the CSV exports and the
// viewer that shows them, the agreement text. Lines end in CR LF when
// written; reading accepts CR LF and LF, and a last line without an end.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

#include "runtime/base/folder.h"

namespace qv::base {

class TextReader {
 public:
  TextReader() = default;
  ~TextReader();
  TextReader(const TextReader&) = delete;
  TextReader& operator=(const TextReader&) = delete;

  // Opens name (resolved without regard to case) for reading as
  // openPlainFile opens it (infolder.h): a plain file of at most kTextCap
  // bytes, never through a link, a pipe or a device; a refusal names it.
  FileError open(std::string_view name);
  // Reads, from its start, the file a descriptor the caller holds reads
  // (through a copy of it, which moves the caller's place in the file too):
  // a plain file of at most kTextCap bytes.
  FileError open(int held);
  void close();
  bool isOpen() const { return fd_ >= 0; }

  // The next line without its line end; false at the end of the file or
  // when reading failed (error() tells which).
  bool readLine(std::string& line);
  // The line end of the line just read: "\r\n", "\n" or "" (the last line).
  std::string_view lineEnd() const { return lineEnd_; }
  // Byte position where the line just read began, and of the next line.
  std::uint64_t lineStart() const { return lineStart_; }
  std::uint64_t position() const { return position_; }
  // Bytes, when opened: no more than these are read, however the file grows.
  std::uint64_t size() const { return size_; }
  const FileError& error() const { return error_; }

 private:
  bool fill();
  FileError opened();  // the size of the file just opened, or why not

  int fd_ = -1;
  std::string buf_;
  std::size_t pos_ = 0;  // next unread byte of buf_
  bool eof_ = false;
  std::uint64_t lineStart_ = 0, position_ = 0, size_ = 0, taken_ = 0;
  std::string_view lineEnd_;
  FileError error_;
};

class TextWriter {
 public:
  enum class Mode { Append, Replace };  // both create a missing file
  TextWriter() = default;
  ~TextWriter();
  TextWriter(const TextWriter&) = delete;
  TextWriter& operator=(const TextWriter&) = delete;

  // Lines go straight through to the system, so that a failure is
  // reported for the line that failed; or, Collected, in blocks: a failure
  // is then reported by the line whose block failed, or by close(), and the
  // caller must treat every line since the last good block as lost (a file
  // written whole or not at all, such as an export).
  enum class Writes { EachLine, Collected };
  // A file standing under name is written only when it is a plain file:
  // a link at the name is refused, never written through.
  FileError open(std::string_view name, Mode mode = Mode::Append, Writes writes = Writes::EachLine);
  // Writes into a file just made, whose descriptor it takes over.
  void adopt(int fd, Writes writes);
  // Writes line and CR LF at the end of the file.
  FileError writeLine(std::string_view line);
  // The same for a line that `make(text)` appends to a text of its own:
  // written in blocks, the line is made in place at the end of the block.
  template <class Make>
  FileError writeLineWith(Make&& make);
  // Writes what is collected, then closes.
  FileError close();
  bool isOpen() const { return fd_ >= 0; }

 private:
  static constexpr std::size_t kBlock = 65536;  // what a collected write takes at a time
  FileError flush();
  int fd_ = -1;
  Writes writes_ = Writes::EachLine;
  std::string pending_;
};

template <class Make>
FileError TextWriter::writeLineWith(Make&& make) {
  if (fd_ < 0 || writes_ != Writes::Collected) {
    std::string line;
    make(line);
    return writeLine(line);
  }
  make(pending_);
  pending_.append("\r\n");
  return pending_.size() >= kBlock ? flush() : FileError{};
}

// Writes bytes to fd, through the fault seam; shared by the file layers.
FileError writeAll(int fd, std::string_view bytes);

}  // namespace qv::base
