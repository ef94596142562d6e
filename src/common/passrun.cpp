#include "common/passrun.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "common/audit.h"
#include "common/fileuses.h"
#include "common/opendatafile.h"
#include "common/passticks.h"
#include "common/placement.h"
#include "common/safetycopy.h"
#include "common/warnings.h"
#include "data/control.h"
#include "runtime/base/cooperative.h"
#include "runtime/base/csv.h"
#include "runtime/base/infolder.h"
#include "runtime/db/csvfile.h"
#include "runtime/db/csvview.h"
#include "runtime/db/errors.h"
#include "runtime/db/file.h"
#include "runtime/db/scratch.h"
#include "runtime/db/transaction.h"
#include "runtime/db/view.h"
#include "runtime/ui/dialogs.h"
#include "runtime/ui/window.h"

namespace qv {

namespace {

// Puts a kept error back as the file layer's last one, for a warning shown
// after other verbs (a commit, a rollback) have run.
void restoreError(const db::FileError& e) { db::fail(e.code, e.file, e.key, e.systemCode, e.systemText); }

// A write that failed because another program replaced the file ends the
// pass as a read error does: the file is no longer the one it began on.
bool replacedEndsThePass(int& failure, db::FileError& failureError, int& readCode, db::FileError& readError) {
  if (failure == 0 || !db::replacedWhileOpen(failureError)) return false;
  readCode = std::exchange(failure, 0);
  readError = failureError;
  return true;
}

std::int64_t csvBytes(db::CsvFileHandle& f, int held) {
  if (held >= 0) {
    struct stat st;
    return ::fstat(held, &st) == 0 ? static_cast<std::int64_t>(st.st_size) : 0;
  }
  // Looked at beneath its folder, never through a link.
  const int at = base::openIn(db::findInFolder(f.name()), O_PATH);
  if (at < 0) return 0;
  struct stat st;
  const std::int64_t size = ::fstat(at, &st) == 0 && S_ISREG(st.st_mode) ? static_cast<std::int64_t>(st.st_size) : 0;
  ::close(at);
  return size;
}

// The lines of the file a held descriptor reads.
std::int64_t heldLines(int held) {
  base::CsvReader in;
  if (in.open(held)) return 0;
  std::int64_t n = 0;
  std::vector<std::string> fields;
  while (in.next(fields)) ++n;
  return n;
}

bool stepTicks = false;
int fixedStretch = 0;

// How often a tick looks at the size of its journal.
constexpr std::chrono::milliseconds kJournalLook{4};

// How long the last commits of the program's pass ticks took, and how many
// bytes their journals held, the oldest overwritten. How long a sync takes
// is the disk's, not one pass's: a pass's first tick budgets by the passes
// before it, rather than working its full time before it has seen one
// commit of its own and then adding a slow sync on top.
class RecentCommits {
 public:
  using Duration = std::chrono::steady_clock::duration;
  void add(Duration took, std::int64_t bytes) {
    const std::size_t at = next_++ % took_.size();
    took_[at] = took;
    bytes_[at] = bytes;
    // What a byte of journal costs the commit beyond the syncs' own latency
    // (the quickest recent commit), from commits that wrote enough for that
    // latency not to make up most of their time.
    if (bytes >= kRatedBytes)
      perByte_[rated_++ % perByte_.size()] = double((took - std::min(latency(), took)).count()) / double(bytes);
  }
  bool any() const { return next_ > 0; }
  bool rated() const { return rated_ > 0; }
  // What a sync takes however little it writes: the quickest recent commit.
  Duration latency() const { return any() ? *std::min_element(took_.cbegin(), taken()) : Duration{}; }
  // What a commit of `bytes` of journal would take at the usual rate of
  // the recent large ones (zero before the first). The usual, not the
  // slowest: a sync that meets the disk busy with other work waits for it
  // however little it writes, and a pass that judged every tick by such a
  // wait would commit a few records at a time, each commit with its syncs.
  Duration usualFor(std::int64_t bytes) const {
    if (rated_ == 0) return {};
    return Duration(static_cast<Duration::rep>(middle(perByte_, std::min(rated_, perByte_.size())) * double(bytes)));
  }
  // The journal's part of a commit of `bytes` at the slowest rate of the
  // recent large commits (its outliers aside, see slowest()): what the
  // hold's size is kept within, so that a
  // disk shared with other work, whose every byte then costs more, gets
  // smaller commits rather than longer ones.
  Duration slowestBytes(std::int64_t bytes) const {
    if (rated_ == 0) return {};
    return Duration(static_cast<Duration::rep>(slowest(perByte_, std::min(rated_, perByte_.size())) * double(bytes)));
  }
  // What a commit of `bytes` may take as the disk has been of late: the
  // longest wait beyond its journal's usual cost the recent commits met (a
  // sync held back by other work on the disk; their outliers aside, see
  // slowest()), and the journal at the slowest recent rate. A station waiting for the hold is let in by this,
  // so that a disk that stalls now and then does not take its wait past
  // its bound by more than the stall its own commit meets.
  Duration slowestFor(std::int64_t bytes) const {
    std::array<Duration, PassRun::kRecentCommits> stalls{};
    const std::size_t n = std::min(next_, took_.size());
    for (auto i = std::size_t(0); i < n; ++i) stalls[i] = took_[i] - std::min(took_[i], usualFor(bytes_[i]));
    return slowest(stalls, n) + slowestBytes(bytes);
  }

 private:
  static constexpr std::int64_t kRatedBytes = std::int64_t(256) << 10;
  // The slowest of the first n values but the kOutliers slowest (fewer
  // while the window holds few commits): a commit
  // whose thread lost its processor to other work for a while on a busy
  // machine says nothing of the next one's disk, and a pass that took it
  // as the rule would commit at every look that found a station waiting,
  // each commit with its syncs, until it had passed out of the window.
  // A disk that is slow over and over (another program writing to it)
  // keeps the value up.
  static constexpr std::size_t kOutliers = 2;
  template <class T>
  static T slowest(const std::array<T, PassRun::kRecentCommits>& values, std::size_t n) {
    if (n == 0) return T{};
    std::array<T, PassRun::kRecentCommits> sorted = values;
    const std::size_t at = n - 1 - std::min(kOutliers, n / 4);
    std::nth_element(sorted.begin(), sorted.begin() + static_cast<std::ptrdiff_t>(at),
                     sorted.begin() + static_cast<std::ptrdiff_t>(n));
    return sorted[at];
  }
  template <class T>
  static T middle(const std::array<T, PassRun::kRecentCommits>& values, std::size_t n) {
    std::array<T, PassRun::kRecentCommits> sorted = values;
    std::nth_element(sorted.begin(), sorted.begin() + static_cast<std::ptrdiff_t>(n / 2),
                     sorted.begin() + static_cast<std::ptrdiff_t>(n));
    return sorted[n / 2];
  }
  std::array<Duration, PassRun::kRecentCommits>::const_iterator taken() const {
    return took_.begin() + static_cast<std::ptrdiff_t>(std::min(next_, took_.size()));
  }
  std::array<Duration, PassRun::kRecentCommits> took_{};
  std::array<std::int64_t, PassRun::kRecentCommits> bytes_{};
  std::array<double, PassRun::kRecentCommits> perByte_{};  // steady_clock ticks a journal byte
  std::size_t next_ = 0, rated_ = 0;
};

RecentCommits& recentCommits() {
  static RecentCommits commits;
  return commits;
}

}  // namespace

// How many records a stretch of a stated change takes for it to last about
// kStretchMs, from the pass's stretches so far: its first is small, and
// each one after grows at most fourfold, so that a pass whose records cost
// more than another's (a condition that reads more) does not begin with a
// stretch that holds the file for long.
class StretchRate {
 public:
  using Duration = std::chrono::steady_clock::duration;
  void add(std::int64_t records, Duration took) {
    const double ms = std::chrono::duration<double, std::milli>(took).count();
    if (records <= 0) return;
    const double rate = double(records) / std::max(ms, 0.05);
    perMs_ = perMs_ > 0 ? (perMs_ + rate) / 2 : rate;
    last_ = records;
  }
  std::int64_t records() const {
    if (fixedStretch > 0) return fixedStretch;
    if (perMs_ <= 0) return kFirstRecords;
    const auto wanted = static_cast<std::int64_t>(perMs_ * PassRun::kStretchMs);
    return std::clamp<std::int64_t>(wanted, kLeastRecords, std::max<std::int64_t>(last_ * 4, kLeastRecords));
  }

 private:
  static constexpr std::int64_t kFirstRecords = 256;
  static constexpr std::int64_t kLeastRecords = 32;
  double perMs_ = 0;
  std::int64_t last_ = kFirstRecords;
};

void setStepTicks(bool on) { stepTicks = on; }
void setStretchRecords(int records) { fixedStretch = records; }

PassRun::PassRun(fiber::Thread& t, std::string procedure, db::FileHandle& primary)
    : t_(t), procedure_(std::move(procedure)), primary_(primary) {}

PassRun::~PassRun() = default;

const std::string& PassRun::label() const { return fileLabel.empty() ? primary_.layout().label : fileLabel; }

ProgressWindow& PassRun::progress() {
  if (!progress_) progress_ = std::make_unique<ProgressWindow>(procedure_, cancel, cancelTip);
  return *progress_;
}

ui::Window& PassRun::window() { return progress().window(); }

bool PassRun::openCsvView() {
  csv_ = std::make_unique<db::CsvView>(primary_);
  csv_->hold(heldCsv);
  csvRead_ = 0;
  // Its lines are read through the filter alone: a condition it cannot
  // hold is a view that does not set up, never one dropped unsaid.
  int err = order.anyNonBlank.empty() ? csv_->filter(order.filter) : int(db::BadFilter);
  if (err == 0) err = csv_->open();
  if (err != 0) {
    ShowFileWarning(36);
    return false;
  }
  return true;
}

// A stated change runs over the file's records by `pos`, from its first to
// its last as the pass begins (records added after it are left alone).
bool PassRun::openStretches() {
  stretchRate_ = std::make_shared<StretchRate>();
  std::int64_t first = 0;
  if (db::posBounds(primary_, first, stretchLast_) != 0) {
    ShowFileWarning(36);
    return false;
  }
  stretchAt_ = first > 0 ? first - 1 : 0;
  if (progressBase == ProgressBase::Records) count_.start(stretchLast_ - stretchAt_);
  return true;
}

bool PassRun::openView() {
  if (single) return true;
  if (stated()) return openStretches();
  if (db::csvFile(primary_)) return openCsvView();
  view_ = std::make_unique<db::View>(primary_);
  if (!reads.empty()) view_->readFields(reads);
  int err = applyOrder(*view_, order, view, OrderReader::Run);
  if (err == 0) err = view_->open();
  if (err != 0) {
    ShowFileWarning(36);
    return false;
  }
  return true;
}

// Reads the next record of the view and moves the percentage. Nothing here
// shows a box: it may run inside the tick's transaction.
int PassRun::readNext() {
  if (single) {
    // The one record has been handled: the run is over.
    if (counts_.read > 0) return db::NoRecord;
    ++counts_.read;
    if (afterRead) afterRead();
    if (count_.add(1)) progress_->show(count_.percent());
    return 0;
  }
  std::int64_t bytes = 0;
  if (csv_) {
    if (int err = csv_->next(); err != 0) return err;
    bytes = csv_->position() - csvRead_;
    csvRead_ = csv_->position();
  } else {
    if (watchWrites) db::watch(primary_);
    if (int err = view_->next(); err != 0) return err;
    bytes = db::recordSize(primary_);
  }
  ++counts_.read;
  if (afterRead) afterRead();
  const bool byBytes = progressBase == ProgressBase::Bytes || progressBase == ProgressBase::FixedBytes;
  if (count_.add(byBytes ? bytes : 1)) progress_->show(count_.percent());
  return 0;
}

// The record in hand once more, as a new read of it (it may have gone).
int PassRun::reread() {
  db::Position here = view_->position();
  int rc = view_->reset(here);
  if (rc != 0) return rc;
  if (watchWrites) db::watch(primary_);
  rc = view_->next();
  if (rc == 0 && view_->position().pos != here.pos) {
    ++counts_.read;
    if (afterRead) afterRead();
  }
  return rc;
}

void PassRun::closeWindow(PassCounts::End how) {
  counts_.end = how;
  ended_ = true;
  if (how == PassCounts::End::Completed && !completedText.empty()) progress_->text(completedText);
  writeAuditAlone();
  // Only now may the next run take a copy of its own: the record, when the
  // last tick did not write it, is in the log before the mark goes.
  if (safetyCopy && counts_.finished()) safetyCopy->done();
  if (closing) closing(how);
  progress_->window().close();
}

// The file was replaced by another program: the pass ends as a read error
// does, never tried again over a file that is not the one it began on.
bool PassRun::endedByReplacement(const db::FileError& error) {
  if (!db::replacedWhileOpen(error)) return false;
  counts_.replaced = true;
  readEnded(error.code, error);
  return true;
}

db::FileHandle* PassRun::fileNamed(const std::string& diskName) {
  if (diskName.empty()) return nullptr;
  for (const auto* list : {&files, &transaction, &readTogether})
    for (db::FileHandle* f : *list)
      if (f && f->name() == diskName) return f;
  return primary_.name() == diskName ? &primary_ : nullptr;
}

namespace {
// The run going on in each logical thread (a run may call another).
std::map<const fiber::Thread*, PassRun*>& runs() {
  static std::map<const fiber::Thread*, PassRun*> all;
  return all;
}
}  // namespace

PassRun* PassRun::runningIn(const fiber::Thread& t) {
  const auto it = runs().find(&t);
  return it == runs().end() ? nullptr : it->second;
}

void PassRun::rebuildDamagedKeys() {
  if (damagedKeys_) RebuildDamagedKeys(*std::exchange(damagedKeys_, nullptr));
}

void PassRun::readEnded(int code, const db::FileError& error) {
  if (code == db::NoRecord) {
    closeWindow(PassCounts::End::Completed);
    return;
  }
  // A key found short of its rows: the run stops here with nothing more
  // written, and the key is rebuilt once the run's transaction and window
  // are done with the file (its warning names the damage; not 35's read
  // error).
  db::FileHandle* shortOf = nullptr;
  if (code == db::BadKeyFile && view_ && view_->keysWhole(&shortOf) == db::BadKeyFile && shortOf) {
    damagedKeys_ = shortOf;
  } else if (db::FileHandle* named = code == db::BadKeyFile ? fileNamed(error.file) : nullptr) {
    damagedKeys_ = named;  // a key of another of the run's files, found short as it was read
  } else if (!damagedKeys_) {
    restoreError(error);
    ShowFileWarning(35, label());
  }
  closeWindow(PassCounts::End::ReadError);
}

int PassRun::tickMilliseconds() const {
  if (tickTime >= 0) return tickTime;
  if (stepTicks) return 0;
  return transaction.empty() ? kSliceMs : kCommitMs;
}

// A station that has waited its time for the files gets them now: the
// next tick's begin lets it in first. A kept transaction without the log
// is committed before the tick that takes the log in. Then the tick's own
// transaction is begun where none is kept (`began` says so). False: the
// tick ends here (a commit or a begin failed, or the kept work went in
// without the log).
bool PassRun::beginTick(bool withLog, bool* began) {
  if (kept_ && (withLog || waiterDue())) {
    if (!commitKept() || !withLog) return false;
  }
  if (transaction.empty() || kept_) return true;
  std::vector<db::FileHandle*> txFiles = transaction;
  if (withLog) txFiles.push_back(log_.get());
  kept_ = std::make_unique<db::Transaction>(txFiles);
  if (kept_->begun() != 0) {
    const db::FileError error = db::lastError();
    std::string text = LastFileErrorText();
    kept_.reset();
    if (!endedByReplacement(error)) ShowStopBox(text);  // Ignore: the next tick tries again
    return false;
  }
  // The begin let every station waiting for the files in first.
  quietSince_ = std::chrono::steady_clock::now();
  if (began) *began = true;
  return true;
}

void PassRun::tick() {
  if (stated()) {
    statedTick();
    return;
  }
  // A kept transaction another thread's turn committed meanwhile.
  settleKept();
  if (ended_) return;
  // The audit log joins the transaction of the tick that may end the pass:
  // the one that finds no row after the record in hand (or carries the
  // record whose hook ended the pass). The others commit on their files
  // alone: a transaction over two files commits through a super-journal,
  // with twice the disk syncs, and holds the file that much longer.
  const bool withLog = log_ && !recorded_ && (!view_ || readFirst_ || carried_ || !view_->rowAhead());
  const bool awaitingLog = log_ && !recorded_ && !withLog;
  if (!beginTick(withLog)) return;
  // Nothing between the begin and the commit may show a window (a logical
  // thread waits inside a transaction only as a pass between its ticks,
  // the transaction kept): boxes come after the tick, its writes committed.
  db::Transaction* tx = kept_.get();
  const bool holding = tx && holds();
  bool letGo = false;  // the files are wanted elsewhere, or the hold is as long as it may be
  // The tick works in steps of recordsPerTick records until its time is
  // up. A tick that commits each time (one step) budgets its commit's
  // disk sync within that time.
  const auto began = std::chrono::steady_clock::now();
  const auto budget = tx && !holding ? workBudget() : std::chrono::milliseconds(tickMilliseconds());
  auto journalLooked = began;
  const int perStep = std::max(recordsPerTick, 1);
  std::vector<int> pending;        // tallies of the writes done in this tick
  std::vector<db::Position> kept;  // records another station changed meanwhile
  int failure = 0, readCode = 0;
  db::FileError failureError, readError;
  bool last = false;
  std::vector<std::unique_ptr<db::ReadSpan>> spans;
  for (db::FileHandle* f : readTogether) spans.push_back(std::make_unique<db::ReadSpan>(*f));
  bool readFirst = std::exchange(readFirst_, false);
  std::optional<PassStep> carried = std::exchange(carried_, std::nullopt);
  for (int done = 1;; ++done) {
    if (readFirst) {
      readFirst = false;
      if ((readCode = readNext()) != 0) {
        readError = db::lastError();
        break;
      }
    }
    PassStep step = carried ? *carried : record ? record() : PassStep::skip();
    carried.reset();
    if (step.last && awaitingLog) {
      // Its write goes with the audit record, in the next tick.
      carried_ = step;
      break;
    }
    if (step.write) {
      int rc = write ? write() : db::put(primary_);
      if (rc == 0) {
        pending.push_back(step.tally);
        if (!write && view_) view_->keepAfterOwnWrite();
      } else if (rc == db::ChangedByOther) {
        kept.push_back(db::position(primary_));
      } else {
        failure = rc;
        failureError = db::lastError();
        break;
      }
    }
    if (step.last) {
      last = true;
      break;
    }
    if (awaitingLog && !view_->rowAhead()) {
      // The record in hand may be the last: the end is met in a tick with the log.
      readFirst_ = true;
      break;
    }
    if ((readCode = readNext()) != 0) {
      readError = db::lastError();
      break;
    }
    if (done % perStep == 0) {
      const auto now = std::chrono::steady_clock::now();
      const auto worked = now - began;
      if (worked >= budget) break;
      // The journal's size takes a system call for each of the tick's files:
      // looked at every few milliseconds, not every step (what a few
      // milliseconds of work add to the commit is well within the hold's
      // margin).
      // A held transaction looks at the files' Waiting bytes as often.
      if (tx && now - journalLooked >= kJournalLook) {
        journalLooked = now;
        if (holding ? (letGo = waiterDue() || keptCommitDue()) : commitWouldOverrun(worked)) break;
      }
    }
  }
  spans.clear();
  if (failure != 0) {
    if (replacedEndsThePass(failure, failureError, readCode, readError)) counts_.replaced = true;
    if (failure == 0) ++counts_.failed;  // the put refused
  }
  const bool putFailed = failure != 0;  // a write failed (not the commit)
  bool tickLost = false;                // the tick's writes went back
  if (tx) {
    // The tick that ends the pass records it with its own writes. An add
    // that fails leaves the record to be written on its own (with the
    // "Stop" box) as the window closes.
    const bool ends = last || readCode == db::NoRecord;
    const bool recording =
        ends && log_ && !recorded_ && !(putFailed && write) && AddAuditRecord(*log_, ActionEntry(audit)) == db::NoError;
    // A put that failed changed nothing, so the writes before it are kept;
    // a write verb of the pass's own may have done half its work, and the
    // whole tick goes back. So does a tick whose read failed: the file may
    // no longer be the one the tick began on (another program copied over
    // it), and a commit would write the tick's pages over what is there.
    const bool readFailed = readCode != 0 && readCode != db::NoRecord;
    // The ticks before this one kept theirs in the same transaction.
    pending.insert(pending.begin(), keptTallies_.begin(), keptTallies_.end());
    keptTallies_.clear();
    if ((putFailed && write) || readFailed) {
      tx->rollback();
      tickLost = true;
    } else if (holding && !letGo && !ends && failure == 0 && kept.empty() && !readFirst_ && !carried_) {
      // Nobody needs the files and nothing is to be said: the writes wait
      // in the transaction for the next tick.
      db::keepOpen(&t_);
      keptTallies_ = std::move(pending);
      pending.clear();
    } else {
      const auto committing = std::chrono::steady_clock::now();
      const std::int64_t journal = db::changedBytes();
      const bool inStep = view_ && view_->inStep();
      const int rc = tx->commit();
      recentCommits().add(std::chrono::steady_clock::now() - committing, journal);
      if (rc == 0) {
        recorded_ = recorded_ || recording;
        // The rows the view read ahead are as the commit left them.
        if (inStep) view_->keepThroughCommit();
      } else {
        tickLost = true;
        failure = rc;
        failureError = db::lastError();
        // The rollback put the file's handle back on the tick's first record,
        // while its buffer holds the record in hand: read that one again, or
        // its write would land on the other.
        if (!putFailed && !last && readCode == 0 && (readCode = reread()) != 0) readError = db::lastError();
      }
    }
    if (!tx->open()) {
      kept_.reset();
      waitSeen_.reset();
    }
  }
  if (replacedEndsThePass(failure, failureError, readCode, readError)) counts_.replaced = true;
  if (tickLost) {
    counts_.failed += static_cast<std::int64_t>(pending.size());
    pending.clear();
  }
  if (putFailed) ++counts_.failed;
  counts_.written += static_cast<std::int64_t>(pending.size());
  for (int tally : pending)
    if (tally >= 0 && tally < static_cast<int>(counts_.tallies.size())) ++counts_.tallies[std::size_t(tally)];
  counts_.changedElsewhere += static_cast<std::int64_t>(kept.size());
  if (ticked) ticked();

  for (const db::Position& p : kept) {
    if (changedElsewhere) {
      changedElsewhere(p);
    } else {
      db::fail(db::ChangedByOther, primary_.name());
      ShowFileWarning(15, label());
    }
  }
  if (failure != 0) {
    restoreError(failureError);
    failWrite(failure);
    // Ignore: on with the record after the one whose write failed.
    if (putFailed && !last && (readCode = readNext()) != 0) readError = db::lastError();
  }
  if (last && readCode == 0)
    closeWindow(PassCounts::End::Stopped);
  else if (readCode != 0)
    readEnded(readCode, readError);
  // A tick that stopped short of the end for the log is finished at once by
  // one with it (which reads on, or writes the record carried): the end is
  // met in the tick that met it, as far as the window can tell.
  if ((readFirst_ || carried_) && tx && !ended_) tick();
}

// A tick of a stated change: stretch after stretch, each one statement,
// until the tick's time is up, a station has waited its time for the files
// or the commit would grow past its bound (looked at between two
// stretches), as a tick of records reads record after record. The last
// stretch goes in the transaction of the audit record.
void PassRun::statedTick() {
  using Clock = std::chrono::steady_clock;
  settleKept();
  if (ended_) return;
  const bool withLog = log_ && !recorded_ && std::exchange(lastStretchNext_, false);
  const bool awaitingLog = log_ && !recorded_ && !withLog;
  bool newTransaction = false;
  if (!beginTick(withLog, &newTransaction)) return;
  if (newTransaction) stretchKeptFrom_ = stretchAt_;
  db::Transaction* tx = kept_.get();
  const bool holding = tx && holds();
  bool letGo = false;
  const auto began = Clock::now();
  const auto budget = tx && !holding ? workBudget() : std::chrono::milliseconds(tickMilliseconds());
  std::int64_t changed = 0;
  std::array<std::int64_t, 4> counted{};
  int failure = 0;
  db::FileError failureError;
  bool atEnd = false;
  std::vector<std::int64_t> found;
  for (;;) {
    if (stretchAt_ >= stretchLast_) {
      atEnd = true;
      break;
    }
    const std::int64_t upTo = std::min(stretchAt_ + stretchRate_->records(), stretchLast_);
    if (awaitingLog && upTo >= stretchLast_) {
      // The last stretch is done with the audit record, in the next tick.
      lastStretchNext_ = true;
      break;
    }
    const auto started = Clock::now();
    std::int64_t n = 0;
    // Counted as the records were before the change, as a pass of records reads them.
    int rc = db::countStretch(primary_, change, stretchAt_, upTo, found);
    if (rc == 0) rc = db::changeStretch(primary_, change, stretchAt_, upTo, n);
    if (rc != 0) {
      failure = rc;
      failureError = db::lastError();
      break;
    }
    const auto now = Clock::now();
    stretchRate_->add(upTo - stretchAt_, now - started);
    changed += n;
    for (std::size_t i = 0; i < found.size() && i < countedTallies.size(); ++i)
      if (countedTallies[i] >= 0 && countedTallies[i] < int(counted.size())) counted[std::size_t(countedTallies[i])] += found[i];
    if (count_.add(progressBase == ProgressBase::Records ? upTo - stretchAt_ : n)) progress_->show(count_.percent());
    stretchAt_ = upTo;
    if (stretchAt_ >= stretchLast_) {
      atEnd = true;
      break;
    }
    // Ticks of one step do a stretch each.
    if (tickMilliseconds() == 0) break;
    const auto worked = now - began;
    if (worked >= budget) break;
    if (tx && (holding ? (letGo = waiterDue() || keptCommitDue()) : commitWouldOverrun(worked))) break;
  }
  bool lost = false;  // the changes not yet committed went back
  if (tx) {
    const bool recording = atEnd && log_ && !recorded_ && failure == 0 &&
                           AddAuditRecord(*log_, ActionEntry(audit)) == db::NoError;
    keptChanged_ += changed;
    for (std::size_t i = 0; i < counted.size(); ++i) keptCounted_[i] += counted[i];
    if (failure != 0) {
      // A statement that failed may have done part of its stretch: every
      // change not yet committed goes back with it.
      tx->rollback();
      lost = true;
    } else if (holding && !letGo && !atEnd && !lastStretchNext_) {
      db::keepOpen(&t_);
    } else {
      const auto committing = Clock::now();
      const std::int64_t journal = db::changedBytes();
      const int rc = tx->commit();
      recentCommits().add(Clock::now() - committing, journal);
      if (rc == 0) {
        recorded_ = recorded_ || recording;
        statedCommitted(std::exchange(keptChanged_, 0), std::exchange(keptCounted_, {}));
      } else {
        lost = true;
        failure = rc;
        failureError = db::lastError();
      }
    }
    if (lost) {
      // Made again from the first of them once the failure has been said.
      keptChanged_ = 0;
      keptCounted_ = {};
      stretchAt_ = stretchKeptFrom_;
    }
    if (!tx->open()) {
      kept_.reset();
      waitSeen_.reset();
    }
  } else {
    // Each stretch was a transaction of its own.
    statedCommitted(changed, counted);
  }
  if (ticked) ticked();
  int readCode = 0;
  db::FileError readError;
  if (replacedEndsThePass(failure, failureError, readCode, readError)) counts_.replaced = true;
  if (failure != 0) {
    restoreError(failureError);
    failWrite(failure);  // Ignore: the changes that went back are made again
  }
  if (readCode != 0) {
    readEnded(readCode, readError);
  } else if (atEnd && !ended_) {
    closeWindow(PassCounts::End::Completed);
  }
  // A tick that stopped short of the last stretch for the log is followed
  // at once by one with it.
  if (lastStretchNext_ && tx && !ended_) statedTick();
}

// What a stated change's committed stretches changed and counted.
void PassRun::statedCommitted(std::int64_t changed, const std::array<std::int64_t, 4>& counted) {
  counts_.written += changed;
  if (changeTally >= 0 && changeTally < static_cast<int>(counts_.tallies.size()))
    counts_.tallies[std::size_t(changeTally)] += changed;
  for (std::size_t i = 0; i < counted.size(); ++i) counts_.tallies[i] += counted[i];
}

// A pass holds its files' write lock only as long as nobody needs them: its
// ticks keep their writes in one transaction, committed when another
// station waits to write (its Waiting byte), when another logical thread of
// the program is about to run (db::commitKeptUnless, before its turn), when
// the commit would grow too long for a waiting station or its changes would
// no longer fit in memory, before anything is said, and at the pass's end.
// Ticks that name no time of their own (a step a tick: a test following
// the pass tick by tick) commit each.
bool PassRun::holds() const { return tickMilliseconds() > 0; }

// What a station that starts to wait now would wait for: the hold's commit.
// It is kept within a tick's time at the slowest rate of the recent large
// commits; until one has been timed, within a few MiB of journal.
bool PassRun::keptCommitDue() const {
  if (db::changesNearSpill()) return true;
  const RecentCommits& commits = recentCommits();
  const std::int64_t bytes = db::changedBytes();
  if (!commits.rated()) return bytes >= kFirstHoldBytes;
  return commits.latency() + commits.slowestBytes(bytes) >= std::chrono::milliseconds(tickMilliseconds());
}

// True once a station waiting for the kept transaction's files has waited
// as long as it may, with the commit taken at what the recent commits took
// at their slowest (RecentCommits::slowestFor). Looks come every few
// milliseconds while the pass
// works; its wait is counted from the last look that found nobody waiting,
// so that time the pass spent away from its looks (a long record, a gap
// between ticks, a busy machine that gave its processor to others) counts
// as the station's too.
bool PassRun::waiterDue() {
  const auto now = std::chrono::steady_clock::now();
  if (!db::othersWaiting()) {
    waitSeen_.reset();
    quietSince_ = now;
    return false;
  }
  if (!waitSeen_) waitSeen_ = quietSince_.value_or(now);
  return now - *waitSeen_ + recentCommits().slowestFor(db::changedBytes()) >= std::chrono::milliseconds(kLetWaitMs);
}

// Commits the kept transaction now (before a box, Cancel or the end): false
// when it failed, which has been said.
bool PassRun::commitKept() {
  settleKept();
  if (!kept_) return true;
  const auto committing = std::chrono::steady_clock::now();
  const std::int64_t journal = db::changedBytes();
  const bool inStep = view_ && view_->inStep();
  const int rc = kept_->commit();
  recentCommits().add(std::chrono::steady_clock::now() - committing, journal);
  kept_.reset();
  waitSeen_.reset();
  keptEnded(rc, db::lastError(), inStep);
  return rc == 0;
}

// The kept transaction was committed on the pass's behalf while it waited.
void PassRun::settleKept() {
  if (!kept_ || kept_->open()) return;
  kept_.reset();
  waitSeen_.reset();
  const std::optional<db::FileError> outcome = db::takeKeptOutcome(&t_);
  keptEnded(outcome ? outcome->code : 0, outcome ? *outcome : db::FileError{}, false);
}

// Counts the kept writes as written, or as failed with the commit's error
// said as a tick's failed commit says it.
void PassRun::keptEnded(int code, const db::FileError& error, bool inStep) {
  std::vector<int> tallies = std::exchange(keptTallies_, {});
  const std::int64_t changed = std::exchange(keptChanged_, 0);
  const std::array<std::int64_t, 4> counted = std::exchange(keptCounted_, {});
  // A stated change's stretches that went back are made again.
  if (code == 0) statedCommitted(changed, counted);
  else if (stated()) stretchAt_ = stretchKeptFrom_;
  if (code == 0) {
    counts_.written += static_cast<std::int64_t>(tallies.size());
    for (int tally : tallies)
      if (tally >= 0 && tally < static_cast<int>(counts_.tallies.size())) ++counts_.tallies[std::size_t(tally)];
    if (inStep) view_->keepThroughCommit();
    return;
  }
  counts_.failed += static_cast<std::int64_t>(tallies.size());
  int failure = code, readCode = 0;
  db::FileError failureError = error, readError;
  // The rollback put the handle back on the kept work's first record; the
  // buffer holds the record in hand.
  if (!ended_ && view_ && (readCode = reread()) != 0) readError = db::lastError();
  if (replacedEndsThePass(failure, failureError, readCode, readError)) counts_.replaced = true;
  if (failure != 0) {
    restoreError(failureError);
    failWrite(failure);
  }
  if (readCode != 0 && !ended_) readEnded(readCode, readError);
}

// The hold ends with the commit's disk sync. Part of a commit's time is
// the sync's own, however little the tick wrote: quick on a quiet disk, and
// on a disk shared with other work now and then held back for a while, a
// one-row commit as long as a tick's. No tick is short enough to miss such
// a wait, and cutting ticks down for it would only make a pass of many
// more commits, each meeting it. The rest of the commit grows with the
// pages the tick changed, and that is the tick's to keep within its time:
// it works for its time less the sync's own latency (the quickest recent
// commit), and stops sooner once what its journal's bytes would add to the
// commit fills the rest (commitWouldOverrun).
std::chrono::steady_clock::duration PassRun::workBudget() const {
  using namespace std::chrono;
  const steady_clock::duration tick = milliseconds(tickMilliseconds());
  const steady_clock::duration least = std::min<steady_clock::duration>(tick, milliseconds(kLeastWorkMs));
  const RecentCommits& commits = recentCommits();
  if (!commits.any()) return least;
  return std::max(tick - commits.latency(), least);
}

// A tick's commit writes back every page it changed and syncs them twice
// (journal and file), which takes far longer than a small commit: a tick
// that changes many pages in little time (every member of a month made
// inactive touches most pages of the file) must stop before its commit
// would take the hold past its time. The pages are known by the journal's
// bytes, their cost by the recent large commits.
bool PassRun::commitWouldOverrun(std::chrono::steady_clock::duration worked) const {
  const RecentCommits& commits = recentCommits();
  return worked + commits.latency() + commits.usualFor(db::changedBytes()) >=
         std::chrono::milliseconds(tickMilliseconds());
}

void PassRun::openAuditLog() {
  recorded_ = audit.empty() || (safetyCopy && safetyCopy->wasCutOff() && safetyCopy->recordedSince(audit));
  if (recorded_ || transaction.empty() || scratch) return;
  // A log that does not open now is written to on its own at the end,
  // where its error is shown.
  log_ = std::make_unique<db::File<LOG>>();
  if (OpenAuditLog(*log_) != db::NoError) log_.reset();
}

void PassRun::writeAuditAlone() {
  if (recorded_) return;
  recorded_ = true;
  WriteAuditRecord(audit);
}

void PassRun::failWrite(int code) {
  if (writeFailed)
    writeFailed(code);
  else
    ShowStopBox(LastFileErrorText());
}

void PassRun::finishScratch() {
  const bool keep = keepScratch ? keepScratch(counts_) : counts_.finished() && counts_.failed == 0;
  if (!keep) {
    db::dropScratch(*scratch);
    return;
  }
  if (int rc = db::keepScratch(*scratch); rc != 0) {
    counts_.failed += counts_.written;
    counts_.written = 0;
    counts_.tallies = {};
    failWrite(rc);
  }
}

void PassRun::run() {
  // This thread's run until it returns (a run the hooks start is theirs).
  struct Running {
    const fiber::Thread* thread;
    PassRun* outer;
    Running(const fiber::Thread& t, PassRun* run) : thread(&t), outer(PassRun::runningIn(t)) { runs()[thread] = run; }
    ~Running() {
      if (outer)
        runs()[thread] = outer;
      else
        runs().erase(thread);
    }
  } running(t_, this);
  counts_ = PassCounts{};
  keptChanged_ = 0;
  keptCounted_ = {};
  lastStretchNext_ = false;
  db::takeKeptOutcome(&t_);  // a thread's before this one at its address
  ended_ = false;
  damagedKeys_ = nullptr;
  readFirst_ = false;
  carried_.reset();
  progress();
  // A build from nothing that finds no file makes one unfinished from the
  // start: a run cut off before its build begins leaves nothing that looks
  // finished.
  if (scratch && !db::exists(scratch->name()) && !scratch->isOpen() && db::createForBuild(*scratch) != 0) {
    failWrite(db::errorCode());
    return;
  }
  FileUses uses;
  if (files.empty() && !single && heldCsv < 0) uses.use(primary_);
  for (db::FileHandle* f : files) uses.use(*f);
  db::CsvFileHandle* csv = db::csvFile(primary_);
  // The file is read in one sweep from its count on: the count reads every
  // page of it, and the sweep keeps them for the walk to read again (a file
  // larger than the sweep keeps is not read for its count).
  const bool scan = quickScan && !single && !csv;
  if (scan) db::send(primary_, "QUICKSCAN=on");
  auto endScan = [&] {
    if (scan) db::send(primary_, "QUICKSCAN=off");
  };
  auto records = [&] {
    if (csv && heldCsv >= 0) return heldLines(heldCsv);
    return single ? 1 : std::max<std::int64_t>(csv ? db::records(*csv) : db::recordsAbout(primary_), 0);
  };
  switch (progressBase) {
    case ProgressBase::Records:
      count_.start(records());
      break;
    case ProgressBase::Bytes:
      count_.start(csv ? csvBytes(*csv, heldCsv) : records() * db::recordSize(primary_));
      break;
    case ProgressBase::Fixed:
    case ProgressBase::FixedBytes:
      count_.start(fixedBase);
      break;
  }
  if (scratch && db::beginScratch(*scratch) != 0) {
    endScan();
    failWrite(db::errorCode());
    return;
  }
  if (before && !before()) {
    endScan();
    if (scratch) db::dropScratch(*scratch);
    rebuildDamagedKeys();
    return;
  }

  ui::Window& w = progress_->window();
  if (!keepPlacement) KeepNoPlacement(procedure_);
  if (!w.open()) {
    endScan();
    if (scratch) db::dropScratch(*scratch);
    return;
  }
  openAuditLog();
  if (hidden) w.hide();
  w.title(title);
  w.waitCursor(true);
  progress_->start(userText);
  if (opened) opened();
  while (auto e = w.accept()) {
    if (e.is(ui::EventKind::OpenWindow)) {
      if (!openView()) {
        closeWindow(PassCounts::End::ViewError);
      } else if (stated() && stretchAt_ >= stretchLast_) {
        closeWindow(PassCounts::End::Completed);  // no record to change
      } else if (int rc = stated() ? 0 : readNext(); rc != 0) {
        readEnded(rc, db::lastError());
      } else {
        if (first) first();
        if (cancel == CancelButton::Shown) w.select("?PROGRESS:CANCEL");
        w.timer(1);
      }
    } else if (e.timer()) {
      if (!ended_) tick();
    } else if (e.accepted("?PROGRESS:CANCEL")) {
      // Cancel keeps what the ticks before it did.
      commitKept();
      if (cancelPressed) cancelPressed();
      if (!ended_) closeWindow(PassCounts::End::Cancelled);
    } else if (e.is(ui::EventKind::CloseWindow) && cancel != CancelButton::Shown && !ended_) {
      // A pass that shows no Cancel cannot be interrupted.
      w.cancelClose();
    }
  }
  commitKept();
  if (!ended_) {
    counts_.end = PassCounts::End::Cancelled;  // the window was closed, or the program closes down
    writeAuditAlone();
  }
  if (log_) db::close(*log_);
  log_.reset();
  endScan();
  if (scratch) finishScratch();
  view_.reset();
  rebuildDamagedKeys();
  csv_.reset();
  uses.release();
  if (end) end(counts_);
}

void SayPassNotComplete(const PassCounts& c, const std::string& committed) {
  std::string text = "The process did NOT complete.||";
  if (c.replaced)
    text += "Another program put another file in the place of the one this run changed: what the run changed "
            "before that may be gone from it.";
  else
    text += committed;
  if (c.failed > 0 && !c.replaced) text += "|" + std::to_string(c.failed) + "  records could not be changed.";
  ui::message(text + "||Run it again once the cause has been seen to.", "Process NOT complete!",
              ui::Icon::Exclamation);
}

}  // namespace qv
