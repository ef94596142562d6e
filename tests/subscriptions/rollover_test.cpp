// The periodical rollover and the monthly run: the instructions page, the
// purges with their check lists, safety copies, audit records and what
// follows them (also when the file is in use or the copy fails), the step 3
// pass and the monthly pass over small member files with their counts,
// messages and audit records.
#include "subscriptions/rollover.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "common/audit.h"
#include "common/globals.h"
#include "common/passticks.h"
#include "common/safetycopy.h"
#include "common/statsrun.h"
#include "data/control.h"
#include "data/members.h"
#include "data/receipts.h"
#include "data/use.h"
#include "runtime/base/text.h"
#include "runtime/db/errors.h"
#include "runtime/db/file.h"
#include "runtime/fiber/scheduler.h"
#include "runtime/ui/window.h"
#include "subscriptions/register.h"
#include "support/golden.h"
#include "support/printed.h"
#include "support/records.h"

namespace qv {
namespace {

using test::MemberSeed;

constexpr const char* kStep3Reminder =
    "If you need to print a report or whatever first that's fine |but remember to complete 'Step 3' later.||For "
    "annual subscription renewals this must be done |before any processing for the new period.||Skip Step 3 only if "
    "you do Monthly subscription renewals.";
constexpr const char* kVerifyTail =
    " 'Statistics' to verify ZERO totals.||If the rollover process is complete 'Active' members |and both the "
    "'Receipt' totals will be ZERO. If they |are not it will mean that a step has been missed |and that step will "
    "need to be repeated.";
constexpr const char* kCloseOff =
    "Normally at this point the period 'Close Off Date' is updated.||Do you wish to change the 'Close Off' date now ?";
constexpr const char* kStep4 =
    "  Sundry Receipts are normally purged at this time also.|  Do you wish to do this now or later?";
constexpr const char* kMonthlyOption =
    "Select...|   [ YES ]  To retain the 'Active' status of members that joined this year.|                (This "
    "would be the usual option to use)|or...|   [ NO ]  To make ALL members 'Inactive' for the month regardless.|";
constexpr const char* kAfter =
    "It is recommended to print this report so you |have a 'Before' and 'After' (start point) report.";

class RolloverTest : public test::ReportFolderTest {
 protected:
  void SetUp() override {
    ReportFolderTest::SetUp();
    GLO.UserID = "MARY";
    GLO.LogOnTime = base::makeTime(8, 0);
    registerSubscriptions();
    db::File<LOG> log;
    ASSERT_EQ(db::create(log), 0);
    fiber::registerProcedure("Win_Preferences", [this](fiber::Thread&) { calls.push_back("Win_Preferences"); });
    fiber::registerProcedure("StatCountTypes", [this](fiber::Thread&) {
      calls.push_back("StatCountTypes " + std::to_string(GLO.StatsToWindow));
    });
    fiber::registerProcedure("Rpt_MembersDateJoinedForSelMonth", [this](fiber::Thread&) {
      calls.push_back("After " + std::to_string(GLO.BirthdayMonth) + " " +
                      std::to_string(static_cast<int>(GLO.SelectRunKind)));
    });
  }
  void TearDown() override {
    for (const char* p : {"Win_Preferences", "StatCountTypes", "Rpt_MembersDateJoinedForSelMonth"})
      fiber::unregisterProcedure(p);
    db::clearFaults();
    ReportFolderTest::TearDown();
  }

  void start(fiber::Procedure p) {
    run([p] { p(fiber::currentThread()); });
  }

  std::vector<std::string> auditActions() {
    std::vector<std::string> out;
    db::File<LOG> f;
    if (db::open(f) != 0) return out;
    db::set(f);
    while (db::next(f) == 0) {
      out.emplace_back(f.WARNINGSTRG.str());
      EXPECT_EQ(f.CLOSEOK.str(), "n/a");
      EXPECT_EQ(f.USERID.str(), "MARY");
    }
    db::close(f);
    return out;
  }

  // Member id -> MBR:Active, read from `file` (the member file or a copy).
  std::map<int, int> statuses(const std::string& file = "members2.tps") {
    std::map<int, int> out;
    db::File<Members2> MBR;
    MBR.setName(file);
    EXPECT_EQ(db::open(MBR), 0) << file;
    db::set(MBR, Members2::PRIMARYKEY);
    while (db::next(MBR) == 0) out[MBR.MemberID] = MBR.Active;
    db::close(MBR);
    return out;
  }

  template <class R>
  std::int64_t count(const std::string& file) {
    db::File<R> f;
    f.setName(file);
    if (db::open(f) != 0) return -1;
    std::int64_t n = db::records(f);
    db::close(f);
    return n;
  }

  void seedReceipts(int n) {
    std::vector<test::ReceiptSeed> rs;
    for (int i = 1; i <= n; ++i)
      rs.push_back({.memberId = i, .memberNumber = i, .receipt = i, .paid = base::makeDate(3, 1, 2027), .name = "A",
                    .kind = "Full", .method = "Cash", .amount = "10"});
    test::seedReceipts(rs);
  }

  void tickAll(std::string_view procedure) {
    ASSERT_NE(driver_.find(procedure), nullptr);
    driver_.window(procedure);
    for (const char* id : {"?HasalistofALLSubscriptionReceiptsbeenprinted", "?HasalistofALLInactivemembersbeenprinted",
                           "?DoyouhaveacurrentdataBackup"})
      ASSERT_TRUE(driver_.press(id)) << id;
  }

  // Step 3's closing questions, answered so that nothing follows.
  void settleStepThree() {
    while (auto b = box()) answer(b->caption == "Step 4 (Purge Sundry receipts)" ? "Do Later"
                                  : b->caption == "New Subscription Period..." ? "No"
                                                                                : "OK");
  }

  // Step 3 started over a run cut off before it finished: the run says so
  // and goes on to its closing questions.
  void startCutOffStepThree() {
    start(ProcessActiveToInactive);
    expectBox("Please note...",
              "The last run of this process was cut off before it finished.||The safety copy OldMem.tps taken before "
              "that run is kept; this run finishes the process.",
              "OK");
    settleStepThree();
  }

  bool green(std::string_view procedure) {
    ui::Window& w = driver_.window(procedure);
    EXPECT_NE(w["?RedLight"].visible(), w["?GreenLight"].visible());
    return w["?GreenLight"].visible();
  }

  std::vector<std::string> calls;
};

// ---- step 1 ---------------------------------------------------------------------------

TEST_F(RolloverTest, TheInstructionsPrintOnePage) {
  start(Rpt_RolloverReminders);
  ASSERT_NE(driver_.question(), nullptr);
  EXPECT_EQ(driver_.question()->caption, "Choose Printer");
  ASSERT_TRUE(driver_.dialog("Office"));
  ASSERT_EQ(printed.size(), 1u);
  test::expectGolden("Rpt_RolloverReminders", printed[0].text);
  EXPECT_EQ(printed[0].text.find("\n2 "), std::string::npos) << "one page";
}

// ---- the purges -----------------------------------------------------------------------

TEST_F(RolloverTest, TheCheckListEnablesThePurgeOnlyWithAllThreeTicked) {
  seedReceipts(3);
  start(Win_WarnDelSubs);
  ui::Window& w = driver_.window("Win_WarnDelSubs");
  EXPECT_EQ(w.title(), "Periodical Subscription Rollover - Step 2 of 4");
  const char* button = "?PURGESUBSCRIPTIONRECEIPTS";
  EXPECT_FALSE(w[button].enabled());
  EXPECT_FALSE(green("Win_WarnDelSubs"));
  ASSERT_TRUE(driver_.press("?HasalistofALLSubscriptionReceiptsbeenprinted"));
  ASSERT_TRUE(driver_.press("?DoyouhaveacurrentdataBackup"));
  EXPECT_FALSE(w[button].enabled()) << "two of three";
  EXPECT_FALSE(green("Win_WarnDelSubs"));
  ASSERT_TRUE(driver_.press("?HasalistofALLInactivemembersbeenprinted"));
  EXPECT_TRUE(w[button].enabled());
  EXPECT_TRUE(green("Win_WarnDelSubs"));
  ASSERT_TRUE(driver_.press("?DoyouhaveacurrentdataBackup"));
  EXPECT_FALSE(w[button].enabled()) << "unticked again";
  EXPECT_FALSE(green("Win_WarnDelSubs"));
  // Cancel: nothing deleted, logged or opened.
  ASSERT_TRUE(driver_.press("?Cancel"));
  EXPECT_FALSE(box());
  EXPECT_FALSE(isOpen("Win_WarnDelSubs"));
  EXPECT_FALSE(isOpen("Win_RolloverLoadingStep3"));
  EXPECT_EQ(count<SubsRC>("subsrc.tps"), 3);
  EXPECT_TRUE(auditActions().empty());
}

TEST_F(RolloverTest, ThePurgeKeepsACopyEmptiesLogsAndLoadsStep3) {
  seedReceipts(3);
  // The empty copy of an earlier purge is replaced.
  db::File<SubsRC> old;
  old.setName("OldSubRC.tps");
  ASSERT_EQ(db::create(old), 0);
  driver_.holdTimers("Win_RolloverLoadingStep3");
  start(Win_WarnDelSubs);
  tickAll("Win_WarnDelSubs");
  ASSERT_TRUE(driver_.press("?PURGESUBSCRIPTIONRECEIPTS"));
  EXPECT_EQ(auditActions(), std::vector<std::string>{"Subscription Receipts Purged"}) << "logged with the purge";
  expectBox("Process complete...", "All Subscription receipts have been purged.", "OK");
  EXPECT_EQ(count<SubsRC>("subsrc.tps"), 0);
  EXPECT_EQ(count<SubsRC>("OldSubRC.tps"), 3);
  EXPECT_EQ(count<SundryRC>("sundryrc.tps"), 3) << "the sundry receipts stay";
  EXPECT_FALSE(isOpen("Win_WarnDelSubs"));
  ui::Window& loading = driver_.window("Win_RolloverLoadingStep3");
  EXPECT_EQ(loading.title(), "");
  EXPECT_EQ(loading["?Step"].text(), "Loading Step 3");
  // Closed before its three seconds: the next step still opens.
  ASSERT_TRUE(driver_.close());
  EXPECT_TRUE(isOpen("Win_WarnToInactiveStatus"));
  ASSERT_TRUE(driver_.press("?Cancel"));
  expectBox("Please note...", kStep3Reminder, "OK");
  EXPECT_FALSE(isOpen("Win_WarnToInactiveStatus"));
  EXPECT_FALSE(isOpen("ProcessActiveToInactive"));
}

TEST_F(RolloverTest, AnEmptyReceiptFileShowsNoWindow) {
  struct Case {
    fiber::Procedure procedure;
    std::vector<std::pair<std::string, std::string>> boxes;
  };
  const Case cases[] = {
      {Win_WarnDelSubs,
       {{"File empty...",
         "There are no subscription receipts to purge.||If you are doing an annual rollover and there are still "
         "'Active' |members on file then 'Step 3' will still need to be done to reset |these members to 'Inactive' "
         "for the new subscription period."}}},
      {Win_WarnDelSundry,
       {{"File empty...", "There are no 'Sundry Receipts' to purge."},
        {"Verify rollover completion...", std::string("Please view") + kVerifyTail}}},
  };
  for (const Case& c : cases) {
    start(c.procedure);  // the missing file is made empty
    for (const auto& [caption, text] : c.boxes) expectBox(caption, text, "OK");
    EXPECT_FALSE(box());
    EXPECT_TRUE(driver_.windows().empty());
  }
  EXPECT_TRUE(calls.empty()) << "no statistics";
  EXPECT_TRUE(auditActions().empty());
}

TEST_F(RolloverTest, TheSundryPurgeEndsInTheStatistics) {
  seedReceipts(2);
  start(Win_WarnDelSundry);
  EXPECT_EQ(driver_.window("Win_WarnDelSundry").title(), "Periodical Rollover - Step 4 of 4");
  for (const char* id : {"?HasalistofAllSundryReceiptsbeenprinted", "?HavetheprintedReportsbeenchecked",
                         "?DoyouhaveacurrentdataBackup"})
    ASSERT_TRUE(driver_.press(id));
  ASSERT_TRUE(driver_.press("?PURGESUNDRYRECEIPTS"));
  expectBox("Process complete...", "All Sundry receipts have been purged.", "OK");
  EXPECT_TRUE(isOpen("Win_WarnDelSundry")) << "the statistics start before it closes";
  expectBox("Verify rollover completion...", std::string("We will now view") + kVerifyTail, "OK");
  EXPECT_EQ(calls, std::vector<std::string>{"StatCountTypes 1"});
  EXPECT_FALSE(isOpen("Win_WarnDelSundry"));
  EXPECT_EQ(auditActions(), std::vector<std::string>{"Sundry Receipts Purged"});
  EXPECT_EQ(count<SundryRC>("sundryrc.tps"), 0);
  EXPECT_EQ(count<SundryRC>("OldSunRC.tps"), 2);
  EXPECT_EQ(count<SubsRC>("subsrc.tps"), 2);

  // The double stands for the whole run: its window closes.
  EndStatisticsRun();
  // Without the statistics the thread cannot be started.
  fiber::unregisterProcedure("StatCountTypes");
  test::seedSundryReceipts({{.memberId = 1, .memberNumber = 1, .receipt = 9, .paid = base::makeDate(3, 1, 2027),
                             .name = "A", .kind = "Raffle", .method = "Cash", .amount = "5"}});
  start(Win_WarnDelSundry);
  for (const char* id : {"?HasalistofAllSundryReceiptsbeenprinted", "?HavetheprintedReportsbeenchecked",
                         "?DoyouhaveacurrentdataBackup"})
    ASSERT_TRUE(driver_.press(id));
  ASSERT_TRUE(driver_.press("?PURGESUNDRYRECEIPTS"));
  expectBox("Process complete...", "All Sundry receipts have been purged.", "OK");
  expectBox("Verify rollover completion...", std::string("We will now view") + kVerifyTail, "OK");
  expectBox("Error", "Could not Start Thread", "OK");
  EXPECT_FALSE(isOpen("Win_WarnDelSundry"));
}

// The file held open by another connection, or a safety copy that cannot be
// written: the "Stop" box, nothing deleted, no message, record or next step.
TEST_F(RolloverTest, APurgeThatCannotCopyOrDeleteStopsWithNothingDeleted) {
  struct Case {
    const char* name;
    std::function<void()> hinder;
    std::function<void()> release;
  };
  db::File<SubsRC> other;
  const Case cases[] = {
      {"held by another connection", [&] { ASSERT_EQ(db::open(other), 0); }, [&] { db::close(other); }},
      {"copy cannot be written", [] { std::filesystem::create_directory(db::findInFolder("OldSubRC.tps")); },
       [] { std::filesystem::remove(db::findInFolder("OldSubRC.tps")); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    seedReceipts(3);
    start(Win_WarnDelSubs);
    tickAll("Win_WarnDelSubs");
    c.hinder();
    ASSERT_TRUE(driver_.press("?PURGESUBSCRIPTIONRECEIPTS"));
    auto stop = box();
    ASSERT_TRUE(stop);
    EXPECT_EQ(stop->caption, "Stop");
    EXPECT_EQ(stop->icon, ui::Icon::Stop);
    answer("Ignore");
    EXPECT_FALSE(box()) << "no done message";
    EXPECT_FALSE(isOpen("Win_WarnDelSubs"));
    EXPECT_FALSE(isOpen("Win_RolloverLoadingStep3"));
    c.release();
    std::filesystem::remove(db::findInFolder("OldSubRC.tps"));  // a copy made is kept
    EXPECT_EQ(count<SubsRC>("subsrc.tps"), 3);
    EXPECT_TRUE(auditActions().empty());
    db::releaseIdleConnections();
    ASSERT_EQ(db::remove("subsrc.tps"), 0);
    ASSERT_EQ(db::remove("sundryrc.tps"), 0);
  }
}

// The purge and its audit record are one: a record that cannot be written
// leaves the receipts where they were.
TEST_F(RolloverTest, AFailedAuditRecordUndoesThePurge) {
  seedReceipts(1);
  start(Win_WarnDelSubs);
  tickAll("Win_WarnDelSubs");
  db::failNext(db::FaultOp::Add, db::FileSystemError, "log.tps");
  ASSERT_TRUE(driver_.press("?PURGESUBSCRIPTIONRECEIPTS"));
  auto stop = box();
  ASSERT_TRUE(stop);
  EXPECT_EQ(stop->caption, "Stop");
  answer("Ignore");
  EXPECT_FALSE(box()) << "no done message";
  EXPECT_EQ(count<SubsRC>("subsrc.tps"), 1);
  EXPECT_TRUE(auditActions().empty());
  EXPECT_FALSE(isOpen("Win_RolloverLoadingStep3"));
}

// ---- step 3 ---------------------------------------------------------------------------

// Active and inactive members, retained or not, with and without an
// override (a negative one counts).
std::vector<MemberSeed> stepThreeMembers() {
  return {
      {.id = 1, .number = 1, .last = "Active", .active = 1},
      {.id = 2, .number = 2, .last = "Retained", .active = 1, .retain = 1},
      {.id = 3, .number = 3, .last = "RetainedInactive", .active = 0, .retain = 1},
      {.id = 4, .number = 4, .last = "Inactive", .active = 0, .subOverride = "-5"},
      {.id = 5, .number = 5, .last = "Override", .active = 1, .subOverride = "45.50"},
      {.id = 6, .number = 6, .last = "Odd", .active = 2},
  };
}

void pressMakeInactive(test::DesktopTest& self, ui::Driver& d) {
  (void)self;
  for (const char* id : {"?HasPart1oftheRolloverbeenCompleted", "?Allreportsbeenprinted", "?Allreportsbeenchecked"})
    ASSERT_TRUE(d.press(id));
  ASSERT_TRUE(d.press("?MakeMembersNonActive"));
}

TEST_F(RolloverTest, StepThreeMakesActiveMembersInactiveAndCounts) {
  test::seedMembers(stepThreeMembers());
  start(Win_WarnToInactiveStatus);
  EXPECT_EQ(driver_.window("Win_WarnToInactiveStatus").title(), "Periodical Subscription Rollover - Step 3 of 4");
  EXPECT_FALSE(driver_.window("Win_WarnToInactiveStatus")["?MakeMembersNonActive"].enabled());
  pressMakeInactive(*this, driver_);
  EXPECT_FALSE(isOpen("Win_WarnToInactiveStatus"));
  expectBox("Please note...",
            "2 members have a subscription fee override in Update Members.||Do these Overridden Subscription fees "
            "need revising?||To list these members select: Reports > Members with a subscription Override.||To "
            "remove all see: Maintenance > Periodical Roller > Other...",
            "OK");
  EXPECT_TRUE(isOpen("ProcessActiveToInactive")) << "the messages show over the progress window";
  expectBox("Process complete...",
            "2  members have been set to retain and have remained Active.||2  Active members have been made Inactive.",
            "OK");
  EXPECT_EQ(auditActions(), std::vector<std::string>{"All Members made INACTIVE"});
  EXPECT_FALSE(isOpen("ProcessActiveToInactive"));
  expectBox("New Subscription Period...", kCloseOff, "No");
  expectBox("Step 4 (Purge Sundry receipts)", kStep4, "Do Later");
  EXPECT_TRUE(driver_.windows().empty());
  EXPECT_TRUE(calls.empty());
  EXPECT_EQ(statuses(), (std::map<int, int>{{1, 0}, {2, 1}, {3, 0}, {4, 0}, {5, 0}, {6, 2}}));
  EXPECT_EQ(statuses("OldMem.tps"), (std::map<int, int>{{1, 1}, {2, 1}, {3, 0}, {4, 0}, {5, 1}, {6, 2}}));

  // Again: nothing more to change; no override message this time.
  sql("members2.tps", "UPDATE records SET SubOverride = 0");
  driver_.holdTimers("Win_RolloverLoadingStep4");
  start(ProcessActiveToInactive);
  expectBox("Process complete...",
            "2  members have been set to retain and have remained Active.||0  Active members have been made Inactive.",
            "OK");
  expectBox("New Subscription Period...", kCloseOff, "Yes");
  expectBox("Step 4 (Purge Sundry receipts)", kStep4, "Do Now");
  EXPECT_EQ(calls, std::vector<std::string>{"Win_Preferences"});
  ASSERT_TRUE(isOpen("Win_RolloverLoadingStep4"));
  driver_.timer(1);
  // No sundry receipts: step 4 says so and opens nothing.
  expectBox("File empty...", "There are no 'Sundry Receipts' to purge.", "OK");
  expectBox("Verify rollover completion...", std::string("Please view") + kVerifyTail, "OK");
  EXPECT_TRUE(driver_.windows().empty());
  EXPECT_EQ(auditActions(), (std::vector<std::string>{"All Members made INACTIVE", "All Members made INACTIVE"}));
}

// A run cut off part-way left its mark: the next run says so, keeps the
// copy taken before the first run (the member file is half changed now)
// and finishes; the run after that takes a copy of its own again.
// A step 3 whose commit fails (a write refused) says so in the "Stop" box
// and, once it is ignored, makes again what went back: it says "complete"
// only with every change in the file, and counts each member once.
TEST_F(RolloverTest, StepThreeWhoseCommitFailsSaysCompleteOnlyOnceItIsMadeAgain) {
  test::seedMembers(stepThreeMembers());
  sql("members2.tps", "UPDATE records SET SubOverride = 0");
  db::failNext(db::FaultOp::Commit, db::FileSystemError, "members2.tps");
  start(ProcessActiveToInactive);
  auto stop = box();
  ASSERT_TRUE(stop);
  EXPECT_EQ(stop->icon, ui::Icon::Stop);
  EXPECT_EQ(statuses(), (std::map<int, int>{{1, 1}, {2, 1}, {3, 0}, {4, 0}, {5, 1}, {6, 2}})) << "nothing reached the file";
  ASSERT_TRUE(answer("Ignore"));
  expectBox("Process complete...",
            "2  members have been set to retain and have remained Active.||2  Active members have been made Inactive.",
            "OK");
  EXPECT_EQ(statuses(), (std::map<int, int>{{1, 0}, {2, 1}, {3, 0}, {4, 0}, {5, 0}, {6, 2}}));
  EXPECT_EQ(auditActions(), std::vector<std::string>{"All Members made INACTIVE"});
  db::clearFaults();
}

TEST_F(RolloverTest, StepThreeAfterACutOffRunKeepsTheFirstCopy) {
  test::seedMembers(stepThreeMembers());
  ASSERT_EQ(db::copy("members2.tps", "OldMem.tps"), 0);
  std::ofstream(db::findInFolder("OldMem.tps-underway")).close();
  sql("members2.tps", "UPDATE records SET Active = 0 WHERE MemberID = 1");  // the first tick's work
  startCutOffStepThree();
  EXPECT_EQ(statuses(), (std::map<int, int>{{1, 0}, {2, 1}, {3, 0}, {4, 0}, {5, 0}, {6, 2}}));
  EXPECT_EQ(statuses("OldMem.tps"), (std::map<int, int>{{1, 1}, {2, 1}, {3, 0}, {4, 0}, {5, 1}, {6, 2}}));
  EXPECT_FALSE(std::filesystem::exists(db::findInFolder("OldMem.tps-underway")));

  start(ProcessActiveToInactive);
  ASSERT_TRUE(box());
  EXPECT_EQ(box()->text.find("cut off"), std::string::npos) << "a finished run leaves no mark";
  settleStepThree();
  EXPECT_EQ(statuses("OldMem.tps"), statuses());
}

// A run cut off, then (or not) an older member file restored over the half
// changed one. Restored: the mark was made for another file than the one
// now here, so the run starts afresh and copies the restored file; not
// restored: the run finishes the cut-off one and keeps its copy.
TEST_F(RolloverTest, StepThreeAfterARestoreOverACutOffRunStartsAfresh) {
  const std::map<int, int> restored{{1, 1}, {2, 1}, {3, 0}, {4, 0}, {5, 1}, {6, 2}};
  std::map<int, int> beforeTheRun = restored;
  beforeTheRun[7] = 1;
  for (const bool restore : {true, false}) {
    SCOPED_TRACE(restore ? "restored" : "not restored");
    test::seedMembers(stepThreeMembers());
    // The backup holds the member file as it was before member 7 joined.
    std::filesystem::create_directory(db::findInFolder("BKP"));
    ASSERT_EQ(db::copy("members2.tps", "BKP/members2.tps"), 0);
    test::seedMembers({{.id = 7, .number = 7, .last = "Joined", .active = 1}});
    {
      db::File<Members2> MBR;
      SafetyCopy copy(MBR, "OldMem.tps");
      ASSERT_TRUE(copy.take());  // and cut off: the mark stays
    }
    sql("members2.tps", "UPDATE records SET Active = 0 WHERE MemberID = 1");  // the first tick's work
    if (restore) {
      ASSERT_EQ(db::swapIn({{"members2.tps", db::findInFolder("BKP/members2.tps")}}), 0);
      start(ProcessActiveToInactive);
      ASSERT_TRUE(box());
      EXPECT_EQ(box()->text.find("cut off"), std::string::npos) << box()->text;
      settleStepThree();
      EXPECT_EQ(statuses("OldMem.tps"), restored);
    } else {
      startCutOffStepThree();
      EXPECT_EQ(statuses("OldMem.tps"), beforeTheRun);
    }
    EXPECT_FALSE(std::filesystem::exists(db::findInFolder("OldMem.tps-underway")));
    EXPECT_EQ(statuses().size(), restore ? 6u : 7u);
    EXPECT_EQ(statuses()[1], 0);
    for (const char* f : {"members2.tps", "OldMem.tps"}) ASSERT_EQ(db::remove(f), 0) << f;
    std::filesystem::remove_all(db::findInFolder("BKP"));
  }
}

// A run cut off after its last tick, which wrote its audit record, but
// before its mark went: the next run finishes it without recording it
// again. A mark that notes no log record (or a record before the cut-off
// run's) leaves the record to this run.
TEST_F(RolloverTest, StepThreeAfterARunCutOffBehindItsRecordRecordsItOnce) {
  struct Case {
    const char* what;
    const char* mark;
    bool recorded;  // the cut-off run's record is in the log
    std::vector<std::string> actions;
  };
  const Case cases[] = {
      {"recorded after the mark", "1\n", true, {"Earlier", "All Members made INACTIVE"}},
      {"not recorded", "1\n", false, {"Earlier", "All Members made INACTIVE"}},
      {"a mark noting no record", "", true, {"Earlier", "All Members made INACTIVE", "All Members made INACTIVE"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    db::File<LOG> log;
    ASSERT_EQ(db::open(log), 0);
    ASSERT_EQ(db::empty(log), 0);
    db::close(log);
    ASSERT_TRUE(WriteAuditRecord("Earlier"));  // pos 1: the log's last record when the mark was made
    test::seedMembers(stepThreeMembers());
    ASSERT_EQ(db::copy("members2.tps", "OldMem.tps"), 0);
    std::ofstream(db::findInFolder("OldMem.tps-underway")) << c.mark;
    sql("members2.tps", "UPDATE records SET Active = 0 WHERE SPAREBYTE1 = 0 AND Active = 1");  // every tick's work
    if (c.recorded) { ASSERT_TRUE(WriteAuditRecord("All Members made INACTIVE")); }
    startCutOffStepThree();
    EXPECT_EQ(auditActions(), c.actions);
    EXPECT_FALSE(std::filesystem::exists(db::findInFolder("OldMem.tps-underway")));
    EXPECT_EQ(statuses("OldMem.tps"), (std::map<int, int>{{1, 1}, {2, 1}, {3, 0}, {4, 0}, {5, 1}, {6, 2}}));
    ASSERT_EQ(db::remove("members2.tps"), 0);
  }
}

// The mark a run makes notes the log's last record.
TEST_F(RolloverTest, ASafetyCopysMarkNotesTheLogsLastRecord) {
  test::seedMembers(stepThreeMembers());
  ASSERT_TRUE(WriteAuditRecord("Earlier"));
  ASSERT_TRUE(WriteAuditRecord("Later"));
  db::File<Members2> MBR;
  SafetyCopy copy(MBR, "OldMem.tps");
  ASSERT_TRUE(copy.take());
  std::ifstream mark(db::findInFolder("OldMem.tps-underway"));
  std::string noted;
  EXPECT_TRUE(std::getline(mark, noted));
  EXPECT_EQ(noted, "2");
  copy.done();
}

TEST_F(RolloverTest, StepThreeOverAnEmptyFileStillLogsAndAsks) {
  start(ProcessActiveToInactive);
  expectBox("Process complete...", "0  Active members have been made Inactive.", "OK");
  expectBox("New Subscription Period...", kCloseOff, "No");
  expectBox("Step 4 (Purge Sundry receipts)", kStep4, "Do Later");
  EXPECT_EQ(auditActions(), std::vector<std::string>{"All Members made INACTIVE"});
}

TEST_F(RolloverTest, StepThreeStopsBeforeAnyChangeWhenItsCopyFails) {
  test::seedMembers(stepThreeMembers());
  std::filesystem::create_directory(db::findInFolder("OldMem.tps"));
  start(ProcessActiveToInactive);
  auto stop = box();
  ASSERT_TRUE(stop);
  EXPECT_EQ(stop->caption, "Stop");
  answer("Ignore");
  EXPECT_FALSE(box());
  EXPECT_TRUE(driver_.windows().empty());
  EXPECT_EQ(statuses()[1], 1);
  EXPECT_TRUE(auditActions().empty());
}

// A member another station edited after the pass began keeps the edit and
// is made inactive with the rest.
TEST_F(RolloverTest, AMemberEditedElsewhereDuringStepThreeKeepsTheEdit) {
  std::vector<MemberSeed> ms;
  for (int i = 1; i <= 30; ++i) ms.push_back({.id = i, .number = i, .last = "M" + std::to_string(i), .active = 1});
  test::seedMembers(ms);
  driver_.holdTimers("ProcessActiveToInactive");
  start(ProcessActiveToInactive);
  sql("members2.tps", "UPDATE records SET LastName = 'Edited', rowver = rowver + 1 WHERE MemberID = 26");
  driver_.timer(2);
  expectBox("Process complete...", "30  Active members have been made Inactive.", "OK");
  expectBox("New Subscription Period...", kCloseOff, "No");
  expectBox("Step 4 (Purge Sundry receipts)", kStep4, "Do Later");
  EXPECT_EQ(statuses()[26], 0);
  db::File<Members2> MBR;
  ASSERT_EQ(db::open(MBR), 0);
  MBR.MemberID = 26;
  ASSERT_EQ(db::get(MBR, Members2::PRIMARYKEY), 0);
  EXPECT_EQ(MBR.LastName.str(), "Edited");
  db::close(MBR);
}

// ---- the monthly run ------------------------------------------------------------------

// Joined in March of this year (2027) or of 2020, retained, no date, April.
std::vector<MemberSeed> monthlyMembers() {
  const base::Date march2027 = base::makeDate(3, 2, 2027), march2020 = base::makeDate(3, 20, 2020);
  return {
      {.id = 1, .number = 1, .last = "ThisYear", .active = 1, .joined = march2027},
      {.id = 2, .number = 2, .last = "Earlier", .active = 1, .joined = march2020},
      {.id = 3, .number = 3, .last = "Retained", .active = 1, .joined = march2020, .retain = 1},
      {.id = 4, .number = 4, .last = "RetainedInactive", .active = 0, .joined = march2027, .retain = 1},
      {.id = 5, .number = 5, .last = "NoDate", .active = 1},
      {.id = 6, .number = 6, .last = "April", .active = 1, .joined = base::makeDate(4, 3, 2019)},
  };
}

TEST_F(RolloverTest, TheMonthlyRunMakesThatMonthsJoinersInactive) {
  struct Case {
    const char* answer;
    std::string message;
    std::map<int, int> after;
    std::vector<MemberSeed> members;
  };
  auto noRetained = monthlyMembers();
  noRetained.erase(noRetained.begin() + 2, noRetained.begin() + 4);
  const Case cases[] = {
      {"Yes",
       "2   members have been set to retain and have remained Active.||1  Active members for the selected month have "
       "been made Inactive.",
       {{1, 1}, {2, 0}, {3, 1}, {4, 0}, {5, 1}, {6, 1}},
       monthlyMembers()},
      {"No",
       "2   members have been set to retain and have remained Active.||2  Active members for the selected month have "
       "been made Inactive.",
       {{1, 0}, {2, 0}, {3, 1}, {4, 0}, {5, 1}, {6, 1}},
       monthlyMembers()},
      {"Yes",
       "Active status has been retained for any members who joined this year.||1  Active members for the selected "
       "month have been made Inactive.",
       {{1, 1}, {2, 0}, {5, 1}, {6, 1}},
       noRetained},
      {"No", "2   Active members for the selected month have been made Inactive.", {{1, 0}, {2, 0}, {5, 1}, {6, 1}},
       noRetained},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    test::seedMembers(c.members);
    calls.clear();
    // The frame hands the month to the run; the shared global has moved on.
    run([] {
      fiber::currentThread().local<RunMonth>().month = 3;
      GLO.BirthdayMonth = 7;
      ProcessMonthlyInactive(fiber::currentThread());
    });
    expectBox("Please choose carefully...", kMonthlyOption, c.answer);
    EXPECT_EQ(auditActions().size(), 1u) << "logged before the message";
    expectBox("Process complete...", c.message, "OK");
    EXPECT_TRUE(isOpen("ProcessMonthlyInactive"));
    expectBox("Print 'After' report?", kAfter, "Yes");
    EXPECT_EQ(calls, std::vector<std::string>{"After 3 18"});
    EXPECT_EQ(GLO.BirthdayMonth, 0);
    EXPECT_EQ(GLO.SelectRunKind, SelectRun::Labels);
    EXPECT_FALSE(isOpen("ProcessMonthlyInactive"));
    EXPECT_EQ(statuses(), c.after);
    EXPECT_EQ(auditActions(), std::vector<std::string>{"Mthly Members made INACTIVE"});
    db::releaseIdleConnections();
    ASSERT_EQ(db::remove("members2.tps"), 0);
    ASSERT_EQ(db::remove("log.tps"), 0);
    db::File<LOG> log;
    ASSERT_EQ(db::create(log), 0);
  }
  EXPECT_FALSE(std::filesystem::exists(db::findInFolder("OldMem.tps"))) << "no safety copy";
}

TEST_F(RolloverTest, CancelOrNoAfterReportInTheMonthlyRun) {
  test::seedMembers(monthlyMembers());
  GLO.BirthdayMonth = 3;
  start(ProcessMonthlyInactive);
  expectBox("Please choose carefully...", kMonthlyOption, "Cancel");
  EXPECT_FALSE(box());
  EXPECT_TRUE(driver_.windows().empty());
  EXPECT_EQ(GLO.BirthdayMonth, 0);
  EXPECT_EQ(statuses()[2], 1);
  EXPECT_TRUE(auditActions().empty());

  GLO.BirthdayMonth = 3;
  start(ProcessMonthlyInactive);
  expectBox("Please choose carefully...", kMonthlyOption, "No");
  ASSERT_TRUE(box());
  answer("OK");
  expectBox("Print 'After' report?", kAfter, "No");
  EXPECT_TRUE(calls.empty());
  EXPECT_EQ(GLO.BirthdayMonth, 0);
  EXPECT_EQ(statuses()[2], 0);
}

TEST_F(RolloverTest, AViewOnlyUserIsRefusedTheMonthlyRun) {
  test::seedMembers(monthlyMembers());
  GLO.AccessLevel = 3;
  GLO.BirthdayMonth = 3;
  start(ProcessMonthlyInactive);
  expectBox("Security", "Option not authorized at your security level", "OK");
  EXPECT_FALSE(box());
  EXPECT_EQ(statuses()[2], 1);
  EXPECT_EQ(GLO.BirthdayMonth, 0);
}


// Another program copies an older member file over the live one while step
// 3 runs (the copy takes no lock), at a point of the pass: among the
// commit's own writes (once its COMMIT has returned) or between two ticks.
// The end message is held against the file: "complete" only over a file
// where every member was made inactive, never a count of changes the file
// does not hold, and a copy that landed in a commit is said with the
// check of the file offered. The file is whole after every point.
struct CopyPoint {
  bool inCommit;  // else between ticks
  int at;         // the commit, or the tick, after which the copy lands
};

class StepThreeCopiedOver : public RolloverTest, public ::testing::WithParamInterface<CopyPoint> {};

TEST_P(StepThreeCopiedOver, TheEndMessageHoldsAgainstTheFile) {
  const CopyPoint point = GetParam();
  constexpr int kMembers = 6000, kRetained = 100, kStretch = 300;
  std::vector<MemberSeed> ms;
  for (int i = 1; i <= kMembers; ++i)
    ms.push_back({.id = i, .number = i, .last = "M" + std::to_string(i), .active = 1, .retain = i <= kRetained ? 1 : 0});
  test::seedMembers(ms);
  const std::string live = db::findInFolder("members2.tps"), older = dir_ + "/older.tps";
  std::filesystem::copy_file(live, older);
  bool copied = false;
  auto copyOver = [&] {
    std::filesystem::copy_file(older, live, std::filesystem::copy_options::overwrite_existing);
    copied = true;
  };
  int commits = 0;
  if (point.inCommit)
    db::afterCommitSeam() = [&](const std::string& file) {
      if (base::upper(file) == "MEMBERS2.TPS" && ++commits == point.at) copyOver();
    };
  setStretchRecords(kStretch);
  struct Unfix {
    ~Unfix() { setStretchRecords(0); }
  } unfix;
  driver_.holdTimers("ProcessActiveToInactive");
  start(ProcessActiveToInactive);
  for (int tick = 1; tick < 200 && isOpen("ProcessActiveToInactive") && !box(); ++tick) {
    driver_.window("ProcessActiveToInactive");
    driver_.timer(1);
    if (!point.inCommit && tick == point.at && isOpen("ProcessActiveToInactive") && !box()) copyOver();
  }
  db::afterCommitSeam() = nullptr;
  ASSERT_TRUE(copied) << "the pass ended before the point";
  std::vector<std::string> said;
  for (int i = 0; i < 12 && box(); ++i) {
    const auto b = box();
    said.push_back(b->caption + ": " + b->text);
    if (!answer("Yes") && !answer("Ignore") && !answer("OK") && !answer("No") && !answer("Do Later")) break;
  }
  // What the file holds now.
  int madeInactive = 0, stillActive = 0;
  for (const auto& [id, active] : statuses())
    if (id > kRetained) (active ? stillActive : madeInactive) += 1;
  bool complete = false, notComplete = false, checkOffered = false;
  for (const std::string& text : said) {
    SCOPED_TRACE(text);
    if (text.starts_with("Process complete...")) {
      complete = true;
      EXPECT_EQ(stillActive, 0) << "complete over members still active";
      EXPECT_NE(text.find(std::to_string(madeInactive) + "  Active members have been made Inactive."), std::string::npos);
    }
    if (text.starts_with("Process NOT complete!")) {
      notComplete = true;
      // A count said is what the file holds, never the changes the copy
      // took away.
      if (text.find("  Active members were made Inactive.") != std::string::npos) {
        EXPECT_NE(text.find("|" + std::to_string(madeInactive) + "  Active members were made Inactive."),
                  std::string::npos);
      }
    }
    checkOffered = checkOffered || text.starts_with("File may be damaged: ");
  }
  EXPECT_NE(complete, notComplete) << "one end message";
  if (point.inCommit) {
    EXPECT_TRUE(checkOffered) << "a copy among the commit's writes is said";
  }
  EXPECT_EQ(db::checkDatabase(live, "members2.tps", true), 0) << db::lastError().systemText;
}

// Over 6,000 members in stretches of 300 the pass makes 20 ticks and 21
// commits (the last with the audit record): the copy lands at 20 points
// spread over the whole pass, in every other commit from the first to the
// last and after every other tick between them.
std::vector<CopyPoint> copyPoints() {
  std::vector<CopyPoint> out;
  for (int at = 1; at <= 21; at += 2) out.push_back({true, at});
  for (int at = 2; at <= 18; at += 2) out.push_back({false, at});
  return out;
}

INSTANTIATE_TEST_SUITE_P(Points, StepThreeCopiedOver, ::testing::ValuesIn(copyPoints()),
                         [](const ::testing::TestParamInfo<CopyPoint>& p) {
                           return std::string(p.param.inCommit ? "InCommit" : "AfterTick") + std::to_string(p.param.at);
                         });

}  // namespace
}  // namespace qv
