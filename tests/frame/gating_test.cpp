// Menus by security level and by open child windows, the security test of
// protected items, and the utility launches.
#include <gmock/gmock.h>

#include <filesystem>
#include <fstream>

#include "frame/menus.h"
#include "frame_fixture.h"
#include "runtime/fiber/scheduler.h"
#include "runtime/ui/desktop.h"
#include "runtime/ui/window.h"

namespace qv::frametest {
namespace {

// Everything the frame can start is registered, so only the frame's own
// gating decides what is available.
const char* const kProcedures[] = {
    "BrowseMembers",  "BrowseSubscriptionRC", "BrowseSundryRC",       "BrowseLetters",   "BrowseEvents",
    "BrowseContacts", "BrowseAssetRegister",  "StatCountTypes",       "Win_WarnConvertmemType",
    "Win_WarnDelSubs", "ProcessZeroOverrides", "ProcessMonthlyInactive", "Rpt_MembersDateJoinedForSelMonth",
    "Rpt_MemLowDetail", "BrowseAuthorisedUsers", "ProcessUnTagAllMembers", "BrowseHandicaps",
    "Rpt_Tax_Invoices", "ProcessCreateMembersCSV", "ProcessSwapTagging", "ProcessRemoveHighlighting"};

// Replaces each listed procedure with a double that only notes its name, so a test can tell which
// one a menu item started without running it.
class GatingTest : public FrameTest {
 protected:
  void SetUp() override {
    FrameTest::SetUp();
    for (const char* p : kProcedures) fake(p, [this, p](fiber::Thread&) { started.push_back(p); });
    // Has to follow the base SetUp, which prepares the data folder and the globals that
    // editDefaults works on. Tests that compare the started list exactly rely on the frame
    // starting none of these procedures by itself.
    editDefaults([](DEFAULTS& c) { c.OPENATBROWSEYN = 0; });
  }
  // A user of this level logs on.
  void startAs(int level) {
    // The password switch makes the frame ask for a logon, and the double below answers it with
    // the wanted level. Both must be in place before start(), which runs the logon.
    editDefaults([](DEFAULTS& c) {
      c.PASSWORDYN = 1;
      c.OPENATBROWSEYN = 0;
    });
    fake("Win_LogonAuthorisedUsers", [level](fiber::Thread& t) {
      GLO.UserID = "USER";
      GLO.UserLevel = level;
      GLO.AccessLevel = level;
      t.CallResponse = 1;
    });
    start();
    ASSERT_TRUE(driver_.find("Main"));
  }
  // A child window of the frame, open until the test closes it.
  void openChild() {
    // The child runs on a thread of its own, and its accept loop keeps the window alive until
    // closeChild() sends the close.
    driver_.start(
        [](fiber::Thread&) {
          ui::Window w("BrowseThings", "Things", ui::WindowKind::MdiChild);
          if (!w.open()) return;
          while (auto e = w.accept())
            if (e.closing()) w.close();
        },
        "BrowseThings");
    // Makes the frame the driver's current window again, so that the timer tick goes to it and not
    // to the child.
    driver_.window("Main");
    driver_.timer(1);  // the frame checks at least once a second
  }
  void closeChild() {
    driver_.window("BrowseThings");
    driver_.close();
    driver_.window("Main");
    // Without this tick the frame would not yet have noticed that the child is gone.
    driver_.timer(1);
  }
  // Names of the doubles that ran, in order. A test with several presses clears it between them.
  std::vector<std::string> started;
};

// Some of the items the level gating turns off at level 4.
const char* const kLevelList[] = {"?ProgramSetup", "?ExportData", "?BrowseSubscriptionReceipts",
                                  "?Reports",      "?Maintenance", "?TbBrowseAssetRegister",
                                  "?TbBackupRestorealldatafiles"};
// Items off while a child window is open.
const char* const kChildList[] = {"?ProgramSetup", "?ExportData", "?ViewStatistics", "?PeriodicalRollover",
                                  "?BackupRestoreData2", "?SmallGSTTaxInvoices", "?StatusOverride"};

// ?ProgramSetup is gated by level and by child windows alike. Closing the child turns the child
// list back on for other users, and here that must not lift the level's own ban.
TEST_F(GatingTest, LevelFourLeavesLittleMoreThanTheMemberBrowse) {
  startAs(4);
  for (const char* id : kLevelList) EXPECT_FALSE(enabled(id)) << id;
  for (const char* id : {"?BrowseMembers", "?BrowseContacts", "?TbBrowseMembers", "?TbBrowseContacts", "?Exit",
                         "?TbViewCalendar", "?About"})
    EXPECT_TRUE(enabled(id)) << id;
  // Child windows change nothing at this level.
  openChild();
  EXPECT_TRUE(enabled("?BrowseMembers"));
  EXPECT_FALSE(enabled("?ProgramSetup"));
  closeChild();
  EXPECT_FALSE(enabled("?ProgramSetup"));
}

// Every toolbar button the level gates.
const char* const kGatedTools[] = {
    "?TbBrowseAssetRegister", "?TbBackupRestorealldatafiles",  "?TbBrowseLettersInvoicestemplates",
    "?TbViewStatistics",      "?TbBrowseSubscriptionReceipts", "?TbBrowseEvents",
    "?TbBrowseSundryReceipts"};

// Looks at the frame's gated toolbar buttons whenever the frame opens or
// shows a change, as a user would see them at that moment.
struct GatedToolsSeen : ui::Observer {
  std::vector<std::string> live;  // the buttons seen live, and when
  void look(ui::Window& w, const char* when) {
    // The observer hears of other windows too, such as the splash, so everything but the open
    // frame is passed over.
    if (w.procedure() != "Main" || !w.isOpen()) return;
    for (const char* id : kGatedTools)
      if (w.find(id) && w[id].enabled()) live.push_back(std::string(id) + " " + when);
  }
  void opened(ui::Window& w) override { look(w, "as the frame opened"); }
  void changed(ui::Window& w, const ui::Control*) override { look(w, "after a change"); }
};

// A level-4 user never sees a gated toolbar button live, from the moment the
// frame opens and whatever reaches it first (focus, a refresh, the clock), in
// start after start.
TEST_F(GatingTest, LevelFourNeverSeesAGatedToolbarButtonLive) {
  GatedToolsSeen seen;
  driver_.show(&seen);
  // Odd runs post GainFocus first and Refresh second, even runs the other way round, so both
  // orders of arrival are tried six times each.
  for (int run = 1; run <= 12; ++run) {
    SCOPED_TRACE(run);
    startAs(4);
    for (const char* id : kGatedTools) EXPECT_FALSE(enabled(id)) << id;
    ui::Window& w = frame();
    fiber::post(w.thread()->number(), run % 2 ? ui::posted::GainFocus : ui::posted::Refresh);
    // Delivers the posted event before the clock ticks, which keeps the order of the three fixed
    // within a run.
    driver_.run();
    driver_.timer(1);
    fiber::post(w.thread()->number(), run % 2 ? ui::posted::Refresh : ui::posted::GainFocus);
    driver_.run();
    for (const char* id : kGatedTools) EXPECT_FALSE(enabled(id)) << id;
    // The frame has to be gone before the next pass, since startAs() edits the defaults and starts
    // a new one.
    press("?Exit");
    ASSERT_FALSE(driver_.find("Main"));
  }
  driver_.show(nullptr);
  // Checked once for all the runs. Each entry names the button and the moment, so a failure says
  // where a button was live.
  EXPECT_THAT(seen.live, ::testing::IsEmpty());
}

// Level 3 has the whole level list but not the mass update, and the return of the child list must
// not bring that item back.
TEST_F(GatingTest, LevelThreeKeepsMassUpdateOffThroughChildWindows) {
  startAs(3);
  for (const char* id : kLevelList) EXPECT_TRUE(enabled(id)) << id;
  EXPECT_FALSE(enabled("?MassUpdateofMemberTypes"));
  openChild();
  for (const char* id : kChildList) EXPECT_FALSE(enabled(id)) << id;
  closeChild();
  for (const char* id : kChildList) EXPECT_TRUE(enabled(id)) << id;
  EXPECT_FALSE(enabled("?MassUpdateofMemberTypes"));
}

// At level 1 the mass update follows the child list, off with a child and on without one. ?Tile
// goes the opposite way, as it needs a child window to work on.
TEST_F(GatingTest, ChildWindowsTurnTheListOffAndOnForASupervisor) {
  startAs(1);
  EXPECT_TRUE(enabled("?MassUpdateofMemberTypes"));
  EXPECT_FALSE(enabled("?Tile"));
  openChild();
  for (const char* id : kChildList) EXPECT_FALSE(enabled(id)) << id;
  EXPECT_FALSE(enabled("?MassUpdateofMemberTypes"));
  EXPECT_TRUE(enabled("?Tile"));
  closeChild();
  for (const char* id : kChildList) EXPECT_TRUE(enabled(id)) << id;
  EXPECT_TRUE(enabled("?MassUpdateofMemberTypes"));
  EXPECT_TRUE(enabled("?AuthorizePasswords"));
}

// Without a logon the access level stays 0, which passes the level test of protected items, so the
// press runs its procedure with no message.
TEST_F(GatingTest, PasswordsOffChangesNothingAndRefusesNothing) {
  start();
  EXPECT_EQ(GLO.AccessLevel, 0);
  for (const char* id : kLevelList) EXPECT_TRUE(enabled(id)) << id;
  EXPECT_FALSE(enabled("?AuthorizePasswords"));
  press("?UnTagALLMembers");
  EXPECT_FALSE(box());
  EXPECT_EQ(started, std::vector<std::string>{"ProcessUnTagAllMembers"});
}

// One press: the item, the access level in force at that moment, and whether the security message
// must appear.
struct Refusal {
  const char* id;
  int level;
  bool refused;
};

// The limit lies between 2 and 3. For ?UnTagALLMembers level 3 gives the message and starts
// nothing, while level 2 gives no message and starts one procedure.
TEST_F(GatingTest, ProtectedItemsTestTheLevelFirst) {
  const Refusal cases[] = {
      {"?UnTagALLMembers", 3, true},
      {"?UnTagALLMembers", 2, false},
      // Swapping and unhighlighting change every member as tagging all does.
      {"?SwapTagging", 3, true},
      {"?RemoveALLHighlighting", 3, true},
      {"?SwapTagging", 2, false},
      // A view-only user makes no changes with either of these passes.
      {"?RemovezeroallSubscriptionfeeOverrides", 3, true},
      {"?ToInactiveforaSelectedMonthMonthlySubscriptionsOnly", 3, true},
      {"?BackupRestoreData2", 3, true},
      {"?TbBackupRestorealldatafiles", 3, true},
  };
  startAs(3);
  for (const Refusal& r : cases) {
    SCOPED_TRACE(r.id);
    // The level is changed under the running frame, so one start serves all the cases and it is
    // the test made at the press that is checked, not the menu state.
    GLO.AccessLevel = r.level;
    // Drops what the case before started, or the checks on the list would count it again.
    started.clear();
    press(r.id);
    auto b = box();
    if (r.refused) {
      ASSERT_TRUE(b);
      EXPECT_EQ(b->caption, "Security");
      EXPECT_EQ(b->text, "Option not authorized at your security level");
      // The message must be answered before the next case can press anything in the frame.
      answer("OK");
      EXPECT_TRUE(started.empty());
    } else {
      EXPECT_FALSE(b);
      EXPECT_EQ(started.size(), 1u);
    }
  }
  // The backup items were refused before they reached the utility exit.
  EXPECT_TRUE(exitedFor.empty());
}

TEST_F(GatingTest, UnregisteredProceduresLeaveTheirItemsOff) {
  start();
  EXPECT_TRUE(enabled("?BrowseMembers"));
  EXPECT_FALSE(enabled("?ClubDetails"));
  // Registering the procedure is enough: the item comes on with no event or timer tick in between,
  // so availability is looked up when asked for.
  fake("BrowseClubDetails", [](fiber::Thread&) {});
  EXPECT_TRUE(enabled("?ClubDetails"));
}

// The menu's ?BackupRestoreData2 goes off while a child is open, but the toolbar button stays live
// and explains itself with a message.
TEST_F(GatingTest, BackupButtonRefusesWhileAChildWindowIsOpen) {
  start();
  openChild();
  press("?TbBackupRestorealldatafiles");
  auto b = box();
  ASSERT_TRUE(b);
  EXPECT_EQ(b->caption, "Data Backup...");
  answer("OK");
  EXPECT_TRUE(exitedFor.empty());
}

// The fixture's exit handler notes the program and throws to end the run. The log entries must
// therefore be written before the utility is called, and the ordinary shutdown with its safety
// copies does not take place.
TEST_F(GatingTest, BackupRecordsTheEndOfTheRunAndLeaves) {
  start();
  press("?TbBackupRestorealldatafiles");
  EXPECT_EQ(exitedFor, "zuvidu");
  EXPECT_EQ(ini("LOG", "CloseOK"), "OK");
  EXPECT_EQ(ini("LOG", "Warn"), "Backup/Restore Utility Called");
  auto logs = logRecords();
  ASSERT_EQ(logs.size(), 1u);
  EXPECT_EQ(logs[0].WARNINGSTRG, "Backup/Restore Utility Called");
  EXPECT_FALSE(std::filesystem::exists("datacopy"));  // no safety copies
}

// The test's data folder holds no such program, so the frame reports it and goes on running
// instead of leaving.
TEST_F(GatingTest, MemberNumberRegisterWithoutTheProgramSaysSoAndStays) {
  start();
  press("?MemberNumberRegister");
  auto b = box();
  ASSERT_TRUE(b);
  EXPECT_EQ(b->caption, "Problem...");
  EXPECT_EQ(b->text, "The utility program Numfind.exe can not be found?||Has it been moved or deleted?");
  answer("OK");
  EXPECT_TRUE(driver_.find("Main"));
  EXPECT_TRUE(exitedFor.empty());
  EXPECT_TRUE(frame()["?RunExporttoCSVtextUtility"].hidden());
}

// The export procedure is a double that touches no globals, so the values checked here are what
// the frame set for it. The old file is created before the press to show that it is removed.
TEST_F(GatingTest, ExportItemRemovesTheOldFileAndSetsItsGlobals) {
  std::ofstream("exprtm.csv") << "old";
  start();
  press("?ExportEmailMembersemailaddresstoCSVfile");
  EXPECT_FALSE(std::filesystem::exists("exprtm.csv"));
  EXPECT_EQ(GLO.CSVKind, CsvKind::Email);
  EXPECT_EQ(GLO.SelectionAccepted, 1);
  EXPECT_EQ(GLO.SelectRunKind, SelectRun::ExportEmail);
}

TEST_F(GatingTest, MonthlyRunKeepsTheMonthOfItsReport) {
  // Starts at 0, so a 5 at the end proves both that the process ran and that the month reached it.
  std::uint8_t heldMonth = 0;
  fake("Rpt_MembersDateJoinedForSelMonth", [](fiber::Thread&) { GLO.BirthdayMonth = 5; });
  // The month is read from the thread's own RunMonth and not from GLO.BirthdayMonth, which is how
  // the process keeps it if the global changes later.
  fake("ProcessMonthlyInactive", [&](fiber::Thread& t) { heldMonth = t.local<RunMonth>().month; });
  start();
  press("?ToInactiveforaSelectedMonthMonthlySubscriptionsOnly");
  auto b = box();
  ASSERT_TRUE(b);
  EXPECT_EQ(b->caption, "Monthly Subscriptions...");
  answer("C&ontinue");
  EXPECT_EQ(heldMonth, 5);
}

TEST_F(GatingTest, MonthlyRunStopsWhenTheReportFoundNothing) {
  // Month 13 lies outside 1 to 12 and stands for a report without members. The frame then resets
  // the global to 0 and doesn't start the process, whose recording double from SetUp is still in
  // place.
  fake("Rpt_MembersDateJoinedForSelMonth", [](fiber::Thread&) { GLO.BirthdayMonth = 13; });
  start();
  press("?ToInactiveforaSelectedMonthMonthlySubscriptionsOnly");
  answer("C&ontinue");
  EXPECT_EQ(GLO.BirthdayMonth, 0);
  EXPECT_TRUE(started.empty());
}

// While the report runs, the button answers with a message and stays enabled. Once the statistics
// window is started, the button itself goes off, and it stays so here because the double never
// clears StatsWindowOpen.
TEST_F(GatingTest, ViewStatisticsRefusesWhileThePrintedStatisticsRun) {
  start();
  GLO.StatsReportRunning = 1;
  press("?TbViewStatistics");
  auto b = box();
  ASSERT_TRUE(b);
  EXPECT_EQ(b->text, "Please close the Statistics Report to enable this option.");
  answer("OK");
  EXPECT_TRUE(enabled("?TbViewStatistics"));
  GLO.StatsReportRunning = 0;
  press("?TbViewStatistics");
  EXPECT_EQ(started, std::vector<std::string>{"StatCountTypes"});
  EXPECT_EQ(GLO.StatsWindowOpen, 1);
  EXPECT_FALSE(enabled("?TbViewStatistics"));
}

// Pressing a menu item makes the frame the driver's current window, yet the edit must reach the
// focused field of another window on another thread. The test sets no focus itself and relies on
// ?Name having it.
TEST_F(GatingTest, EditItemsWorkOnTheFieldWithTheFocus) {
  std::string name = "Smith";
  driver_.start(
      [&](fiber::Thread&) {
        ui::Window w("UpdateThing", "Thing", ui::WindowKind::MdiChild);
        w.entry("?Name", name, "@s20");
        w.entry("?Other", name, "@s20");
        if (!w.open()) return;
        while (auto e = w.accept())
          if (e.closing()) w.close();
      },
      "UpdateThing");
  start();
  press("?Copy");
  press("?Cut");
  // Cut empties the field, so the Smith seen after the paste can only have come from the
  // clipboard.
  EXPECT_EQ(driver_.window("UpdateThing")["?Name"].screen(), "");
  press("?Paste");
  EXPECT_EQ(driver_.window("UpdateThing")["?Name"].screen(), "Smith");
}

}  // namespace
}  // namespace qv::frametest
