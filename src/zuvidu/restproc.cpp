// The restore run: a backup set read back record by record behind the
// progress window, three records per tick, with the next-disk window.
//
// Nothing is written over a data file while the set is read: every file
// goes into a staging folder made afresh for the run (BKP236X7-<random> in
// the data folder or the other location, so that the last move is a rename
// on one disk, and under a name no other account can foresee and plant a
// link at), and only
// when the set's end record is reached, and every staged record file has
// passed its check, are the staged files moved in place of their targets,
// all or none (also across a crash), through the record layer (a data
// file's journal goes with the file it belongs to). Any other end removes what was
// staged, so an abandoned restore leaves the data as it was.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <functional>
#include <memory>
#include <vector>

#include "common/globals.h"
#include "common/opendatafile.h"
#include "common/steprun.h"
#include "data/datafiles.h"
#include "data/use.h"
#include "runtime/base/bytefile.h"
#include "runtime/base/filemode.h"
#include "runtime/base/folder.h"
#include "runtime/base/folderlist.h"
#include "runtime/base/freshfile.h"
#include "runtime/base/launch.h"
#include "runtime/base/text.h"
#include "runtime/db/door.h"
#include "runtime/db/file.h"
#include "runtime/fiber/thread.h"
#include "runtime/ui/window.h"
#include "zuvidu/bkpformat.h"
#include "zuvidu/files.h"
#include "zuvidu/heldfolder.h"
#include "zuvidu/restore.h"
#include "zuvidu/sideset.h"
#include "zuvidu/zcomp.h"
#include "zuvidu/zuvidu.h"

namespace qv::zuvidu {

using base::ByteFile;
using fiber::Thread;
using ui::Icon;

namespace {

// The folder of this system that a destination text names: "E:\DATA\" through
// the drive table, otherwise a path of this system as the folder dialog gave it.
std::string hostOfFolderText(std::string text) {
  while (!text.empty() && (text.back() == '\\' || text.back() == '/')) text.pop_back();
  if (text.size() >= 2 && text[1] == ':') {
    std::string host;
    return drives().resolve(text + "\\", host) ? host : std::string();
  }
  std::replace(text.begin(), text.end(), '\\', '/');
  return text.empty() ? std::string() : base::resolveName(text);
}

// A name a backup header may carry: a bare name, never a drive, a folder or "..".
bool bareName(std::string_view name) {
  return !name.empty() && name.find_first_of(":\\/") == std::string_view::npos && name != "." && name != "..";
}

std::string crlf(std::string s) {
  for (std::size_t at; (at = s.find("\r\n")) != std::string::npos;) s.replace(at, 2, "|");
  return s;
}

std::string counter(std::int64_t v) { return ui::format(ui::Value(v), "@n14"); }

std::function<void(const std::string&)>& stageSeam() {
  static std::function<void(const std::string&)> seam;
  return seam;
}

// The staging folder, made afresh in the folder `parent` holds and from
// then on used only through its descriptor: another account that can write
// there may rename it away and put a link at its name, which then leads
// nowhere the run goes. In a set-group-id folder it stays set-group-id, so
// that what is staged in it takes the folder's group as the files beside it
// have.
int holdStage(const HeldFolder& parent, HeldFolder& stage, std::string& leaf) {
  int fd = -1;
  if (auto e = base::makeFreshFolder(parent.fd(), kStageFolder, "-", 0700, fd, leaf))
    return e.systemCode ? e.systemCode : EIO;
  return stage.adopt(fd);
}

// Whether the entry `leaf` of `parent` is still the folder held (nothing
// another account put at its name since).
bool stillAt(const HeldFolder& parent, const std::string& leaf, const HeldFolder& held) {
  struct stat a, b;
  return parent.isOpen() && held.isOpen() && !leaf.empty() && ::fstat(held.fd(), &a) == 0 &&
         ::fstatat(parent.fd(), leaf.c_str(), &b, AT_SYMLINK_NOFOLLOW) == 0 && a.st_dev == b.st_dev &&
         a.st_ino == b.st_ino;
}

// Removes the staging folder when it is still the one held at its name.
void dropStage(const HeldFolder& parent, const std::string& leaf, const HeldFolder& stage) {
  if (stillAt(parent, leaf, stage)) ::unlinkat(parent.fd(), leaf.c_str(), AT_REMOVEDIR);
}

// A restored file keeps the group and mode of the file `target` it
// replaces in `folder`, or takes the folder's group when the folder is
// shared with one: the group's other accounts go on opening it as before.
// (Only a group the user is in can be given; otherwise the file keeps the
// group it was made with.)
void fitStaged(int stage, const std::string& leaf, int folder, const std::string& target) {
  const int fd = ::openat(stage, leaf.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return;
  struct stat t, st;
  const bool replaces = ::fstatat(folder, target.c_str(), &t, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(t.st_mode);
  if ((replaces || (::fstat(folder, &t) == 0 && (t.st_mode & (S_IWGRP | S_ISGID)))) && ::fstat(fd, &st) == 0 &&
      st.st_gid != t.st_gid)
    ::fchown(fd, static_cast<uid_t>(-1), t.st_gid);
  base::setFileMode(fd, base::replacingFileMode(folder, target));
  ::close(fd);
}

// Appends to the file being restored in large pieces; every write is checked.
class OutFile {
 public:
  // kept: the file is swapped in (its writing starts as it grows), not a
  // chunk file that is expanded and removed.
  // `leaf` in the folder `dir` holds (the staging folder).
  base::FileError create(int dir, const std::string& leaf, bool kept) {
    dir_ = dir;
    leaf_ = leaf;
    buf_.clear();
    size_ = 0;
    auto e = f_.open(dir, leaf, kRecordSize, ByteFile::Mode::Fresh);
    if (!e && kept) writeback_.open(f_.fd());
    return e;
  }
  base::FileError append(const unsigned char* p, std::size_t n) {
    buf_.insert(buf_.end(), p, p + n);
    return buf_.size() >= kBuffer ? flush() : base::FileError{};
  }
  // Written and closed; made durable later, with the others, before the swap.
  base::FileError finish() {
    if (auto e = flush()) return e;
    writeback_.close();
    return f_.place();
  }
  void drop() {
    writeback_.close();
    f_.discard();
    if (!leaf_.empty()) ::unlinkat(dir_, leaf_.c_str(), 0);
    leaf_.clear();
  }
  void closed() { leaf_.clear(); }
  bool isOpen() const { return f_.isOpen(); }

 private:
  static constexpr std::size_t kBuffer = 256 * 1024;
  base::FileError flush() {
    if (buf_.empty()) return {};
    auto e = f_.append(buf_.data(), buf_.size());
    size_ += buf_.size();
    buf_.clear();
    if (!e) writeback_.written(size_);
    return e;
  }
  ByteFile f_;
  Writeback writeback_;
  std::uint64_t size_ = 0;
  int dir_ = -1;
  std::string leaf_;
  std::vector<unsigned char> buf_;
};

class Restore {
 public:
  explicit Restore(Thread& t) : t_(t), CFG_(use<CFG>(t)), run_(t, "RestProc") {}
  void go();

 private:
  bool checksOnDiskOne();
  bool openDiskOne();
  bool startFile(const BackupHeader& h);
  bool finishFile();
  StepRun::Step record();
  StepRun::Step readFailed();
  StepRun::Step setEnd();
  void closingStep(StepRun::End how);
  void redraw() { run_.window().display(); }
  SetDisk diskFile(int disk);
  struct Staged;
  enum class Check { Sound, Damaged, Changed };
  Check movedSound(const Staged& p, std::string& name);
  bool stop(std::string_view text, std::string_view caption = {}, Icon icon = Icon::None, int buttons = ui::Ok) {
    runMessage(text, caption, icon, buttons);
    return false;
  }

  Thread& t_;
  db::File<CFG>& CFG_;
  StepRun run_;
  std::unique_ptr<SetReader> reader_;
  std::int32_t lastSet_ = 0;
  bool userAbandoned_ = false, firstFile_ = true;
  // The folder restored into (its path names the targets for the record
  // layer), held, and the staging folder made in it, used through its
  // descriptor alone.
  std::string destination_;
  HeldFolder destHeld_, stageHeld_;
  std::string stageLeaf_;
  // The current file.
  BackupHeader file_;
  bool restoring_ = false;
  std::string staged_, bkx_;  // leaves in the staging folder
  std::int64_t done_ = 0;
  OutFile out_;
  // Files staged whole: the target's path, the staged leaf, and the name it
  // was moved into the destination under on its way in, with the file's
  // identity.
  struct Staged {
    std::string target, leaf, moved;
    dev_t dev = 0;
    ino_t ino = 0;
  };
  std::vector<Staged> ready_;
  // The window's counters.
  std::int64_t total_ = 0, onDisk_ = 0;
  std::string totalText_, diskText_, fileLine_ = "Reading file data ...", fileText_;
};

SetDisk Restore::diskFile(int disk) { return sourceDiskFile(CFG_.DRIVE.str(), disk); }

bool Restore::openDiskOne() {
  for (;;) {
    reloadDrives();
    // A set a backup run left complete under its side name is the newest.
    settleSideSets(sourceFolder(CFG_.DRIVE.str()), false);
    reader_ = std::make_unique<SetReader>([this](int disk) -> SetDisk {
      if (disk == 1) return diskFile(1);
      // A later disk: the next-disk window checks it with the user.
      const int result = getnext2(t_, disk, lastSet_);
      if (result == 0) {
        userAbandoned_ = true;
        return {};
      }
      onDisk_ = 0;
      diskText_ = counter(0);
      redraw();
      return diskFile(disk);
    });
    if (reader_->open()) return true;
    const std::string name = restoreDiskName(CFG_.DRIVE.str(), 1);
    switch (reader_->error()) {
      case SetReader::Error::NoDisk: {
        const auto& e = reader_->fileError();
        const std::string why = e ? e.text : base::FileError::make(2).text;
        return stop("Cannot Open File: " + name + ".   Please Insert Disk ONE", "Error Opening File!  " + why,
                    Icon::None, ui::Cancel);
      }
      case SetReader::Error::Truncated:
        return stop("Error reading from floppy 33. Restore ABORTED");
      case SetReader::Error::Altered:
        return stop(reader_->errorText() + "||NO FILES HAVE BEEN RESTORED", "Restore Aborting!", Icon::Exclamation);
      default:
        // A box closed without a button is Cancel: never on with a wrong disk.
        if (runMessage("Please Insert Disk ONE", "Disk out of Sequence!", Icon::Exclamation, ui::Ok | ui::Cancel,
                       ui::Cancel) != ui::Ok)
          return false;
    }
  }
}

bool Restore::checksOnDiskOne() {
  lastSet_ = CFG_.SPARE11 - 1;
  if (!openDiskOne()) return false;
  const BackupHeader& h = reader_->first();
  const std::string id(base::clip(h.BKPID));
  if (!id.empty() && id != GLO.BackupID.str())
    return stop(
        "This BKP file has not been backed up with this backup module.  For security reasons the backup "
        "will not be allowed to continue.",
        "Security IDs Do Not Match!", Icon::Stop, ui::Abort);
  if (h.SYSID < lastSet_) {
    const std::string text = "The disk set you are restoring from is sequence no.  " + std::to_string(h.SYSID) +
                             " whereas the last back up done was sequence " + std::to_string(lastSet_) +
                             ". If you continue you could be overwriting (and thus losing) data entered since  " +
                             ui::format(ui::Value(std::int64_t(h.CDATE)), "@d8") + "  at  " +
                             ui::format(ui::Value(std::int64_t(h.CTIME)), "@t3") +
                             ". Click on Cancel to abort the restore.";
    if (runMessage(text, "Disk Set older than current Data!   WARNING!", Icon::Exclamation, ui::Ok | ui::Cancel,
                   ui::Cancel) != ui::Ok)
      return false;
    for (;;) {
      const auto a = runMessage(
          crlf("You have chosen to carry out a restore even though the disk set number does not tally with the "
               "system set number.  If you answer YES the system set number will be set to this disk set's number.  "
               "To cancel the restore altogether press Abort. For more information press Help.   Answering either "
               "Yes or No will start the restoration.  \r\n\r\nDo you want to synchronize set numbers?\r\n"),
          "Bring Set Numbers into Sync?", Icon::Question, ui::Yes | ui::No | ui::Abort | ui::Help);
      if (a == ui::Help) {
        SyncHelp(t_);
        continue;
      }
      if (a == ui::Yes) {
        db::set(CFG_, CFG::K_SYSID);
        if (db::next(CFG_) == 0) {
          CFG_.SPARE11 = h.SYSID + 1;
          db::put(CFG_);
        }
      } else if (a != ui::No) {
        return false;  // Abort, or the box closed
      }
      lastSet_ = h.SYSID;
      break;
    }
  }
  const std::string version(base::clip(h.VERSION));
  if (version != "4.4" && version != "4.5")
    return stop(crlf("These files have been backed up using version " + version +
                     " of the back up program.  \r\n\r\nThe current version of the program is 4.5\r\n"),
                "Incorrect Version!", Icon::Stop, ui::Cancel);
  return true;
}

bool Restore::startFile(const BackupHeader& h) {
  // Names come from the backup file: only bare names are taken, so a set
  // can never write outside the chosen folder.
  if (!bareName(base::clip(h.FNAME)) || (h.compressed() && !bareName(base::clip(h.PATH))))
    return stop("The backup names a file outside the data folder: " + std::string(base::clip(h.FNAME)) +
                    "||NO FILES HAVE BEEN RESTORED",
                "Restore Aborting!", Icon::Stop, ui::Abort);
  auto selected = [&] {
    if (GLO.SELECTIVERESTORE == 0) return true;
    auto& BFLS = use<BFLSels>(t_);
    BFLS.Filename = base::clip(h.FNAME);
    return db::get(BFLS, BFLSels::K_NAME) != 0 || BFLS.TAGFIELD.str() == "1";
  };
  auto formatOk = [&] {
    const int method = h.COMPRESSIONTYPE == 1 ? 1 : 2;
    if (method == GLO.CompressMethod) return true;
    return stop(crlf(GLO.CompressMethod == 2
                         ? "The data file being restored has been compressed with ZLIB and the compression method "
                           "currently being used is LSPack.\r\n\r\n"
                         : "The data file being restored has been compressed with LSPack and the compression method "
                           "currently being used is ZLIB.\r\n\r\n"),
                "Incompatible Compression Format!", Icon::Stop, ui::Abort);
  };
  // The first file is checked for its format even when it is passed over.
  const bool first = std::exchange(firstFile_, false);
  if (first && !formatOk()) return false;
  file_ = h;
  done_ = 0;
  restoring_ = selected();
  if (!restoring_) return true;
  if (!first && !formatOk()) return false;
  const std::string name = base::upper(base::clip(h.FNAME));
  staged_ = name;
  std::string out = staged_;
  if (h.compressed()) {
    bkx_ = bkxName(name);
    out = bkx_;
  }
  if (out_.create(stageHeld_.fd(), out, !h.compressed()))
    return stop("Cannot Create File: " + (h.compressed() ? bkxName(name) : name), "Error Creating File!", Icon::None,
                ui::Cancel);
  fileLine_ = ("Restoring Data :" + name).substr(0, 40);
  fileText_ = counter(0);
  redraw();
  if (file_.FSIZE == 0) return finishFile();
  return true;
}

bool Restore::finishFile() {
  if (auto e = out_.finish()) {
    out_.drop();
    return stop("add(outfile) " + std::to_string(e.code));
  }
  out_.closed();
  const std::string name = base::upper(base::clip(file_.FNAME));
  if (file_.compressed()) {
    const std::string full = base::upper(base::clip(file_.PATH));
    if (file_.COMPRESSIONTYPE == 1) {
      if (!zucomp(full, stageHeld_.fd(), bkx_, staged_)) {
        ::unlinkat(stageHeld_.fd(), bkx_.c_str(), 0);
        ::unlinkat(stageHeld_.fd(), staged_.c_str(), 0);
        const std::string base = bkxName(full).substr(0, bkxName(full).size() - 4);
        return stop("An error has occurred while uncompressing : " + base, "Error Uncompressing Files!",
                    Icon::Exclamation, ui::Abort);
      }
    } else {
      AltUncompressStub(full);
    }
    ::unlinkat(stageHeld_.fd(), bkx_.c_str(), 0);
    struct stat st;
    if (::fstatat(stageHeld_.fd(), staged_.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) return true;  // nothing expanded
  }
  // A file the folder holds keeps its name; a missing one comes back under
  // the name the programs open it by (the backup holds names in upper case).
  const std::string leaf = entryIn(destHeld_.fd(), programFileName(name));
  const std::string target = destination_ + "/" + leaf;
  // The group and mode of the file it replaces, else a new file's in the folder.
  fitStaged(stageHeld_.fd(), staged_, destHeld_.fd(), leaf);
  std::erase_if(ready_, [&](const Staged& p) { return p.target == target; });
  ready_.push_back({target, staged_, {}, 0, 0});
  return true;
}

StepRun::Step Restore::readFailed() {
  if (userAbandoned_) return StepRun::Step::Stopped;
  switch (reader_->error()) {
    case SetReader::Error::Truncated:
      runMessage("Error reading from floppy 33. Restore ABORTED");
      break;
    case SetReader::Error::ReadError:
      runMessage("Error reading from floppy " + std::to_string(reader_->fileError().code) + ". Restore ABORTED");
      break;
    default:
      runMessage(reader_->errorText() + "||NO FILES HAVE BEEN RESTORED", "Restore Aborting!", Icon::Exclamation);
  }
  return StepRun::Step::Stopped;
}

// A staged record file must open and pass SQLite's quick check before
// anything is swapped. A record file is one that starts as a database, or
// one that takes the place of a database: a chunk file or a damaged copy
// never replaces one. Any other file goes as its bytes.
// SQLite opens a file by its path alone, and the staging folder is never
// named by one: the file is checked once it has left the staging folder by
// its descriptor for the destination, under its fresh name there, and only
// while that name is proven, before and after, to be the file moved.
Restore::Check Restore::movedSound(const Staged& p, std::string& name) {
  name = std::filesystem::path(p.target).filename().string();
  auto same = [&] {
    struct stat st;
    return ::fstatat(destHeld_.fd(), p.moved.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(st.st_mode) &&
           st.st_dev == p.dev && st.st_ino == p.ino;
  };
  if (!same()) return Check::Changed;
  if (!base::upper(name).ends_with(".TPS")) return Check::Sound;
  const std::string path = destination_ + "/" + p.moved;
  const bool record = db::isDatabaseFile(path) || (base::fileExists(p.target) && db::isDatabaseFile(p.target));
  const bool sound = !record || db::checkDatabaseIn(destHeld_.fd(), path, name) == 0;
  if (!same()) return Check::Changed;
  return sound ? Check::Sound : Check::Damaged;
}

StepRun::Step Restore::setEnd() {
  if (ready_.empty()) return StepRun::Step::Done;
  // Out of the staging folder by its descriptor, into the destination under
  // names nobody foresees, from where the record layer swaps them in.
  std::vector<db::SwapPair> swap;
  for (auto& p : ready_) {
    const std::string name = std::filesystem::path(p.target).filename().string();
    const std::string moved = base::freshName(name, "-restoring");
    struct stat st;
    int err = ::fstatat(stageHeld_.fd(), p.leaf.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 ? 0 : errno;
    if (!err) err = base::moveToFreshName(stageHeld_.fd(), p.leaf, destHeld_.fd(), moved);
    if (err) {
      runMessage("The restore could not put " + name + " in place: " + base::FileError::fromErrno(err).describe() +
                     ".||NO FILES HAVE BEEN RESTORED",
                 "Restore Aborting!", Icon::Stop, ui::Abort);
      return StepRun::Step::Stopped;
    }
    p.moved = moved;
    p.dev = st.st_dev;
    p.ino = st.st_ino;
    swap.push_back({p.target, destination_ + "/" + moved});
  }
  for (const auto& p : ready_) {
    std::string name;
    const Check check = movedSound(p, name);
    if (check == Check::Sound) continue;
    if (check == Check::Changed)
      runMessage("The restore's copy of " + name + " was changed by someone else before it was put in place." +
                     "||NO FILES HAVE BEEN RESTORED",
                 "Restore Aborting!", Icon::Stop, ui::Abort);
    else
      runMessage("The backup's copy of " + name + " is damaged: " + db::lastError().systemText +
                     "||NO FILES HAVE BEEN RESTORED",
                 "Restore Aborting!", Icon::Stop, ui::Abort);
    return StepRun::Step::Stopped;
  }
  // All targets or none: a file held by any station stops the whole swap.
  if (swapStaged(swap) != 0) {
    const db::FileError& e = db::lastError();
    const std::string file = std::filesystem::path(e.file).filename().string();
    if (e.code == db::AccessDenied && e.systemCode == 0)
      runMessage("A file is already open. You must close down the BackUp program and then reload it before starting "
                 "the Restore again.||In use: " +
                     file,
                 "Restore Aborting!", Icon::Exclamation);
    else
      runMessage("The restore could not put " + file + " in place: " + e.systemText + ".||NO FILES HAVE BEEN RESTORED",
                 "Restore Aborting!", Icon::Stop, ui::Abort);
    return StepRun::Step::Stopped;
  }
  ready_.clear();
  return StepRun::Step::Done;
}

StepRun::Step Restore::record() {
  SetReader::Item item;
  BackupHeader h;
  unsigned char r[kRecordSize];
  std::size_t n = 0;
  if (!reader_->step(item, h, r, n)) return readFailed();
  if (item == SetReader::Item::Header) {
    if (h.kind == RecordKind::SetEnd) return setEnd();
    return startFile(h) ? StepRun::Step::More : StepRun::Step::Stopped;
  }
  if (restoring_) {
    if (auto e = out_.append(r, n)) {
      out_.drop();
      runMessage("add(outfile) " + std::to_string(e.code));
      return StepRun::Step::Stopped;
    }
    done_ += kRecordSize;
    onDisk_ += kRecordSize;
    total_ += kRecordSize;
    run_.advance(static_cast<std::int64_t>(kRecordSize));
    if (done_ % 2048 == 0) {
      fileText_ = counter(done_);
      diskText_ = counter(onDisk_);
      totalText_ = counter(total_);
      redraw();
    }
    if (reader_->pending() == 0 && !finishFile()) return StepRun::Step::Stopped;
  }
  return StepRun::Step::More;
}

// Every end: what was staged and not swapped goes; the frame's files are
// read again as they now stand.
void Restore::closingStep(StepRun::End how) {
  if (out_.isOpen()) out_.drop();
  if (how != StepRun::End::Completed) {
    for (const auto& p : ready_) {
      if (!p.moved.empty())
        ::unlinkat(destHeld_.fd(), p.moved.c_str(), 0);
      else if (stageHeld_.isOpen())
        ::unlinkat(stageHeld_.fd(), p.leaf.c_str(), 0);
    }
    if (file_.compressed() && !bkx_.empty() && stageHeld_.isOpen()) ::unlinkat(stageHeld_.fd(), bkx_.c_str(), 0);
    ready_.clear();
  }
  dropStage(destHeld_, stageLeaf_, stageHeld_);
  stageHeld_.close();
  destHeld_.close();
  db::set(CFG_, CFG::K_SYSID);
  db::next(CFG_);
  db::close(use<BFLSels>(t_));
  reader_.reset();
}

void Restore::go() {
  run_.title = "Restoring Data";
  run_.cancel = CancelButton::Absent;
  run_.stepsPerTick = 3;
  ui::Window& w = run_.window();
  w.prompt("?TotalPrompt", "Total Bytes Restored");
  w.string("?TotalBytes", totalText_, "@s14");
  w.prompt("?DiskPrompt", "This Disk");
  w.string("?DiskBytes", diskText_, "@s14");
  w.string("?FileLine", fileLine_, "@s50");
  w.prompt("?FilePrompt", "This File");
  w.string("?FileBytes", fileText_, "@s14");
  // Escape neither closes the window nor stops the run.
  w.alert("", ui::Key::Escape);
  run_.closeRequested = [] { return true; };
  run_.opened = [&] {
    w.waitCursor(true);
    if (GLO.OVERRIDEOPTION == 2) {
      destination_ = hostOfFolderText(GLO.OVERRIDEPATH.str());
      if (destination_.empty() || !base::folderExists(destination_))
        return stop("Cannot Create File: " + GLO.OVERRIDEPATH.str(), "Error Creating File!", Icon::None, ui::Cancel);
    } else {
      destination_ = db::dataFolder().empty() ? std::filesystem::current_path().string() : db::dataFolder();
    }
    // The run's own: no other account may put anything in it while the
    // files are staged (their modes are set there before they move).
    if (destHeld_.hold(destination_) || holdStage(destHeld_, stageHeld_, stageLeaf_))
      return stop("Cannot Create File: " + destination_ + "/" + std::string(kStageFolder), "Error Creating File!",
                  Icon::None, ui::Cancel);
    if (stageSeam()) stageSeam()(destination_ + "/" + stageLeaf_);
    const bool ok = checksOnDiskOne();
    w.waitCursor(false);
    return ok;
  };
  run_.step = [&] { return record(); };
  run_.end = [&](StepRun::End how) { closingStep(how); };
  run_.run();
}

}  // namespace

void setStageSeam(std::function<void(const std::string&)> seam) { stageSeam() = std::move(seam); }

int swapStaged(const std::vector<db::SwapPair>& files) { return db::swapIn(files) == 0 ? 0 : -1; }


std::string restoreDiskName(std::string_view drive, int disk) {
  const std::string letter = drive == "1" ? "A" : drive == "2" ? "B" : std::string(base::clip(drive));
  const std::string path(GLO.PATH.str());
  return letter + ":" + (path.empty() ? "\\" : path) + std::to_string(disk) + ".BKP";
}

void RestProc(Thread& t) { Restore(t).go(); }

int getnext2(Thread& t, int disk, std::int32_t set) {
  auto& CFG_ = use<CFG>(t);
  int result = 0;
  ui::Window w("getnext2", "Restoring Data", ui::WindowKind::Modal);
  std::string prompt = "Please insert disk " + std::to_string(disk);
  w.string("?InsertPrompt", prompt);
  w.button("?DiskInfo", "&Disk Info").tip("Info on the BKP file");
  w.button("?Continue", "C&ontinue").makeDefault();
  w.button("?Cancel", "&Cancel").tip("Cancels restore - not recommended!");
  w["?InsertPrompt"].at(8, 8, 150, 10);
  w["?DiskInfo"].at(8, 26, 50, 15);
  w["?Continue"].at(96, 26, 50, 15);
  w["?Cancel"].at(152, 26, 50, 15);
  if (!w.open()) return 0;
  base::beep();
  auto refuse = [&](int code) {
    w.waitCursor(false);
    base::beep();
    runMessage("Error: " + std::to_string(code) + ": Incorrect disk - please insert disk " + " " +
               std::to_string(disk));
  };
  while (auto e = w.accept()) {
    if (e.accepted("?DiskInfo")) {
      diskinfo(t);
    } else if (e.accepted("?Continue")) {
      w.waitCursor(true);
      reloadDrives();  // another disk may stand for the drive now
      const SetDisk host = sourceDiskFile(CFG_.DRIVE.str(), disk);
      ByteFile in;
      base::FileError err = base::FileError::make(2);
      if (host.name.empty() || (err = in.open(host.dir, host.name, kRecordSize, ByteFile::Mode::ReadOnly))) {
        refuse(err.code);
        continue;
      }
      unsigned char r[kRecordSize];
      std::size_t got = 0;
      auto e1 = in.readRecord(1, r, &got);
      const BackupHeader h = decodeHeader(r);
      if (e1 || got != kRecordSize || h.kind != RecordKind::DiskStart || h.DISKNO != disk) {
        refuse(e1.code);
        continue;
      }
      if (h.SYSID != set) {
        w.waitCursor(false);
        base::beep();
        if (runMessage("This disk appears to be from the wrong backup set. However, if you are restoring after a "
                       "complete hard disk failure then the stored set number might not correspond with this disk.  "
                       "In this case, and if you are sure all disks ARE from the correct set, press OK. Otherwise "
                       "press Abort.",
                       "Incorrect Set?", Icon::Question, ui::Ok | ui::Abort, ui::Ok) == ui::Abort)
          continue;
      }
      got = 0;
      const bool second = !in.readRecord(2, r, &got) && got == kRecordSize;
      const RecordKind k = second ? decodeHeader(r).kind : RecordKind::Data;
      result = k == RecordKind::FileHeader ? 3 : k == RecordKind::SetEnd ? 2 : 1;
      w.close();
    } else if (e.accepted("?Cancel")) {
      if (runMessage("If you abandon a restore part-way through you will not be able to run the application.  Data "
                     "files will only be partly restored and half a data file is useless.                        "
                     "CONTINUE with cancellation?",
                     "CAUTION!", Icon::Exclamation, ui::Yes | ui::No, ui::No) == ui::No)
        continue;
      result = 0;
      w.close();
    } else if (e.closing()) {
      result = 0;
      w.close();
    }
  }
  return result;
}

void SyncHelp(Thread&) {
  ui::Window w("SyncHelp", "Help on Re-synching Set Numbers", ui::WindowKind::Modal);
  w.prompt("?Paragraph1",
           "Every time you make a backup a unique number is allocated by this program and stored on the backup "
           "disks.  This number is also stored on hard disk (the system set no.) so if you need to do a restore a "
           "check can be made that you are using the latest disk.");
  w.prompt("?Paragraph2",
           "Following a hard disk failure it is possible that the stored set number does not correspond with the "
           "disk number.  In this case you can choose to get the two numbers back into synchronization. At the "
           "same time you should also purge the Log File.");
  w.button("?OK", "&OK").makeDefault();
  w["?Paragraph1"].at(8, 8, 260, 36);
  w["?Paragraph2"].at(8, 50, 260, 36);
  w["?OK"].at(218, 94, 50, 15);
  if (!w.open()) return;
  while (auto e = w.accept())
    if (e.accepted("?OK") || e.closing()) w.close();
}

int AltUncompressStub(std::string_view) { return 1; }

}  // namespace qv::zuvidu
