// The backup run: the check window, then the set written disk by disk.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <memory>
#include <optional>
#include <set>
#include <thread>
#include <utility>

#include "common/globals.h"
#include "common/steprun.h"
#include "data/use.h"
#include "runtime/base/bytefile.h"
#include "runtime/base/cooperative.h"
#include "runtime/base/filemode.h"
#include "runtime/base/folderlist.h"
#include "runtime/base/infolder.h"
#include "runtime/base/ini.h"
#include "runtime/base/launch.h"
#include "runtime/base/text.h"
#include "runtime/db/file.h"
#include "runtime/db/transaction.h"
#include "runtime/fiber/thread.h"
#include "runtime/ui/window.h"
#include "zuvidu/bkpformat.h"
#include "zuvidu/files.h"
#include "zuvidu/heldfolder.h"
#include "zuvidu/sideset.h"
#include "zuvidu/zcomp.h"
#include "zuvidu/zuvidu.h"

namespace qv::zuvidu {

using base::ByteFile;
using fiber::Thread;
using ui::Icon;

namespace {

constexpr double kUnlimited = 999999999999.0;

bool isFloppy(std::string_view drive) { return drive == "1" || drive == "2"; }
char driveLetter(std::string_view drive) { return drive == "1" ? 'A' : drive == "2" ? 'B' : drive.empty() ? 0 : drive[0]; }

// The files this run has written, by their identity on disk, so that a
// disk put back in the drive is never taken for the next one.
struct FileId {
  dev_t dev;
  ino_t ino;
  friend auto operator<=>(const FileId&, const FileId&) = default;
};
std::set<FileId>& writtenThisRun() {
  static std::set<FileId> ids;
  return ids;
}
void remember(int fd) {
  struct stat st;
  if (::fstat(fd, &st) == 0) writtenThisRun().insert({st.st_dev, st.st_ino});
}
bool holdsThisRun(int folder) {
  for (const auto& e : base::listFolder(folder, "*.BKP")) {
    struct stat st;
    if (::fstatat(folder, e.name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 &&
        writtenThisRun().count({st.st_dev, st.st_ino}))
      return true;
  }
  return false;
}

// The run's destination folder, held from the checks to the set's end (a
// next disk's is held when the disk is taken): the set is made, renamed
// and erased in it through its descriptor, so nothing at a name on its
// way (a link planted where \BACKUP\ was foreseen) is ever followed.
HeldFolder& runFolder() {
  static HeldFolder f;
  return f;
}

// The backup files on the destination, by their names in its folder. Only
// this set's folder: backup files elsewhere on the drive belong to other
// sets and are left alone.
std::vector<std::string> oldBackupFiles() {
  std::vector<std::string> leaves;
  if (!runFolder().isOpen()) return leaves;
  for (const auto& e : base::listFolder(runFolder().fd(), "*.BKP")) leaves.push_back(e.name);
  return leaves;
}

// Erases the old backup files of a drive whose space is not measured
// without waiting for their blocks to be freed: each is held open while
// its name goes, and closed, which frees it, on a thread of its own while
// the run goes on.
class Eraser {
 public:
  Eraser() = default;
  Eraser(const Eraser&) = delete;
  Eraser& operator=(const Eraser&) = delete;
  ~Eraser() {
    if (closing_.joinable()) closing_.join();
  }
  void erase(const std::vector<std::string>& leaves) {
    std::vector<int> held;
    for (const auto& leaf : leaves) removeBackupFile(runFolder().fd(), leaf, &held);
    free(std::move(held));
  }
  // Closes files whose names are gone.
  void free(std::vector<int> held) {
    if (held.empty()) return;
    if (closing_.joinable()) closing_.join();
    closing_ = std::thread([held = std::move(held)] {
      for (int fd : held) ::close(fd);
    });
  }

 private:
  std::thread closing_;
};

void folderNotCreated(const std::string& destination) {
  std::string shown = destination;
  if (shown.size() > 3 && shown.back() == '\\') shown.pop_back();
  runMessage(shown +
                 ":This folder could not be created.  Please check you have used a valid drive and folder name (max "
                 "of 8 characters for folder name).",
             "Error creating folder!", Icon::Stop, ui::Abort);
}

// The disk being written: the disk starts writing its records out a
// megabyte at a time, so that the sync at its end has little left to wait
// for.
Writeback& diskWriteback() {
  static Writeback w;
  return w;
}

// The mode of a set's files: no wider than the narrowest data file it holds.
unsigned setMode() {
  unsigned mode = 0777;
  struct stat st;
  for (const BackupFile& f : BackupFileList()) {
    const std::string path = db::findInFolder(f.FNAME);
    if (base::OpenFolder(base::folderPart(path)).stat(base::lastPart(path), st) == 0) mode &= st.st_mode;
  }
  return mode;
}

// Holds the destination folder (GLO:Destination); with `make`, a missing
// last folder of GLO:PATH is made (a single folder: a missing parent is
// not). A link or a file on the way below the drive's folder is refused
// with a message naming it (then `refused`). 0 or errno.
// Why the destination folder could not be held the last time it was
// looked for ("" once it was): said with a file that cannot be made there.
std::string& destinationTrouble() {
  static std::string why;
  return why;
}

int holdDestination(bool make, bool& refused) {
  std::string failedAt;
  const int err = holdSetFolder(GLO.Destination, make, runFolder(), &failedAt);
  destinationTrouble().clear();
  if (err && failedAt.size() == 2) {
    // The drive's own folder, as this station's drive table names it.
    const std::string& folder = drives().drive(failedAt[0]).folder;
    destinationTrouble() = folder.empty()
                               ? failedAt + " stands for no folder on this station: its drive table names none."
                               : setFolderRefusal(err, failedAt + " (" + folder + ")");
  } else if (err) {
    destinationTrouble() = setFolderRefusal(err, failedAt);
  }
  refused = (err == ELOOP || err == ENOTDIR) && failedAt.size() > 2;
  if (refused)
    runMessage(setFolderRefusal(err, failedAt) + "||NO FILES HAVE BEEN BACKED UP", "Error creating folder!", Icon::Stop,
               ui::Abort);
  return err;
}

// Creates the disk's backup file `leaf` in the destination folder; the
// file's identity is remembered. replaces: the name of the file it is to
// replace, when that is not `leaf`.
base::FileError createDiskFile(const std::string& leaf, ByteFile& out, const std::string& replaces = {}) {
  if (!runFolder().isOpen()) return base::FileError::make(3);
  const int folder = runFolder().fd();
  const std::string old = runFolder().entry(replaces.empty() ? leaf : replaces);
  const unsigned mode = base::newFileMode(folder, old) & setMode();
  if (auto e = out.open(folder, runFolder().entry(leaf), kRecordSize, ByteFile::Mode::Create)) return e;
  base::setFileMode(out.fd(), mode);
  remember(out.fd());
  diskWriteback().open(out.fd(), 1 << 20);
  return {};
}

// The check window: what the set will take, and Continue or Cancel.
ui::Window checkWindow(std::int32_t& disks) {
  ui::Window w("BackupProcess", "Data Backup Check", ui::WindowKind::Modal);
  w.prompt("?Prompt1", "If compression has been selected the figures may vary because compression is dependent "
                       "on the type of data.");
  w.prompt("?TotalPrompt", "Total Bytes to Back Up:");
  w.string("?GLO:FSIZES", GLO.FSIZES, "@n-13");
  w.string("?L:DISKS", disks, "@N3");
  w.prompt("?DisksLabel", GLO.BFLFLOPPYSIZE == 2 ? "120 MB Disks required" : "1.4 MB Disks required");
  w.prompt("?ContinuePrompt", "Select [Continue] to create a new 1.BKP backup file. ");
  w.button("?Continue", "C&ontinue").makeDefault();
  w.button("?Cancel", "&Cancel");
  w["?Prompt1"].at(8, 6, 236, 18);
  w["?TotalPrompt"].at(8, 30, 90, 10);
  w["?GLO:FSIZES"].at(100, 30, 60, 10);
  w["?L:DISKS"].at(8, 42, 16, 10);
  w["?DisksLabel"].at(26, 42, 130, 10);
  w["?ContinuePrompt"].at(8, 56, 236, 10);
  w["?Continue"].at(138, 72, 50, 15);
  w["?Cancel"].at(194, 72, 50, 15);
  return w;
}

// What the run shows while it writes, on the kit's progress window: the
// file being backed up, the bytes on this disk and in all.
class RunWindow {
 public:
  explicit RunWindow(StepRun& run) : run_(run), w_(run.window()) {
    w_.prompt("?Compressing", "COMPRESSING...").hide();
    w_.prompt("?BackingUp", "Backing Up:");
    w_.string("?QTB:FNAME", file_, "@s80");
    w_.prompt("?ProgressPrompt", "Progress:");
    w_.string("?OnDisk", onDisk_, "@n12");
    w_.prompt("?TotalWrittenPrompt", "Total Bytes");
    w_.string("?Total", total_, "@n12");
  }
  void busy(bool on) { w_.waitCursor(on); }
  void compressing(bool on) {
    w_["?Compressing"].hide(!on);
    show();
  }
  void file(std::string_view name) {
    file_ = std::string(name);
    show();
  }
  // After every record written: the bar moves by the record.
  void counters(long long onDisk, long long total) {
    onDisk_ = onDisk;
    total_ = total;
    run_.advance(static_cast<std::int64_t>(kRecordSize));
    // A large file is written within one step: its counters are redrawn and
    // repainted about every 15 ms meanwhile.
    const auto now = std::chrono::steady_clock::now();
    if (now - last_ >= std::chrono::milliseconds(15)) show();
  }
  void show() {
    w_.display();
    last_ = std::chrono::steady_clock::now();
    base::cooperativeSleep(0);
  }

 private:
  StepRun& run_;
  ui::Window& w_;
  std::string file_;
  std::int64_t onDisk_ = 0, total_ = 0;
  std::chrono::steady_clock::time_point last_{};
};

enum class Ending { Completed, Abandoned, Cancelled };

// A chunk file is only the way into the set: it goes when its file has
// been written (or the run stops), not left beside the data files as a
// second copy of them.
struct ChunkFile {
  std::string path;
  ChunkFile() = default;
  ChunkFile(const ChunkFile&) = delete;
  ChunkFile& operator=(const ChunkFile&) = delete;
  ~ChunkFile() {
    if (!path.empty()) base::removeFile(path);
  }
};

// A file of the list compressed ahead of its turn: it starts as soon as
// the compression of the file before has read that file whole, while
// that file is written into the set and the log records are committed, so
// that the compressing threads wait for none of those. The file is held
// still from the start of the turn before until it has been read whole.
struct Compression {
  std::size_t index = 0;                  // in the file list
  std::uint64_t chunks = 0;               // the chunks it makes
  std::unique_ptr<db::ByteReader> live;   // read by the job's thread only
  ChunkFile chunk;                        // only where its chunks are saved
  std::unique_ptr<CompressionJob> job;    // gone first: its thread has stopped reading

  // live: the file already opened, or null to open it here. Null when the
  // file cannot be opened: its own turn reports that.
  // after: the compression of the file before, which this one follows.
  static std::unique_ptr<Compression> start(std::size_t index, const BackupFile& entry,
                                            std::unique_ptr<db::ByteReader> live = nullptr,
                                            const CompressionJob* after = nullptr) {
    if (!live && !notPlainFile(entry.FNAME).empty()) return nullptr;
    auto c = std::make_unique<Compression>();
    c->index = index;
    c->live = live ? std::move(live) : std::make_unique<db::ByteReader>(entry.FNAME);
    if (c->live->status()) return nullptr;
    db::ByteReader* reader = c->live.get();
    c->chunks = std::max<std::uint64_t>(1, (reader->size() + kChunkInput - 1) / kChunkInput);
    ReadAt read = [reader](std::uint64_t at, unsigned char* p, std::size_t n, std::size_t* got) {
      const int rc = reader->read(at, p, n, got);
      return rc ? base::FileError::make(rc) : base::FileError{};
    };
    c->job = std::make_unique<CompressionJob>(std::move(read), reader->size(), db::findInFolder(bkxName(entry.FNAME)),
                                              after);
    return c;
  }
};

void writeFailed(const SetWriter& writer) {
  runMessage("Cannot Write File: " + GLO.Destination + std::to_string(writer.disk()) + ".BKP|" +
                 writer.error().describe(),
             "Error Writing File!", Icon::Stop, ui::Abort);
}

class Run {
 public:
  Run(Thread& t, RunWindow& ui) : t_(t), ui_(ui), CFG_(use<CFG>(t)) {}
  ~Run() {
    dropAhead();
    nameSynced();
  }
  // The checks and the first disk: Completed when files can follow.
  Ending start(std::int32_t uncompressedTotal);
  Ending copyFile(std::size_t index) { return copyFile(*writer_, index); }
  // The set's end record, the last disk closed, the set counter moved on.
  Ending finishSet();

 private:
  Ending prepare(double& space);
  // On a fixed drive: whether the set before can stay beside the new one,
  // or the user lets it go first; false when the run is given up.
  bool roomForBoth();
  // The set under its side name in place of the one before, once the log
  // has it complete.
  void putInPlace();
  Ending abandon();
  Ending copyFile(SetWriter& writer, std::size_t index);
  // Keeps the files from `index` on compressing ahead of their turn, each
  // following the one before: the next file to be compressed, and after it
  // more while together they make fewer chunks than the compression has
  // threads, so that a row of small files is compressed at once rather
  // than one after another. A file not to be compressed (a small one, going
  // into the set as it is at its turn) is passed over: the compression of
  // the files after it does not wait for its turn.
  // after: the compression of the file before `index`.
  void compressAhead(std::size_t index, const CompressionJob* after = nullptr);
  // The compressions ahead given up, the last first (none then starts for
  // the one before it having ended).
  void dropAhead() {
    while (!ahead_.empty()) ahead_.pop_back();
  }
  // The first file from `index` on that is compressed (the list's size when none is).
  static std::size_t nextCompressed(std::size_t index) {
    const auto& list = BackupFileList();
    while (index < list.size() && list[index].COMPRESS != 1) ++index;
    return index;
  }
  bool addSetRecord(std::int32_t total);
  // A file left out of the set: its record says so.
  void logLeftOut(const LeftOutFile& f);
  // The file records of the set and its number of disks go into the log in
  // one commit; `complete` takes the set's cut-off mark away in it too.
  bool commitLog(int disks, bool complete);
  // The set counter moved on and the completion's date and time, in cfg.tps.
  void saveCounter();
  void complete(const SetWriter& writer);
  void rereadConfig() {
    db::set(CFG_, CFG::K_SYSID);
    db::next(CFG_);
  }
  // Waits for the folder's sync that makes the side name durable.
  void nameSynced() {
    if (nameSync_.joinable()) nameSync_.join();
  }

  Thread& t_;
  RunWindow& ui_;
  db::File<CFG>& CFG_;
  std::int32_t set_ = 0, total_ = 0;
  // The run's drive: CFG:DRIVE as the form or the command line gave it.
  std::string drive_;
  // On a fixed drive: the set's backup file under its side name.
  std::string side_;
  // The folder synced once the side name is made, on a thread of its own:
  // no sync of the folder follows the set's own at its end, where the disk
  // is the run's wait.
  std::thread nameSync_;
  ByteFile out_;
  db::Position setPosition_;
  // The records of the files whose turn has come: committed together at
  // the set's end (or its abandonment), one commit and its syncs for all.
  std::vector<BFLOGI> logged_;
  // saveCounter(): when the run completes, and what the record said before.
  base::Date completedDate_ = 0, lastDate_ = 0;
  base::Time completedTime_ = 0, lastTime_ = 0;
  bool counted_ = false, counterSaved_ = false;
  std::unique_ptr<SetWriter> writer_;
  std::deque<std::unique_ptr<Compression>> ahead_;  // in the list's order
  Eraser eraser_;
};

void Run::compressAhead(std::size_t index, const CompressionJob* after) {
  const auto& list = BackupFileList();
  std::uint64_t chunks = 0;
  for (const auto& c : ahead_) {  // already on their way
    chunks += c->chunks;
    after = c->job.get();
    index = c->index + 1;
  }
  if (GLO.CompressMethod != 1) return;
  for (; (index = nextCompressed(index)) < list.size() && (ahead_.empty() || chunks < compressionThreads()); ++index) {
    auto c = Compression::start(index, list[index], nullptr, after);
    if (!c) return;  // its own turn reports it
    chunks += c->chunks;
    after = c->job.get();
    ahead_.push_back(std::move(c));
  }
}

Ending Run::abandon() {
  dropAhead();
  nameSynced();
  diskWriteback().close();
  out_.close();
  // On a fixed drive the set before stays: the part of this one goes.
  if (!side_.empty() && runFolder().isOpen()) ::unlinkat(runFolder().fd(), side_.c_str(), 0);
  // The set stays marked cut off, with the files it got to.
  commitLog(writer_ ? writer_->disk() : 1, false);
  // The partly written set keeps its number: the next set gets the one after.
  rereadConfig();
  CFG_.SPARE11 = set_ + 1;
  if (counted_) {  // the last disk did not sync after all: no completion to record
    CFG_.LASTDATE = lastDate_;
    CFG_.LASTTIME = lastTime_;
  }
  db::put(CFG_);
  return Ending::Abandoned;
}

bool Run::addSetRecord(std::int32_t total) {
  auto& BFL1 = use<BFLOGM>(t_);
  db::clear(BFL1);
  BFL1.SetID = set_;
  BFL1.DATE = base::Clock::today();
  BFL1.Time = base::Clock::now();
  BFL1.VERSION = kVersion;
  BFL1.TOTALFILES = static_cast<std::int32_t>(BackupFileList().size());
  BFL1.TOTALBYTES = total;
  BFL1.TOTALDISKS = 1;
  BFL1.USER1 = kSetCutOff;
  BFL1.DESTINATION = base::upper(GLO.Destination);
  if (db::add(BFL1) != 0) {
    runMessage("Error on BFLOGM: " + db::lastError().text, "Error adding to log file!", Icon::Stop, ui::Abort);
    return false;
  }
  setPosition_ = db::position(BFL1);
  return true;
}

void Run::logLeftOut(const LeftOutFile& f) {
  BFLOGI& record = logged_.emplace_back();
  record.SetID = set_;
  record.FILENAME = f.FNAME + " - " + std::string(kLeftOut) + ": " + f.kind;
  record.ShortName = f.FNAME;
  record.USER1 = kLeftOut;
}

bool Run::commitLog(int disks, bool complete) {
  auto& BFL1 = use<BFLOGM>(t_);
  auto& BFL2 = use<BFLOGI>(t_);
  if (setPosition_.empty()) return false;
  // The log of the files is a help, not the backup: its errors stop
  // nothing. A failed commit leaves the set marked cut off.
  db::Transaction tx({&BFL1, &BFL2});
  int rc = tx.begun();
  for (std::size_t i = 0; rc == 0 && i < logged_.size(); ++i) {
    static_cast<BFLOGI&>(BFL2) = logged_[i];
    rc = db::add(BFL2);
  }
  if (rc == 0) rc = db::reget(BFL1, setPosition_);
  if (rc == 0) {
    BFL1.TOTALDISKS = static_cast<std::int16_t>(disks);
    if (complete) BFL1.USER1 = "";
    rc = db::put(BFL1);
  }
  if (rc == 0) rc = tx.commit();
  logged_.clear();
  return rc == 0;
}

// Continue's checks before anything is written: the drive, the space on a
// disk, the folder. Completed when writing can begin.
Ending Run::prepare(double& space) {
  if (GLO.Unattended) {
    const char d = static_cast<char>(std::toupper(static_cast<unsigned char>(GLO.UnattendedDrive.str()[0])));
    CFG_.DRIVE = d == 'A' ? "1" : d == 'B' ? "2" : std::string(1, d);
  }
  const std::string drive(CFG_.DRIVE.str());
  drive_ = drive;
  reloadDrives();
  GLO.Destination = buildDestination(drive);
  // When nothing can be asked before the set is written, the first file
  // starts compressing now, while the destination is made ready.
  if (!isFloppy(drive) &&
      (GLO.Unattended || GLO.PATH.empty() || holdSetFolder(GLO.Destination, false, runFolder()) == 0))
    compressAhead(0);

  if (isFloppy(drive)) {
    const std::string d = drive == "1" ? "A:" : "B:";
    while (!drives().probe(driveLetter(drive))) {
      if (runMessage("Please check there is a formatted disk in floppy drive " + d, "Error reading Drive " + d,
                     Icon::Exclamation, ui::Retry | ui::Cancel) != ui::Retry)
        return Ending::Cancelled;
    }
  }
  space = kUnlimited;
  // Quietly here: a folder still to be made is asked about below.
  holdSetFolder(GLO.Destination, false, runFolder());
  // A removable disk is measured with its old backup files gone; on any
  // other drive they stay until the new set is complete (putInPlace).
  while (isFloppy(drive)) {
    EraseBackupFiles();
    space = DriveFreeSpace(GLO.Destination);
    if (space >= kDiskReserve || space <= 0) break;
    if (runMessage("S/B BKP file only. Not have enough free space.", "Disk Full", Icon::Exclamation,
                   ui::Ok | ui::Cancel) != ui::Ok) {
      rereadConfig();
      return Ending::Cancelled;
    }
  }
  ui_.busy(false);
  bool refused = false;
  if (int err = holdDestination(false, refused); refused) {
    return Ending::Cancelled;
  } else if (err && !GLO.PATH.empty()) {
    if (!GLO.Unattended &&
        runMessage("Folder :  " + GLO.Destination + " " + " was not found. Do you want to create this folder?",
                   "Folder Not Found!", Icon::Question, ui::Yes | ui::No) != ui::Yes)
      return Ending::Cancelled;
    if ((err = holdDestination(true, refused))) {
      if (!refused) folderNotCreated(GLO.Destination);
      return Ending::Cancelled;
    }
  }
  if (!isFloppy(drive)) {
    // What an earlier run left under a side name goes in place or away
    // before the set before is measured.
    if (runFolder().isOpen()) settleSideSets(runFolder().fd(), true);
    if (!roomForBoth()) return Ending::Cancelled;
  }
  return Ending::Completed;
}

bool Run::roomForBoth() {
  const std::vector<std::string> old = oldBackupFiles();
  if (old.empty()) return true;
  // The estimate the check window shows, with the header of each file and
  // the end record.
  const double need = double(GLO.FSIZES) + double(kRecordSize) * double(2 * BackupFileList().size() + 1);
  const double free = DriveFreeSpace(GLO.Destination);
  if (free <= 0 || free >= need) return true;
  if (runMessage("There is not enough free space on " + GLO.Destination +
                     " to keep the last backup there until the new one is complete.||If you answer Yes the last "
                     "backup is erased now, and until this backup is complete there is no backup on the drive.||"
                     "Erase the last backup now?",
                 "Not Enough Free Space!", Icon::Question, ui::Yes | ui::No, ui::No) != ui::Yes)
    return false;
  eraser_.erase(old);
  return true;
}

Ending Run::start(std::int32_t uncompressedTotal) {
  ui_.busy(true);
  total_ = uncompressedTotal;
  double space = 0;
  if (auto e = prepare(space); e != Ending::Completed) return e;
  writtenThisRun().clear();
  rereadConfig();
  set_ = CFG_.SPARE11;
  // The run's drive stands in the record read (an unattended run's drive
  // is never saved): a next disk is asked for on it.
  CFG_.DRIVE = drive_;
  // The log never shows as its newest set one that is no longer on the
  // drive: the new set is in it, marked cut off, before a removable disk's
  // old one goes; on a fixed drive the old one stays until the new one is
  // complete, which is written under a side name meanwhile.
  if (!addSetRecord(total_)) return Ending::Cancelled;
  for (const LeftOutFile& f : LeftOutFiles()) logLeftOut(f);
  const std::string first = GLO.Destination + "1.BKP";
  const std::string name = isFloppy(drive_) ? "1.BKP" : sideSetName(use<BFLOGM>(t_));
  if (!isFloppy(drive_) && runFolder().isOpen()) side_ = name;
  if (auto e = createDiskFile(name, out_, "1.BKP")) {
    // The folder named when it could not be reached at all (a drive letter
    // this station maps to no folder).
    const std::string why = runFolder().isOpen() ? std::string() : destinationTrouble();
    runMessage("Cannot Create File: " + first + (why.empty() ? "" : "|" + why), "Error Creating File!", Icon::None,
               ui::Cancel);
    return abandon();
  }
  if (!side_.empty()) {
    const int folder = ::fcntl(runFolder().fd(), F_DUPFD_CLOEXEC, 0);
    nameSync_ = std::thread([folder] {
      if (folder < 0) return;
      ::fsync(folder);
      ::close(folder);
    });
  }
  if (ahead_.empty()) compressAhead(0);
  SetWriter::Hooks hooks;
  hooks.newDisk = [this](int disk, ByteFile& out) {
    ui_.busy(false);
    const double free = getnext(t_, disk, out);
    ui_.busy(true);
    return free;
  };
  hooks.written = [this] {
    diskWriteback().written(static_cast<std::uint64_t>(writer_->bytesOnDisk()));
    ui_.counters(writer_->bytesOnDisk(), writer_->totalWritten());
  };
  writer_ = std::make_unique<SetWriter>(set_, space, out_, hooks);
  return Ending::Completed;
}

Ending Run::finishSet() {
  SetWriter& writer = *writer_;
  if (writer.writeEnd() != SetWriter::Outcome::Done) {
    runMessage("error adding EOF - incomplete backup");
    return abandon();
  }
  // cfg.tps is written while the last disk syncs. A run stopped before the
  // log's commit after the sync leaves its set cut off in the log, with the
  // counter moved on: no next set takes its number again.
  const auto finished = writer.finish([this] { saveCounter(); });
  diskWriteback().close();
  if (finished != SetWriter::Outcome::Done) {
    writeFailed(writer);
    return abandon();
  }
  ui_.show();
  ui_.busy(false);
  complete(writer);
  return Ending::Completed;
}

Ending Run::copyFile(SetWriter& writer, std::size_t index) {
  const BackupFile& entry = BackupFileList()[index];
  ui_.file(entry.FNAME);
  const std::uint8_t compressBefore = GLO.CompressYN;
  const bool compressed = entry.COMPRESS == 1;
  std::unique_ptr<Compression> compression;
  if (!ahead_.empty() && ahead_.front()->index == index) {
    compression = std::move(ahead_.front());
    ahead_.pop_front();
  }
  if (!ahead_.empty() && ahead_.front()->index != nextCompressed(index + 1)) dropAhead();
  // A file that became something else since the list was made (a link
  // put in its place) is left out as the list leaves such files out.
  if (const std::string kind = compression ? std::string() : notPlainFile(entry.FNAME); !kind.empty()) {
    LeftOutFiles().push_back({entry.FNAME, kind});
    logLeftOut(LeftOutFiles().back());
    return Ending::Completed;
  }
  // The file's bytes go into the set (or its chunk file) exactly as they
  // stand: a record file is held still against writers meanwhile, so they
  // are one committed state of it; any other file goes as its bytes.
  std::unique_ptr<db::ByteReader> live;
  if (!compression) {
    live = std::make_unique<db::ByteReader>(entry.FNAME);
    if (live->status()) {
      runMessage("Cannot Open File: " + entry.FNAME, "Error Opening File! " + db::lastError().text, Icon::None,
                 ui::Cancel);
      return abandon();
    }
    if (compressed && GLO.CompressMethod == 1) compression = Compression::start(index, entry, std::move(live));
  }
  // The next files are compressed as soon as this one's compression has
  // read it whole (at once when there is none), while this one's last
  // chunks are compressed, its log record is committed and its bytes go
  // into the set.
  compressAhead(index + 1, compression ? compression->job.get() : nullptr);
  ReadAt read = [&live](std::uint64_t at, unsigned char* p, std::size_t n, std::size_t* got) {
    const int rc = live->read(at, p, n, got);
    return rc ? base::FileError::make(rc) : base::FileError{};
  };
  std::uint64_t size = live ? live->size() : 0;
  ChunkFile altChunk;
  ByteFile in;
  // The file's log record is taken at its turn, before its bytes go into
  // the set; a file that then fails to compress leaves no record.
  BFLOGI& record = logged_.emplace_back();
  record.SetID = set_;
  record.DATE = entry.FDATE;
  record.TIME = entry.FTIME;
  record.FILENAME = entry.FNAME;
  record.FILESIZE = entry.FSIZE;
  record.ShortName = entry.FNAME;
  auto failed = [&] {
    logged_.pop_back();
    return abandon();
  };
  BackupHeader h;
  h.FNAME = entry.FNAME;
  h.FDATE = entry.FDATE;
  h.FTIME = entry.FTIME;
  h.LETTERS = compressed ? "YES" : "NO ";
  h.PATH = entry.FNAME;
  h.COMPRESSIONTYPE = GLO.CompressMethod;
  h.BKPID = "";  // written blank: a restore compares only an identity that is set
  // The chunk file's place, looked for in the folder only on a path that
  // has one: most files go into the set straight from their compression.
  auto bkx = [&entry] { return db::findInFolder(bkxName(entry.FNAME)); };
  auto unreadable = [&](const base::FileError& e) {
    runMessage("Cannot Open File: " + bkxName(entry.FNAME), "Error Opening File! " + e.text, Icon::None, ui::Cancel);
    return failed();
  };
  // Set when the file went into the set while it was compressed.
  std::optional<SetWriter::Outcome> streamed;
  if (compressed) {
    ui_.compressing(true);
    bool ok;
    if (compression) {
      CompressionJob& job = *compression->job;
      const std::uint64_t most = bkxBound(compression->live->size());
      if (most <= INT32_MAX && writer.holds(most)) {
        // Its chunks go into the set as they are made, straight from the
        // compression: none is written to a chunk file and read back.
        auto grow = [&](std::uint64_t seen, std::uint64_t& have) {
          bool ended = false;
          have = job.grown(seen, &ended);
          if (ended && !job.wait()) return -1;  // the compression's message follows
          return ended ? 0 : 1;
        };
        ok = zcomp(job, [&] {
          streamed = writer.writeGrowing(h, most, grow, job.reader());
          return *streamed != SetWriter::Outcome::Failed;
        });
      } else {
        // A file the disk may not hold whole goes in from its chunk file,
        // as any file does.
        compression->chunk.path = bkx();
        ok = zcomp(job);
      }
      compression->live.reset();  // the chunks hold the state read
    } else {
      altChunk.path = bkx();
      ok = AltCompressStub(entry.FNAME) == 1;
      live.reset();
    }
    ui_.compressing(false);
    if (streamed == SetWriter::Outcome::Failed) {
      writeFailed(writer);
      return abandon();
    }
    if (!ok) {
      runMessage("An error has occurred when trying to compress a data file.", "Unable to carry out compression!",
                 Icon::Stop, ui::Abort);
      return failed();
    }
    if (!streamed) {
      if (auto e = in.open(bkx(), kRecordSize, ByteFile::Mode::ReadOnly)) return unreadable(e);
      read = readerOf(in);
      size = in.size();
    }
  }
  SetWriter::Outcome outcome;
  if (streamed) {
    outcome = *streamed;
  } else {
    h.FSIZE = static_cast<std::int32_t>(std::min<std::uint64_t>(size, INT32_MAX));
    outcome = writer.writeFile(h, read);
  }
  GLO.CompressYN = compressBefore;
  if (outcome == SetWriter::Outcome::Failed) {
    writeFailed(writer);
    return abandon();
  }
  if (outcome == SetWriter::Outcome::Abandoned) return abandon();
  return Ending::Completed;
}

void Run::putInPlace() {
  if (side_.empty()) return;
  std::vector<int> held;
  const auto e = putSetInPlace(runFolder().fd(), side_, &held);
  eraser_.free(std::move(held));
  if (e)
    runMessage("Cannot Rename File: " + GLO.Destination + "1.BKP|" + e.describe(), "Error Writing File!", Icon::Stop,
               ui::Abort);
  else
    side_.clear();
}

void Run::saveCounter() {
  rereadConfig();
  lastDate_ = CFG_.LASTDATE;
  lastTime_ = CFG_.LASTTIME;
  completedDate_ = base::Clock::today();
  completedTime_ = base::Clock::now();
  CFG_.SPARE11 = set_ + 1;
  CFG_.LASTDATE = completedDate_;
  CFG_.LASTTIME = completedTime_;
  counterSaved_ = db::put(CFG_) == 0;
  counted_ = true;
}

void Run::complete(const SetWriter& writer) {
  // The set is on its disks (synced, and its name with it): only now does
  // the log say it is complete, and only then does it replace the set before.
  nameSynced();
  if (commitLog(writer.disk(), true)) putInPlace();
  if (!counterSaved_) runMessage("Error saving CFG.TPS - BACKOK");
  auto n014 = [](long long v) {
    std::string s = std::to_string(v);
    return std::string(s.size() < 14 ? 14 - s.size() : 0, '0') + s;
  };
  base::writeIni(kIniFile, "setup", {{"Last Date", n014(completedDate_)}, {"Last Time", n014(completedTime_)}});
}

}  // namespace

namespace {

// The run behind the kit's progress window: the checks and the first disk
// when it opens, then one file a step, then the set's end.
Ending writeSet(Thread& t, std::int32_t total) {
  StepRun run(t, "BackupProcess");
  run.title = "Backing Up";
  run.cancel = CancelButton::Absent;
  run.base = std::max<std::int64_t>(GLO.FSIZES, 1);
  // Nothing interrupts a set half written but the run's own messages.
  run.closeRequested = [] { return false; };
  RunWindow ui(run);
  Run r(t, ui);
  Ending ending = Ending::Cancelled;
  std::size_t next = 0;
  run.opened = [&] { return (ending = r.start(total)) == Ending::Completed; };
  run.step = [&] {
    const auto& list = BackupFileList();
    if (next < list.size()) {
      ending = r.copyFile(next++);
      return ending == Ending::Completed ? StepRun::Step::More : StepRun::Step::Stopped;
    }
    ending = r.finishSet();
    return ending == Ending::Completed ? StepRun::Step::Done : StepRun::Step::Stopped;
  };
  run.run();
  return ending;
}

}  // namespace

namespace {

// The end message's word on the files left out, "" when none was.
std::string leftOutText() {
  std::string text;
  for (const LeftOutFile& f : LeftOutFiles()) text += "|" + f.FNAME + " (" + f.kind + ")";
  return text.empty() ? text : "||Left out of the backup, not being plain files:" + text;
}

}  // namespace

void BackupProcess(Thread& t) {
  auto& CFG_ = use<CFG>(t);
  GLO.BackupID = kBackupIdentity;
  const std::int32_t total = GLO.FSIZES;
  if (GLO.CompressYN == 1)
    GLO.FSIZES = static_cast<std::int32_t>(static_cast<long long>(GLO.CompressEstimate) * GLO.FSIZES / 100);
  std::int32_t disks = GLO.FSIZES / (GLO.BFLFLOPPYSIZE == 2 ? 120000000 : 1400000) + 1;
  Ending ending = Ending::Cancelled;
  bool go = false;
  {
    ui::Window w = checkWindow(disks);
    if (!w.open()) return;
    if (GLO.FSIZES < 1) {
      base::beep();
      runMessage("NO files to backup? - This backup utility must be in the|programs folder where the *.TPS files are "
                 "located.||To abort select Cancel from the next window.",
                 "WARNING");
    }
    while (auto e = w.accept()) {
      if (e.is(ui::EventKind::OpenedWindow)) {
        if (GLO.Unattended) {
          go = true;
          w.close();
        } else if (!isFloppy(CFG_.DRIVE.str())) {
          for (auto id : {"?DisksLabel", "?L:DISKS", "?ContinuePrompt"}) w[id].hide();
        }
      } else if (e.accepted("?Continue")) {
        go = true;
        w.close();
      } else if (e.accepted("?Cancel") || e.closing()) {
        w.close();
      }
    }
  }
  if (go) ending = writeSet(t, total);
  if (GLO.Unattended) exitStatus() = ending == Ending::Completed ? 0 : 1;
  if (ending == Ending::Completed && !GLO.Unattended)
    ui::message("The Backup Process is complete." + leftOutText(), "Done...", Icon::Information);
}

double getnext(Thread& t, int disk, ByteFile& out) {
  auto& CFG_ = use<CFG>(t);
  double result = 0;
  ui::Window w("getnext", "Data Back Up", ui::WindowKind::Modal);
  std::string prompt = "Please insert disk " + std::to_string(disk);
  w.string("?InsertPrompt", prompt);
  w.prompt("?DiskFull", "DISK FULL").hide();
  w.prompt("?Warning", "When you click on OK all back up files (ending BKP) will be deleted on the disk presently in "
                       "the drive!");
  w.button("?OK", "&OK").tip("Continue with the Backup").makeDefault();
  w.button("?Cancel", "&Cancel");
  w["?InsertPrompt"].at(8, 8, 120, 10);
  w["?DiskFull"].at(140, 8, 60, 10);
  w["?Warning"].at(8, 24, 200, 18);
  w["?OK"].at(102, 50, 50, 15);
  w["?Cancel"].at(158, 50, 50, 15);
  if (!w.open()) return 0;
  base::beep();
  while (auto e = w.accept()) {
    if (e.accepted("?OK")) {
      w.waitCursor(true);
      reloadDrives();  // another disk may stand for the drive now
      GLO.Destination = buildDestination(CFG_.DRIVE.str());
      // The folder on the disk now in the drive, made when it is missing.
      bool refused = false;
      if (const int err = holdDestination(!GLO.PATH.empty(), refused); refused || (err && !GLO.PATH.empty())) {
        if (!refused) folderNotCreated(GLO.Destination);
        w.close();
        continue;
      }
      // The disk just filled (or any disk of this set) is never erased.
      if (runFolder().isOpen() && holdsThisRun(runFolder().fd())) {
        w.waitCursor(false);
        runMessage("This disk holds part of the backup being written.|Please insert disk " + std::to_string(disk) +
                       ".",
                   "Data Back Up", Icon::Exclamation);
        continue;
      }
      EraseBackupFiles();
      const double free = DriveFreeSpace(GLO.Destination);
      if (free < 5000) {
        w["?DiskFull"].unhide();
        w.waitCursor(false);
        base::beep();
        continue;
      }
      w["?DiskFull"].hide();
      const std::string name = GLO.Destination + std::to_string(disk) + ".BKP";
      if (createDiskFile(std::to_string(disk) + ".BKP", out)) {
        runMessage("Cannot Open File: " + name, "Cannot Open File: ", Icon::None, ui::Cancel);
        w.close();
        continue;
      }
      result = free;
      w.close();
    } else if (e.accepted("?Cancel") || e.closing()) {
      w.close();
    }
  }
  return result;
}

void EraseBackupFiles(int) { RemoveListedFiles(oldBackupFiles()); }

void RemoveListedFiles(const std::vector<std::string>& leaves) {
  for (const auto& leaf : leaves) removeBackupFile(runFolder().fd(), leaf);
}

double DriveFreeSpace(std::string_view path) {
  if (path.empty()) return 0;
  return static_cast<double>(drives().freeSpace(path[0]));
}

int AltCompressStub(std::string_view) { return 1; }

}  // namespace qv::zuvidu
