// The pass runner over a small file: ticks and percentages, the window's
// texts, a record changed meanwhile by another station, cancel, the
// transaction of a tick and how long it holds the file, a file the pass
// builds, and the view's failures.
#include "common/passrun.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <sqlite3.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "common_fixture.h"
#include "common/progress.h"
#include "data/control.h"
#include "runtime/base/text.h"
#include "runtime/db/file.h"
#include "runtime/db/files.h"
#include "runtime/db/view.h"
#include "support/keydamage.h"

namespace qv {
namespace {

// The percentage moves at exactly the records where processed * 100 / base
// moves, whatever the base and the step, and never past 100.
TEST(ProgressCountTest, ReportsEachWholeNumberWhereTheQuotientMoves) {
  for (std::int64_t base : {0LL, 1LL, 3LL, 7LL, 99LL, 100LL, 101LL, 12345LL, 31700000LL}) {
    for (std::int64_t step : {1LL, 3LL, 317LL}) {
      SCOPED_TRACE(std::to_string(base) + " by " + std::to_string(step));
      ProgressCount c;
      c.start(base);
      int shown = 0, changes = 0;
      const std::int64_t last = base + 5 * step;
      for (std::int64_t done = step; done <= last && done < 2000000; done += step) {
        const int expected = base > 0 ? int(std::min<std::int64_t>(done * 100 / base, 100)) : 0;
        const bool moved = c.add(step);
        ASSERT_EQ(moved, expected != shown) << done;
        ASSERT_EQ(c.percent(), expected) << done;
        if (moved) ++changes;
        shown = expected;
      }
      EXPECT_LE(changes, 100);
    }
  }
}

struct Items {
  QV_DB_RECORD(Items, "ITM", "items.tps");
  QV_FIELD(Number, std::int32_t);
  QV_FIELD(Name, base::FixedText<20>);
  QV_FIELD(Tag, std::uint8_t);
  QV_KEY(NumberKey, db::Unique, "Number");
};

// A list built afresh from the items, as the free-number register is.
struct Copies {
  QV_DB_RECORD(Copies, "CPY", "copies.tps");
  QV_FIELD(Number, std::int32_t);
  QV_KEY(NumberKey, db::Dup, "Number");
};

// A mark-every-item pass, as the bulk member passes are.
struct Settings {
  bool transaction = true;
  CancelButton cancel = CancelButton::Shown;
  std::string filter;
  int stopAt = 0;     // the record hook ends the pass after this number
  int failPutAt = 0;  // the write of this number fails (90)
  // One step of 25 records a tick unless a test times its ticks.
  int tickTime = 0;
  int perStep = 25;
  int slowMs = 0;         // each record takes this long
  bool ownWrite = false;  // the pass writes through a write verb of its own

  Settings& tx(bool on) {
    transaction = on;
    return *this;
  }
  Settings& cancelButton(CancelButton c) {
    cancel = c;
    return *this;
  }
  Settings& where(std::string f) {
    filter = std::move(f);
    return *this;
  }
  Settings& stopAfter(int n) {
    stopAt = n;
    return *this;
  }
  Settings& failPut(int n) {
    failPutAt = n;
    return *this;
  }
  Settings& hide() {
    hidden = true;
    return *this;
  }
  Settings& timed(int ms, int steps, int recordMs) {
    tickTime = ms;
    perStep = steps;
    slowMs = recordMs;
    return *this;
  }
  Settings& recorded(std::string action) {
    audit = std::move(action);
    return *this;
  }
  Settings& writeVerb() {
    ownWrite = true;
    return *this;
  }
  Settings& meanwhile(std::function<void(int)> f) {
    during = std::move(f);
    return *this;
  }
  // The pass states its change in SQL (the items it tags): no record hook.
  Settings& stated(std::string where = "Tag = 0") {
    statedWhere = std::move(where);
    return *this;
  }
  bool hidden = false;
  std::string statedWhere;
  std::string audit;  // the pass's audit record
  std::function<void(int)> during;  // runs first in the record hook, with the item's number
};

class PassRunTest : public commontest::DataFolderTest {
 protected:
  void seed(int count) {
    db::File<Items> f;
    ASSERT_EQ(db::create(f), 0);
    ASSERT_EQ(db::open(f), 0);
    ASSERT_EQ(db::begin({&f}), 0);
    for (int i = 1; i <= count; ++i) {
      f.Number = i;
      f.Name = "Item " + std::to_string(i);
      f.Tag = 0;
      ASSERT_EQ(db::add(f), 0);
    }
    ASSERT_EQ(db::commit(), 0);
    db::close(f);
  }

  void drop() {
    db::releaseIdleConnections();
    ASSERT_EQ(db::remove("items.tps"), 0) << db::lastError().text;
  }

  // Tag and name of every item, by number.
  std::map<int, std::pair<int, std::string>> items() {
    std::map<int, std::pair<int, std::string>> out;
    db::File<Items> f;
    EXPECT_EQ(db::open(f), 0);
    db::set(f, Items::NumberKey);
    while (db::next(f) == 0) out[f.Number] = {f.Tag, std::string(base::clip(f.Name.str()))};
    db::close(f);
    return out;
  }

  void start(Settings s) {
    driver_.holdTimers("ProcessMarkItems");
    driver_.start(
        [this, s](fiber::Thread& t) {
          auto& ITM = t.local<db::File<Items>>();
          PassRun pass(t, "ProcessMarkItems", ITM);
          pass.userText = "Marking all items...";
          pass.cancel = s.cancel;
          pass.hidden = s.hidden;
          if (s.transaction) pass.transaction = {&ITM};
          pass.tickTime = s.tickTime;
          pass.recordsPerTick = s.perStep;
          if (s.ownWrite) pass.write = [&] { return db::put(ITM); };
          pass.order = {.key = &Items::NumberKey, .filter = s.filter};
          pass.audit = s.audit;
          if (!s.statedWhere.empty()) {
            // Tallied as the record hook tallies: by the number's evenness.
            pass.change = {.set = "Tag = 1", .where = s.statedWhere, .counted = {"Tag = 0 AND Number % 2 = 0", "Tag = 0 AND Number % 2 = 1"}};
            pass.countedTallies = {0, 1};
          }
          pass.record = [&] {
            handled.push_back(ITM.Number);
            if (s.during) s.during(ITM.Number);
            if (s.slowMs > 0) std::this_thread::sleep_for(std::chrono::milliseconds(s.slowMs));
            if (ITM.Number == s.failPutAt) db::failNext(db::FaultOp::Put, db::FileSystemError);
            PassStep step = PassStep::skip();
            if (ITM.Tag == 0) {
              ITM.Tag = 1;
              step = PassStep::save(ITM.Number % 2);
            }
            return ITM.Number == s.stopAt ? step.andStop() : step;
          };
          pass.end = [&](const PassCounts& c) {
            ++ends;
            counts = c;
            openAtEnd = ITM.isOpen();
            lastText = pass.progress().text();
          };
          pass.run();
        },
        "Pass");
  }
  // Copies every item's number into copies.tps, made afresh, as a scratch
  // file of the pass; the write of number failAddAt fails (90).
  void startBuild(int failAddAt = 0) {
    db::File<Copies> made;
    ASSERT_EQ(db::create(made), 0);
    driver_.holdTimers("ProcessMarkItems");
    driver_.start(
        [this, failAddAt](fiber::Thread& t) {
          auto& ITM = t.local<db::File<Items>>();
          auto& CPY = t.local<db::File<Copies>>();
          PassRun pass(t, "ProcessMarkItems", ITM);
          pass.files = {&ITM, &CPY};
          pass.scratch = &CPY;
          pass.tickTime = 0;  // one step a tick
          pass.order = {.key = &Items::NumberKey};
          pass.record = [&] {
            if (ITM.Number == failAddAt) db::failNext(db::FaultOp::Add, db::FileSystemError);
            CPY.Number = ITM.Number;
            return PassStep::save();
          };
          pass.write = [&] { return db::add(CPY); };
          pass.end = [&](const PassCounts& c) { counts = c; };
          pass.run();
        },
        "Build");
  }
  // Items that `where` takes, counted through a connection of its own, as
  // another station would count them (-1: not read).
  int counted(const std::string& where) const {
    sqlite3* c = nullptr;
    int n = -1;
    sqlite3_stmt* st = nullptr;
    if (sqlite3_open_v2((dir_ + "/items.tps").c_str(), &c, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK &&
        sqlite3_prepare_v2(c, ("SELECT count(*) FROM \"" + db::layoutOf<Items>().table + "\" WHERE " + where).c_str(),
                           -1, &st, nullptr) == SQLITE_OK &&
        sqlite3_step(st) == SQLITE_ROW)
      n = sqlite3_column_int(st, 0);
    sqlite3_finalize(st);
    sqlite3_close(c);
    return n;
  }
  std::int64_t copies() {
    db::File<Copies> f;
    if (db::open(f) != 0) return -1;
    const std::int64_t n = db::records(f);
    db::close(f);
    return n;
  }

  ui::Window& window() { return driver_.window("ProcessMarkItems"); }
  std::string pctText() { return window()["?PROGRESS:PCTTEXT"].screen(); }
  bool open() const { return driver_.find("ProcessMarkItems") != nullptr; }

  std::vector<int> handled;
  PassCounts counts;
  int ends = 0;
  bool openAtEnd = true;
  std::string lastText;
};

TEST_F(PassRunTest, TicksOfTwentyFiveWriteEveryRecordAndCountTheWrites) {
  seed(60);
  start({});
  ui::Window& w = window();
  EXPECT_EQ(w.title(), "Please wait...");
  EXPECT_EQ(w["?PROGRESS:USERSTRING"].screen(), "Marking all items...");
  EXPECT_EQ(pctText(), "  1% Completed") << "the first record is read as the window opens";
  EXPECT_TRUE(handled.empty());
  EXPECT_EQ(driver_.timer(1), 1);
  EXPECT_EQ(handled.size(), 25u);
  EXPECT_EQ(pctText(), " 43% Completed");
  EXPECT_EQ(w["?PROGRESS:THERMOMETER"].progress(), 43);
  EXPECT_EQ(items()[25].first, 1) << "the tick's writes are committed when it ends";
  EXPECT_EQ(items()[26].first, 0);
  driver_.timer(1);
  std::string before = pctText();
  driver_.timer(1);
  EXPECT_FALSE(open());
  EXPECT_EQ(before, " 85% Completed");
  EXPECT_EQ(lastText, "Process Completed");
  EXPECT_EQ(ends, 1);
  EXPECT_EQ(counts.end, PassCounts::End::Completed);
  EXPECT_EQ(counts.read, 60);
  EXPECT_EQ(counts.written, 60);
  EXPECT_EQ(counts.tallies[0], 30);
  EXPECT_EQ(counts.tallies[1], 30);
  EXPECT_FALSE(openAtEnd) << "the pass's use of the file has ended before its end hook";
  for (auto& [n, item] : items()) EXPECT_EQ(item.first, 1) << n;

  // A second run finds nothing to change and writes nothing.
  handled.clear();
  start({});
  driver_.timer(3);
  EXPECT_EQ(handled.size(), 60u);
  EXPECT_EQ(counts.written, 0);
}

TEST_F(PassRunTest, ARecordChangedByAnotherStationIsKeptReportedAndNotCounted) {
  for (bool transaction : {true, false}) {
    SCOPED_TRACE(transaction ? "a transaction per tick" : "each write on its own");
    seed(60);
    start(Settings().tx(transaction));
    driver_.timer(1);
    ASSERT_EQ(handled.back(), 25);
    // Item 26 is in hand (read at the end of the tick); another station
    // renames it before the pass writes it.
    sql("items.tps", "UPDATE \"" + db::layoutOf<Items>().table +
                         "\" SET Name = 'Renamed elsewhere', rowver = rowver + 1 WHERE Number = 26");
    driver_.timer(1);
    auto box1 = box();
    ASSERT_TRUE(box1.has_value()) << "reported once the tick is over";
    EXPECT_EQ(box1->text, "This record was changed by another station.");
    ASSERT_TRUE(answer("OK"));
    driver_.timer(2);
    EXPECT_FALSE(open());
    auto now = items();
    EXPECT_EQ(now[26].second, "Renamed elsewhere") << "not overwritten";
    EXPECT_EQ(now[26].first, 0) << "skipped";
    EXPECT_EQ(now[27].first, 1) << "the pass went on";
    EXPECT_EQ(counts.written, 59);
    EXPECT_EQ(counts.changedElsewhere, 1);
    EXPECT_EQ(counts.end, PassCounts::End::Completed);
    drop();
    handled.clear();
  }
}

TEST_F(PassRunTest, CancelStopsAtOnceAndNothingAfterIt) {
  seed(60);
  start({});
  driver_.timer(1);
  ASSERT_TRUE(driver_.press("?PROGRESS:CANCEL"));
  EXPECT_FALSE(open());
  EXPECT_EQ(handled.size(), 25u);
  EXPECT_EQ(counts.end, PassCounts::End::Cancelled);
  EXPECT_EQ(counts.written, 25);
  auto now = items();
  EXPECT_EQ(now[25].first, 1);
  EXPECT_EQ(now[26].first, 0) << "the record in hand when Cancel came is not written";
  EXPECT_EQ(now[60].first, 0);
  EXPECT_EQ(ends, 1);
}

// The record read as the window opens is counted, even when Cancel comes
// before the first tick handles it.
TEST_F(PassRunTest, CancelBeforeTheFirstTickCountsTheRecordRead) {
  seed(60);
  start({});
  window();
  ASSERT_TRUE(driver_.press("?PROGRESS:CANCEL"));
  EXPECT_TRUE(handled.empty());
  EXPECT_EQ(counts.end, PassCounts::End::Cancelled);
  EXPECT_EQ(counts.read, 1);
  EXPECT_EQ(counts.written, 0);
}

TEST_F(PassRunTest, WithoutCancelThePassCannotBeInterrupted) {
  for (CancelButton c : {CancelButton::Hidden, CancelButton::Absent}) {
    seed(30);
    start(Settings().cancelButton(c));
    ui::Window& w = window();
    if (c == CancelButton::Hidden) {
      EXPECT_TRUE(w["?PROGRESS:CANCEL"].hidden());
    } else {
      EXPECT_EQ(w.find("?PROGRESS:CANCEL"), nullptr);
    }
    driver_.close();
    EXPECT_TRUE(open()) << "the close box is refused";
    driver_.timer(2);
    EXPECT_FALSE(open());
    EXPECT_EQ(counts.written, 30);
    drop();
  }
}

TEST_F(PassRunTest, AHiddenWindowRunsItsTicksUnseen) {
  seed(60);
  start(Settings().hide());
  EXPECT_TRUE(window().hidden());
  EXPECT_EQ(driver_.timer(3), 3);
  EXPECT_FALSE(open());
  EXPECT_EQ(counts.written, 60);
}

TEST_F(PassRunTest, AFailedWriteKeepsWhatCameBeforeItUnlessItsOwnVerbMayHaveDoneHalf) {
  struct Case {
    const char* name;
    Settings s;
    std::vector<int> untouched;
    std::int64_t written, failed;
  };
  for (const Case& c : {
           Case{"put fails in a transaction", Settings().failPut(30), {30}, 59, 1},
           Case{"the pass's own write verb fails in a transaction", Settings().writeVerb().failPut(30),
                {26, 27, 28, 29, 30}, 55, 5},
           Case{"put fails on its own", Settings().tx(false).failPut(30), {30}, 59, 1},
       }) {
    SCOPED_TRACE(c.name);
    seed(60);
    start(c.s);
    driver_.timer(2);
    auto stop = box();
    if (c.failed > 0) {
      ASSERT_TRUE(stop.has_value());
      EXPECT_EQ(stop->caption, "Stop");
      EXPECT_EQ(stop->buttons.size(), 2u);
      ASSERT_TRUE(answer("Ignore"));
    }
    driver_.timer(3);
    EXPECT_FALSE(open());
    EXPECT_EQ(counts.written, c.written);
    EXPECT_EQ(counts.failed, c.failed);
    auto now = items();
    for (auto& [n, item] : now) {
      bool kept = std::find(c.untouched.begin(), c.untouched.end(), n) != c.untouched.end();
      EXPECT_EQ(item.first, kept ? 0 : 1) << n;
    }
    drop();
    handled.clear();
  }
}

TEST_F(PassRunTest, AFailedCommitWritesNoneOfTheTick) {
  seed(60);
  Settings s;
  start(s);
  driver_.timer(1);
  db::failNext(db::FaultOp::Commit, db::IsLocked);
  driver_.timer(1);
  auto stop = box();
  ASSERT_TRUE(stop.has_value());
  EXPECT_EQ(stop->text, "File Is Already Locked");
  ASSERT_TRUE(answer("Ignore"));
  driver_.timer(2);
  EXPECT_FALSE(open());
  auto now = items();
  for (int n = 26; n <= 50; ++n) EXPECT_EQ(now[n].first, 0) << n;
  EXPECT_EQ(now[51].first, 1);
  EXPECT_EQ(counts.written, 35);
  EXPECT_EQ(counts.failed, 25);
}

// A tick whose read fails, or which finds its file replaced by another
// program (cp over it: emptied as the tick began, written again in it),
// writes nothing of the tick and ends the pass with a message; the copy
// stays as copied.
TEST_F(PassRunTest, AReadErrorOrAFileCopiedOverInATickWritesNothingOfItAndEndsThePass) {
  const std::string file = db::findInFolder("items.tps");
  std::string copied;
  auto bytes = [&] {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  };
  struct Case {
    const char* name;
    std::function<void()> between;  // after the first tick
    Settings s;
    int firstTouched;  // the items from here on keep their tag 0
    std::string said;
  };
  for (const Case& c : {
           Case{"a read fails", [] { db::failNext(db::FaultOp::Read, db::FileSystemError, "", 10); }, Settings(),
                26, "attempting to access a record from the Items file"},
           Case{"copied over",
                [&] { ::close(::open(file.c_str(), O_WRONLY | O_TRUNC)); },
                Settings().meanwhile([&](int n) {
                  if (n != 26) return;
                  const int fd = ::open(file.c_str(), O_WRONLY);
                  (void)!::write(fd, copied.data(), copied.size());
                  ::close(fd);
                }),
                1, "items.tps was replaced by another program while open"},
           Case{"an older copy over it in a tick", [] {},
                Settings().meanwhile([&](int n) {
                  if (n != 30) return;
                  const int fd = ::open(file.c_str(), O_WRONLY | O_TRUNC);
                  (void)!::write(fd, copied.data(), copied.size());
                  ::close(fd);
                }),
                1, "items.tps was replaced by another program during the run: the last step was not written"},
       }) {
    SCOPED_TRACE(c.name);
    seed(60);
    copied = bytes();
    start(c.s);
    driver_.timer(1);
    c.between();
    driver_.timer(1);
    auto said = box();
    ASSERT_TRUE(said.has_value());
    EXPECT_EQ(said->caption, "Record Retrieval Error");
    EXPECT_NE(said->text.find(c.said), std::string::npos) << said->text;
    ASSERT_TRUE(answer("OK"));
    EXPECT_FALSE(open());
    EXPECT_EQ(counts.end, PassCounts::End::ReadError);
    for (auto& [n, item] : items()) EXPECT_EQ(item.first, n < c.firstTouched ? 1 : 0) << n;
    EXPECT_EQ(items().size(), 60u);
    drop();
    handled.clear();
  }
}

// A pass whose key lost entries (a disk fault, a folder copied while a
// station wrote) stops before it writes anything, says the key is damaged
// (not a read error) and rebuilds it when the user agrees; the next run
// then marks every item.
TEST_F(PassRunTest, AKeyThatLostEntriesStopsThePassBeforeItWritesAndIsRebuilt) {
  seed(200);
  ASSERT_TRUE(test::loseKeyEntries(dir_ + "/items.tps", "NumberKey", "Number BETWEEN 20 AND 30"));
  start(Settings());
  auto said = box();
  ASSERT_TRUE(said.has_value());
  EXPECT_EQ(said->caption, "Invalid Key");
  EXPECT_NE(said->text.find("items.tps key file is invalid."), std::string::npos) << said->text;
  ASSERT_TRUE(answer("Yes"));
  EXPECT_FALSE(box().has_value()) << "no read error after the damage box";
  EXPECT_FALSE(open());
  EXPECT_EQ(counts.end, PassCounts::End::ReadError);
  EXPECT_EQ(counts.written, 0);
  for (auto& [n, item] : items()) EXPECT_EQ(item.first, 0) << n;
  EXPECT_EQ(items().size(), 200u) << "the rebuilt key reaches every item";
  start(Settings());
  while (open()) driver_.timer(1);
  EXPECT_EQ(counts.end, PassCounts::End::Completed);
  for (auto& [n, item] : items()) EXPECT_EQ(item.first, 1) << n;
}

TEST_F(PassRunTest, ATickCommitsOnceForItsTimeAndCancelKeepsExactlyWhatWasCommitted) {
  // Quick records: a tick of its own time does the whole small file with
  // one commit, where steps of 25 would take four ticks.
  seed(100);
  start(Settings().timed(PassRun::kCommitMs, 25, 0));
  EXPECT_EQ(driver_.timer(1), 1);
  EXPECT_FALSE(open());
  EXPECT_EQ(counts.written, 100);
  drop();

  // Slow records: each tick stops once its time is up; nobody waits for
  // the file, so its writes stay in the transaction, kept open for the
  // next tick, and nobody else sees them yet. Cancel keeps exactly what
  // the ticks did.
  handled.clear();
  seed(200);
  start(Settings().timed(30, 1, 1));
  ASSERT_EQ(driver_.timer(1), 1);
  EXPECT_NE(db::keptFor(), nullptr) << "kept open between the ticks";
  EXPECT_EQ(counted("Tag = 1"), 0) << "another station sees none of it yet";
  ASSERT_EQ(driver_.timer(1), 1);
  const int done = static_cast<int>(handled.size());
  ASSERT_GE(done, 2);
  ASSERT_LT(done, 200) << "the tick went on past its time";
  ASSERT_TRUE(driver_.press("?PROGRESS:CANCEL"));
  EXPECT_FALSE(db::inTransaction());
  EXPECT_FALSE(open());
  EXPECT_EQ(counts.end, PassCounts::End::Cancelled);
  EXPECT_EQ(counts.written, done);
  for (auto& [n, item] : items()) EXPECT_EQ(item.first, n <= done ? 1 : 0) << n;
}

TEST_F(PassRunTest, AnotherStationWaitsForTheFileNoLongerThanATick) {
  // The pass takes at least 1.5 s; another station writes to the same file
  // over and over meanwhile and times how long it waits for the file each
  // time. Its writes go in below the pass's first item, where the pass has
  // already been. The pass's ticks follow one another without a pause, so
  // the station gets in only because the next tick lets it in first.
  constexpr int kItems = 1500;
  seed(kItems);
  start(Settings().timed(PassRun::kCommitMs, 25, 1));
  std::atomic<bool> over{false};
  long longestMs = 0;
  int writes = 0, midway = 0;
  int letIn = 0;  // writes that found the file held and waited for it
  std::thread station([&] {
    sqlite3* c = nullptr;
    if (sqlite3_open((dir_ + "/items.tps").c_str(), &c) != SQLITE_OK) return;
    const std::string table = "\"" + db::layoutOf<Items>().table + "\"";
    const int lockFd = db::openLockFile(dir_ + "/items.tps");
    for (int i = 1; !over; ++i) {
      // The record layer's wait: another try every 20 ms, holding the
      // side file's Waiting byte once the file was found busy.
      const auto asked = std::chrono::steady_clock::now();
      int rc;
      std::optional<db::WaitingTurn> waiting;
      while ((rc = sqlite3_exec(c, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr)) == SQLITE_BUSY && !over) {
        if (!waiting) waiting.emplace(std::vector<int>{lockFd});
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
      }
      const bool waited = waiting.has_value();
      waiting.reset();
      if (rc != SQLITE_OK) break;
      longestMs = std::max<long>(longestMs, static_cast<long>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                                               std::chrono::steady_clock::now() - asked)
                                                               .count()));
      sqlite3_stmt* st = nullptr;
      sqlite3_prepare_v2(c, ("SELECT count(*) FROM " + table + " WHERE Tag = 1").c_str(), -1, &st, nullptr);
      if (sqlite3_step(st) == SQLITE_ROW && sqlite3_column_int(st, 0) > 0 && sqlite3_column_int(st, 0) < kItems)
        ++midway;
      sqlite3_finalize(st);
      const std::string add = "INSERT INTO " + table + " (Number, Name, Tag, rowver) VALUES (" + std::to_string(-i) +
                              ", 'Elsewhere', 0, 1)";
      if (sqlite3_exec(c, add.c_str(), nullptr, nullptr, nullptr) == SQLITE_OK &&
          sqlite3_exec(c, "COMMIT", nullptr, nullptr, nullptr) == SQLITE_OK) {
        ++writes;
        if (waited) ++letIn;
      } else
        sqlite3_exec(c, "ROLLBACK", nullptr, nullptr, nullptr);
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    sqlite3_close(c);
    ::close(lockFd);
  });
  int ticks = 0;
  const auto began = std::chrono::steady_clock::now();
  while (open() && ticks < 10000) ticks += driver_.timer(1);
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
  over = true;
  station.join();
  EXPECT_EQ(counts.written, kItems);
  EXPECT_GE(ticks, 2) << "the pass committed more than once";
  EXPECT_GE(midway, 1) << "the other station wrote while the pass was under way";
  EXPECT_GE(writes, 2);
  // A station that asks again at once is let in once it has waited its
  // time (about 150 ms), not for each look the pass takes at the file
  // (every few milliseconds): a commit, with its disk syncs, for each of
  // its writes would make the pass many times as long. (Once let in, the
  // station may write again before the pass's next tick takes the file:
  // those writes wait for nothing and cost the pass no commit.)
  EXPECT_LT(letIn / seconds, 9) << letIn << " of " << writes << " writes let in after a wait, in " << seconds << " s";
  // The wait is about 150 ms; the limit leaves room for a loaded machine,
  // and is well below the pass's own length.
  EXPECT_LT(longestMs, 1000);
}

// The pass is kept from its looks at the file for longer than a station
// may wait (a record that takes long, or a busy machine that gives its
// processor to others) while a station begins to wait. Once it looks again
// it lets the station in at once, counting the time it was away as the
// station's wait, rather than working on for a whole wait more.
TEST_F(PassRunTest, APassAwayFromItsLooksLetsAStationInOnceItLooksAgain) {
  constexpr int kItems = 600, kStallAt = 100;
  seed(kItems);
  std::atomic<bool> waiting{false}, in{false};
  int afterStall = 0;  // records the pass took on after the stall, before the station got in
  std::thread station;
  auto meanwhile = [&](int n) {
    if (n > kStallAt && !in) ++afterStall;
    if (n != kStallAt) return;
    station = std::thread([&] {
      sqlite3* c = nullptr;
      if (sqlite3_open((dir_ + "/items.tps").c_str(), &c) != SQLITE_OK) return;
      const int lockFd = db::openLockFile(dir_ + "/items.tps");
      std::optional<db::WaitingTurn> turn;
      int rc;
      // The record layer's wait: the Waiting byte held once the file was found busy.
      while ((rc = sqlite3_exec(c, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr)) == SQLITE_BUSY) {
        if (!turn) turn.emplace(std::vector<int>{lockFd});
        waiting = true;
        std::this_thread::sleep_for(std::chrono::milliseconds(4));
      }
      in = true;
      turn.reset();
      if (rc == SQLITE_OK) sqlite3_exec(c, "COMMIT", nullptr, nullptr, nullptr);
      sqlite3_close(c);
      ::close(lockFd);
    });
    while (!waiting) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    // Longer than a station may wait.
    std::this_thread::sleep_for(std::chrono::milliseconds(PassRun::kLetWaitMs + 50));
  };
  start(Settings().timed(PassRun::kCommitMs, 1, 1).meanwhile(meanwhile));
  int ticks = 0;
  while (open() && ticks < 10000) ticks += driver_.timer(1);
  if (station.joinable()) station.join();
  EXPECT_TRUE(in);
  EXPECT_EQ(counts.written, kItems);
  // A record or two: the first look after the stall lets the station in.
  // Counted from that look instead, the pass would take on a wait's worth
  // of records (a millisecond each) first.
  EXPECT_LE(afterStall, 5);
}

// Another station, a process of its own: for each byte asked it adds an
// item below the pass's first (where the pass has been already) through the
// record layer, which waits for the file as every station waits (the
// Waiting byte held after the first busy try, for up to 2 s), and answers
// how many items the file showed tagged once the add was in (-1: the add
// failed).
class AddingStation {
 public:
  explicit AddingStation(const std::string& dir) {
    int ask[2], answer[2];
    if (::pipe(ask) != 0 || ::pipe(answer) != 0) std::abort();
    pid_ = ::fork();
    if (pid_ == 0) {
      ::close(ask[1]);
      ::close(answer[0]);
      serve(dir, ask[0], answer[1]);
      ::_exit(0);
    }
    ::close(ask[0]);
    ::close(answer[1]);
    ask_ = ask[1];
    answer_ = answer[0];
  }
  ~AddingStation() {
    ::close(ask_);
    ::close(answer_);
    ::waitpid(pid_, nullptr, 0);
  }
  void ask() {
    const char c = 'a';
    ASSERT_EQ(::write(ask_, &c, 1), 1);
  }
  // The answer to the last ask, when it has come (waiting for it, or not).
  std::optional<int> answer(bool wait) {
    pollfd p{answer_, POLLIN, 0};
    if (!wait && ::poll(&p, 1, 0) != 1) return std::nullopt;
    int tagged = 0;
    if (::read(answer_, &tagged, sizeof tagged) != sizeof tagged) return -2;
    return tagged;
  }

 private:
  static void serve(const std::string& dir, int in, int out) {
    db::setDataFolder(dir);
    char c;
    for (int added = 1; ::read(in, &c, 1) == 1; ++added) {
      db::File<Items> f;
      int tagged = -1;
      if (db::open(f) == 0) {
        f.Number = -added;
        f.Name = "Elsewhere";
        f.Tag = 0;
        if (db::add(f) == 0) {
          sqlite3* q = nullptr;
          sqlite3_stmt* st = nullptr;
          sqlite3_open_v2((dir + "/items.tps").c_str(), &q, SQLITE_OPEN_READONLY, nullptr);
          sqlite3_prepare_v2(q, ("SELECT count(*) FROM \"" + db::layoutOf<Items>().table + "\" WHERE Tag = 1").c_str(),
                             -1, &st, nullptr);
          if (sqlite3_step(st) == SQLITE_ROW) tagged = sqlite3_column_int(st, 0);
          sqlite3_finalize(st);
          sqlite3_close(q);
        }
        db::close(f);
      }
      if (::write(out, &tagged, sizeof tagged) != sizeof tagged) return;
    }
  }
  int ask_ = -1, answer_ = -1;
  pid_t pid_ = -1;
};

// A pass keeps its writes in one transaction from tick to tick while nobody
// needs the file, and commits them once another station (a process of its
// own) has waited its time to write: the station's adds get in part way through, the
// pass still ends whole. A pass killed after such a commit leaves the file
// as its last commit left it: every item up to a point tagged, none after
// it, the station's items in; the next run does the rest.
TEST_F(PassRunTest, APassCommitsForAStationWaitingToWriteAndAKillLeavesItsLastCommit) {
  constexpr int kItems = 1500;
  const Settings slow = Settings().timed(PassRun::kCommitMs, 25, 1);
  // Made before this process has the file open: the station's own
  // connections are its own.
  AddingStation station(dir_);
  seed(kItems);
  start(slow);
  int ticks = 0;
  while (open() && ticks < 2) ticks += driver_.timer(1);
  ASSERT_TRUE(open());
  EXPECT_NE(db::keptFor(), nullptr) << "nobody waits: the ticks' writes are kept in their transaction";
  EXPECT_EQ(counted("Tag = 1"), 0);
  std::vector<int> seen;  // tagged as each add got in
  station.ask();
  std::size_t asked = 1;
  while (open() && ticks < 100000) {
    ticks += driver_.timer(1);
    if (auto tagged = station.answer(false)) {
      seen.push_back(*tagged);
      if (asked < 3) station.ask(), ++asked;
    }
  }
  if (seen.size() < asked) seen.push_back(station.answer(true).value_or(-2));
  ASSERT_GE(seen.size(), 2u) << "the station got in more than once";
  EXPECT_GT(seen.front(), 0) << "the station got in part way through, the pass's writes before it committed";
  EXPECT_LT(seen.front(), kItems);
  EXPECT_EQ(counts.end, PassCounts::End::Completed);
  EXPECT_EQ(counts.written, kItems);
  EXPECT_EQ(counted("Number > 0 AND Tag = 1"), kItems);
  EXPECT_EQ(counted("Number < 0 AND Tag = 0"), int(seen.size()));
  drop();

  // The pass in a process of its own, killed after the station got in.
  seed(kItems);
  db::releaseIdleConnections();
  int started[2];
  ASSERT_EQ(::pipe(started), 0);
  const pid_t passing = ::fork();
  if (passing == 0) {
    start(Settings(slow).meanwhile([&](int n) {
      if (n == 200) (void)!::write(started[1], "s", 1);
    }));
    for (;;) driver_.timer(1);
  }
  char c;
  ASSERT_EQ(::read(started[0], &c, 1), 1);
  station.ask();
  const int tagged = station.answer(true).value_or(-2);
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  ::kill(passing, SIGKILL);
  ::waitpid(passing, nullptr, 0);
  ::close(started[0]);
  ::close(started[1]);
  EXPECT_GE(tagged, 199) << "the pass committed what it had done for the station";
  auto now = items();
  ASSERT_EQ(now.size(), std::size_t(kItems + 1));
  EXPECT_EQ(now[-1].first, 0) << "the station's add is in";
  int upTo = 0;
  while (upTo < kItems && now[upTo + 1].first == 1) ++upTo;
  EXPECT_GE(upTo, tagged);
  EXPECT_LT(upTo, kItems) << "the kill came part way through";
  for (int n = upTo + 1; n <= kItems; ++n) ASSERT_EQ(now[n].first, 0) << n << ": nothing after the last commit";
  // Marking is done again where it was left: the next run does the rest
  // (the station's item among them).
  start(Settings());
  while (open()) driver_.timer(1);
  EXPECT_EQ(counts.written, kItems - upTo + 1);
  EXPECT_EQ(counted("Number > 0 AND Tag = 1"), kItems);
}

// A change stated in SQL, made a stretch of items a statement, leaves the
// file, the counts and the audit log as the pass of records does, with its
// ticks' stretches kept in one transaction or each committed, and with the
// transaction or without.
TEST_F(PassRunTest, AStatedChangeEndsWithTheFileThePassOfRecordsLeaves) {
  constexpr int kItems = 3000;
  struct Case {
    const char* name;
    Settings settings;
  };
  std::map<int, std::pair<int, std::string>> byRecords;
  PassCounts recordCounts;
  for (const Case& c : {Case{"records", Settings().recorded("Marked")},
                        Case{"stated, a stretch a tick", Settings().recorded("Marked").stated()},
                        Case{"stated, held from tick to tick", Settings().recorded("Marked").stated().timed(PassRun::kCommitMs, 25, 0)},
                        Case{"stated, each stretch alone", Settings().stated().tx(false)}}) {
    SCOPED_TRACE(c.name);
    db::File<LOG> log;
    ASSERT_EQ(db::create(log), 0);
    seed(kItems);
    // Some items are tagged already and stay as they are.
    sql("items.tps", "UPDATE \"" + db::layoutOf<Items>().table + "\" SET Tag = 1 WHERE Number % 7 = 0");
    start(c.settings);
    for (int ticks = 0; open() && ticks < 10000;) ticks += driver_.timer(1);
    ASSERT_FALSE(open());
    EXPECT_EQ(counts.end, PassCounts::End::Completed);
    EXPECT_EQ(counts.failed, 0);
    const auto now = items();
    if (byRecords.empty()) {
      byRecords = now;
      recordCounts = counts;
      EXPECT_EQ(counts.written, kItems - kItems / 7);
    } else {
      EXPECT_EQ(now, byRecords);
      EXPECT_EQ(counts.written, recordCounts.written);
      EXPECT_EQ(counts.tallies, recordCounts.tallies);
    }
    if (!c.settings.audit.empty()) {
      ASSERT_EQ(db::open(log), 0);
      std::vector<std::string> actions;
      db::set(log);
      while (db::next(log) == 0) actions.push_back(log.WARNINGSTRG.str());
      db::close(log);
      EXPECT_EQ(actions, std::vector<std::string>{"Marked"});
    }
    drop();
    ASSERT_EQ(db::remove("log.tps"), 0);
  }
}

// A stated change whose stretches take long (each row's condition makes a
// large blob): a station that waits to add an item (a process of its own,
// through the record layer) gets in part way through; the pass still ends
// whole, the station's items (added after the pass began) left alone. A
// pass killed part way leaves whole stretches, those before its last
// commit, and the next run does the rest.
TEST_F(PassRunTest, AStatedChangeLetsAWaitingStationInAndAKilledOneIsFinishedByTheNext) {
  constexpr int kItems = 3000;
  const Settings slow =
      Settings().timed(PassRun::kCommitMs, 25, 0).stated("Tag = 0 AND length(hex(randomblob(200000))) > 0");
  AddingStation station(dir_);
  seed(kItems);
  start(slow);
  std::vector<int> seen;
  station.ask();
  std::size_t asked = 1;
  for (int ticks = 0; open() && ticks < 100000;) {
    ticks += driver_.timer(1);
    if (auto tagged = station.answer(false)) {
      seen.push_back(*tagged);
      if (asked < 3) station.ask(), ++asked;
    }
  }
  if (seen.size() < asked) seen.push_back(station.answer(true).value_or(-2));
  ASSERT_GE(seen.size(), 2u) << "the station got in more than once";
  EXPECT_GT(seen.front(), 0) << "the station got in part way through";
  EXPECT_LT(seen.front(), kItems);
  EXPECT_EQ(counts.end, PassCounts::End::Completed);
  EXPECT_EQ(counts.written, kItems);
  EXPECT_EQ(counted("Number > 0 AND Tag = 1"), kItems);
  EXPECT_EQ(counted("Number < 0 AND Tag = 0"), int(seen.size()));
  drop();

  seed(kItems);
  db::releaseIdleConnections();
  const pid_t passing = ::fork();
  if (passing == 0) {
    start(slow);
    while (open()) driver_.timer(1);
    ::_exit(0);
  }
  // Killed once it has committed for the station.
  int tagged = 0;
  for (int i = 0; i < 200 && (tagged = counted("Tag = 1")) <= 0; ++i) {
    station.ask();
    tagged = station.answer(true).value_or(-2);
  }
  EXPECT_GT(tagged, 0);
  ::kill(passing, SIGKILL);
  ::waitpid(passing, nullptr, 0);
  auto now = items();
  int upTo = 0;  // the station's items (below 1) aside
  while (upTo < kItems && now[upTo + 1].first == 1) ++upTo;
  EXPECT_GT(upTo, 0);
  EXPECT_LT(upTo, kItems) << "the kill came part way through";
  for (int n = upTo + 1; n <= kItems; ++n) ASSERT_EQ(now[n].first, 0) << n << ": nothing after the last commit";
  start(Settings().stated());
  while (open()) driver_.timer(1);
  // The station's items are new to this run and are tagged by it too.
  EXPECT_EQ(counts.written, kItems - upTo + counted("Number < 0"));
  EXPECT_EQ(counted("Tag = 0"), 0);
}

TEST_F(PassRunTest, AFileBuiltByThePassIsSeenOnlyWhenThePassFinishesWithEveryWrite) {
  enum class Then { Finish, Cancel, FailAdd, FailKeep };
  struct Case {
    const char* name;
    Then then;
    std::int64_t kept;  // records seen at the end; -1 none, nor the file
    std::int64_t written, failed;
  };
  for (const Case& c : {
           Case{"finished", Then::Finish, 60, 60, 0},
           Case{"cancelled", Then::Cancel, -1, 25, 0},
           Case{"a write failed", Then::FailAdd, -1, 59, 1},
           Case{"its commit failed", Then::FailKeep, -1, 0, 60},
       }) {
    SCOPED_TRACE(c.name);
    seed(60);
    startBuild(c.then == Then::FailAdd ? 30 : 0);
    driver_.timer(1);
    EXPECT_EQ(copies(), -1) << "nobody else sees it while it is built";
    if (c.then == Then::Cancel) {
      ASSERT_TRUE(driver_.press("?PROGRESS:CANCEL"));
    }
    if (c.then == Then::FailKeep) db::failNext(db::FaultOp::Commit, db::IsLocked, "copies.tps");
    if (c.then == Then::FailAdd) {
      driver_.timer(1);
      ASSERT_TRUE(answer("Ignore"));
    }
    while (open()) driver_.timer(1);
    if (c.then == Then::FailKeep) {
      auto stop = box();
      ASSERT_TRUE(stop.has_value());
      EXPECT_EQ(stop->text, "File Is Already Locked");
      ASSERT_TRUE(answer("Ignore"));
    }
    EXPECT_EQ(counts.written, c.written);
    EXPECT_EQ(counts.failed, c.failed);
    EXPECT_EQ(copies(), c.kept);
    EXPECT_EQ(db::exists("copies.tps"), c.kept >= 0);
    if (c.kept < 0) {
      EXPECT_FALSE(std::filesystem::exists(db::findInFolder("copies.tps"))) << "cleared away";
    }
    drop();
  }
}

TEST_F(PassRunTest, TheRecordHookMayEndThePass) {
  seed(60);
  start(Settings().stopAfter(30));
  driver_.timer(2);
  EXPECT_FALSE(open());
  EXPECT_EQ(handled.back(), 30);
  EXPECT_EQ(counts.end, PassCounts::End::Stopped);
  EXPECT_EQ(counts.written, 30) << "the last record's write is kept";
  EXPECT_EQ(lastText, " 50% Completed") << "not the completed text: the view did not end";
  EXPECT_EQ(items()[31].first, 0);
}

// The pass's audit record is in the log once however the pass ended:
// with the last tick's writes, or on its own when that tick could not
// take it.
TEST_F(PassRunTest, ThePassIsRecordedOnceHoweverItEnds) {
  struct Case {
    const char* name;
    int records;
    bool transaction;
    std::function<void()> drive;
  };
  auto ticks = [this](int n) { return [this, n] { driver_.timer(n); }; };
  const Case cases[] = {
      {"to the end", 60, true, ticks(3)},
      {"to the end without a transaction", 60, false, ticks(3)},
      {"an empty file", 0, true, [] {}},
      {"the last tick's commit failed",
       60, true,
       [this] {
         driver_.timer(2);
         db::failNext(db::FaultOp::Commit, db::IsLocked);
         driver_.timer(1);
         ASSERT_TRUE(answer("Ignore"));
       }},
      {"cancelled", 60, true, [this] {
         driver_.timer(1);
         ASSERT_TRUE(driver_.press("?PROGRESS:CANCEL"));
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    db::File<LOG> log;
    ASSERT_EQ(db::create(log), 0);
    seed(c.records);
    start(Settings().tx(c.transaction).recorded("Items marked"));
    c.drive();
    EXPECT_FALSE(open());
    EXPECT_FALSE(box().has_value());
    ASSERT_EQ(db::open(log), 0);
    std::vector<std::string> actions;
    db::set(log);
    while (db::next(log) == 0) actions.push_back(log.WARNINGSTRG.str());
    db::close(log);
    EXPECT_EQ(actions, std::vector<std::string>{"Items marked"});
    drop();
    db::releaseIdleConnections();
    ASSERT_EQ(db::remove("log.tps"), 0);
  }
}

TEST_F(PassRunTest, EmptyFileAndViewFailures) {
  struct Case {
    const char* name;
    int records;
    const char* filter;
    PassCounts::End end;
    const char* caption;
  };
  for (Case c : {Case{"empty file", 0, "", PassCounts::End::Completed, nullptr},
                 Case{"filter that does not compile", 10, "ITM:NoSuchField = 1", PassCounts::End::ViewError,
                      "View Open Error"}}) {
    SCOPED_TRACE(c.name);
    seed(c.records);
    start(Settings().where(c.filter));
    if (c.caption) {
      auto b = box();
      ASSERT_TRUE(b.has_value());
      EXPECT_EQ(b->caption, c.caption);
      ASSERT_TRUE(answer("OK"));
    }
    EXPECT_FALSE(open()) << "the window closes at once";
    EXPECT_TRUE(handled.empty());
    EXPECT_EQ(counts.end, c.end);
    EXPECT_EQ(counts.read, 0);
    EXPECT_EQ(counts.written, 0);
    for (auto& [n, item] : items()) EXPECT_EQ(item.first, 0) << n;
    drop();
  }
}

}  // namespace
}  // namespace qv
