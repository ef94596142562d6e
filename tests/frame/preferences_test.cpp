/*
 * Drives the Win_Preferences window through the test driver and checks what reaches the defaults
 * record on disk, the shared record buffer, the GLO globals and the ini file. A test opens the
 * window on a thread of its own, changes fields tab by tab and ends with OK or Cancel. Boxes that
 * come up are answered one at a time as they show, or by answers queued before the press that
 * raises them. The report filter and GST rate functions are also checked by themselves, without a
 * window.
 */
#include "frame/preferences.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "common/codes.h"
#include "frame/settings_fixture.h"
#include "frame/preferences_rules.h"
#include "frame/preferences_window.h"
#include "frame/settings_register.h"
#include "runtime/fiber/scheduler.h"
#include "runtime/ui/input.h"

namespace qv::settingstest {
namespace {

// Tabs of the window, in order.
enum Tab { CloseOffTab = 1, DataEntryTab, UserTab, ExtraFieldsTab, ReportTab, PasswordTab, PathTab };

class Preferences : public SettingsTest {
 protected:
  // Resets response first, so that a value left by an earlier opening in the same test can't pass
  // for this one's.
  ui::Window& open() {
    response = -1;
    driver_.start(
        [this](fiber::Thread& t) {
          // The call comes back when the window has gone, so response stays -1 for as long as it
          // is open.
          Win_Preferences(t, 1);
          response = t.CallResponse;
        },
        "Prefs");
    return driver_.window("Win_Preferences");
  }
  bool isOpen() const { return driver_.find("Win_Preferences") != nullptr; }
  // A failed ASSERT leaves only this helper: the test is marked as failed, but its body goes on.
  void tab(Tab n) { ASSERT_TRUE(driver_.tab("?CURRENTTAB", n)); }
  std::string field(const char* id) { return driver_.current()[id].screen(); }
  int response = -1;  // the thread's response when the window has gone
};

TEST_F(Preferences, OkWritesTheRecordAndReopeningShowsIt) {
  addTypes({"Family", "Junior", "Senior"});
  open();
  ASSERT_TRUE(driver_.set("?CTRL:PERIODENDDATE", "31/03/2024"));
  ASSERT_TRUE(driver_.set("?CTRL:GST", "2"));
  tab(DataEntryTab);
  ASSERT_TRUE(driver_.set("?CTRL:DEFAULTCITY", "Dunedin"));
  // Row 2 of the three types added above is Junior, the name expected on disk below.
  ASSERT_TRUE(driver_.row(std::string(kDefaultTypeList), 2));
  ASSERT_TRUE(driver_.set("?CTRL:GOLFNZNUMBER", "123"));
  tab(ExtraFieldsTab);
  ASSERT_TRUE(driver_.press("?CTRL:HANDICAPONOFF"));
  ASSERT_TRUE(driver_.press("?OK"));
  EXPECT_FALSE(isOpen());
  // A saved record gives the same response as Cancel, so the response can't tell a caller whether
  // anything was written.
  EXPECT_EQ(response, RequestCancelled);

  DEFAULTS r = onDisk();
  EXPECT_EQ(r.DEFAULTCITY.str(), "Dunedin");
  EXPECT_EQ(r.DEFAULTTYPE.str(), "Junior");
  // The field takes the day first, makeDate the month first: 31/03/2024 is makeDate(3, 31, 2024).
  EXPECT_EQ(r.PERIODENDDATE, base::makeDate(3, 31, 2024));
  EXPECT_EQ(r.GST, 2);
  EXPECT_EQ(r.GOLFNZNUMBER, 123);
  EXPECT_EQ(r.HANDICAPONOFF, 1);
  // The record keeps the number of the choice, 2, while the global holds the rate for it, 10.
  EXPECT_EQ(GLO.GST, base::Decimal(10));
  EXPECT_EQ(GLO.GolfClubID, 123);

  // The buffer is read again when the window opens.
  db::clear(defaults());
  open();
  EXPECT_EQ(field("?CTRL:PERIODENDDATE"), "31/03/2024");
  tab(DataEntryTab);
  EXPECT_EQ(field("?CTRL:DEFAULTCITY"), "Dunedin");
  EXPECT_EQ(driver_.current().list(kDefaultTypeList).selected(), 2);
  tab(ExtraFieldsTab);
  EXPECT_TRUE(driver_.current()["?CTRL:HANDICAPONOFF"].checked());
  EXPECT_TRUE(driver_.current()[kHandicapSample].visible());
  EXPECT_FALSE(driver_.current()[kTitleSample].visible());
  ASSERT_TRUE(driver_.press("?Cancel"));
}

// Edits land in the shared buffer and in GLO at once, as the checks before Cancel show. Cancel
// therefore has to put the old values back, not just close the window.
TEST_F(Preferences, CancelLeavesTheBufferAndTheGlobalsAsTheyWere) {
  base::writeIni(ini, "User", "Enter", "0");
  open();
  // A copy, not a reference, and taken after open() because opening reads the record into the
  // buffer.
  DEFAULTS before = defaults();
  ASSERT_TRUE(driver_.set("?CTRL:GST", "3"));
  ASSERT_TRUE(driver_.press("?Calendar"));
  // The calendar's answer is the date number written as text.
  ASSERT_TRUE(driver_.dialog(std::to_string(base::makeDate(6, 30, 2024))));
  EXPECT_EQ(defaults().PERIODENDDATE, base::makeDate(6, 30, 2024));
  tab(DataEntryTab);
  ASSERT_TRUE(driver_.set("?CTRL:DEFAULTCITY", "Nelson"));
  ASSERT_TRUE(driver_.set("?GLO:LETTERSINVDATE", "01/04/2024"));
  tab(UserTab);
  ASSERT_TRUE(driver_.press("?GLO:ENTERASTAB"));
  tab(ReportTab);
  ASSERT_TRUE(driver_.press("?MemberNumber"));
  EXPECT_EQ(defaults().REPORTKEY.str(), "MBR:MemberKey");
  EXPECT_EQ(GLO.ENTERASTAB, 1);
  ASSERT_TRUE(driver_.press("?Cancel"));

  EXPECT_FALSE(isOpen());
  // A reference this time: it looks at the live buffer that Cancel must have restored.
  const DEFAULTS& after = defaults();
  EXPECT_EQ(after.GST, before.GST);
  EXPECT_EQ(after.PERIODENDDATE, before.PERIODENDDATE);
  EXPECT_EQ(after.DEFAULTCITY, before.DEFAULTCITY);
  EXPECT_EQ(after.REPORTKEY, before.REPORTKEY);
  EXPECT_EQ(GLO.ENTERASTAB, 0);
  EXPECT_EQ(GLO.LETTERSINVDATE, 0);
  EXPECT_EQ(onDisk().GST, 1);
  // The key was written as 0 before opening, so a 1 saved by the ticked box would show here.
  EXPECT_EQ(base::readIni(ini, "User", "Enter"), "0");
  EXPECT_EQ(response, RequestCancelled);
}

TEST_F(Preferences, AChangeMadeMeanwhileOnAnotherStationIsReportedNotOverwritten) {
  open();
  tab(DataEntryTab);
  ASSERT_TRUE(driver_.set("?CTRL:DEFAULTCITY", "Mine"));
  // Runs after the window has read the record and raises rowver along with the city, so the window
  // holds an outdated version when OK is pressed.
  sql("defaults.tps", "UPDATE records SET DEFAULTCITY = 'Theirs', rowver = rowver + 1;");
  ASSERT_TRUE(driver_.press("?OK"));
  auto b = box();
  ASSERT_TRUE(b);
  EXPECT_EQ(b->text, "Record Changed By Another Station");
  EXPECT_EQ(b->icon, ui::Icon::Stop);
  // Ignore lets the program carry on, which is why halted stays false.
  ASSERT_TRUE(answer("Ignore"));
  EXPECT_FALSE(halted);
  EXPECT_EQ(onDisk().DEFAULTCITY.str(), "Theirs");
}

TEST_F(Preferences, ProtectionThatWasNotStoredIsNeitherLoggedNorRestartedFor) {
  open();
  tab(PasswordTab);
  ASSERT_TRUE(driver_.press("?CTRL:PASSWORDYN"));
  sql("defaults.tps", "UPDATE records SET DEFAULTCITY = 'Theirs', rowver = rowver + 1;");
  // Both answers are queued before OK because the two boxes come up during that one press. They
  // are used in order: the first confirms protection, the second answers the report of the failed
  // save.
  driver_.script("&Yes do now");
  driver_.script("Ignore");
  ASSERT_TRUE(driver_.press("?OK"));
  EXPECT_FALSE(isOpen());
  // Exactly two boxes: the Important! and closing ones that follow a stored change must not appear
  // when the save failed.
  ASSERT_EQ(driver_.asked().size(), 2u);
  EXPECT_EQ(driver_.asked()[1], "Stop: Record Changed By Another Station");
  EXPECT_EQ(onDisk().PASSWORDYN, 0);
  EXPECT_TRUE(logEntries().empty());
  EXPECT_EQ(GLO.RestartRequired, 0);
}

TEST_F(Preferences, AboveLevelTwoOkIsRefusedAndWritesNothing) {
  GLO.AccessLevel = 3.0;
  open();
  tab(DataEntryTab);
  ASSERT_TRUE(driver_.set("?CTRL:DEFAULTCITY", "Refused"));
  ASSERT_TRUE(driver_.press("?OK"));
  auto b = box();
  ASSERT_TRUE(b);
  EXPECT_EQ(b->caption, "Security");
  EXPECT_EQ(b->text, "Option not authorized at your security level");
  ASSERT_TRUE(answer("OK"));
  EXPECT_TRUE(isOpen());
  ASSERT_TRUE(driver_.press("?Cancel"));
  EXPECT_EQ(onDisk().DEFAULTCITY.str(), "");
  EXPECT_EQ(defaults().DEFAULTCITY.str(), "");
  // The refusal comes before the user keys are saved as well, so no ini file has been made.
  EXPECT_FALSE(std::filesystem::exists(ini));
}

TEST_F(Preferences, TheFramesRefusalIsUsedWhenRegistered) {
  int refused = 0;
  fiber::registerProcedure("ShowNotAuthorised", [&refused](fiber::Thread&) { ++refused; });
  // A level just above 2 is already refused; the limit isn't rounded to whole levels.
  GLO.AccessLevel = 2.5;
  open();
  ASSERT_TRUE(driver_.press("?OK"));
  // The registered lambda refers to the local counter, so it has to go before the test returns.
  fiber::unregisterProcedure("ShowNotAuthorised");
  EXPECT_EQ(refused, 1);
  EXPECT_TRUE(isOpen());
  ASSERT_TRUE(driver_.press("?Cancel"));
}

// The report tab as the select and sort dialog reads and builds it.
TEST(ReportFilter, IsRebuiltFromStatusAndMarkedTypes) {
  std::vector<MarkedType> none{{"Adult", false}, {"Junior", false}, {"Life", false}};
  // The blank after Life is deliberate: the filter must name the type without it.
  std::vector<MarkedType> some{{"Adult", true}, {"Junior", false}, {"Life ", true}};
  std::vector<MarkedType> all{{"Adult", true}, {"Junior", true}, {"Life", true}};
  // Type conditions appear only when some but not all types are marked, since none and all both
  // mean no restriction. The status condition drops out for both statuses, so the filter can end
  // up empty. The types member is a reference; brace initialisation keeps the lists written inside
  // the table alive as long as the table itself.
  struct Case {
    std::string_view status;
    const std::vector<MarkedType>& types;
    std::string filter;
  } cases[] = {
      {kActiveOnly, none, "MBR:Active=1"},
      {kInactiveOnly, none, "MBR:Active=0"},
      {kBothStatuses, none, ""},
      {kActiveOnly, all, "MBR:Active=1"},
      {kActiveOnly, some, "MBR:Active=1 AND (MBR:MemberType='Adult' OR MBR:MemberType='Life')"},
      {kBothStatuses, some, "(MBR:MemberType='Adult' OR MBR:MemberType='Life')"},
      {kInactiveOnly, {{"Junior", true}, {"Life", false}}, "MBR:Active=0 AND (MBR:MemberType='Junior')"},
      {kActiveOnly, {}, "MBR:Active=1"},
  };
  for (const Case& c : cases) EXPECT_EQ(reportFilter(c.status, c.types), c.filter) << c.status;
}

// The status is recognised with or without type conditions after it, and a filter that has no
// status condition reads as Both. This is what lets a saved filter set the tab again.
TEST(ReportFilter, StatusIsReadBackFromTheFilter) {
  EXPECT_EQ(statusChoiceOf("MBR:Active=1"), "MBR:Active=1");
  EXPECT_EQ(statusChoiceOf("MBR:Active=0 AND (MBR:MemberType='A')"), "MBR:Active=0");
  EXPECT_EQ(statusChoiceOf("(MBR:MemberType='A')"), "Both");
  EXPECT_EQ(statusChoiceOf(""), "Both");
}

TEST_F(Preferences, ReportTabRebuildsTheFilterAndKey) {
  addTypes({"Adult", "Junior", "Life"});
  open();
  tab(ReportTab);
  // Changes the sort key only; the filter stays at active members, and with no type marked it gets
  // no type condition.
  ASSERT_TRUE(driver_.press("?MemberNumber"));
  ASSERT_TRUE(driver_.press("?OK"));
  EXPECT_EQ(onDisk().REPORTFILTER.str(), "MBR:Active=1");
  EXPECT_EQ(onDisk().REPORTKEY.str(), "MBR:MemberKey");

  open();
  tab(ReportTab);
  EXPECT_EQ(field("?Status"), "MBR:Active=1");
  ASSERT_TRUE(driver_.press("?Inactive"));
  ASSERT_TRUE(ui::input::mark(driver_.current(), kReportTypeList, 1, true));
  ASSERT_TRUE(ui::input::mark(driver_.current(), kReportTypeList, 3, true));
  // The marks were set on the list directly and not through the driver, so the threads get a turn
  // here before OK is pressed.
  driver_.run();
  ASSERT_TRUE(driver_.press("?OK"));
  EXPECT_EQ(onDisk().REPORTFILTER.str(), "MBR:Active=0 AND (MBR:MemberType='Adult' OR MBR:MemberType='Life')");

  // Reopened, the status and the marks come back from the filter.
  open();
  tab(ReportTab);
  EXPECT_EQ(field("?Status"), "MBR:Active=0");
  ui::List& types = driver_.current().list(kReportTypeList);
  EXPECT_TRUE(types.row(1).marked);
  EXPECT_FALSE(types.row(2).marked);
  EXPECT_TRUE(types.row(3).marked);
  ASSERT_TRUE(driver_.press("?Cancel"));
}

TEST(GstRate, NewZealandRateChangedOnTheFirstOfOctober2010) {
  EXPECT_EQ(base::makeDate(10, 1, 2010), kNewZealandRateChange);
  // 7 is none of the fixed rates, so the result for choice 0 can only be this value handed back.
  base::Decimal kept = base::Decimal(7);
  // 125 units with one decimal place is 12.5, the rate up to and including 30 September 2010; from
  // the next day choice 1 gives 15.
  EXPECT_EQ(gstRate(1, base::makeDate(9, 30, 2010), kept), base::Decimal::fromUnits(125, 1));
  EXPECT_EQ(gstRate(1, base::makeDate(10, 1, 2010), kept), base::Decimal(15));
  EXPECT_EQ(gstRate(2, base::makeDate(10, 1, 2010), kept), base::Decimal(10));
  EXPECT_EQ(gstRate(3, base::makeDate(10, 1, 2010), kept), base::Decimal(0));
  EXPECT_EQ(gstRate(0, base::makeDate(10, 1, 2010), kept), kept);
}

TEST_F(Preferences, OkWritesTheUserKeysAndWarnsOfARestartForToolTips) {
  base::writeIni(ini, "User", "ToolTips", "0");
  open();
  tab(UserTab);
  // The sample shows while the flag is 0 and hides once it is set, so a tick here turns the tips
  // off.
  EXPECT_TRUE(driver_.current()[kToolTipSample].visible());
  ASSERT_TRUE(driver_.press("?GLO:TIPFLAG"));
  EXPECT_FALSE(driver_.current()[kToolTipSample].visible());
  ASSERT_TRUE(driver_.press("?GLO:ENTERASTAB"));
  ASSERT_TRUE(driver_.press("?OK"));
  auto b = box();
  ASSERT_TRUE(b);
  EXPECT_EQ(b->caption, "Tool Tips...");
  EXPECT_EQ(b->text, "The program will need to be restarted| for this change to take effect.");
  ASSERT_TRUE(answer("OK"));
  EXPECT_FALSE(isOpen());
  EXPECT_EQ(base::readIni(ini, "User", "Enter"), "1");
  EXPECT_EQ(base::readIni(ini, "User", "ToolTips"), "1");
  // Enter as Tab works on the desktop straight away; only the tool tips need the restart.
  EXPECT_TRUE(driver_.desktop().enterAsTab);
  EXPECT_TRUE(logEntries().empty());
}

TEST_F(Preferences, TheUserKeysAreReadWhenTheWindowOpens) {
  base::writeIni(ini, "User", "Enter", "1");
  base::writeIni(ini, "User", "ToolTips", "1");
  open();
  tab(UserTab);
  EXPECT_TRUE(driver_.current()["?GLO:ENTERASTAB"].checked());
  EXPECT_TRUE(driver_.current()["?GLO:TIPFLAG"].checked());
  EXPECT_FALSE(driver_.current()[kToolTipSample].visible());
  ASSERT_TRUE(driver_.press("?Cancel"));
}

TEST_F(Preferences, ProtectionOnWithNoUserLogsItAndAsksForARestart) {
  // Gives the log-on time a known value, which must come back as LogOn in the ini file.
  GLO.LogOnTime = base::makeTime(9, 0);
  open();
  tab(PasswordTab);
  EXPECT_TRUE(driver_.current()["?CTRL:PASSWORDYN"].enabled());
  EXPECT_FALSE(driver_.current()[kPasswordNote].visible());
  ASSERT_TRUE(driver_.press("?CTRL:PASSWORDYN"));
  // Three boxes follow one press of OK: the confirmation, the important note and the closing
  // notice.
  driver_.script("&Yes do now");
  driver_.script("OK");
  driver_.script("OK");
  ASSERT_TRUE(driver_.press("?OK"));
  EXPECT_FALSE(isOpen());
  ASSERT_EQ(driver_.asked().size(), 3u);
  // An entry of asked() is the caption, a colon and the text. The first 18 characters are the
  // caption with its colon, so the wording after it may change.
  EXPECT_EQ(driver_.asked()[0].substr(0, 18), "Please confirm...:");
  EXPECT_EQ(driver_.asked()[1].substr(0, 11), "Important!:");
  EXPECT_EQ(driver_.asked()[2].substr(0, 27), "Closing the program now...:");
  EXPECT_EQ(onDisk().PASSWORDYN, 1);
  EXPECT_EQ(logEntries(), std::vector<std::string>{"Password Protection Enabled|OK"});
  EXPECT_EQ(GLO.RestartRequired, 1);
  // Nobody is logged on when protection is first switched on, so this text stands in place of a
  // user name.
  EXPECT_EQ(base::readIni(ini, "LOG", "UserID"), "Password Off");
  EXPECT_EQ(base::readIni(ini, "LOG", "LogDate"), std::to_string(base::makeDate(3, 1, 2024)));
  EXPECT_EQ(base::readIni(ini, "LOG", "LogOn"), std::to_string(base::makeTime(9, 0)));
  EXPECT_EQ(base::readIni(ini, "LOG", "CloseOK"), "OK");
  EXPECT_EQ(base::readIni(ini, "LOG", "Warn"), "Password Protection Enabled");
}

TEST_F(Preferences, ProtectionPutOffForLaterStaysOffAndIsNotLogged) {
  open();
  tab(PasswordTab);
  ASSERT_TRUE(driver_.press("?CTRL:PASSWORDYN"));
  driver_.script("&No do later");
  driver_.script("OK");
  ASSERT_TRUE(driver_.press("?OK"));
  EXPECT_FALSE(isOpen());
  ASSERT_EQ(driver_.asked().size(), 2u);
  EXPECT_EQ(driver_.asked()[1],
            "Do later selected...: Password Protection will be disabled.|To enable re-select Program Defaults later.");
  // The box was ticked in the window, but choosing later takes the tick back before the record is
  // saved.
  EXPECT_EQ(onDisk().PASSWORDYN, 0);
  EXPECT_TRUE(logEntries().empty());
  EXPECT_EQ(GLO.RestartRequired, 0);
}

TEST_F(Preferences, ProtectionOnWithUsersLocksTheBoxAndShowsTheNote) {
  addUser("ADMIN");
  // The record is changed on disk before the window opens, because opening reads it from there.
  // set and next make the first record the current one, which put then rewrites.
  run([] {
    auto& CTRL = defaults();
    OpenDataFile(CTRL, false);
    db::set(CTRL);
    ASSERT_EQ(db::next(CTRL), 0);
    CTRL.PASSWORDYN = 1;
    ASSERT_EQ(db::put(CTRL), 0);
    db::close(CTRL);
  });
  open();
  tab(PasswordTab);
  EXPECT_FALSE(driver_.current()["?CTRL:PASSWORDYN"].enabled());
  EXPECT_TRUE(driver_.current()[kPasswordNote].visible());
  ASSERT_TRUE(driver_.press("?Cancel"));
}

TEST_F(Preferences, AnEmptyTypesFileBlanksTheDefaultType) {
  run([] {
    auto& CTRL = defaults();
    OpenDataFile(CTRL, false);
    db::set(CTRL);
    ASSERT_EQ(db::next(CTRL), 0);
    // A type that no list row can match, since the types file has no records.
    CTRL.DEFAULTTYPE = "Gone";
    ASSERT_EQ(db::put(CTRL), 0);
    db::close(CTRL);
  });
  open();
  // Looked at while the window is open: the type is blanked on opening, and the other fields, such
  // as GST, keep their values.
  EXPECT_EQ(defaults().DEFAULTTYPE.str(), "");
  EXPECT_EQ(driver_.current().list(kDefaultTypeList).count(), 0);
  EXPECT_EQ(defaults().GST, 1);
  EXPECT_EQ(driver_.current().focus(), "?CTRL:PERIODENDDATE");
  ASSERT_TRUE(driver_.press("?Cancel"));
}

TEST_F(Preferences, AnEmptyDefaultsFileIsReportedAndLeavesTheStartValues) {
  run([] {
    auto& CTRL = defaults();
    OpenDataFile(CTRL, false);
    ASSERT_EQ(db::empty(CTRL), 0);
    // A value the window never sets, so the check at the end shows that the start values replaced
    // it.
    CTRL.REPORTFILTER = "something else";
    // Called directly on the thread that emptied the file and still has it open, rather than
    // through open().
    Win_Preferences(fiber::currentThread(), 0);
    db::close(CTRL);
  });
  auto b = box();
  ASSERT_TRUE(b);
  EXPECT_EQ(b->caption, "Record missing...");
  EXPECT_EQ(b->icon, ui::Icon::Cross);
  ASSERT_TRUE(answer("OK"));
  // The second box comes only after the first is answered, and Ignore is needed for the program to
  // go on.
  b = box();
  ASSERT_TRUE(b);
  EXPECT_EQ(b->text, "Record Not Available");
  EXPECT_EQ(b->buttons.size(), 2u);
  ASSERT_TRUE(answer("Ignore"));
  EXPECT_FALSE(halted);
  EXPECT_EQ(defaults().REPORTFILTER.str(), "MBR:Active=1");
  EXPECT_EQ(defaults().REPORTKEY.str(), "MBR:NameKey");
}

TEST_F(Preferences, HelpOnDisplayPreferenceExplainsAndGoesToOk) {
  open();
  ASSERT_TRUE(driver_.press("?HelponDisplayPreference"));
  auto b = box();
  ASSERT_TRUE(b);
  EXPECT_EQ(b->caption, "Display Preferences...");
  ASSERT_TRUE(answer("OK"));
  EXPECT_EQ(driver_.current().focus(), "?OK");
  ASSERT_TRUE(driver_.press("?Cancel"));
}

TEST_F(Preferences, RegisteredUnderTheProcedureName) {
  registerFrameSettings();
  EXPECT_TRUE(fiber::available("Win_Preferences"));
  // The name with its argument is an entry of its own, separate from the plain name.
  EXPECT_TRUE(fiber::available("Win_Preferences(0)"));
  EXPECT_TRUE(fiber::available("Win_WallpaperSelection"));
  driver_.start("Win_Preferences");
  EXPECT_TRUE(isOpen());
  ASSERT_TRUE(driver_.press("?Cancel"));
}

}  // namespace
}  // namespace qv::settingstest
