// Start and close of the frame: the run log, the audit records, the
// reminders, the defaults applied, the safety copies.
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <memory>

#include "common/audit.h"
#include "common/running.h"
#include "data/members.h"
#include "data/reference.h"
#include "frame/runlog.h"
#include "frame_fixture.h"
#include "runtime/ui/desktop.h"
#include "runtime/ui/window.h"
#include "support/records.h"

namespace qv::frametest {
namespace {

namespace fs = std::filesystem;

TEST_F(FrameTest, FirstStartInAnEmptyFolderMarksTheRunAndCloseRecordsIt) {
  int warned = 0;
  fake("Win_WarnShutDownError", [&](fiber::Thread&) { ++warned; });
  start();
  ASSERT_TRUE(driver_.find("Main"));
  EXPECT_FALSE(driver_.question()) << driver_.question()->text;
  EXPECT_EQ(frame().title(), "Quorvale - Version 2.66");
  EXPECT_EQ(ini("LOG", "CloseOK"), "NOT OK!");
  EXPECT_EQ(ini("LOG", "Warn"), "Check Data-Corruption possible");
  EXPECT_EQ(ini("LOG", "UserID"), "Password Off");
  EXPECT_TRUE(fs::exists("log.tps"));
  EXPECT_TRUE(logRecords().empty());
  EXPECT_EQ(warned, 0);
  EXPECT_EQ(frame().status(3), "March 1, 2024");
  EXPECT_EQ(frame().status(4), "9:30AM");

  base::Clock::set(base::makeDate(3, 1, 2024), base::makeTime(11, 0));
  press("?Exit");
  EXPECT_FALSE(driver_.find("Main"));
  EXPECT_EQ(ini("LOG", "CloseOK"), "OK");
  EXPECT_EQ(ini("LOG", "Warn"), "Correctly shut down");
  auto logs = logRecords();
  ASSERT_EQ(logs.size(), 1u);
  EXPECT_EQ(logs[0].CLOSEOK, "OK");
  EXPECT_EQ(logs[0].WARNINGSTRG, "Correctly shut down");
  EXPECT_EQ(logs[0].DURATION, 90 * 60 * 100);
  // The copies: the folder is made, files the folder has are copied.
  EXPECT_TRUE(fs::exists("datacopy/defaults.tps"));
  EXPECT_TRUE(fs::exists("datacopy/log.tps"));
  EXPECT_FALSE(fs::exists("datacopy/members2.tps"));
  EXPECT_TRUE(fs::exists("QVal.ini"));
  EXPECT_NE(base::readIni("QVal.ini", "Main", "Maximize"), "");
}

TEST_F(FrameTest, StartAfterACrashRecordsTheLastRunAndWarns) {
  base::writeIni("tessmere.ini", "LOG", "UserID", "MARY");
  base::writeIni("tessmere.ini", "LOG", "LogDate", "81500");
  base::writeIni("tessmere.ini", "LOG", "LogOn", "3000001");
  base::writeIni("tessmere.ini", "LOG", "CloseOK", "NOT OK!");
  base::writeIni("tessmere.ini", "LOG", "Warn", "Check Data-Corruption possible");
  int warned = 0;
  fake("Win_WarnShutDownError", [&](fiber::Thread&) { ++warned; });
  start();
  EXPECT_EQ(warned, 1);
  auto logs = logRecords();
  ASSERT_EQ(logs.size(), 1u);
  EXPECT_EQ(logs[0].USERID, "MARY");
  EXPECT_EQ(logs[0].LOGDATE, 81500);
  EXPECT_EQ(logs[0].LOGON, 3000001);
  EXPECT_EQ(logs[0].LOGOFF.value().toInteger(), 3000001);
  EXPECT_EQ(logs[0].DURATION, 0);
  EXPECT_EQ(logs[0].CLOSEOK, "NOT OK!");
  EXPECT_EQ(ini("LOG", "CloseOK"), "NOT OK!");
  EXPECT_EQ(ini("LOG", "UserID"), "Password Off");
}

// A close cut off after the session's "OK" record but before the run log
// said "OK" (every write of it committed): the next start neither records
// the session again nor warns.
TEST_F(FrameTest, ACloseCutOffAfterTheSessionsRecordIsNotRecordedAgain) {
  int warned = 0;
  fake("Win_WarnShutDownError", [&](fiber::Thread&) { ++warned; });
  start();
  press("?Exit");
  ASSERT_FALSE(driver_.find("Main"));
  ASSERT_EQ(logRecords().size(), 1u);
  base::writeIni("tessmere.ini", "LOG", "CloseOK", "NOT OK!");  // the close's last write never came
  base::writeIni("tessmere.ini", "LOG", "Warn", "Check Data-Corruption possible");
  start();
  ASSERT_TRUE(driver_.find("Main"));
  EXPECT_EQ(warned, 0);
  auto logs = logRecords();
  ASSERT_EQ(logs.size(), 1u);
  EXPECT_EQ(logs[0].CLOSEOK, "OK");
  EXPECT_EQ(ini("LOG", "CloseOK"), "NOT OK!");  // this run, under way
}

// Only the session's end counts: a record of the session's own with "OK"
// (a change of the password settings) says nothing of how it ended, nor
// does another session's end.
TEST_F(FrameTest, OnlyTheSessionsOwnEndInTheLogCountsAsAnEnd) {
  struct Case {
    const char* what;
    const char* closingLogPos;  // "": the close never began
    const char* user;
    base::Time logOn;
    const char* action;
    int warned;
  };
  const Case cases[] = {
      {"an action of the session, close not begun", "", "MARY", 3000001, "Password Protection Removed", 1},
      {"its end after the close began", "0", "MARY", 3000001, "Correctly shut down", 0},
      {"another session's end", "0", "MARY", 3000002, "Correctly shut down", 1},
      {"another user's end", "0", "Password Off", 3000001, "Correctly shut down", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::filesystem::remove("log.tps");
    base::writeIni("tessmere.ini", "LOG", "UserID", "MARY");
    base::writeIni("tessmere.ini", "LOG", "LogDate", "81500");
    base::writeIni("tessmere.ini", "LOG", "LogOn", "3000009");
    base::writeIni("tessmere.ini", "LOG", "CloseOK", "NOT OK!");
    base::writeIni("tessmere.ini", "LOG", "Warn", "Check Data-Corruption possible");
    base::writeIni("tessmere.ini", "LOG", "SessionLogOn", "3000001");
    base::writeIni("tessmere.ini", "LOG", "ClosingLogPos", c.closingLogPos);
    run([&] { EnsureLogFile(fiber::currentThread()); });
    ASSERT_TRUE(WriteAuditRecord(AuditEntry{c.user, 81500, c.logOn, 3000100, "OK", c.action}));
    int warned = 0;
    fake("Win_WarnShutDownError", [&](fiber::Thread&) { ++warned; });
    start();
    EXPECT_EQ(warned, c.warned);
    EXPECT_EQ(logRecords().size(), 1u + c.warned);
    press("?Exit");
    ASSERT_FALSE(driver_.find("Main"));
  }
}

// The folder's "NOT OK!" while another program runs there is that run's,
// which goes on: nothing is recorded or said.
TEST_F(FrameTest, StartWhileAnotherStationRunsSaysNothingOfItsRun) {
  base::writeIni("tessmere.ini", "LOG", "UserID", "MARY");
  base::writeIni("tessmere.ini", "LOG", "CloseOK", "NOT OK!");
  base::writeIni("tessmere.ini", "LOG", "Warn", "Check Data-Corruption possible");
  int warned = 0;
  fake("Win_WarnShutDownError", [&](fiber::Thread&) { ++warned; });
  auto other = std::make_unique<ProgramRunning>();  // another program's
  start();
  EXPECT_EQ(warned, 0);
  EXPECT_TRUE(logRecords().empty());
  EXPECT_EQ(ini("LOG", "CloseOK"), "NOT OK!");  // this run, under way
  other.reset();
  ProgramRunning probe;
  EXPECT_FALSE(probe.alone());  // the frame holds the folder while it runs
}

// A member an Add Member form primed at a station cut off with the form
// open: a start while another program holds the folder leaves it (that
// program's form may still be open), a start alone removes it and names it
// in the audit log; the saved members stay either way, one whose spare
// byte 8 holds 1 too.
TEST_F(FrameTest, AStartAloneRemovesAMemberPrimedByACutOffForm) {
  test::seedMembers({{.id = 1, .number = 1, .last = "Smith", .first = "Mary"},
                     {.id = 2, .number = 2, .active = 0, .primed = true},
                     {.id = 3, .number = 3, .last = "Spare", .first = "Sam", .spareByte8 = 1}});
  auto members = [] {
    db::File<Members2> f;
    EXPECT_EQ(db::open(f), 0);
    std::vector<int> ids;
    db::set(f, Members2::PRIMARYKEY);
    while (db::next(f) == 0) ids.push_back(f.MemberID);
    db::close(f);
    return ids;
  };
  auto other = std::make_unique<ProgramRunning>();
  start();
  EXPECT_EQ(members(), (std::vector<int>{1, 2, 3}));
  press("?Exit");
  other.reset();
  start();
  EXPECT_EQ(members(), (std::vector<int>{1, 3}));
  press("?Exit");
  std::vector<std::string> removals;
  for (const auto& r : logRecords())
    if (std::string(r.WARNINGSTRG.str()).starts_with("Unsaved")) removals.push_back(r.WARNINGSTRG.str());
  EXPECT_EQ(removals, (std::vector<std::string>{"Unsaved new member removed: MNum 2 ID 2"}));
}

// A start that cannot tell whether another program holds the folder (its
// presence file a pipe, or unreadable) says so in a box, naming what it met,
// and leaves a primed member alone: the form that primed it may still be
// open at another station.
TEST_F(FrameTest, AStartThatCannotTellWhetherItIsAloneLeavesAPrimedMember) {
  test::seedMembers({{.id = 1, .number = 1, .last = "Smith", .first = "Mary"},
                     {.id = 2, .number = 2, .active = 0, .primed = true}});
  {
    auto other = std::make_unique<ProgramRunning>();  // the folder's files made, the member left
    start();
    press("?Exit");
  }
  std::filesystem::remove(db::findInFolder("running-lock"));
  ASSERT_EQ(::mkfifo(db::findInFolder("running-lock").c_str(), 0600), 0);
  start();
  auto said = box();
  ASSERT_TRUE(said.has_value());
  EXPECT_EQ(said->caption, std::string(kPlaceNotProvenCaption));
  EXPECT_NE(said->text.find("running-lock cannot be opened"), std::string::npos) << said->text;
  EXPECT_NE(said->text.find("saves nothing there until it can tell"), std::string::npos) << said->text;
  ASSERT_TRUE(answer("OK"));
  if (driver_.find("Win_Splash")) {
    driver_.window("Win_Splash");
    driver_.press("?Region1");
  }
  press("?Exit");
  db::File<Members2> f;
  ASSERT_EQ(db::open(f), 0);
  f.MemberID = 2;
  EXPECT_EQ(db::get(f, Members2::PRIMARYKEY), 0) << "the primed member stays";
  db::close(f);
}

// A start after a crash that cannot read its presence file cannot tell the
// crash from another station's run going on: it warns all the same, and
// records the run only once it knows it is alone.
TEST_F(FrameTest, AStartAfterACrashThatCannotTellWhetherItIsAloneStillWarns) {
  base::writeIni("tessmere.ini", "LOG", "UserID", "MARY");
  base::writeIni("tessmere.ini", "LOG", "CloseOK", "NOT OK!");
  base::writeIni("tessmere.ini", "LOG", "Warn", "Check Data-Corruption possible");
  start();  // the folder's files made
  press("?Exit");
  base::writeIni("tessmere.ini", "LOG", "CloseOK", "NOT OK!");  // the next run cut off
  base::writeIni("tessmere.ini", "LOG", "ClosingLogPos", "");
  int warned = 0;
  fake("Win_WarnShutDownError", [&](fiber::Thread&) { ++warned; });
  std::filesystem::remove(db::findInFolder("running-lock"));
  ASSERT_EQ(::mkfifo(db::findInFolder("running-lock").c_str(), 0600), 0);
  start();
  ASSERT_TRUE(box().has_value());
  ASSERT_TRUE(answer("OK"));
  if (driver_.find("Win_Splash")) {
    driver_.window("Win_Splash");
    driver_.press("?Region1");
  }
  EXPECT_EQ(warned, 1);
}

TEST_F(FrameTest, FailedLogOnAfterACrashClosesCleanlyWithoutRecordingTheCrash) {
  editDefaults([](DEFAULTS& c) { c.PASSWORDYN = 1; });
  base::writeIni("tessmere.ini", "LOG", "CloseOK", "NOT OK!");
  int warned = 0;
  fake("Win_WarnShutDownError", [&](fiber::Thread&) { ++warned; });
  fake("Win_LogonAuthorisedUsers", [](fiber::Thread& t) {
    GLO.UserID = "NOBODY";
    t.CallResponse = 2;
  });
  start();
  EXPECT_FALSE(driver_.find("Main"));
  EXPECT_EQ(warned, 0);
  EXPECT_EQ(ini("LOG", "CloseOK"), "OK");
  EXPECT_EQ(ini("LOG", "Warn"), "Correctly shut down");
  EXPECT_EQ(ini("LOG", "UserID"), "NOBODY");
  auto logs = logRecords();
  ASSERT_EQ(logs.size(), 1u);
  EXPECT_EQ(logs[0].WARNINGSTRG, "Correctly shut down");
}

TEST_F(FrameTest, ProtectedFolderWithoutTheLogOnWindowSaysSoAndCloses) {
  editDefaults([](DEFAULTS& c) { c.PASSWORDYN = 1; });
  start();
  auto b = box();
  ASSERT_TRUE(b);
  EXPECT_NE(b->text.find("no log-on"), std::string::npos);
  answer("OK");
  EXPECT_FALSE(driver_.find("Main"));
  EXPECT_EQ(ini("LOG", "CloseOK"), "OK");
}

struct Reminder {
  int daysAhead;
  const char* caption;  // "" = none
};
void PrintTo(const Reminder& r, std::ostream* os) { *os << r.daysAhead << " days"; }

// Each start in a driver of its own: a closed frame has closed its desktop.
class ReminderTest : public FrameTest, public ::testing::WithParamInterface<Reminder> {};

TEST_P(ReminderTest, CloseOffReminderByDaysToTheDate) {
  const Reminder r = GetParam();
  base::Date today = base::makeDate(3, 1, 2024);
  editDefaults([&](DEFAULTS& c) { c.PERIODENDDATE = today + r.daysAhead; });
  start();
  auto b = box();
  if (*r.caption) {
    ASSERT_TRUE(b);
    EXPECT_EQ(b->caption, r.caption);
    EXPECT_NE(b->text.find("The periodical rollover must be done 'BEFORE' processing"), std::string::npos);
    answer("OK");
  }
  EXPECT_FALSE(box());
  EXPECT_TRUE(driver_.find("Main"));
}

INSTANTIATE_TEST_SUITE_P(Days, ReminderTest,
                         ::testing::Values(Reminder{8, ""}, Reminder{7, "Reminder, nearly Close Off date..."},
                                           Reminder{1, "Reminder, nearly Close Off date..."},
                                           Reminder{0, "Close Off date is today..."},
                                           Reminder{-1, "Close Off date elapsed..."}),
                         [](const ::testing::TestParamInfo<Reminder>& i) {
                           int d = i.param.daysAhead;
                           return d < 0 ? "Passed" + std::to_string(-d) : "DaysAhead" + std::to_string(d);
                         });

TEST_F(FrameTest, GstRateByCodeAndDate) {
  int tenths = 0;
  ASSERT_TRUE(GstRateFor(1, base::makeDate(9, 30, 2010), tenths));
  EXPECT_EQ(tenths, 125);
  ASSERT_TRUE(GstRateFor(1, base::makeDate(10, 1, 2010), tenths));
  EXPECT_EQ(tenths, 150);
  ASSERT_TRUE(GstRateFor(2, base::makeDate(10, 1, 2010), tenths));
  EXPECT_EQ(tenths, 100);
  EXPECT_FALSE(GstRateFor(7, base::makeDate(10, 1, 2010), tenths));
}

TEST_F(FrameTest, GstCodeOneOnThirtiethSeptember2010Is12Point5) {
  editDefaults([](DEFAULTS& c) { c.GST = 1; });
  base::Clock::set(base::makeDate(9, 30, 2010), base::makeTime(9, 0));
  start();
  EXPECT_EQ(GLO.GST.value().toString(), "12.5");
  EXPECT_TRUE(enabled("?GSTTaxInvoicessubscription"));
}

TEST_F(FrameTest, GstCodeOneOnFirstOctober2010Is15) {
  editDefaults([](DEFAULTS& c) { c.GST = 1; });
  base::Clock::set(base::makeDate(10, 1, 2010), base::makeTime(9, 0));
  start();
  EXPECT_EQ(GLO.GST.value().toString(), "15.0");
}

TEST_F(FrameTest, NoGstTurnsTheTaxInvoicesOff) {
  editDefaults([](DEFAULTS& c) { c.GST = 3; });
  start();
  EXPECT_EQ(GLO.GST.value().toString(), "0.0");
  EXPECT_FALSE(enabled("?GSTTaxInvoicessubscription"));
}

TEST_F(FrameTest, ClubNameComesFromTheClubDetailsRecord) {
  run([] {
    auto& CLB = use<ClubData>(fiber::currentThread());
    UseDataFile(CLB);
    CLB.RecordNumber = 1;
    CLB.CLUBNAME = "Hillside Bowling Club";
    ASSERT_EQ(db::add(CLB), 0);
    ReleaseDataFile(CLB);
  });
  start();
  EXPECT_EQ(GLO.ClubName, "Hillside Bowling Club");
  EXPECT_EQ(frame()["?ClubName"].screen(), "Hillside Bowling Club");
}

TEST_F(FrameTest, SettingsOfTheUserAreReadAtStart) {
  base::writeIni("tessmere.ini", "User", "Enter", "1");
  base::writeIni("tessmere.ini", "User", "ToolTips", "1");
  base::writeIni("tessmere.ini", "User", "Wallpaper", "3");
  base::writeIni("tessmere.ini", "Wallpaper", "Filename", "club.jpg");
  base::writeIni("tessmere.ini", "ToolBar", "Display", "HIDE");
  std::ofstream("QVale.exe") << "old";
  start();
  auto b = box();
  ASSERT_TRUE(b);
  EXPECT_EQ(b->caption, "IMPORTANT Update information...");
  answer("OK");
  EXPECT_TRUE(fs::exists("QVale_Old.exe"));
  EXPECT_FALSE(fs::exists("QVale.exe"));
  EXPECT_EQ(GLO.ENTERASTAB, 1);
  EXPECT_EQ(GLO.WALLPAPERONOFF, 3);
  EXPECT_TRUE(driver_.desktop().enterAsTab);
  EXPECT_FALSE(driver_.desktop().toolTips);
  EXPECT_EQ(frame().background(), "club.jpg");
  EXPECT_EQ(frame().backgroundMode(), ui::ImageMode::Tiled);  // no style: tiled
  EXPECT_FALSE(frame().toolbarShown());
  press("?DisplayToolbar");
  EXPECT_TRUE(frame().toolbarShown());
  EXPECT_EQ(ini("ToolBar", "Display"), "UNHIDE");
}

TEST_F(FrameTest, MemberBrowseOpensAtStartWhenTheDefaultsAsk) {
  int started = 0;
  fake("BrowseMembers", [&](fiber::Thread&) { ++started; });
  start();
  EXPECT_EQ(started, 1);  // a fresh folder's defaults ask for it
}

TEST_F(FrameTest, MemberBrowseStaysClosedWhenTheDefaultsSaySo) {
  int started = 0;
  fake("BrowseMembers", [&](fiber::Thread&) { ++started; });
  editDefaults([](DEFAULTS& c) { c.OPENATBROWSEYN = 0; });
  start();
  EXPECT_EQ(started, 0);
}

TEST_F(FrameTest, CloseEndsOtherThreadsBeforeTheCopiesAndReplacesOldCopies) {
  // A child window that writes on its way out, as a form giving up its
  // record does: the copy must hold what it wrote.
  fake("BrowseMembers", [](fiber::Thread& t) {
    ui::Window w("BrowseMembers", "Browse Members", ui::WindowKind::MdiChild);
    if (!w.open()) return;
    while (auto e = w.accept()) {
      if (e.closing()) {
        auto& CAT = use<Cats>(t);
        UseDataFile(CAT);
        CAT.CatID = 1;
        CAT.CATEGORY = "Closed";
        db::add(CAT);
        ReleaseDataFile(CAT);
        w.close();
      }
    }
  });
  fs::create_directory("datacopy");
  std::ofstream("datacopy/cats.tps") << "an old copy";
  start();
  ASSERT_TRUE(driver_.find("BrowseMembers"));
  press("?Exit");
  EXPECT_FALSE(driver_.find("BrowseMembers"));
  EXPECT_FALSE(driver_.find("Main"));
  run([] {
    auto& CAT = use<Cats>(fiber::currentThread());
    CAT.setName("datacopy/cats.tps");
    ASSERT_EQ(db::open(CAT), 0);
    EXPECT_EQ(db::records(CAT), 1);
    db::close(CAT);
  });
}

TEST_F(FrameTest, ACopyErrorShowsAStopBoxAndIgnoreGoesOn) {
  start();
  // A file in the way of the copies' folder: no copy can be made.
  std::ofstream("datacopy") << "in the way";
  press("?Exit");
  auto b = box();
  ASSERT_TRUE(b);
  EXPECT_EQ(b->icon, ui::Icon::Stop);
  answer("Ignore");
  ASSERT_TRUE(box());  // the next file
  answer("Ignore");
  EXPECT_FALSE(driver_.find("Main"));
  EXPECT_FALSE(halted);
}

}  // namespace
}  // namespace qv::frametest

namespace qv::frametest {
namespace {

// "OK" in the run log is the last thing the close writes: a session whose
// record never reached the audit log is warned of at the next start.
TEST_F(FrameTest, TheRunLogSaysOkOnlyAfterTheSessionsRecord) {
  start();
  db::failNext(db::FaultOp::Add, db::FileSystemError, "log.tps");
  press("?Exit");
  auto stop = box();
  ASSERT_TRUE(stop);
  EXPECT_EQ(stop->caption, "Stop");
  answer("Abort");
  EXPECT_TRUE(halted);
  EXPECT_EQ(ini("LOG", "CloseOK"), "NOT OK!");
  EXPECT_TRUE(logRecords().empty());
}

}  // namespace
}  // namespace qv::frametest
