/*
 * Converts header fields and chunk headers to fixed-width bytes and back, writes a set of records
 * across disks and reads it again. On the writing side a header is built, sealed and put, and its
 * slices follow through put(), which advances the running CRC, the byte counts and the space left
 * together. On the reading side next, readFile and step draw their records through read(), which
 * crosses disk ends, checks header seals and advances the same CRC, so both sides must take the
 * records in the same order. A writer's caller writes the files, then calls writeEnd and finish; a
 * reader's caller calls open first, then next with readFile, or step.
 */
#include "zuvidu/bkpformat.h"

#include <zlib.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <thread>

#include "runtime/base/date.h"

namespace qv::zuvidu {

namespace {

// Blanks the whole field first, so a short text is padded and a longer one is cut at the width
// without touching the next field.
void putText(unsigned char* r, std::size_t at, std::size_t width, std::string_view s) {
  std::memset(r + at, ' ', width);
  std::memcpy(r + at, s.data(), std::min(width, s.size()));
}
// Stores the lowest byte first whatever the host's byte order; the unsigned copy keeps the shifts
// well defined for negative values. 258 becomes the bytes 2, 1, 0, 0.
void put32(unsigned char* r, std::size_t at, std::int32_t v) {
  const auto u = static_cast<std::uint32_t>(v);
  for (int i = 0; i < 4; ++i) r[at + i] = static_cast<unsigned char>(u >> (8 * i));
}
void put16(unsigned char* r, std::size_t at, std::int16_t v) {
  const auto u = static_cast<std::uint16_t>(v);
  r[at] = static_cast<unsigned char>(u);
  r[at + 1] = static_cast<unsigned char>(u >> 8);
}
std::string getText(const unsigned char* r, std::size_t at, std::size_t width) {
  std::string s(reinterpret_cast<const char*>(r + at), width);
  // For an all-blank field the search gives npos, and npos + 1 wraps to 0, so the whole string is
  // erased. Only trailing blanks go; zero bytes stay.
  s.erase(s.find_last_not_of(' ') + 1);
  return s;
}
std::int32_t get32(const unsigned char* r, std::size_t at) {
  std::uint32_t u = 0;
  // Each byte is widened to unsigned before the shift, so a top byte of 128 or more does not run
  // into the sign bit of an int.
  for (int i = 0; i < 4; ++i) u |= static_cast<std::uint32_t>(r[at + i]) << (8 * i);
  return static_cast<std::int32_t>(u);
}
std::int16_t get16(const unsigned char* r, std::size_t at) {
  return static_cast<std::int16_t>(static_cast<std::uint16_t>(r[at] | (r[at + 1] << 8)));
}

const char* idOf(RecordKind k) {
  switch (k) {
    case RecordKind::FileHeader: return "MKHDR";
    case RecordKind::DiskStart: return "MKBLK";
    case RecordKind::SetEnd: return "MKEND";
    case RecordKind::Data: break;
  }
  return "     ";
}

// A decimal number left-justified in `width` bytes and padded with blanks.
bool decimalField(const unsigned char* p, std::size_t width, std::size_t& out) {
  std::size_t i = 0, v = 0;
  while (i < width && p[i] >= '0' && p[i] <= '9') {
    v = v * 10 + (p[i] - '0');
    // Checked after every digit, so a field of 15 digits can never overflow v: 100000000 is still
    // accepted, 100000001 is not.
    if (v > 100000000) return false;
    ++i;
  }
  // A blank field or one with a leading blank has no digit at the start and is refused rather than
  // read as zero.
  if (i == 0) return false;
  for (std::size_t j = i; j < width; ++j)
    if (p[j] != ' ') return false;
  out = v;
  return true;
}

// Continues a CRC from an earlier result, starting from 0, so records may be fed singly or many at
// once with the same outcome.
std::uint32_t crcOf(std::uint32_t crc, const unsigned char* p, std::size_t n) {
  return static_cast<std::uint32_t>(::crc32(crc, p, static_cast<uInt>(n)));
}

// Works on a copy with the self field zeroed, so the writer, before that field is filled, and the
// reader, after it, get the same value.
std::uint32_t selfCrc(const unsigned char* r) {
  unsigned char copy[kRecordSize];
  std::memcpy(copy, r, kRecordSize);
  std::memset(copy + kSealSelf, 0, 4);
  return crcOf(0, copy, kRecordSize);
}

}  // namespace

// The record is zeroed before the fields go in, which leaves the bytes from 220 on, just past
// BKPID (180 + 40), free for seal() to fill afterwards.
void encodeHeader(const BackupHeader& h, unsigned char* r) {
  std::memset(r, 0, kRecordSize);
  putText(r, hdr::ID, 5, idOf(h.kind));
  const bool end = h.kind == RecordKind::SetEnd;
  // A set's end carries no file: its file fields are blanks and zeros.
  putText(r, hdr::FNAME, 80, end ? "" : h.FNAME);
  put32(r, hdr::FSIZE, end ? 0 : h.FSIZE);
  put32(r, hdr::FDATE, end ? 0 : h.FDATE);
  put32(r, hdr::FTIME, end ? 0 : h.FTIME);
  put32(r, hdr::SYSID, h.SYSID);
  put32(r, hdr::CDATE, h.CDATE);
  put32(r, hdr::CTIME, h.CTIME);
  put16(r, hdr::DISKNO, h.DISKNO);
  putText(r, hdr::LETTERS, 3, end ? "" : h.LETTERS);
  putText(r, hdr::PATH, 60, end ? "" : h.PATH);
  r[hdr::COMPRESSIONTYPE] = h.COMPRESSIONTYPE;
  putText(r, hdr::VERSION, 5, h.VERSION);
  putText(r, hdr::BKPID, 40, h.BKPID);
}

// Does not validate anything beyond choosing the kind; the callers check kind, set number, disk
// number and size themselves.
BackupHeader decodeHeader(const unsigned char* r) {
  BackupHeader h;
  const std::string_view id(reinterpret_cast<const char*>(r), 5);
  h.kind = id == "MKHDR"   ? RecordKind::FileHeader
           : id == "MKBLK" ? RecordKind::DiskStart
           : id == "MKEND" ? RecordKind::SetEnd
                           : RecordKind::Data;
  h.FNAME = getText(r, hdr::FNAME, 80);
  h.FSIZE = get32(r, hdr::FSIZE);
  h.FDATE = get32(r, hdr::FDATE);
  h.FTIME = get32(r, hdr::FTIME);
  h.SYSID = get32(r, hdr::SYSID);
  h.CDATE = get32(r, hdr::CDATE);
  h.CTIME = get32(r, hdr::CTIME);
  h.DISKNO = get16(r, hdr::DISKNO);
  // Taken with its blanks, unlike the other texts, so "NO " comes back exactly as the default
  // value in BackupHeader.
  h.LETTERS = std::string(reinterpret_cast<const char*>(r + hdr::LETTERS), 3);
  h.PATH = getText(r, hdr::PATH, 60);
  h.COMPRESSIONTYPE = r[hdr::COMPRESSIONTYPE];
  h.VERSION = getText(r, hdr::VERSION, 5);
  h.BKPID = getText(r, hdr::BKPID, 40);
  return h;
}

// Rounds up to whole records: 1024 bytes take 1 slice, 1025 take 2 and 2500 take 3. Zero and
// negative sizes take none, so such a header is followed directly by the next one.
std::int64_t slicesOf(std::int64_t size) {
  return size <= 0 ? 0 : (size + static_cast<std::int64_t>(kRecordSize) - 1) / static_cast<std::int64_t>(kRecordSize);
}

// The two numbers start at 0 and 15, byte 30 stays blank and the marker fills 31 to 34. Each
// replace swaps equal lengths, so the string stays 35 bytes; each number must fit its 15 digits.
std::string encodeChunkHeader(const ChunkHeader& h) {
  std::string s(kChunkHeaderSize, ' ');
  const std::string c = std::to_string(h.compressed), e = std::to_string(h.expanded);
  s.replace(0, c.size(), c);
  s.replace(15, e.size(), e);
  s.replace(31, 4, h.last ? "XXXZ" : "XXXX");
  return s;
}

// h may already hold one or both numbers when the answer is false, so it is to be used only after
// true.
bool decodeChunkHeader(const unsigned char* p, ChunkHeader& h) {
  if (!decimalField(p, 15, h.compressed) || !decimalField(p + 15, 15, h.expanded)) return false;
  // An empty compressed piece is refused, while an expanded size of 0 passes. The upper limits
  // keep a caller's buffers of those sizes from being overrun.
  if (h.compressed == 0 || h.compressed > kChunkOutput || h.expanded > kChunkInput) return false;
  const std::string_view mark(reinterpret_cast<const char*>(p + 31), 4);
  if (p[30] != ' ' || (mark != "XXXX" && mark != "XXXZ")) return false;
  h.last = mark == "XXXZ";
  return true;
}

// ---- SetWriter ------------------------------------------------------------------

SetWriter::SetWriter(std::int32_t setNumber, double spaceLeft, base::ByteFile& firstDisk, Hooks hooks)
    : set_(setNumber), space_(spaceLeft), out_(&firstDisk), hooks_(std::move(hooks)) {}

SetWriter::Outcome SetWriter::fail(base::FileError e) {
  error_ = std::move(e);
  return Outcome::Failed;
}

SetWriter::Outcome SetWriter::put(const unsigned char* record) { return put(record, 1); }

SetWriter::Outcome SetWriter::put(const unsigned char* records, std::size_t n) {
  // Records gather in a buffer and go out in large writes; the space and
  // the counters follow the records as if they had been written at once.
  // A buffer's worth of them with none gathered goes out as it stands.
  const std::size_t bytes = n * kRecordSize;
  // The CRC covers the records as they are put, not as they reach the disk, since the next
  // header's seal may be computed while they still wait in the buffer.
  crc_ = crcOf(crc_, records, bytes);
  if (buf_.empty() && bytes >= kWriteBuffer) {
    if (auto e = out_->append(records, bytes)) return fail(e);
  } else {
    buf_.insert(buf_.end(), records, records + bytes);
    if (buf_.size() >= kWriteBuffer)
      if (auto o = flush(); o != Outcome::Done) return o;
  }
  // Buffered records count as well, so the bytes already in the file are onDisk_ minus
  // buf_.size(); writeGrowing relies on this to find its header again.
  onDisk_ += static_cast<long long>(bytes);
  total_ += static_cast<long long>(bytes);
  space_ -= static_cast<double>(bytes);
  if (hooks_.written) hooks_.written();
  return Outcome::Done;
}

// With 10000 bytes left, floor(7000 / 1024) is 6: after 6 slices 3856 remain, still enough, and
// the 7th leaves 2832, so the answer is 7. Space exactly equal to the reserve does not yet change
// the disk.
std::size_t SetWriter::slicesBeforeDiskChange() const {
  // The disk changes after the slice that leaves less than kDiskReserve.
  if (space_ < kDiskReserve) return 1;
  const double whole = std::floor((space_ - kDiskReserve) / static_cast<double>(kRecordSize));
  // The cap keeps an enormous free space from overflowing the cast; callers take the minimum with
  // a block's slices, so it never limits them.
  return whole >= 1e15 ? std::size_t(1) << 50 : static_cast<std::size_t>(whole) + 1;
}

// Must run directly before the record is put: the running CRC has to cover everything before this
// record and not the record itself. The self CRC comes last because it covers the tag and the
// running CRC.
void SetWriter::seal(unsigned char* r) const {
  std::memcpy(r + kSealTag, kSeal.data(), kSeal.size());
  put32(r, kSealRunning, static_cast<std::int32_t>(crc_));
  put32(r, kSealSelf, 0);
  put32(r, kSealSelf, static_cast<std::int32_t>(selfCrc(r)));
}

SetWriter::Outcome SetWriter::putHeader(unsigned char* r) {
  seal(r);
  return put(r);
}

// Writes the buffer out whole, so a record is never split between file and buffer. The buffer is
// emptied even when the append fails, so a later flush does not write these records again.
SetWriter::Outcome SetWriter::flush() {
  if (buf_.empty()) return Outcome::Done;
  auto e = out_->append(buf_.data(), buf_.size());
  buf_.clear();
  return e ? fail(e) : Outcome::Done;
}

SetWriter::Outcome SetWriter::changeDisk() {
  // The full disk must really hold what was counted on it.
  if (auto o = flush(); o != Outcome::Done) return o;
  if (auto e = out_->sync()) return fail(e);
  if (auto e = out_->close()) return fail(e);
  ++disk_;
  // The hook reopens the same ByteFile object, which is why the old disk is flushed, synced and
  // closed before it is called. Without a hook the space is 0 and the set is given up.
  const double space = hooks_.newDisk ? hooks_.newDisk(disk_, *out_) : 0;
  if (space <= 0 || !out_->isOpen()) {
    --disk_;  // the set took only the disks it was written on
    return Outcome::Abandoned;
  }
  // Only the per-disk figures start over; total_ and crc_ run on, as the seal spans all disks.
  space_ = space;
  onDisk_ = 0;
  // Copied from the file in progress, since the reader compares the name in this record with the
  // file it read last. FSIZE stays the size of the whole file, not of what remains.
  BackupHeader b = last_;
  b.kind = RecordKind::DiskStart;
  b.SYSID = set_;
  b.CDATE = base::Clock::today();
  b.CTIME = base::Clock::now();
  b.DISKNO = static_cast<std::int16_t>(disk_);
  unsigned char r[kRecordSize];
  encodeHeader(b, r);
  return putHeader(r);
}

// last_ must be set before any slice goes out, because changeDisk and writeEnd copy from it. A
// file header carries disk number 1 on whichever disk it lands; the actual number is found in the
// MKBLK and MKEND records.
void SetWriter::fileHeader(const BackupHeader& h, unsigned char* r) {
  last_ = h;
  last_.SYSID = set_;
  last_.DISKNO = 1;
  BackupHeader m = last_;
  m.kind = RecordKind::FileHeader;
  m.CDATE = base::Clock::today();
  m.CTIME = base::Clock::now();
  encodeHeader(m, r);
}

SetWriter::Outcome SetWriter::writeFile(const BackupHeader& h, const ReadAt& in) {
  unsigned char r[kRecordSize];
  fileHeader(h, r);
  if (auto o = putHeader(r); o != Outcome::Done) return o;

  // The source is read in blocks of many slices.
  const std::int64_t slices = slicesOf(h.FSIZE);
  constexpr std::int64_t perBlock = static_cast<std::int64_t>(kWriteBuffer / kRecordSize);
  std::vector<unsigned char> block(kWriteBuffer);
  for (std::int64_t s = 0; s < slices; ++s) {
    // A block is read only when s reaches a multiple of 64. A disk change inside a block does not
    // read again: the slices left in it go to the new disk.
    if (s % perBlock == 0) {
      const std::int64_t offset = s * static_cast<std::int64_t>(kRecordSize);
      const std::size_t want = static_cast<std::size_t>(std::min<std::int64_t>(kWriteBuffer, h.FSIZE - offset));
      std::size_t got = 0;
      auto e = in(static_cast<std::uint64_t>(offset), block.data(), want, &got);
      // Code 33 means the end of the source was reached, which is not a failure here; got tells
      // how much of the block is real.
      if (e && e.code != 33) return fail(e);
      // A file that shrank meanwhile still gives the slices its header
      // promised; a last slice's slack is zero.
      std::memset(block.data() + got, 0, block.size() - got);
    }
    // As many slices at once as the block holds and the disk takes before
    // it changes.
    const std::int64_t n = std::min<std::int64_t>({perBlock - s % perBlock, slices - s,
                                                   static_cast<std::int64_t>(slicesBeforeDiskChange())});
    const unsigned char* at = block.data() + (s % perBlock) * static_cast<std::int64_t>(kRecordSize);
    if (auto o = put(at, static_cast<std::size_t>(n)); o != Outcome::Done) return o;
    // The loop's own increment adds the last one: a run of 7 from slice 0 makes s 6 here and 7 at
    // the next turn.
    s += n - 1;
    // Tested after the file's last slice too. The next disk then starts with a MKBLK naming a file
    // that has no slices left, and the reader accepts that.
    if (space_ < kDiskReserve)
      if (auto o = changeDisk(); o != Outcome::Done) return o;
  }
  return Outcome::Done;
}

// Counts the header along with the slices: 5000 bytes need 1 + 5 records, 6144 bytes, so at least
// 9144 must be left.
bool SetWriter::holds(std::uint64_t bytes) const {
  const double records = 1.0 + static_cast<double>(slicesOf(static_cast<std::int64_t>(bytes)));
  return space_ - records * static_cast<double>(kRecordSize) >= kDiskReserve;
}

SetWriter::Outcome SetWriter::writeGrowing(const BackupHeader& h, std::uint64_t most, const Grow& grow,
                                           const ReadAt& in) {
  std::uint64_t have = 0;
  int more = grow(0, have);
  if (more < 0) return Outcome::Abandoned;
  BackupHeader sized = h;
  if (more == 0) {  // already whole: written as any file
    sized.FSIZE = static_cast<std::int32_t>(std::min<std::uint64_t>(have, INT32_MAX));
    return writeFile(sized, in);
  }
  // The header goes first, promising the most; the records after it are
  // counted from a fresh CRC, joined to the header's once it is final.
  sized.FSIZE = static_cast<std::int32_t>(std::min<std::uint64_t>(most, INT32_MAX));
  unsigned char r[kRecordSize];
  fileHeader(sized, r);
  // The CRC before the header is kept because the header's final bytes, and so its contribution,
  // are known only at the end.
  const std::uint32_t before = crc_;
  const long long at = onDisk_;  // the header's place on this disk
  if (auto o = putHeader(r); o != Outcome::Done) return o;
  crc_ = 0;
  std::vector<unsigned char> block(kWriteBuffer);
  std::uint64_t done = 0;  // bytes put into slices
  for (;;) {
    if (have > most) return fail(base::FileError::make(90));  // more than its header may promise
    // Whole slices as they come, and the last one padded once the file has ended.
    while (done < have && (have - done >= kRecordSize || more == 0)) {
      // While more may come only whole records are taken: of 70000 bytes 65536 go first, then
      // 4096, and the last 368 wait for more bytes or the end.
      std::size_t want = static_cast<std::size_t>(std::min<std::uint64_t>(kWriteBuffer, have - done));
      if (more != 0) want -= want % kRecordSize;
      std::size_t got = 0;
      // Unlike in writeFile a short read is an error, since grow has already said that these bytes
      // are there.
      if (auto e = in(done, block.data(), want, &got); (e && e.code != 33) || got != want)
        return fail(e ? e : base::FileError::make(33));
      std::memset(block.data() + got, 0, block.size() - got);
      if (auto o = put(block.data(), (want + kRecordSize - 1) / kRecordSize); o != Outcome::Done) return o;
      // Advances by padded records, so a final 2500 bytes count as 3072. That ends the loop and
      // gives crc32_combine the true length of the slices.
      done += (want + kRecordSize - 1) / kRecordSize * kRecordSize;
    }
    if (more == 0) break;
    // Woken for a block's worth at a time, as the set is written.
    more = grow(std::max<std::uint64_t>(have, done + kWriteBuffer - 1), have);
    if (more < 0) return Outcome::Abandoned;
  }
  // The header as writeFile would have put it: its size, then its seal
  // after the same records as then.
  last_.FSIZE = static_cast<std::int32_t>(have);
  put32(r, hdr::FSIZE, last_.FSIZE);
  const std::uint32_t slices = crc_;
  // The seal is computed as though no slice had been put yet, so the CRC is set back for it.
  // Afterwards the CRC of the final header is joined with that of the slices, which gives the
  // value a straight run would have reached.
  crc_ = before;
  seal(r);
  crc_ = static_cast<std::uint32_t>(
      ::crc32_combine(crcOf(before, r, kRecordSize), slices, static_cast<z_off_t>(done)));
  const long long buffered = onDisk_ - static_cast<long long>(buf_.size());
  // If 102400 bytes are counted and 36864 of them are buffered, the file holds 65536: a header at
  // or past that place is corrected in memory, an earlier one in the file. The place is valid
  // because this method never changes the disk.
  if (at >= buffered) {
    std::memcpy(buf_.data() + (at - buffered), r, kRecordSize);
    return Outcome::Done;
  }
  if (auto e = out_->writeAt(static_cast<std::uint64_t>(at), r, kRecordSize)) return fail(e);
  return Outcome::Done;
}

// Takes the compression type and BKPID from the last file's header, or the defaults when no file
// was written. The record may stay in the buffer until finish.
SetWriter::Outcome SetWriter::writeEnd() {
  BackupHeader e;
  e.kind = RecordKind::SetEnd;
  e.SYSID = set_;
  e.CDATE = base::Clock::today();
  e.CTIME = base::Clock::now();
  e.DISKNO = static_cast<std::int16_t>(disk_);
  e.COMPRESSIONTYPE = last_.COMPRESSIONTYPE;
  e.BKPID = last_.BKPID;
  unsigned char r[kRecordSize];
  encodeHeader(e, r);
  return putHeader(r);
}

SetWriter::Outcome SetWriter::finish(const std::function<void()>& meanwhile) {
  // With no disk open, as after a disk change that was given up, there is nothing to sync, but the
  // caller's work still runs.
  if (!out_->isOpen()) {
    if (meanwhile) meanwhile();
    return Outcome::Done;
  }
  if (flush() != Outcome::Done) {
    out_->close();
    return Outcome::Failed;
  }
  // The sync waits for the disk alone, on a thread of its own.
  base::FileError synced;
  {
    std::thread sync([this, &synced] { synced = out_->sync(); });
    if (meanwhile) meanwhile();
    // The join must come before synced is read and before the file is closed, since the other
    // thread uses both.
    sync.join();
  }
  if (synced) {
    // The result of this close is ignored so that the sync's error is the one reported.
    out_->close();
    return fail(synced);
  }
  if (auto e = out_->close()) return fail(e);
  return Outcome::Done;
}

// ---- SetReader ------------------------------------------------------------------

SetReader::SetReader(DiskSource source) : source_(std::move(source)) {}

// Keeps the first error, so a later consequence does not hide the cause; it returns false so
// callers can return it directly.
bool SetReader::fail(Error e) {
  if (error_ == Error::None) error_ = e;
  return false;
}

bool SetReader::openDisk(int disk) {
  in_.close();
  const SetDisk file = source_ ? source_(disk) : SetDisk();
  if (file.name.empty()) return fail(disk == 1 ? Error::NoDisk : Error::Incomplete);
  if (auto e = file.dir >= 0 ? in_.open(file.dir, file.name, kRecordSize, base::ByteFile::Mode::ReadOnly)
                             : in_.open(file.name, kRecordSize, base::ByteFile::Mode::ReadOnly)) {
    fileError_ = e;
    return fail(disk == 1 ? Error::NoDisk : Error::Incomplete);
  }
  // Records are whole: a disk file of another length was cut short.
  if (in_.size() == 0 || in_.size() % kRecordSize != 0) return fail(Error::Truncated);
  // Set only once the file has opened with a whole number of records, so after a failed change
  // disk() still names the previous disk.
  disk_ = disk;
  k_ = 0;
  records_ = in_.records();
  // Records are numbered anew on each disk, so what was read ahead from the last one must not be
  // taken for this one's.
  aheadCount_ = 0;
  return true;
}

// Record k of the current disk, from a read of many records at once (a
// backup file is read straight through). A read that fails is tried again
// for the record alone, so an error is met where record-by-record reading
// would meet it.
bool SetReader::readRecord(std::int64_t k, unsigned char* r) {
  constexpr std::int64_t kAhead = 64;
  if (k < aheadFirst_ || k >= aheadFirst_ + aheadCount_) {
    aheadCount_ = 0;
    // Records count from 1: at k = 65 of 100 there are 36 left to read ahead, from byte offset
    // 65536.
    const std::int64_t n = std::min(kAhead, records_ - k + 1);
    ahead_.resize(static_cast<std::size_t>(kAhead) * kRecordSize);
    std::size_t got = 0;
    const std::size_t want = static_cast<std::size_t>(n) * kRecordSize;
    if (n > 1 && !in_.readAt(static_cast<std::uint64_t>(k - 1) * kRecordSize, ahead_.data(), want, &got) &&
        got == want) {
      aheadFirst_ = k;
      aheadCount_ = n;
    }
  }
  if (k >= aheadFirst_ && k < aheadFirst_ + aheadCount_) {
    std::memcpy(r, ahead_.data() + static_cast<std::size_t>(k - aheadFirst_) * kRecordSize, kRecordSize);
    return true;
  }
  std::size_t got = 0;
  auto e = in_.readRecord(k, r, &got);
  if (!e && got == kRecordSize) return true;
  fileError_ = e;
  return false;
}

// Must be called before the record's own bytes join crc_. In a set without a seal a tagged header
// is refused, so sealed and unsealed records cannot be mixed.
bool SetReader::sealOk(const unsigned char* r) const {
  const bool tagged = std::memcmp(r + kSealTag, kSeal.data(), kSeal.size()) == 0;
  if (!sealed_) return !tagged;
  return tagged && static_cast<std::uint32_t>(get32(r, kSealRunning)) == crc_ &&
         static_cast<std::uint32_t>(get32(r, kSealSelf)) == selfCrc(r);
}

bool SetReader::read(unsigned char* r, bool header) {
  if (k_ >= records_) {
    // The disk ends before the set does: the next disk starts with MKBLK.
    const int want = disk_ + 1;
    if (!openDisk(want)) return false;
    unsigned char b[kRecordSize];
    if (!readRecord(++k_, b)) return fail(Error::ReadError);
    const BackupHeader h = decodeHeader(b);
    // It names the file whose slice filled the disk before: the file read last.
    if (h.kind != RecordKind::DiskStart || h.DISKNO != want || h.SYSID != set_ || h.FNAME != current_ ||
        !sealOk(b))
      return fail(Error::WrongDisk);
    // The MKBLK record joins the CRC like any other, as it did when written; the next header would
    // not match without it.
    crc_ = crcOf(crc_, b, kRecordSize);
  }
  // After a disk change this is record 2, as openDisk set k_ back to 0 and the MKBLK took record
  // 1.
  if (!readRecord(++k_, r)) return fail(Error::ReadError);
  if (header && !sealOk(r)) return fail(Error::Altered);
  crc_ = crcOf(crc_, r, kRecordSize);
  return true;
}

bool SetReader::open() {
  if (!openDisk(1)) return false;
  unsigned char r[kRecordSize];
  std::size_t got = 0;
  if (auto e = in_.readRecord(1, r, &got); e || got != kRecordSize) return fail(Error::ReadError);
  first_ = decodeHeader(r);
  // The first record decides for the whole set whether seals are expected; this and the zero CRC
  // must be in place before sealOk is called.
  sealed_ = std::memcmp(r + kSealTag, kSeal.data(), kSeal.size()) == 0;
  crc_ = 0;
  const bool ok = (first_.kind == RecordKind::FileHeader && first_.DISKNO == 1) || first_.kind == RecordKind::SetEnd;
  if (!ok) return fail(first_.kind == RecordKind::DiskStart ? Error::NotFirstDisk : Error::Damaged);
  if (!sealOk(r)) return fail(Error::Altered);
  set_ = first_.SYSID;
  k_ = 0;  // next() reads the first record again
  return true;
}

bool SetReader::next(BackupHeader& h) {
  // After the set's end this is false with error() still None, which is how a caller tells the end
  // from a failure.
  if (error_ != Error::None || ended_) return false;
  unsigned char r[kRecordSize];
  // Skipped slices are read, not jumped over, because the CRC needs their bytes and the disk
  // changes among them must be met.
  while (pending_ > 0) {
    if (!read(r, false)) return false;
    --pending_;
  }
  if (!read(r, true)) return false;
  h = decodeHeader(r);
  if (h.kind == RecordKind::SetEnd) {
    ended_ = true;
    return true;
  }
  if (h.kind != RecordKind::FileHeader || h.FSIZE < 0 || h.SYSID != set_) return fail(Error::Damaged);
  pending_ = slicesOf(h.FSIZE);
  size_ = h.FSIZE;
  current_ = h.FNAME;
  return true;
}

bool SetReader::readFile(const std::function<bool(const unsigned char*, std::size_t)>& sink) {
  unsigned char r[kRecordSize];
  while (pending_ > 0) {
    if (!read(r, false)) return false;
    --pending_;
    // Only the last slice is cut: 2500 bytes arrive as 1024, 1024 and 452, without the padding.
    const std::size_t n = static_cast<std::size_t>(std::min<std::int64_t>(kRecordSize, size_));
    size_ -= static_cast<std::int64_t>(n);
    if (!sink(r, n)) return fail(Error::ReadError);
  }
  return true;
}

// Shares pending_ and size_ with next and readFile, so the calls may be mixed within a file. For a
// header only h is filled; r and n are left alone.
bool SetReader::step(Item& item, BackupHeader& h, unsigned char* r, std::size_t& n) {
  if (pending_ > 0) {
    if (!read(r, false)) return false;
    --pending_;
    n = static_cast<std::size_t>(std::min<std::int64_t>(kRecordSize, size_));
    size_ -= static_cast<std::int64_t>(n);
    item = Item::Slice;
    return true;
  }
  item = Item::Header;
  return next(h);
}

std::string SetReader::errorText() const {
  switch (error_) {
    case Error::None: return {};
    case Error::NoDisk: return "The first backup file cannot be opened.";
    case Error::NotFirstDisk: return "This is not the first disk of a backup set.";
    case Error::WrongDisk: return "This disk is not the next disk of the backup set.";
    case Error::Damaged: return "The backup file is damaged.";
    case Error::Altered:
      // open() can find an altered record before k_ has counted any, so the number shown is at
      // least 1.
      return "Disk " + std::to_string(disk_) + " of the backup set is damaged (record " + std::to_string(std::max<std::int64_t>(k_, 1)) +
             ").";
    case Error::Incomplete: return "The backup set ends before its last file is complete.";
    case Error::ReadError: return "The backup file cannot be read: " + fileError_.describe();
    case Error::Truncated: return "The backup file ends inside a record.";
  }
  return {};
}

}  // namespace qv::zuvidu
