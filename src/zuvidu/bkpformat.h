// The backup set on disk, for the writer (the backup run) and the readers
// (disk information, restore): backup files of 1024-byte records, header
// records "MKHDR" (a file starts), "MKBLK" (a later disk starts) and "MKEND"
// (the set ends) between the files' data slices; and the chunk files (.BKX)
// that carry a compressed data file in 55000-byte pieces.
//
// Data slices carry no marker, so a reader never looks at a slice's first
// bytes to tell what it is: after a MKHDR exactly ceil(FSIZE / 1024) slices
// follow, counted across disk changes.
#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "runtime/base/bytefile.h"
#include "runtime/base/date.h"

namespace qv::zuvidu {

inline constexpr std::size_t kRecordSize = 1024;
inline constexpr std::size_t kHeaderGroup = 220;      // the header fields; the rest of the record is zero
inline constexpr double kDiskReserve = 3000;          // a disk with less left is changed
inline constexpr std::size_t kChunkHeaderSize = 35;
inline constexpr std::size_t kChunkInput = 55000;     // data file bytes per chunk
inline constexpr std::size_t kChunkOutput = 62000;    // largest compressed chunk
inline constexpr std::size_t kExpandBuffer = 63000;
inline constexpr std::string_view kVersion = "4.5";

// Field offsets in a header record.
namespace hdr {
inline constexpr std::size_t ID = 0, FNAME = 5, FSIZE = 85, FDATE = 89, FTIME = 93, SYSID = 97, CDATE = 101,
                             CTIME = 105, DISKNO = 109, LETTERS = 111, PATH = 114, COMPRESSIONTYPE = 174,
                             VERSION = 175, BKPID = 180;
}

enum class RecordKind { Data, FileHeader, DiskStart, SetEnd };

struct BackupHeader {
  RecordKind kind = RecordKind::FileHeader;
  std::string FNAME;            // the file's name, upper case
  std::int32_t FSIZE = 0;       // bytes carried in slices (the BKX's size when compressed)
  base::Date FDATE = 0;
  base::Time FTIME = 0;
  std::int32_t SYSID = 0;       // set number
  base::Date CDATE = 0;
  base::Time CTIME = 0;
  std::int16_t DISKNO = 1;
  std::string LETTERS = "NO ";  // "YES" when the slices carry the file's BKX
  std::string PATH;             // the file's name with extension, upper case
  std::uint8_t COMPRESSIONTYPE = 1;
  std::string VERSION{kVersion};
  std::string BKPID;
  bool compressed() const { return LETTERS == "YES"; }
};

// Where a file's bytes come from: up to n bytes at offset, *got of them
// (code 33 at or past the end).
using ReadAt = std::function<base::FileError(std::uint64_t offset, unsigned char* p, std::size_t n, std::size_t* got)>;
inline ReadAt readerOf(base::ByteFile& f) {
  return [&f](std::uint64_t at, unsigned char* p, std::size_t n, std::size_t* got) { return f.readAt(at, p, n, got); };
}

// The seal of a set, in the bytes of header records that carry no field:
// the tag "QVSUM1" at 220, the CRC-32 of every record of the set before
// this one (across disks) at 226, and the CRC-32 of this record with that
// last field zero at 230. A reader of a sealed set (its first record
// carries the tag) finds a changed byte anywhere, in slices, their slack
// or headers, or a disk of another set, by the next header at the latest;
// a set that is not sealed (an older writer's) is read as before.
inline constexpr std::size_t kSealTag = 220, kSealRunning = 226, kSealSelf = 230;
inline constexpr std::string_view kSeal = "QVSUM1";

// A whole 1024-byte header record: the fields, then zeros.
void encodeHeader(const BackupHeader& h, unsigned char* record);
// The fields of a record known to be a header (first record of a disk, or
// the record after a file's last slice); kind Data when its ID is none of
// the three.
BackupHeader decodeHeader(const unsigned char* record);
// Slices a file of `size` bytes takes.
std::int64_t slicesOf(std::int64_t size);

// ---- BKX chunks ---------------------------------------------------------------

struct ChunkHeader {
  std::size_t compressed = 0;  // bytes following the header
  std::size_t expanded = 0;    // data file bytes they expand to
  bool last = false;           // "XXXZ"
};
std::string encodeChunkHeader(const ChunkHeader& h);  // 35 bytes
// False when the numbers are not plain decimals followed by blanks, exceed
// the buffers (62000 compressed, 55000 expanded) or the marker is neither
// "XXXX" nor "XXXZ".
bool decodeChunkHeader(const unsigned char* bytes, ChunkHeader& h);

// ---- writing a set ---------------------------------------------------------------

// Writes the records of one set across disks. The space left on a disk is
// its free space when it was started minus 1024 for every record written
// to it; after a data slice that leaves less than kDiskReserve the disk's
// file ends and the next disk starts with MKBLK.
class SetWriter {
 public:
  struct Hooks {
    // Starts disk `disk`: makes `out` its open backup file and returns its
    // free space; 0 gives the run up.
    std::function<double(int disk, base::ByteFile& out)> newDisk;
    // After records were written (after each record, or after each run of
    // them put at once).
    std::function<void()> written;
  };
  enum class Outcome { Done, Failed, Abandoned };

  SetWriter(std::int32_t setNumber, double spaceLeft, base::ByteFile& firstDisk, Hooks hooks);
  // MKHDR and then the slices of `in`: exactly slicesOf(h.FSIZE), whatever
  // the file does meanwhile (a short file is padded with zeros).
  Outcome writeFile(const BackupHeader& h, const ReadAt& in);
  Outcome writeFile(const BackupHeader& h, base::ByteFile& in) { return writeFile(h, readerOf(in)); }
  // A file whose bytes come while it is written (a chunk file being made),
  // `most` bytes at most: its slices go out as its bytes come, and once it
  // has ended its header gets its size (and its seal) in place, so the set
  // is the same as one written by writeFile. grow(seen, have): waits until
  // the file holds more than `seen` bytes or has ended, sets `have` to the
  // bytes it holds, and answers 1 (more may come), 0 (it has ended) or -1
  // (it failed: Abandoned). Until its end the header promises `most` bytes,
  // so a set cut off meanwhile is read as one cut off inside the file.
  // Only for a file the disk holds whole: see holds().
  using Grow = std::function<int(std::uint64_t seen, std::uint64_t& have)>;
  Outcome writeGrowing(const BackupHeader& h, std::uint64_t most, const Grow& grow, const ReadAt& in);
  // True when a file of `bytes` bytes goes on this disk without a change of disk.
  bool holds(std::uint64_t bytes) const;
  Outcome writeEnd();
  // Flushes, syncs and closes the disk in progress. meanwhile: work that
  // goes on while the disk syncs (it runs once the disk holds every record
  // put, and the sync does not wait for it).
  Outcome finish(const std::function<void()>& meanwhile = {});

  const base::FileError& error() const { return error_; }
  int disk() const { return disk_; }
  long long bytesOnDisk() const { return onDisk_; }
  long long totalWritten() const { return total_; }
  double spaceLeft() const { return space_; }

 private:
  static constexpr std::size_t kWriteBuffer = 64 * kRecordSize;
  Outcome put(const unsigned char* record);
  Outcome put(const unsigned char* records, std::size_t n);  // n records at once
  // Slices put from now on until the one after which the disk changes.
  std::size_t slicesBeforeDiskChange() const;
  Outcome putHeader(unsigned char* record);  // sealed, then put
  void seal(unsigned char* record) const;     // after every record put so far
  // The header of the file about to be written, as writeFile puts it.
  void fileHeader(const BackupHeader& h, unsigned char* record);
  Outcome flush();
  Outcome changeDisk();
  Outcome fail(base::FileError e);
  std::int32_t set_;
  double space_;
  base::ByteFile* out_;
  Hooks hooks_;
  BackupHeader last_;  // header of the file whose slice was written last
  int disk_ = 1;
  long long onDisk_ = 0, total_ = 0;
  std::uint32_t crc_ = 0;  // of every record put so far
  base::FileError error_;
  std::vector<unsigned char> buf_;
};

// ---- reading a set ---------------------------------------------------------------

// A disk's backup file: a path, or a name in a folder held open (dir, its
// descriptor), reached through the descriptor without following a link.
// No name: there is no such disk.
struct SetDisk {
  SetDisk() = default;
  SetDisk(std::string path) : name(std::move(path)) {}  // NOLINT: a path stands for its disk
  SetDisk(int folder, std::string leaf) : dir(folder), name(std::move(leaf)) {}
  int dir = -1;  // -1: name is a path
  std::string name;
};

// Reads a set from its disks in order, counting slices.
class SetReader {
 public:
  // The file of disk `disk` (no name when there is none: the set cannot go on).
  using DiskSource = std::function<SetDisk(int disk)>;
  // Altered: a record of a sealed set is not as it was written.
  enum class Error { None, NoDisk, NotFirstDisk, WrongDisk, Damaged, Incomplete, ReadError, Truncated, Altered };

  explicit SetReader(DiskSource source);
  // Opens disk 1: its first record is the first file's MKHDR, or MKEND.
  bool open();
  // The next file's header (kind FileHeader) or the set's end (SetEnd);
  // false on an error. A file not read with readFile is skipped.
  bool next(BackupHeader& h);
  // The current file's FSIZE bytes, handed to sink piece by piece (sink
  // answering false stops with ReadError).
  bool readFile(const std::function<bool(const unsigned char*, std::size_t)>& sink);

  // One record at a time, for a run that reads a few records per tick: a
  // header (FileHeader or SetEnd in h), a slice of the current file (its
  // bytes that count in r, n of them), or false on an error.
  enum class Item { Header, Slice };
  bool step(Item& item, BackupHeader& h, unsigned char* r, std::size_t& n);
  // Slices of the current file not read yet.
  std::int64_t pending() const { return pending_; }

  Error error() const { return error_; }
  std::string errorText() const;
  const base::FileError& fileError() const { return fileError_; }
  int disk() const { return disk_; }
  std::int32_t setNumber() const { return set_; }
  const BackupHeader& first() const { return first_; }  // disk 1's first record

 private:
  // The next record, changing disk at a disk's end; a header's seal is checked.
  bool read(unsigned char* record, bool header);
  bool sealOk(const unsigned char* record) const;
  bool readRecord(std::int64_t k, unsigned char* record);  // false: fileError_ set
  bool openDisk(int disk);
  bool fail(Error e);
  DiskSource source_;
  base::ByteFile in_;
  std::int64_t k_ = 0;       // records read from the current disk
  std::int64_t records_ = 0; // records on the current disk
  // Records read ahead in one read: ahead_ holds records aheadFirst_ ..
  // aheadFirst_ + aheadCount_ - 1 of the current disk.
  std::vector<unsigned char> ahead_;
  std::int64_t aheadFirst_ = 0, aheadCount_ = 0;
  int disk_ = 0;
  std::int32_t set_ = 0;
  std::int64_t pending_ = 0; // slices of the current file not yet read
  std::int64_t size_ = 0;
  std::string current_;     // name of the file read last
  BackupHeader first_;
  Error error_ = Error::None;
  base::FileError fileError_;
  bool ended_ = false;
  bool sealed_ = false;     // the set's first record carries the seal
  std::uint32_t crc_ = 0;   // of every record read so far
};

}  // namespace qv::zuvidu
