// Files of fixed-length byte records: the backup files (1024-byte records)
// and the compression chunk files. Record k (from 1) starts at byte
// (k - 1) x the record size. Reads may also start at any byte offset and
// appends may be shorter or longer than a record, as the chunk files need.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "runtime/base/folder.h"

namespace qv::base {

class ByteFile {
 public:
  enum class Mode {
    ReadOnly,   // an existing file
    ReadWrite,  // an existing file
    Create,     // a new empty file, replacing one of that name (never a link's target)
    // A new empty file beside the name, made as base::makeFresh makes one
    // (where others may write the folder); place() gives it the name.
    Fresh,
  };
  ByteFile() = default;
  ~ByteFile();
  ByteFile(const ByteFile&) = delete;
  ByteFile& operator=(const ByteFile&) = delete;

  FileError open(std::string_view name, std::size_t recordSize, Mode mode);
  // The same for `leaf` in the folder the descriptor `dir` holds (AT_FDCWD:
  // the working folder), never through a link at the leaf: a folder held
  // open is used through its descriptor, whatever its name stands for by
  // now. A Fresh file is made, placed and discarded in that folder.
  FileError open(int dir, std::string_view leaf, std::size_t recordSize, Mode mode);
  FileError close();
  // After a Fresh open: closes the file and renames it to the name it was
  // opened for (replacing what holds the name, never writing through it).
  FileError place();
  // After a Fresh open, until place(): closes the file and removes it (as
  // the object's end does).
  void discard();
  // The open file's descriptor (the object's own), or -1.
  int fd() const { return fd_; }
  // Puts what was written on the disk (a full disk may only tell here).
  FileError sync();
  bool isOpen() const { return fd_ >= 0; }
  std::size_t recordSize() const { return recordSize_; }

  // Reads record k into buf (recordSize bytes); *got tells how many bytes
  // there were (fewer for a short last record). A record past the end of
  // the file is error 33 "Record Not Available".
  FileError readRecord(std::int64_t k, void* buf, std::size_t* got);
  // Reads up to n bytes at byte offset (from 0); past the end: error 33.
  FileError readAt(std::uint64_t offset, void* buf, std::size_t n, std::size_t* got);
  // Adds n bytes at the end of the file.
  FileError append(const void* data, std::size_t n);
  // Writes n bytes over the file's bytes at offset (from 0).
  FileError writeAt(std::uint64_t offset, const void* data, std::size_t n);
  std::uint64_t size() const;  // bytes
  std::int64_t records() const;  // whole and partial records

 private:
  FileError take(int fd, Mode mode, unsigned access);
  int fd_ = -1;
  int dir_ = -1;  // a Fresh file's folder (held until it is placed or discarded)
  std::size_t recordSize_ = 0;
  std::string made_, name_;  // a Fresh file's own leaf, and the leaf it is for
};

}  // namespace qv::base
