// The data integrity check: each check's findings as a table, the window's
// rules for its ticks, and both reports on one fixture against golden
// files, with the ticks they leave and an unreadable phone file.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/codes.h"
#include "common/globals.h"
#include "data/control.h"
#include "data/use.h"
#include "data/members.h"
#include "reports/members/integritychecks.h"
#include "reports/members/listings.h"
#include "runtime/db/errors.h"
#include "runtime/fiber/scheduler.h"
#include "runtime/fiber/thread.h"
#include "support/golden.h"
#include "support/printed.h"
#include "support/records.h"

namespace qv {
namespace {

using memberreports::integrityReasons;

// A member who passes every check.
Members2 soundMember() {
  // The cases below change this member and expect only the findings of that change. A new check on
  // another field needs a passing value here, or it adds a finding to the cases that tick
  // everything.
  Members2 m;
  m.MemberNumber = 7;
  m.LastName = "Adams";
  m.FirstName = "John";
  m.ADDRESS = "1 High St";
  m.CITY = "Ashby";
  m.EmailAddress = "john@example.nz";
  m.OCCUPATION = "Farmer";
  m.MemberType = "Full";
  m.Cat[0] = 1;
  m.DateJoin = base::makeDate(3, 1, 2020);
  m.DOB = base::makeDate(5, 6, 1960);
  m.STREETCODE = 10;
  m.HandicapDate = base::makeDate(1, 2, 2024);
  m.HCap_Active = 1;
  return m;
}

// Walks the table of checks and sets each flag through its pointer to member, so a check added to
// the table is ticked here too.
IntegrityFlags everyTick() {
  IntegrityFlags f;
  for (const auto& c : memberreports::integrityChecks()) f.*c.flag = 1;
  return f;
}

TEST(IntegrityChecks, FindingsOfEachCheckInTheirOrder) {
  // Each case spoils a sound member through fault, a plain function pointer, so its lambda cannot
  // capture. reasons is the whole expected result, order included.
  struct Case {
    const char* what;
    void (*fault)(Members2&);
    bool handicaps;
    std::vector<std::string> reasons;
  } cases[] = {
      {"sound", [](Members2&) {}, true, {}},
      {"labels only", [](Members2& m) { m.EXCLUFROMMAILINGLABELS = 1; }, true, {"excluded from labels"}},
      {"letters only", [](Members2& m) { m.EXCLUFROMLETTERS = 1; }, true, {"excluded from letters"}},
      {"both", [](Members2& m) { m.EXCLUFROMLETTERS = m.EXCLUFROMMAILINGLABELS = 1; }, true,
       {"excluded from letters & labels"}},
      {"no category",
       [](Members2& m) { m.Cat[0] = 0; },
       true,
       {"no categories assigned"}},
      {"only category 12",
       [](Members2& m) {
         // One category is enough, and the last of the twelve counts as much as the first.
         m.Cat[0] = 0;
         m.Cat[11] = 1;
       },
       true,
       {}},
      {"retained", [](Members2& m) { m.SPAREBYTE1 = 1; }, true, {"Active status retained at Rollover"}},
      {"no member number", [](Members2& m) { m.MemberNumber = 0; }, true, {"no member number  <check member>"}},
      {"e-mail of blanks", [](Members2& m) { m.EmailAddress = "   "; }, true, {"no e-mail address"}},
      {"no address at all",
       [](Members2& m) {
         m.ADDRESS = "";
         m.CITY = "";
       },
       true,
       {"blank address (no address at all)", "blank town/city  <check member>"}},
      {"second line only",
       [](Members2& m) {
         // Either address line satisfies the address check, and the town is still filled, so
         // nothing is found.
         m.ADDRESS = "";
         m.ADDRESS2 = "RD 2";
       },
       true,
       {}},
      {"several in table order",
       [](Members2& m) {
         // Set first but reported last: findings follow the table of checks, not the order in
         // which the fields were changed.
         m.AltAddressName = "The Adams";
         m.OCCUPATION = "";
         m.DateJoin = 0;
         m.MemberType = "";
         m.STREETCODE = 0;
         m.DOB = 0;
       },
       true,
       {"no date joined", "no birth date (DOB)", "no member type  <check member>", "blank occupation field",
        "no street/area code", "using an alternative address name"}},
      {"handicap without date, not validated",
       [](Members2& m) {
         // The date and the validated flag are looked at separately, so both findings appear; the
         // next case spoils the date alone and gets one.
         m.HandicapDate = 0;
         m.HCap_Active = 0;
       },
       true,
       {"no handicap date", "no handicap or not validated"}},
      {"handicap date below 100", [](Members2& m) { m.HandicapDate = 99; }, true, {"no handicap date"}},
      {"handicaps off",
       [](Members2& m) {
         // The same two faults as before, but the handicaps argument is now false and overrules
         // the ticks, which are all set.
         m.HandicapDate = 0;
         m.HCap_Active = 0;
       },
       false,
       {}},
      {"override", [](Members2& m) { m.SubOverride = *base::Decimal::parse("12.50"); }, true,
       {"Subscription Overridden - Set at $12.5"}},
      {"whole override", [](Members2& m) { m.SubOverride = *base::Decimal::parse("45.00"); }, true,
       {"Subscription Overridden - Set at $45"}},
      {"negative override", [](Members2& m) { m.SubOverride = *base::Decimal::parse("-5"); }, true,
       {"Subscription Overridden - Set at $-5"}},
  };
  // With all the checks ticked in each case, an unexpected extra finding fails the case just as a
  // missing one does.
  const IntegrityFlags all = everyTick();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Members2 m = soundMember();
    c.fault(m);
    EXPECT_EQ(integrityReasons(m, all, c.handicaps), c.reasons);
  }
}

TEST(IntegrityChecks, OnlyTheTickedChecksAreMade) {
  Members2 m;  // lacks everything
  IntegrityFlags f;
  EXPECT_TRUE(integrityReasons(m, f, true).empty());
  f.INTEGCITY = 1;
  f.INTEGNOPHONE = 1;  // a list of its own, no check
  EXPECT_EQ(integrityReasons(m, f, true), std::vector<std::string>{"blank town/city  <check member>"});
  EXPECT_TRUE(memberreports::anyIntegrityTick(f));
  EXPECT_FALSE(memberreports::anyIntegrityTick(IntegrityFlags{}));
  IntegrityFlags phones;
  // anyIntegrityTick counts this flag although integrityReasons ignores it; the window's Print
  // must accept the phone list with no other tick.
  phones.INTEGNOPHONE = 1;
  EXPECT_TRUE(memberreports::anyIntegrityTick(phones));
}

// seedFixture() fills the member and phone files, print() runs a report and returns its text, and
// openWindow() opens the tick window. The ticks live in GLO, so a test sets them before it runs a
// report and reads there what the report left.
class IntegrityTest : public test::ReportFolderTest {
 protected:
  void SetUp() override {
    ReportFolderTest::SetUp();
    registerMemberListings();
  }

  // Adams: an alternative name and an override; Baker: out of letters and
  // labels, only category 12, kept active, no dates, a fax only; Cole: out
  // of labels, no type, no number, no e-mail, no phone; Dean: out of
  // letters, no address, no occupation, no street code, no handicap, a home
  // record of blanks and one of "home"; Eve: no name at all (not read, still
  // counted); Fox: an override below zero, a phone filed under his number
  // by Gray; Gray: sound, without a phone of his own.
  void seedFixture() {
    test::seedPhones({{.memberId = 1, .memberNumber = 7, .description = "Home", .number = "111"},
                      {.memberId = 2, .memberNumber = 8, .description = "Fax", .number = "222"},
                      {.memberId = 4, .memberNumber = 20, .description = "Home", .number = "   "},
                      {.memberId = 4, .memberNumber = 20, .description = "home", .number = "444"},
                      {.memberId = 7, .memberNumber = 31, .description = "Mobile", .number = "0211"}});
    const base::Date joined = base::makeDate(3, 1, 2020), born = base::makeDate(5, 6, 1960),
                     handicapped = base::makeDate(1, 2, 2024);
    // Starts from values that pass the checks, as soundMember() does, and the members below change
    // only what they should fail. A new check needs a passing value here too, or the golden files
    // and the count of 30 change.
    auto sound = [&](int id, int number, const char* last, const char* first) {
      return test::MemberSeed{.id = id, .number = number, .last = last, .first = first, .salutation = "Mr",
                              .address = "1 High St", .city = "Ashby", .state = "OTA", .zip = "9016",
                              .email = "x@example.nz", .cats = {1}, .joined = joined, .streetCode = 10,
                              .handicapDate = handicapped, .validated = 1, .born = born, .occupation = "Farmer"};
    };
    test::MemberSeed adams = sound(1, 7, "Adams", "John");
    adams.alt = "Mr & Mrs J Adams";
    // The amount is reported without its trailing zero, as $12.5, and Fox's "-5" as $-5 with the
    // sign after the dollar.
    adams.subOverride = "12.50";
    test::MemberSeed baker = sound(2, 8, "Baker", "Ann");
    baker.excludeLetters = baker.excludeLabels = 1;
    baker.cats = {12};
    baker.retain = 1;
    baker.joined = baker.born = 0;
    baker.address2 = "Flat 2";
    test::MemberSeed cole = sound(3, 0, "Cole", "Sam");
    cole.excludeLabels = 1;
    cole.type = "";
    cole.email = "";
    test::MemberSeed dean = sound(4, 20, "Dean", "Mary");
    dean.excludeLetters = 1;
    dean.address = dean.city = dean.occupation = "";
    dean.streetCode = 0;
    dean.cats = {};
    dean.handicapDate = 0;
    dean.validated = 0;
    dean.active = 0;
    test::MemberSeed eve{.id = 5, .number = 30, .type = ""};
    test::MemberSeed fox = sound(6, 31, "Fox", "Lee");
    fox.subOverride = "-5";
    test::MemberSeed gray = sound(7, 32, "Gray", "Tom");
    test::seedMembers({adams, baker, cole, dean, eve, fox, gray});
  }

  // Runs `procedure` to the printer dialog and takes the printed text.
  std::string print(fiber::Procedure procedure) {
    // Jobs already printed are counted first, so a report that prints nothing returns an empty
    // string and not the text of an earlier job.
    const std::size_t before = printed.size();
    run([procedure] { procedure(fiber::currentThread()); });
    if (driver_.question()) { EXPECT_TRUE(driver_.dialog("Office")); }
    return printed.size() > before ? printed.jobs().back().text : std::string();
  }

  // Opens the window on a thread of its own; its response is kept.
  void openWindow() {
    run([this] {
      fiber::Thread& t = fiber::currentThread();
      // Set to completed beforehand, so the RequestCancelled that the tests find later must come
      // from the window.
      t.CallResponse = RequestCompleted;
      Win_Integrity(t);
      // Reached only when Win_Integrity returns, so response says nothing about the window until
      // it has closed.
      response = t.CallResponse;
    });
    driver_.window("Win_Integrity");
  }

  bool ticked(const char* id) { return driver_.window("Win_Integrity")[id].checked(); }

  int response = 0;
};

TEST_F(IntegrityTest, ReportsMatchTheirGoldens) {
  seedFixture();
  defaults().HANDICAPONOFF = 1;
  // Copies only the integrity ticks into GLO, through its base class; the other globals keep their
  // values.
  static_cast<IntegrityFlags&>(GLO) = everyTick();
  const std::string text = print(Rpt_IntegrityCheck);
  test::expectGolden("Rpt_IntegrityCheck", text);
  // The 30 counts findings, not members: Adams alone adds two, one for his alternative name and
  // one for his override.
  EXPECT_NE(text.find("30 results found from a total membership of 7"), std::string::npos);
  // Every tick is gone but the exclusion's.
  for (const auto& c : memberreports::integrityChecks())
    EXPECT_EQ(GLO.*c.flag, c.flag == &IntegrityFlags::INTEGEXCLUDLETLAB ? 1 : 0) << c.id;
  EXPECT_EQ(GLO.INTEGNOPHONE, 0);

  GLO.INTEGNOPHONE = 1;
  // The check report has just cleared this tick, so it is set again to show that the phone list
  // does not.
  GLO.INTEGCATS = 1;
  test::expectGolden("Rpt_IntegrityNoPhone", print(Rpt_IntegrityNoPhone));
  EXPECT_EQ(GLO.INTEGCATS, 1) << "the phone list leaves the ticks alone";
}

// Ticked checks no member fails still print the headers, the summary with
// the count 0 and the ticks; the handicap checks need handicaps on.
TEST_F(IntegrityTest, NothingFoundStillPrintsTheSummary) {
  seedFixture();
  // This test does not switch handicaps on, so the tick finds nothing although Dean has neither a
  // handicap date nor a validated handicap.
  GLO.INTEGHC = 1;
  // Baker was seeded without a birth date and would fail the check ticked next; 100 is a date that
  // passes, given here to all the records.
  sql("members2.tps", "UPDATE records SET DOB = 100;");
  GLO.INTEGDOB = 1;
  const std::string text = print(Rpt_IntegrityCheck);
  EXPECT_NE(text.find("0 results found from a total membership of 7"), std::string::npos) << text;
  EXPECT_NE(text.find("Integrity report:"), std::string::npos);
  EXPECT_EQ(text.find("Baker"), std::string::npos);
}

TEST_F(IntegrityTest, EveryoneWithANumberGivesThePhoneListsRemark) {
  test::seedMembers({{.id = 1, .number = 7, .last = "Adams", .first = "John"}});
  // One phone of the kind "Work" is enough. No tick is set either: the report is started directly
  // and still prints.
  test::seedPhones({{.memberId = 1, .memberNumber = 7, .description = "Work", .number = "111"}});
  const std::string text = print(Rpt_IntegrityNoPhone);
  EXPECT_NE(text.find("0 members listed from a total membership of 1"), std::string::npos) << text;
  EXPECT_NE(text.find("All members have been checked and all have at least a Home, Work or Mobile phone number."),
            std::string::npos);
}

// A phone file that cannot be read stops the list with warning 35 rather
// than list every member as having no phone.
TEST_F(IntegrityTest, UnreadablePhonesStopThePhoneList) {
  seedFixture();
  // Set after the seeding, so that the fault meets the report's own read of the phones.
  db::failNext(db::FaultOp::Read, 90, "MPhones");
  run([] { Rpt_IntegrityNoPhone(fiber::currentThread()); });
  ASSERT_TRUE(box().has_value());
  EXPECT_EQ(box()->caption, "Record Retrieval Error");
  EXPECT_NE(box()->text.find("MPhones"), std::string::npos) << box()->text;
  ASSERT_TRUE(answer("OK"));
  // One message only: the failed read must not be followed by "Nothing to print...".
  EXPECT_EQ(box(), std::nullopt);
  EXPECT_FALSE(isOpen("Rpt_IntegrityNoPhone"));
  EXPECT_TRUE(printed.empty());
  db::clearFaults();
}

// A cancelled check prints nothing and still clears its ticks.
TEST_F(IntegrityTest, CancelledCheckClearsItsTicks) {
  seedFixture();
  // Two ticks the report must clear and one, INTEGEXCLUDLETLAB, that it must keep, just as after a
  // completed run.
  GLO.INTEGEXCLUDLETLAB = GLO.INTEGCATS = GLO.SUBOVERRIDEON = 1;
  // Holding the report's timers keeps it from reading to the end before Cancel can be pressed.
  driver_.holdTimers("Rpt_IntegrityCheck");
  run([] { Rpt_IntegrityCheck(fiber::currentThread()); });
  driver_.window("Rpt_IntegrityCheck");
  ASSERT_TRUE(driver_.press("?PROGRESS:CANCEL"));
  expectBox("Nothing to print...", "There are no records to print.", "OK");
  driver_.holdTimers("Rpt_IntegrityCheck", false);
  EXPECT_TRUE(printed.empty());
  EXPECT_EQ(GLO.INTEGCATS, 0);
  EXPECT_EQ(GLO.SUBOVERRIDEON, 0);
  EXPECT_EQ(GLO.INTEGEXCLUDLETLAB, 1);
}

TEST_F(IntegrityTest, WindowTickRules) {
  GLO.INTEGCATS = 1;  // left by an earlier run: the window starts clear
  openWindow();
  EXPECT_FALSE(ticked("?GLO:INTEGCATS"));
  EXPECT_FALSE(driver_.window("Win_Integrity")["?GLO:INTEGHC"].enabled()) << "handicaps are off";
  ASSERT_TRUE(driver_.press("?GLO:INTEGCATS"));
  // The exclusion works both ways: the phone list clears the checks, and the next check ticked
  // clears the phone list. The flag in GLO and the tick on the control must both follow.
  ASSERT_TRUE(driver_.press("?GLO:INTEGNOPHONE"));
  EXPECT_EQ(GLO.INTEGCATS, 0) << "the phone list goes alone";
  EXPECT_FALSE(ticked("?GLO:INTEGCATS"));
  ASSERT_TRUE(driver_.press("?GLO:INTEGDOB"));
  EXPECT_EQ(GLO.INTEGNOPHONE, 0);
  EXPECT_FALSE(ticked("?GLO:INTEGNOPHONE"));
  // Passes over the handicap check, whose control is disabled while handicaps are off, so INTEGHC
  // stays 0.
  ASSERT_TRUE(driver_.press("?CheckAll"));
  for (const auto& c : memberreports::integrityChecks())
    EXPECT_EQ(GLO.*c.flag, c.flag == &IntegrityFlags::INTEGHC ? 0 : 1) << c.id;
  ASSERT_TRUE(driver_.press("?Highlight"));
  EXPECT_TRUE(memberreports::anyIntegrityTick(GLO));
  ASSERT_TRUE(driver_.press("?Reset"));
  EXPECT_FALSE(memberreports::anyIntegrityTick(GLO));
  EXPECT_FALSE(ticked("?GLO:INTEGEXCLUDLETLAB"));
  // Ticked again after the reset so that Close has something to clear.
  ASSERT_TRUE(driver_.press("?GLO:INTEGJOIN"));
  ASSERT_TRUE(driver_.press("?Close"));
  EXPECT_FALSE(isOpen("Win_Integrity"));
  EXPECT_FALSE(memberreports::anyIntegrityTick(GLO));
  EXPECT_EQ(response, RequestCancelled);
}

TEST_F(IntegrityTest, WindowWithHandicaps) {
  // Switched on before the window opens; the handicap control is then enabled and ?CheckAll
  // includes it, unlike in the test above.
  defaults().HANDICAPONOFF = 1;
  openWindow();
  EXPECT_TRUE(driver_.window("Win_Integrity")["?GLO:INTEGHC"].enabled());
  ASSERT_TRUE(driver_.press("?CheckAll"));
  EXPECT_EQ(GLO.INTEGHC, 1);
  EXPECT_TRUE(ticked("?GLO:INTEGHC"));
  ASSERT_TRUE(driver_.press("?Close"));
}

// Print refuses while nothing is ticked, as it takes the focus and when
// pressed; with a tick it starts the report chosen and closes.
TEST_F(IntegrityTest, PrintStartsTheChosenReport) {
  seedFixture();
  openWindow();
  ASSERT_TRUE(driver_.focus("?PrintReport"));
  expectBox("Nothing to print...", "Please select (tick) which items you wish to include.", "OK");
  EXPECT_NE(driver_.window("Win_Integrity").focus(), "?PrintReport");
  ASSERT_TRUE(driver_.press("?PrintReport"));
  expectBox("Nothing to print...", "Please select (tick) which items you wish to include.", "OK");
  // Taking the focus and being pressed can each raise the message, so a click that does both must
  // not show it twice.
  EXPECT_EQ(box(), std::nullopt) << "one message for one click";
  EXPECT_TRUE(isOpen("Win_Integrity"));

  ASSERT_TRUE(driver_.press("?GLO:INTEGEXCLUDLETLAB"));
  ASSERT_TRUE(driver_.press("?GLO:INTEGDOB"));
  ASSERT_TRUE(driver_.press("?PrintReport"));
  EXPECT_FALSE(isOpen("Win_Integrity"));
  // Cancelled even though a report was started: the response does not tell a caller that something
  // was printed.
  EXPECT_EQ(response, RequestCancelled);
  ASSERT_TRUE(driver_.dialog("Office"));
  ASSERT_EQ(printed.size(), 1u);
  EXPECT_NE(printed[0].text.find("excluded from letters & labels"), std::string::npos);
  EXPECT_NE(printed[0].text.find("no birth date (DOB)"), std::string::npos);
  // Baker lacks a joining date as well as a birth date, but only the birth date is ticked, so only
  // that is reported.
  EXPECT_EQ(printed[0].text.find("no date joined"), std::string::npos);
  EXPECT_EQ(GLO.INTEGDOB, 0);
  EXPECT_EQ(GLO.INTEGEXCLUDLETLAB, 1);

  openWindow();
  ASSERT_TRUE(driver_.press("?GLO:INTEGNOPHONE"));
  ASSERT_TRUE(driver_.press("?PrintReport"));
  ASSERT_TRUE(driver_.dialog("Office"));
  ASSERT_EQ(printed.size(), 2u);
  EXPECT_NE(printed[1].text.find("Phone Integrity Report"), std::string::npos);
  EXPECT_EQ(GLO.INTEGNOPHONE, 1) << "the phone list leaves the ticks alone";
}

}  // namespace
}  // namespace qv
