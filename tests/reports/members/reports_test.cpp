// The member reports printed on one fixture of members with the edge cases
// of their rules, against golden files; nothing to print; a filter that
// cannot be set; the single record of a member gone meanwhile.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/globals.h"
#include "common/printing.h"
#include "common/reportrun.h"
#include "data/control.h"
#include "data/members.h"
#include "data/use.h"
#include "reports/members/memberreports.h"
#include "runtime/db/file.h"
#include "runtime/fiber/scheduler.h"
#include "runtime/report/metrics.h"
#include "runtime/report/text_render.h"
#include "support/desktop.h"
#include "support/golden.h"
#include "support/printed.h"
#include "support/records.h"

namespace qv {
namespace {

class MemberReportsTest : public test::ReportFolderTest {
 protected:
  void SetUp() override {
    ReportFolderTest::SetUp();
    GLO.REPORTSORTMSG2 = "Member name";
    GLO.REPORTSORTMSG1 = "All members";
  }

  // Adams: every part, categories 1, 3 and 10, excluded from letters, a
  // handicap, born on 29 February, street code 12; Brown: no second address
  // line, no state, initials or title, an e-mail of blanks, odd flag values,
  // nine years old for one more day; Clark: no categories, inactive, a
  // negative handicap, long notes, months old; a member numbered 0 born on
  // 31 March whose day of birth was never filled in, and one with blank
  // names born "in 2030".
  void seedFixture(bool withMembers = true) {
    db::File<Members2> MBR;
    db::File<MPhones> MPH;
    ASSERT_EQ(db::create(MBR), 0);
    ASSERT_EQ(db::create(MPH), 0);
    if (!withMembers) return;
    ASSERT_EQ(db::open(MBR), 0);
    auto born = [&](base::Date dob) {
      MBR.DOB = dob;
      MBR.DAYOFBIRTH = static_cast<std::uint8_t>(base::dayOf(dob));
    };
    auto add = [&](int id, int number, const char* last, const char* first, auto fill) {
      db::clear(MBR);
      MBR.MemberID = id;
      MBR.MemberNumber = number;
      MBR.LastName = last;
      MBR.FirstName = first;
      MBR.Active = 1;
      MBR.MemberType = "Full";
      MBR.DateJoin = base::makeDate(3, 4, 2019);
      fill();
      ASSERT_EQ(db::add(MBR), 0) << db::lastError().text;
    };
    add(1, 7, "Adams", "John", [&] {
      MBR.MIDDLENAME = "J";
      MBR.SALUTATION = "Mr";
      MBR.ADDRESS = "1 High St";
      MBR.ADDRESS2 = "Flat 2";
      MBR.CITY = "Bayview";
      MBR.STATECODE = "NSW";
      MBR.ZIPCODE = "2000";
      MBR.Cat[0] = MBR.Cat[2] = MBR.Cat[9] = 1;
      MBR.DateJoin = base::makeDate(4, 20, 2023);
      MBR.EXCLUFROMLETTERS = 1;
      MBR.EmailAddress = "john@example.nz";
      MBR.OCCUPATION = "Builder";
      MBR.HandicapNumber = 12;
      MBR.HandicapString = "12A";
      MBR.HandicapDate = base::makeDate(1, 9, 2024);
      MBR.SpareStrg3 = "Pays by card";
      MBR.Notes = "Short note.";
      born(base::makeDate(2, 29, 1960));
      MBR.STREETCODE = 12;
      MBR.SPAREBYTE1 = 1;
    });
    add(2, 12, "Brown", "Mary", [&] {
      MBR.ADDRESS = "9 Quay";
      MBR.CITY = "Ashby";
      MBR.ZIPCODE = "1234";
      MBR.EmailAddress = "   ";
      MBR.Cat[1] = 4;
      MBR.Active = 3;
      MBR.EXCLUFROMMAILINGLABELS = 2;
      MBR.MemberType = "Social";
      born(base::makeDate(3, 16, 2017));  // ten tomorrow
      MBR.STREETCODE = 3;
      MBR.SPAREBYTE1 = 4;
    });
    add(3, 3, "Clark", "Sam", [&] {
      MBR.Active = 0;
      MBR.MemberType = "Junior";
      MBR.DateJoin = 0;
      MBR.HandicapNumber = -4;
      MBR.Notes = std::string(
          "Founding member of the greens committee, who has served as captain, treasurer and selector "
          "for many seasons and still rolls up on Saturdays.");
      born(base::makeDate(10, 20, 2026));  // four months old
      MBR.STREETCODE = 3;
    });
    add(4, 0, "Dean", "Ann", [&] {
      MBR.DateJoin = base::makeDate(2, 29, 2020);
      MBR.DOB = base::makeDate(3, 31, 1990);  // no day of birth: missing from the day order
    });
    add(5, 9, "", "", [&] { born(base::makeDate(3, 1, 2030)); });  // typed in the future: 1930
  }

  void start(fiber::Procedure procedure) {
    run([procedure] { procedure(fiber::currentThread()); });
  }

  // Runs a report, takes the printer dialog's default printer.
  std::string print(fiber::Procedure procedure) {
    const std::size_t before = printed.size();
    start(procedure);
    if (driver_.question()) { EXPECT_TRUE(driver_.dialog("Office")); }
    return printed.size() > before ? printed.jobs().back().text : std::string();
  }

  // Runs a birthday report, answering its layout question (Yes: age).
  std::string printBirthdays(fiber::Procedure procedure, const char* layout) {
    const std::size_t before = printed.size();
    start(procedure);
    EXPECT_TRUE(driver_.question() && driver_.question()->caption == "Report options...");
    EXPECT_TRUE(answer(layout));
    if (driver_.question() && driver_.question()->caption != "Nothing to print...") {
      EXPECT_TRUE(driver_.dialog("Office"));
    }
    return printed.size() > before ? printed.jobs().back().text : std::string();
  }
};

TEST_F(MemberReportsTest, EachReportMatchesItsGolden) {
  seedFixture();
  const std::pair<const char*, fiber::Procedure> reports[] = {
      {"Rpt_MemLowDetail", Rpt_MemLowDetail},
      {"Rpt_MemMedDetail", Rpt_MemMedDetail},
      {"Rpt_MemHighDetail", Rpt_MemHighDetail},
      {"Rpt_MembershipRegister", Rpt_MembershipRegister},
      {"Rpt_MembershipByNumber", Rpt_MembershipByNumber},
      {"Rpt_MemGroupedByType", Rpt_MemGroupedByType},
      {"Rpt_MembersByDateJoined", Rpt_MembersByDateJoined},
  };
  for (const auto& [name, procedure] : reports) {
    SCOPED_TRACE(name);
    test::expectGolden(name, print(procedure));
  }
}

// Street codes 12, 3 and 3 by name: 3 (Brown), 3 (Clark), 12; the members
// without a code are read but not printed or counted.
TEST_F(MemberReportsTest, StreetCodeListMatchesItsGolden) {
  seedFixture();
  defaults().REPORTKEY = "MBR:NameKey";
  test::expectGolden("Rpt_MemLowDetail_ByStreetCode", print(Rpt_MemLowDetail_ByStreetCode));
}

TEST_F(MemberReportsTest, StreetCodeListWithNoCodesPrintsItsHeadingsAndSaysSo) {
  seedFixture();
  defaults().REPORTFILTER = "MBR:STREETCODE = 0";
  const std::string text = print(Rpt_MemLowDetail_ByStreetCode);
  EXPECT_NE(text.find("There are no members with a street code"), std::string::npos) << text;
  EXPECT_EQ(text.find("Adams"), std::string::npos);
  EXPECT_EQ(driver_.question(), nullptr);
}

TEST_F(MemberReportsTest, StreetCodeListOfAnEmptySelectionGivesBothMessages) {
  seedFixture();
  defaults().REPORTFILTER = "MBR:MemberNumber = 4321";
  start(Rpt_MemLowDetail_ByStreetCode);
  expectBox("Nothing to print...", "There are no records to print.", "OK");
  expectBox("Nothing to print because...",
            "There are no Street/Area codes for the member selection.||If not in use this code can be entered under "
            "Update Members |but only if it has been turned on (ticked). ||See the 'Extra fields' tab in 'Program "
            "Defaults'.",
            "OK");
  EXPECT_TRUE(printed.empty());
}

// The month window proposes the current month (March): Brown and the member
// without names joined in March of other years.
TEST_F(MemberReportsTest, JoinedInAMonthMatchesItsGolden) {
  seedFixture();
  GLO.SelectRunKind = SelectRun::NameBadges;  // left over: the window must not print birthdays
  start(Rpt_MembersDateJoinedForSelMonth);
  driver_.window("Win_BirthMonthSelection");
  EXPECT_EQ(GLO.BirthdayMonth, 3);
  ASSERT_TRUE(driver_.press("?Continue"));
  if (driver_.question()) { EXPECT_TRUE(driver_.dialog("Office")); }
  ASSERT_EQ(printed.size(), 1u);
  test::expectGolden("Rpt_MembersDateJoinedForSelMonth", printed[0].text);
  EXPECT_EQ(GLO.BirthdayMonth, 3);
}

TEST_F(MemberReportsTest, NobodyJoinedInTheMonthLeaves13) {
  seedFixture();
  start(Rpt_MembersDateJoinedForSelMonth);
  driver_.window("Win_BirthMonthSelection");
  ASSERT_TRUE(driver_.press("?June"));
  EXPECT_EQ(GLO.BirthdayMonth, 6);
  ASSERT_TRUE(driver_.press("?Continue"));
  expectBox("Nothing to print...", "There are no records to print.", "OK");
  EXPECT_EQ(GLO.BirthdayMonth, 13);
  EXPECT_TRUE(printed.empty());
}

// Run kind 18 keeps the month the monthly run chose; closing the window by
// its frame goes on as Continue does.
TEST_F(MemberReportsTest, RunKind18KeepsTheMonth) {
  seedFixture();
  GLO.SelectRunKind = SelectRun::SubscriptionBalances;
  GLO.BirthdayMonth = 5;
  start(Win_BirthMonthSelection);
  driver_.window("Win_BirthMonthSelection");
  EXPECT_EQ(GLO.BirthdayMonth, 5);
  ASSERT_TRUE(driver_.close());
  EXPECT_FALSE(isOpen("Win_BirthMonthSelection"));
  EXPECT_EQ(driver_.question(), nullptr);  // no birthday report
  EXPECT_EQ(GLO.BirthdayMonth, 5);
}

TEST_F(MemberReportsTest, BirthdayReportsMatchTheirGoldens) {
  seedFixture();
  struct Case {
    const char* golden;
    fiber::Procedure procedure;
    const char* layout;
  } cases[] = {
      {"Rpt_Birthdays_Month", Rpt_Birthdays_Month, "Yes"},
      {"Rpt_Birthdays_Month_days", Rpt_Birthdays_Month, "No"},
      {"Rpt_Birthdays_FullYear", Rpt_Birthdays_FullYear, "Yes"},
      {"Rpt_Birthdays_FullYear_days", Rpt_Birthdays_FullYear, "No"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.golden);
    GLO.BirthdayMonth = 3;
    GLO.SelectRunKind = SelectRun::NameBadges;
    test::expectGolden(c.golden, printBirthdays(c.procedure, c.layout));
  }
}

// The month report puts the month back to the current one and the run kind
// to 0 when it ends; the full year's report sets neither.
TEST_F(MemberReportsTest, BirthdayMonthEndsOnTheCurrentMonth) {
  seedFixture();
  GLO.BirthdayMonth = 8;
  GLO.SelectRunKind = SelectRun::NameBadges;
  start(Rpt_Birthdays_Month);
  ASSERT_TRUE(answer("Yes"));
  expectBox("Nothing to print...", " No Birthdays for August    || Have the members got a D.O.B entered?", "OK");
  EXPECT_EQ(GLO.BirthdayMonth, 3);
  EXPECT_EQ(GLO.SelectRunKind, SelectRun::Labels);
  GLO.BirthdayMonth = 8;
  GLO.SelectRunKind = SelectRun::NameBadges;
  printBirthdays(Rpt_Birthdays_FullYear, "No");
  EXPECT_EQ(GLO.BirthdayMonth, 8);
  EXPECT_EQ(GLO.SelectRunKind, SelectRun::NameBadges);
}

// The birthday item: the window proposes the current month and prints its
// birthdays when it closes.
TEST_F(MemberReportsTest, MonthWindowForTheBirthdayRunPrintsTheMonth) {
  seedFixture();
  GLO.SelectRunKind = SelectRun::NameBadges;
  GLO.BirthdayMonth = 7;
  start(Win_BirthMonthSelection);
  driver_.window("Win_BirthMonthSelection");
  EXPECT_EQ(GLO.BirthdayMonth, 3);
  ASSERT_TRUE(driver_.press("?Continue"));
  ASSERT_TRUE(answer("No"));
  if (driver_.question()) { EXPECT_TRUE(driver_.dialog("Office")); }
  ASSERT_EQ(printed.size(), 1u);
  EXPECT_NE(printed[0].text.find("Day of Month"), std::string::npos) << printed[0].text;
  EXPECT_EQ(GLO.SelectRunKind, SelectRun::Labels);
}

TEST_F(MemberReportsTest, MedAndHighTurnRangesOffForTheirDialog) {
  seedFixture();
  for (fiber::Procedure p : {Rpt_MemMedDetail, Rpt_MemHighDetail, Rpt_MembershipRegister}) {
    GLO.AllowRangeOptions = 1;
    print(p);
    EXPECT_EQ(GLO.AllowRangeOptions, 0);
  }
}

// Members 1000 and 10000 in number order, one an Add Member form has
// primed meanwhile and a saved one whose spare byte 8 holds 1: the numbers
// print whole, the primed member is neither listed nor counted in the
// membership, the saved one both.
TEST_F(MemberReportsTest, FiveDigitNumbersPrintWholeAndAPrimedMemberIsNotCounted) {
  seedFixture(false);
  test::seedMembers({{.id = 1, .number = 1000, .last = "Adams", .first = "Al"},
                     {.id = 2, .number = 10000, .last = "Zed", .first = "Zoe"},
                     {.id = 3, .number = 10001, .active = 0, .primed = true},
                     {.id = 4, .number = 10002, .last = "Spare", .first = "Sam", .spareByte8 = 1}});
  defaults().REPORTKEY = "MBR:MemberKey";
  for (fiber::Procedure p : {Rpt_MemLowDetail, Rpt_MembershipByNumber}) {
    const std::string text = print(p);
    EXPECT_EQ(text.find('#'), std::string::npos) << text;
    EXPECT_NE(text.find(" 10000\n"), std::string::npos) << text;
    EXPECT_NE(text.find(" 1000\n"), std::string::npos) << text;
    EXPECT_EQ(text.find("10001"), std::string::npos) << text;
    EXPECT_NE(text.find(" 10002\n"), std::string::npos) << text;
  }
  EXPECT_NE(printed.jobs().front().text.find("3 members listed from a total membership of 3"), std::string::npos)
      << printed.jobs().front().text;
}

TEST_F(MemberReportsTest, NoMembersNothingToPrint) {
  seedFixture(false);
  for (fiber::Procedure p : {Rpt_MembershipRegister, Rpt_MembershipByNumber}) {
    start(p);
    expectBox("Nothing to print...", "There are no records to print.", "OK");
    EXPECT_TRUE(printed.empty());
  }
}

// A filter that cannot be set ends the run with warning 36 and nothing
// printed: the list never goes out unfiltered as if it were the selection.
TEST_F(MemberReportsTest, FilterThatCannotBeSetPrintsNothing) {
  seedFixture();
  defaults().REPORTFILTER = "MBR:NoSuchField = 1";
  start(Rpt_MemLowDetail);
  ASSERT_NE(driver_.question(), nullptr);
  EXPECT_EQ(driver_.question()->caption, "View Open Error");
  EXPECT_EQ(driver_.question()->text,
            "Error: (Invalid Filter Expression (801)) attempting to open the current VIEW. Filter and Range Limits "
            "ignored.");
  ASSERT_TRUE(driver_.answer("OK"));
  EXPECT_TRUE(printed.empty());
}

TEST_F(MemberReportsTest, SingleRecordReadsTheLoadedMemberAgain) {
  seedFixture();
  std::string text;
  run([&] {
    fiber::Thread& t = fiber::currentThread();
    auto& MBR = use<Members2>(t);
    db::File<Members2>& f = MBR;
    ASSERT_EQ(db::open(f), 0);
    db::clear(MBR);
    MBR.MemberNumber = 3;
    ASSERT_EQ(db::get(f, Members2::MEMBERNUMBERKEY), 0);
    MBR.Notes = "changed in the buffer only";
    Rpt_MemSingleRecord(t);
    EXPECT_EQ(MBR.MemberNumber, 3);
    db::close(f);
  });
  if (driver_.question()) { EXPECT_TRUE(driver_.dialog("Office")); }
  ASSERT_EQ(printed.size(), 1u);
  test::expectGolden("Rpt_MemSingleRecord", printed[0].text);
}

// A member with every field the page shows filled in, each with a text of
// its own: the page prints each of them (a field the report does not read
// would print blank).
TEST_F(MemberReportsTest, SingleRecordPrintsEveryFieldOfTheMember) {
  seedFixture(false);
  {
    db::File<Members2> MBR;
    ASSERT_EQ(db::open(MBR), 0);
    db::clear(MBR);
    MBR.MemberID = 8;
    MBR.MemberNumber = 4321;
    MBR.LastName = "Lastname";
    MBR.FirstName = "Firstname";
    MBR.SALUTATION = "Dr";
    MBR.ADDRESS = "Street line";
    MBR.ADDRESS2 = "Second line";
    MBR.CITY = "Townsville";
    MBR.STATECODE = "QLD";
    MBR.ZIPCODE = "4810";
    MBR.OCCUPATION = "Occupied";
    MBR.MemberType = "Typed";
    MBR.Cat[4] = MBR.Cat[10] = 1;
    MBR.EmailAddress = "mail@example.nz";
    MBR.DateJoin = base::makeDate(7, 9, 2021);
    MBR.SpareStrg3 = "Memo text";
    MBR.Active = 1;
    MBR.Notes = "First notes";
    MBR.HONOURSAWARDS = "Second notes";
    ASSERT_EQ(db::add(MBR), 0);
  }
  run([&] {
    fiber::Thread& t = fiber::currentThread();
    auto& MBR = use<Members2>(t);
    db::clear(MBR);
    MBR.MemberNumber = 4321;
    Rpt_MemSingleRecord(t);
  });
  if (driver_.question()) { EXPECT_TRUE(driver_.dialog("Office")); }
  ASSERT_EQ(printed.size(), 1u);
  const std::string& text = printed[0].text;
  const std::pair<const char*, std::string> shown[] = {
      {"name", "Lastname, Firstname  Dr"},
      {"address", "Street line"},
      {"second address line", "Second line"},
      {"town, state and postcode", "Townsville, QLD 4810"},
      {"occupation", "Occupied"},
      {"type", "Typed"},
      {"number", "4321"},
      {"categories", "----5----- 11-"},
      {"e-mail", "mail@example.nz"},
      {"joined", "09/07/2021"},
      {"memo", "Memo text"},
      {"status", "Active"},
      {"status box", "[X]"},
      {"notes", "First notes"},
      {"second notes", "Second notes"},
  };
  for (const auto& [field, value] : shown) EXPECT_NE(text.find(" " + value), std::string::npos) << field << "\n" << text;
}

TEST_F(MemberReportsTest, SingleRecordOfAMemberGoneIsSilent) {
  seedFixture();
  run([&] {
    fiber::Thread& t = fiber::currentThread();
    auto& MBR = use<Members2>(t);
    db::clear(MBR);
    MBR.MemberNumber = 4321;
    Rpt_MemSingleRecord(t);
    EXPECT_EQ(t.CallResponse, RequestCancelled);
  });
  EXPECT_EQ(driver_.question(), nullptr);
  EXPECT_TRUE(printed.empty());
}

}  // namespace
}  // namespace qv
