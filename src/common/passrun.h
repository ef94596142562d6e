// The pass: a timer-driven walk through a view of one file behind the
// progress window, a number of records per tick, with an optional write of
// each record. Every bulk change, check, build and report run is one:
//
//   PassRun pass(t, "ProcessTagAllMembers", MBR);   // the file the view reads
//   pass.title = "Please wait...";
//   pass.userText = "Tagging all members...";
//   pass.cancel = CancelButton::Hidden;
//   pass.transaction = {&MBR};            // each tick's writes commit together
//   pass.order = {.key = &Members2::PRIMARYKEY};
//   pass.record = [&] {
//     if (MBR.TagMember != 0) return PassStep::skip();
//     MBR.TagMember = 1;
//     return PassStep::write();
//   };
//   pass.end = [&](const PassCounts& c) { ... message with c.written, audit record ... };
//   pass.run();
//
// What the pass keeps for every caller:
// - the files are used for the length of the pass (use counts), the record
//   count taken at the start is the percentage's base, and the file layer
//   is told it is read in one sweep (QUICKSCAN);
// - the first record is read when the window opens (none: the window closes
//   at once); every tick handles up to recordsPerTick records, each one
//   handled, written when the hook says so, then the next one read;
// - every write is watched: a record that another station or thread changed
//   after the pass read it is kept as that one left it, not counted, and
//   reported (by default with standard warning 15 once the tick is over);
// - a tick works for a time rather than a number of records (tickTime);
//   with a transaction, the pass holds the files only as long as nobody
//   needs them: the ticks keep their writes in one transaction, open from
//   tick to tick, and commit it when another station waits to write (the
//   record layer's Waiting byte; the next tick's begin lets that station in
//   first), when another logical thread of the program is about to run,
//   when the commit would grow longer than a tick at the recent commits'
//   rate or the changed pages near what SQLite keeps in memory, before any
//   box, at Cancel and at the end of the view or when the record hook ends
//   the pass (ticks of one step commit each); a commit that fails leaves
//   none of the writes it held written and none of them counted; a put
//   that fails keeps the writes before it (it changed nothing itself),
//   while a write verb of the pass's own that fails takes every write not
//   yet committed back with it;
// - a write that fails shows the error in the "Stop" box (Abort ends the
//   program, Ignore goes on with the next record);
// - counts of records read and of writes that reached the file only;
// - a view that cannot be set up shows standard warning 36 and nothing is
//   read; a read error other than the end shows standard warning 35 and ends
//   the pass as the end of the file would;
// - Cancel (or closing the window) stops at once, between two ticks, and
//   keeps exactly what the ticks before it did.
// The end hook runs after the window has closed and the files are released,
// whatever ended the pass, with the counts.
//
// A primary file that is a comma-separated record file (db::CsvFile) is
// read as a db::CsvView in the order of its lines, through the order's
// filter only (no keys, ranges or view hook); the pass then only reads, and
// a bytes base is the file's size.
//
// The record, write and afterRead hooks run inside the tick's transaction:
// they may read and write files but show no window and ask nothing (a
// logical thread waits inside a transaction only as a pass between ticks). What they find to say
// is said in the end hook, or by the pass after the tick.
#pragma once
#include <array>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "common/progress.h"
#include "common/vieworder.h"
#include "runtime/db/stretch.h"

namespace qv::fiber {
class Thread;
}
namespace qv::db {
class FileHandle;
template <class R>
class File;
class View;
class CsvView;
class Transaction;
struct Position;
struct FileError;
}  // namespace qv::db

namespace qv {

struct LOG;
class SafetyCopy;
class StretchRate;

// What the record hook wants done with the record in hand.
struct PassStep {
  bool write = false;  // write it with the pass's write verb
  int tally = -1;      // a successful write also counts in PassCounts::tallies[tally]
  bool last = false;   // the pass ends after this record

  static PassStep skip() { return {}; }
  static PassStep save(int tally = -1) { return {true, tally, false}; }
  PassStep andStop() const { return {write, tally, true}; }
};

struct PassCounts {
  enum class End {
    Completed,   // the end of the view
    Stopped,     // the record hook said so (PassStep::last)
    Cancelled,   // Cancel, the window closed, or the program closing down
    ReadError,   // standard warning 35 was shown
    ViewError,   // standard warning 36 was shown; nothing was read
    NotStarted,  // the before hook said no, or the window did not open
  };
  End end = End::NotStarted;
  std::int64_t read = 0;                  // records read
  std::int64_t written = 0;               // writes that reached the file
  std::array<std::int64_t, 4> tallies{};  // of those, by the tally the hook named
  std::int64_t changedElsewhere = 0;      // kept as another station left them
  std::int64_t failed = 0;                // writes that failed or were rolled back
  // Another program put another file in the place of the one the pass
  // wrote (a copy over it): what it committed before may be gone from it.
  bool replaced = false;
  // The view was read to its end (or to the record the hook ended with).
  bool finished() const { return end == End::Completed || end == End::Stopped; }
  // Finished, and every write it made was committed: only then may an end
  // message say the process is complete. Otherwise the counts of `written`
  // are what reached the file, and `failed` what did not.
  bool complete() const { return finished() && failed == 0; }
};

// The end message of a pass that did not complete (PassCounts::complete):
// `committed` says what reached the file (from the committed counts), then
// how many writes did not, and that the run must be made again. Never
// "complete". A pass whose file was replaced meanwhile counts nothing: its
// commits may no longer be in the file.
void SayPassNotComplete(const PassCounts& c, const std::string& committed);

class PassRun {
 public:
  // procedure: the name the progress window is found by; primary: the file
  // the view reads.
  PassRun(fiber::Thread& t, std::string procedure, db::FileHandle& primary);
  ~PassRun();
  PassRun(const PassRun&) = delete;
  PassRun& operator=(const PassRun&) = delete;

  // ---- the window --------------------------------------------------------
  std::string title = "Please wait...";
  std::string userText;                             // the line under the bar
  std::string completedText = "Process Completed";  // at the end of the view
  CancelButton cancel = CancelButton::Shown;
  std::string cancelTip;
  bool hidden = false;  // the window opens hidden: the pass shows no progress
  // Whether the window comes back where the user last left it (a report's
  // does; a pass's progress window opens where the system puts it).
  bool keepPlacement = false;
  // The progress window, to declare further controls of the pass on it
  // before run() (made on first call with the settings above).
  ui::Window& window();
  ProgressWindow& progress();

  // ---- reading -----------------------------------------------------------
  std::vector<db::FileHandle*> files;  // used for the pass, in this order; empty: the primary file
  ViewOrder order;                     // default: the order records were added
  // The primary file's fields the hooks read or change (db::fieldsOf): the
  // view reads only those and the fields its order and filter go by, the
  // others are blank in the buffer and never written, and a write sets
  // only fields that differ from the record as read. Empty: every field.
  std::vector<int> reads;
  // A tick handles records in steps of this many, one step after another
  // until tickTime has passed since the tick began; then the window and the
  // other logical threads have their turn.
  int recordsPerTick = 25;
  // Milliseconds a tick works for; below zero: kCommitMs with a
  // transaction, kSliceMs without; zero: one step a tick.
  int tickTime = -1;
  // A kept transaction's commit is held within this at the recent commits'
  // rate: what a station that starts to wait would wait for. A tick of one
  // step commits once for this much work less the time its commit takes.
  static constexpr int kCommitMs = 200;
  // However slow the recent syncs were, a tick works at least this long,
  // so that a pass over a slow disk still moves on.
  static constexpr int kLeastWorkMs = kCommitMs / 4;
  // The commits a tick's budget looks back on, the program's passes' last
  // ones. Until the program has timed one, a tick works kLeastWorkMs.
  static constexpr std::size_t kRecentCommits = 16;
  // A tick that commits nothing lets the window and the other threads in
  // this often.
  static constexpr int kSliceMs = 15;
  // A transaction kept from tick to tick holds at most this much journal
  // until the program has timed a commit of its own of that size.
  static constexpr std::int64_t kFirstHoldBytes = std::int64_t(4) << 20;
  // A station waiting to write gets the files once it has waited this long
  // less what the kept transaction's commit will take, not at once: its
  // wait stays within its bound (300 ms and a commit of its own), and a
  // station writing many times a second does not cost the pass a commit,
  // with its disk syncs, for every write.
  static constexpr int kLetWaitMs = 200;
  ProgressBase progressBase = ProgressBase::Records;
  std::int64_t fixedBase = 0;
  std::string fileLabel;  // inserted in warnings 35 and 15; default: the primary file's label
  bool quickScan = true;
  // A run over no file: the record hook runs once, as for one record read,
  // and the primary file is neither used nor read (a report of one page
  // of figures gathered elsewhere).
  bool single = false;
  // The primary CSV file as a descriptor the caller holds (a file this
  // thread wrote and kept): read from it, never by the file's name, and the
  // file is not opened through its handle.
  int heldCsv = -1;

  // ---- writing -----------------------------------------------------------
  // Files whose writes of one tick commit together; empty: each write on its own.
  std::vector<db::FileHandle*> transaction;
  // A file (one of `files`) that the pass builds from nothing: all its
  // writes make one transaction from the start of the pass to its end
  // (db::beginScratch), which nobody else can read meanwhile. Once the pass
  // is over it is kept when keepScratch says so (default: the pass finished
  // and no write failed); otherwise its writes go back and the file is
  // never seen again. A keep that fails is a failed write: writeFailed, and
  // every write counts as failed. It goes in no `transaction`.
  db::FileHandle* scratch = nullptr;
  std::function<bool(const PassCounts&)> keepScratch;
  bool watchWrites = true;  // puts fail with 89 when the record changed meanwhile
  // Files the pass only reads, record by record, that are read under one
  // read lock through each tick (see db::ReadSpan).
  std::vector<db::FileHandle*> readTogether;

  // ---- a change SQL can state ---------------------------------------------
  // A pass whose change SQL can state (db::StatedChange: the new values,
  // the records that change) gives it here in place of a record hook: its
  // ticks change the primary file a stretch of records at a time, one
  // statement a stretch, each sized to about kStretchMs at the rate of the
  // stretches before it. The files, the window, the transaction held from
  // tick to tick and let go for a waiting station (looked at between two
  // stretches), Cancel, the audit record and the safety copy are as for a
  // pass of records; `order`, `reads` and the record hooks play no part.
  // The records changed count as written (and in tallies[changeTally]),
  // each of change.counted in tallies[countedTallies[i]]; the percentage
  // moves by the stretch of records done (a fixed base: by the records
  // changed). A statement or commit that fails takes back every change not
  // yet committed; once the failure is said (Ignore), they are made again.
  db::StatedChange change;  // its `set` empty: a pass of records
  int changeTally = -1;
  std::vector<int> countedTallies;
  static constexpr int kStretchMs = 10;

  // ---- the audit record ---------------------------------------------------
  // The action of the pass's one audit record (LOG:WARNINGSTRG); empty:
  // the pass writes none. Once its window has opened the pass writes it
  // however it ended: with a transaction, in the one of the tick that
  // reaches the end of the view (or the record that ends the pass), so the
  // log never tells of a pass whose last changes went back, nor holds the
  // changes of a finished pass without its record; otherwise on its own
  // as the window closes, before the closing hook.
  std::string audit;
  // The safety copy the pass is run under (taken before run()): its mark
  // goes as soon as the pass has finished, and a run that finishes a
  // cut-off one writes no second record when that run's record was written.
  SafetyCopy* safetyCopy = nullptr;

  // ---- hooks (an empty hook does nothing) ---------------------------------
  // After the files are open, before the window: false ends the pass.
  std::function<bool()> before;
  // The window has opened, before the view is set up.
  std::function<void()> opened;
  // Sets up the view beyond `order` (joins, bound names, or an order of its
  // own; see applyOrder); 0, or the code of the failure.
  ViewSetUp view;
  // The first record has been read (there is one).
  std::function<void()> first;
  // After every successful read, the first included.
  std::function<void()> afterRead;
  // The work on the record in hand: may change the buffers; says whether
  // to write.
  std::function<PassStep()> record;
  // After the records of each tick, before anything it found is said: the
  // window is drawn only between ticks, so what the records left to show
  // is displayed here once rather than after every record.
  std::function<void()> ticked;
  // The write verb; default: put of the primary file's record.
  std::function<int()> write;
  // A write failed with `code` (the transaction, if any, already rolled
  // back); default: the "Stop" box with the error text.
  std::function<void(int code)> writeFailed;
  // A record was kept because another station changed it meanwhile; called
  // once the tick is over with where the record is. Default: standard
  // warning 15 ("This record was changed by another station.").
  std::function<void(const db::Position&)> changedElsewhere;
  // Cancel was pressed, before the pass stops.
  std::function<void()> cancelPressed;
  // The pass's last work while its window still shows, whatever ended it
  // (the window closing by itself or by the program closing down aside):
  // may show boxes and start what comes next.
  std::function<void(PassCounts::End)> closing;
  // The end, whatever ended the pass.
  std::function<void(const PassCounts&)> end;

  // ---- the run -----------------------------------------------------------
  void run();

  const PassCounts& counts() const { return counts_; }
  int percent() const { return count_.percent(); }
  fiber::Thread& thread() { return t_; }
  db::FileHandle& primary() { return primary_; }
  db::View* currentView() { return view_.get(); }
  // The run going on in logical thread `t`, if any (a hook's read that
  // finds a key short hands the key to it: see SayReadFailed).
  static PassRun* runningIn(const fiber::Thread& t);
  // A key of `file` found short while the run holds its files: the run
  // stops as after a failed read and the key is rebuilt once it has let go
  // of them.
  void keysFoundShort(db::FileHandle& file) {
    if (!damagedKeys_) damagedKeys_ = &file;
  }

 private:
  void rebuildDamagedKeys();
  db::FileHandle* fileNamed(const std::string& diskName);  // one of the run's files
  bool stated() const { return !change.set.empty(); }
  bool openStretches();
  void statedTick();
  void statedCommitted(std::int64_t changed, const std::array<std::int64_t, 4>& counted);
  bool openView();
  bool openCsvView();
  int readNext();
  int reread();
  void tick();
  bool holds() const;
  bool keptCommitDue() const;
  bool waiterDue();
  bool commitKept();
  bool beginTick(bool withLog, bool* began = nullptr);
  void settleKept();
  void keptEnded(int code, const db::FileError& error, bool inStep);
  int tickMilliseconds() const;
  std::chrono::steady_clock::duration workBudget() const;
  bool commitWouldOverrun(std::chrono::steady_clock::duration worked) const;
  void readEnded(int code, const db::FileError& error);
  bool endedByReplacement(const db::FileError& error);
  void closeWindow(PassCounts::End how);
  void failWrite(int code);
  void finishScratch();
  void openAuditLog();
  void writeAuditAlone();

  const std::string& label() const;

  fiber::Thread& t_;
  std::string procedure_;
  db::FileHandle& primary_;
  std::unique_ptr<ProgressWindow> progress_;
  std::unique_ptr<db::View> view_;
  db::FileHandle* damagedKeys_ = nullptr;  // a key found short, rebuilt as the run ends
  std::unique_ptr<db::CsvView> csv_;  // instead of view_ for a CSV primary file
  std::int64_t csvRead_ = 0;          // bytes of it read so far
  ProgressCount count_;
  PassCounts counts_;
  bool ended_ = false;
  bool recorded_ = false;               // the audit record is in the log
  std::unique_ptr<db::File<LOG>> log_;  // open for the ticks' transactions
  // A tick that left the audit log out of its transaction stopped short of
  // the view's end: the next one, with the log, reads on first, or first
  // writes the record whose hook ended the pass.
  bool readFirst_ = false;
  std::optional<PassStep> carried_;
  // The ticks' transaction, kept open from tick to tick while nobody needs
  // the files (holds()), and the tallies of its writes, counted once it
  // has committed.
  std::unique_ptr<db::Transaction> kept_;
  std::vector<int> keptTallies_;
  // A stated change: the last record done, the file's last, the records a
  // stretch takes, and what the kept transaction changed and counted.
  std::int64_t stretchAt_ = 0, stretchLast_ = 0;
  std::int64_t stretchKeptFrom_ = 0;  // stretchAt_ as the kept transaction began
  std::shared_ptr<StretchRate> stretchRate_;  // the sizes of its stretches
  bool lastStretchNext_ = false;  // the next tick, with the log, does the last stretch
  std::int64_t keptChanged_ = 0;
  std::array<std::int64_t, 4> keptCounted_{};
  // When the kept transaction first found another station waiting, and
  // when a look last found none (or the transaction began, every station
  // waiting before let in): a station first seen waiting is taken to have
  // begun just after that look.
  std::optional<std::chrono::steady_clock::time_point> waitSeen_;
  std::optional<std::chrono::steady_clock::time_point> quietSince_;
};

}  // namespace qv
