// The audit log writer: the record it adds, and the "Stop" box when the
// open or the add fails.
#include "common/audit.h"

#include <gtest/gtest.h>

#include <vector>

#include "common/globals.h"
#include "common_fixture.h"
#include "data/control.h"
#include "data/use.h"
#include "runtime/base/text.h"

namespace qv {
namespace {

// Checks the records that WriteAuditRecord adds to the log and what happens when it cannot add
// one. Each test starts with user MARY, a log-on at 8:00 and a clock fixed at 10:30 on 14 March
// 2026, so dates and durations are exact. The writer is called inside run(), because a failure
// puts up a box that waits for an answer, and records() then reads the file back from the start
// through its own handle. The log has to be created first with createLog(), except where its
// absence is the case under test.
class AuditTest : public commontest::DataFolderTest {
 protected:
  void SetUp() override {
    DataFolderTest::SetUp();
    resetGlobals();
    GLO.UserID = "MARY";
    GLO.LogOnTime = base::makeTime(8, 0);
    base::Clock::set(base::makeDate(3, 14, 2026), base::makeTime(10, 30));
  }
  void TearDown() override {
    base::Clock::reset();
    resetGlobals();
    DataFolderTest::TearDown();
  }
  void createLog() {
    db::File<LOG> f;
    ASSERT_EQ(db::create(f), 0);
  }
  std::vector<LOG> records() {
    std::vector<LOG> out;
    db::File<LOG> f;
    EXPECT_EQ(db::open(f), 0);
    db::set(f);
    while (db::next(f) == 0) out.push_back(f.buffer());
    db::close(f);
    return out;
  }
  bool written = false;
};

TEST_F(AuditTest, AnActionRecordCarriesTheUserTheSessionAndTheTimeNow) {
  createLog();
  run([&] {
    written = WriteAuditRecord("All Members tagged");
    WriteAuditRecord("Password Protection Enabled", "OK");
  });
  EXPECT_TRUE(written);
  EXPECT_FALSE(box().has_value());
  auto log = records();
  ASSERT_EQ(log.size(), 2u);
  const LOG& r = log[0];
  EXPECT_EQ(base::clip(r.USERID.str()), "MARY");
  EXPECT_EQ(r.LOGDATE, base::makeDate(3, 14, 2026));
  EXPECT_EQ(r.LOGON, base::makeTime(8, 0));
  EXPECT_EQ(base::Decimal(r.LOGOFF).toInteger(), base::makeTime(10, 30));
  // Times count hundredths of a second: 8:00 to 10:30 is 720000 + 180000 = 900000.
  EXPECT_EQ(r.DURATION, 2 * 3600 * 100 + 30 * 6000);
  EXPECT_EQ(base::clip(r.CLOSEOK.str()), "n/a");
  EXPECT_EQ(base::clip(r.WARNINGSTRG.str()), "All Members tagged");
  EXPECT_EQ(base::clip(log[1].CLOSEOK.str()), "OK");
  EXPECT_EQ(base::clip(log[1].WARNINGSTRG.str()), "Password Protection Enabled");
}

TEST_F(AuditTest, ASessionPastMidnightHasANegativeDuration) {
  createLog();
  GLO.LogOnTime = base::makeTime(23, 0);
  base::Clock::set(base::makeDate(3, 15, 2026), base::makeTime(1, 0));
  run([] { WriteAuditRecord("Correctly shut down", "OK"); });
  auto log = records();
  ASSERT_EQ(log.size(), 1u);
  // The duration is plain log-off less log-on: 1:00 less 23:00 is -22 hours. No day is added for
  // midnight, so readers of the log must expect negative values.
  EXPECT_EQ(log[0].DURATION, -22 * 3600 * 100);
}

TEST_F(AuditTest, ASessionEntryNamesItsOwnUserDateAndTimes) {
  createLog();
  // The entry form takes user, date and times from the caller, not from GLO and the clock. Equal
  // times give a duration of 0.
  AuditEntry e{"JOHN",    base::makeDate(3, 10, 2026),     base::makeTime(9, 0), base::makeTime(9, 0),
               "NOT OK!", "Check Data-Corruption possible"};
  run([&] { WriteAuditRecord(e); });
  auto log = records();
  ASSERT_EQ(log.size(), 1u);
  EXPECT_EQ(base::clip(log[0].USERID.str()), "JOHN");
  EXPECT_EQ(log[0].LOGDATE, base::makeDate(3, 10, 2026));
  EXPECT_EQ(log[0].DURATION, 0);
  EXPECT_EQ(base::clip(log[0].CLOSEOK.str()), "NOT OK!");
}

TEST_F(AuditTest, TheWriterLeavesTheThreadsOwnLogAlone) {
  createLog();
  run([&] {
    // The running thread's own LOG buffer, open and holding a text. The writer must add its record
    // without closing it or overwriting that text.
    auto& own = use<LOG>(*fiber::Scheduler::current()->running());
    ASSERT_EQ(db::open(own), 0);
    own.WARNINGSTRG = "being looked at";
    WriteAuditRecord("Swapped Tagging");
    EXPECT_TRUE(own.isOpen());
    EXPECT_EQ(base::clip(own.WARNINGSTRG.str()), "being looked at");
    db::close(own);
  });
  EXPECT_EQ(records().size(), 1u);
}

TEST_F(AuditTest, AFailureShowsTheStopBox) {
  struct Case {
    const char* name;
    bool createFirst;
    int addFault;
    const char* text;
  };
  for (Case c : {Case{"no log file", false, 0, "File Not Found"},
                 Case{"the add fails", true, db::IsLocked, "File Is Already Locked"}}) {
    for (const char* button : {"Ignore", "Abort"}) {
      SCOPED_TRACE(std::string(c.name) + ", " + button);
      // Idle connections are released first so that none still holds the log when it is removed.
      // Each round then starts without a file.
      db::releaseIdleConnections();
      if (db::exists("log.tps")) {
        ASSERT_EQ(db::remove("log.tps"), 0);
      }
      if (c.createFirst) createLog();
      // Makes the add to LOG fail although the file exists and opens, so the box comes from the
      // add and not from the open.
      if (c.addFault) db::failNext(db::FaultOp::Add, c.addFault, "LOG");
      halted.reset();
      bool wentOn = false;
      // Set to true beforehand, so that the false expected after Ignore must come from the
      // writer's return value.
      written = true;
      run([&] {
        written = WriteAuditRecord("Highlighting Removed");
        wentOn = true;
      });
      auto b = box();
      ASSERT_TRUE(b.has_value());
      EXPECT_EQ(b->caption, "Stop");
      EXPECT_EQ(b->text, c.text);
      EXPECT_EQ(b->icon, ui::Icon::Stop);
      EXPECT_EQ(b->buttons, (std::vector<std::string>{"&Abort", "&Ignore"}));
      ASSERT_TRUE(answer(button));
      if (std::string(button) == "Ignore") {
        EXPECT_TRUE(wentOn);
        EXPECT_FALSE(written);
        EXPECT_FALSE(halted.has_value());
      } else {
        // After Abort the call does not return, so the line that sets wentOn is not reached.
        EXPECT_FALSE(wentOn) << "Abort ends the program";
        EXPECT_TRUE(halted.has_value());
      }
      if (c.createFirst) {
        // With either button, the failed add leaves no record behind.
        EXPECT_TRUE(records().empty());
      }
    }
  }
}

}  // namespace
}  // namespace qv
