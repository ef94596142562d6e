// The counts per member type and the memo, alternative-address and notes
// listings on one fixture with the edge cases of their rules, against
// golden files; the filters the memo list's question builds; counts made
// while another holder has the member file open.
#include <gtest/gtest.h>

#include <string>

#include "common/globals.h"
#include "common/reportrun.h"
#include "data/control.h"
#include "data/members.h"
#include "data/use.h"
#include "reports/members/listings.h"
#include "runtime/db/errors.h"
#include "runtime/db/file.h"
#include "runtime/fiber/scheduler.h"
#include "support/golden.h"
#include "support/printed.h"
#include "support/records.h"

namespace qv {
namespace {

class MemberListingsTest : public test::ReportFolderTest {
 protected:
  void SetUp() override {
    ReportFolderTest::SetUp();
    GLO.REPORTSORTMSG2 = "Member name";
    GLO.REPORTSORTMSG1 = "All members";
    defaults().REPORTKEY = "MBR:NameKey";
    defaults().REPORTFILTER = "";
  }

  // Adams: a memo, a reminder, an alternative name, notes and honours;
  // Brown: type "full" in small letters, a memo of blanks, a reminder, notes
  // of blanks; Clark: a memo, an alternative name without a second address
  // line, honours only; Dean: inactive, nothing of her own; Eve: a type with
  // no member type record.
  void seedFixture(bool withTypes = true) {
    if (withTypes)
      test::seedTypes({{.type = "Full", .fee = "150"},
                       {.type = "Junior", .fee = "20.5"},
                       {.type = "Social", .fee = "-5"},
                       {.type = "Veteran", .fee = "0"}});
    else
      test::seedTypes({});
    // Adams: three kinds, an extension, a later Home replacing the first;
    // Brown: a number of blanks only; Dean: a kind in small letters and one
    // record filed under Adams's number.
    test::seedPhones({{.memberId = 1, .memberNumber = 7, .description = "Home", .number = "111"},
                      {.memberId = 1, .memberNumber = 7, .description = "Work", .number = "222", .extension = "12"},
                      {.memberId = 1, .memberNumber = 7, .description = "Mobile", .number = "0211234567890123"},
                      {.memberId = 2, .memberNumber = 12, .description = "Home", .number = "   "},
                      {.memberId = 4, .memberNumber = 20, .description = "home", .number = "444"},
                      {.memberId = 4, .memberNumber = 7, .description = "Home", .number = "555"}});
    test::seedMembers({
        {.id = 1, .number = 7, .last = "Adams", .first = "John", .middle = "J", .salutation = "Mr",
         .address = "1 High St", .address2 = "Flat 2", .city = "Bayview", .type = "Full",
         .alt = "Mr & Mrs J Adams", .memo = "Pays by card", .remind = base::makeDate(3, 1, 2025),
         .notes = "Short note.", .honours = "Life member 2010", .streetCode = 10},
        {.id = 2, .number = 12, .last = "Brown", .first = "Mary", .address = "9 Quay", .city = "Ashby",
         .email = "mary@example.nz", .type = "full", .active = 0, .memo = "   ", .remind = base::makeDate(6, 1, 2025),
         .notes = "   ", .streetCode = 5},
        {.id = 3, .number = 3, .last = "Clark", .first = "Sam", .address = "5 Rd", .city = "Eastbourne",
         .type = "Junior", .active = 0, .alt = "The Clarks", .memo = "Call back", .honours = "Bowls champion"},
        {.id = 4, .number = 20, .last = "Dean", .first = "Ann", .salutation = "Ms", .address = "2 Hill Rd",
         .address2 = "RD 1", .city = "Hope", .zip = "7020", .type = "Full", .active = 0, .cats = {2, 11},
         .streetCode = 10},
        {.id = 5, .number = 21, .last = "Eve", .first = "Lee", .type = "Ghost"},
    });
  }

  // Runs a report, answering its questions with `answers` in turn, then
  // takes the printer dialog's default printer.
  std::string print(fiber::Procedure procedure, std::initializer_list<const char*> answers = {}) {
    const std::size_t before = printed.size();
    run([procedure] { procedure(fiber::currentThread()); });
    for (const char* a : answers) EXPECT_TRUE(answer(a)) << a;
    if (driver_.question()) { EXPECT_TRUE(driver_.dialog("Office")); }
    return printed.size() > before ? printed.jobs().back().text : std::string();
  }
};

TEST_F(MemberListingsTest, EachReportMatchesItsGolden) {
  seedFixture();
  test::expectGolden("Rpt_MT_All_MembersPerType", print(Rpt_MT_All_MembersPerType));
  test::expectGolden("Rpt_MT_Active_MembersPerType", print(Rpt_MT_Active_MembersPerType));
  test::expectGolden("Rpt_MT_Inactive_MembersPerType", print(Rpt_MT_Inactive_MembersPerType));
  test::expectGolden("Rpt_WithALTERNATIVEaddress", print(Rpt_WithALTERNATIVEaddress));
  test::expectGolden("Rpt_MemberNotes", print(Rpt_MemberNotes));
  test::expectGolden("Rpt_MemoList_No", print(Rpt_MemoList, {"No"}));
  defaults().REPORTFILTER = "";
  test::expectGolden("Rpt_MemoList_Yes", print(Rpt_MemoList, {"Yes", "OK"}));
  EXPECT_EQ(GLO.REPORTSORTMSG1.str(), "+ All with a Reminder Date.");
}

TEST_F(MemberListingsTest, PhoneListingsMatchTheirGoldens) {
  seedFixture();
  defaults().SALUTATIONONOFF = 1;
  test::expectGolden("Rpt_PhoneBookSelSort_Yes", print(Rpt_PhoneBookSelSort, {"Yes"}));
  EXPECT_EQ(GLO.SelectRunKind, SelectRun::PhoneList);
  EXPECT_EQ(GLO.ShowOverrideOptions, 0);
  test::expectGolden("Rpt_PhoneBookSelSort_No", print(Rpt_PhoneBookSelSort, {"No"}));
  EXPECT_EQ(defaults().REPORTFILTER.str(), "CLIP(MPH:PhoneNumber)>' '");
  defaults().REPORTFILTER = "";
  test::expectGolden("Rpt_EmailSelSort_Yes", print(Rpt_EmailSelSort, {"Yes"}));
  EXPECT_EQ(GLO.SelectRunKind, SelectRun::EmailList);
  test::expectGolden("Rpt_PhoneBookStreetCode_All", print(Rpt_PhoneBookStreetCode, {"ALL"}));
  defaults().SALUTATIONONOFF = 0;
  test::expectGolden("Rpt_PhoneListSingleLine_Yes", print(Rpt_PhoneListSingleLine, {"Yes"}));
}

TEST_F(MemberListingsTest, PhoneListingsAnswers) {
  seedFixture();
  // No to the e-mail question: only members with an address, the filter kept.
  std::string text = print(Rpt_EmailSelSort, {"No"});
  EXPECT_EQ(defaults().REPORTFILTER.str(), "CLIP(MBR:EmailAddress)>' '");
  EXPECT_NE(text.find("mary@example.nz"), std::string::npos);
  EXPECT_EQ(text.find("Adams"), std::string::npos);
  // The selection ignoring alternative names prints the composed name.
  defaults().REPORTFILTER = "";
  GLO.FORCEIGNOREALTNAME = 1;
  text = print(Rpt_PhoneBookSelSort, {"Yes"});
  EXPECT_NE(text.find("J. Adams, 1 High St, Flat 2, Bayview"), std::string::npos);
  // The street-code list by type: only members of that type with a number.
  GLO.GetForReportFilter = "Social";
  EXPECT_EQ(print(Rpt_PhoneBookStreetCode, {"Type"}), "");
  GLO.GetForReportFilter = "Full";
  text = print(Rpt_PhoneBookStreetCode, {"Type"});
  EXPECT_NE(text.find("Mr & Mrs J Adams"), std::string::npos);
  EXPECT_NE(text.find("Dean"), std::string::npos);
  // The box closed: every member with a street code, with or without phones.
  text = print(Rpt_PhoneBookStreetCode, {""});
  EXPECT_NE(text.find("Brown"), std::string::npos);
  // No to the single line's question: the addresses stay in the file.
  text = print(Rpt_PhoneListSingleLine, {"No"});
  EXPECT_EQ(text.find("mary@example.nz"), std::string::npos);
}

// A phone file that cannot be read stops the list with warning 35 instead
// of printing every member without phones.
TEST_F(MemberListingsTest, UnreadablePhonesStopTheSingleLineList) {
  seedFixture();
  db::failNext(db::FaultOp::Read, 90, "MPhones");
  run([] { Rpt_PhoneListSingleLine(fiber::currentThread()); });
  ASSERT_TRUE(answer("Yes"));
  ASSERT_TRUE(box().has_value());
  EXPECT_NE(box()->text.find("MPhones"), std::string::npos) << box()->text;
  answer("OK");
  EXPECT_EQ(box(), std::nullopt);
  EXPECT_TRUE(printed.empty());
  db::clearFaults();
}

// A failed read of the block listings' views shows warning 35 naming the
// file the listing reads (the phones for the phone book, joined to the
// members) and ends the run with what was read before it: nothing at the
// first read, the first member's block at the second.
TEST_F(MemberListingsTest, ReadErrorsEndTheBlockListings) {
  seedFixture();
  struct Case {
    fiber::Procedure report;
    const char* file;
    int after;
  } cases[] = {{Rpt_PhoneBookSelSort, "MPhones", 0},
               {Rpt_PhoneBookSelSort, "MPhones", 1},
               {Rpt_EmailSelSort, "Members2", 0},
               {Rpt_EmailSelSort, "Members2", 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.file) + " after " + std::to_string(c.after));
    defaults().REPORTFILTER = "";
    printed.clear();
    db::failNext(db::FaultOp::Read, 90, c.file, c.after);
    run([p = c.report] { p(fiber::currentThread()); });
    ASSERT_TRUE(answer("Yes"));
    ASSERT_TRUE(box().has_value());
    EXPECT_EQ(box()->caption, "Record Retrieval Error");
    EXPECT_NE(box()->text.find(std::string(" from the ") + c.file + " file."), std::string::npos) << box()->text;
    ASSERT_TRUE(answer("OK"));
    if (c.after == 0) {
      expectBox("Nothing to print...", "There are no records for the current member selection to print.", "OK");
      EXPECT_TRUE(printed.empty());
      continue;
    }
    ASSERT_TRUE(driver_.dialog("Office"));
    ASSERT_EQ(printed.size(), 1u);
    EXPECT_NE(printed[0].text.find("Adams"), std::string::npos);
    EXPECT_EQ(printed[0].text.find("Brown"), std::string::npos);
  }
  db::clearFaults();
}

// The question's condition is joined to the shared filter, which keeps it;
// AND before OR lets every member with a reminder in whatever the choice.
TEST_F(MemberListingsTest, MemoListExtendsTheSharedFilter) {
  seedFixture();
  struct Case {
    const char *key, *filter, *answer, *expected;
  } cases[] = {
      {"MBR:NameKey", "", "No", "CLIP(MBR:SpareStrg3)>' '"},
      {"MBR:NameKey", "MBR:Active = 1   ", "No", "MBR:Active = 1 AND CLIP(MBR:SpareStrg3)>' '"},
      {"MBR:NameKey", "", "Yes", "CLIP(MBR:SpareStrg3)>' ' OR MBR:SpareDate1>0"},
      {"MBR:CatKey3", "MBR:Active = 1", "Yes", "MBR:Cat3=1 AND CLIP(MBR:SpareStrg3)>' ' OR MBR:SpareDate1>0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.expected);
    defaults().REPORTKEY = c.key;
    defaults().REPORTFILTER = c.filter;
    if (std::string(c.answer) == "Yes")
      print(Rpt_MemoList, {"Yes", "OK"});
    else print(Rpt_MemoList, {"No"});
    EXPECT_EQ(defaults().REPORTFILTER.str(), c.expected);
  }
}

// "Active Members Only" with reminders: the active members with a memo and
// every member with a reminder, active or not (Brown is inactive here).
TEST_F(MemberListingsTest, MemoListRemindersOverrideTheStatus) {
  seedFixture();
  defaults().REPORTFILTER = "MBR:Active = 1";
  std::string text = print(Rpt_MemoList, {"Yes", "OK"});
  EXPECT_NE(text.find("Adams"), std::string::npos);
  EXPECT_NE(text.find("Brown"), std::string::npos);
  EXPECT_EQ(text.find("Clark"), std::string::npos);
}

TEST_F(MemberListingsTest, NothingToPrint) {
  seedFixture(false);
  run([] { Rpt_MT_All_MembersPerType(fiber::currentThread()); });
  expectBox("Nothing to print...", "There are no types defined.||To insert see 'Maintenance' then 'Member Types'.",
            "OK");
  defaults().REPORTFILTER = "MBR:MemberNumber = 20";
  for (fiber::Procedure p : {Rpt_WithALTERNATIVEaddress, Rpt_MemberNotes}) {
    run([p] { p(fiber::currentThread()); });
    expectBox("Nothing to print...", "There are no records to print.", "OK");
  }
  EXPECT_TRUE(printed.empty());
}

// Another holder with the member file open for writing (the member browse)
// does not turn the counts into zeros.
TEST_F(MemberListingsTest, CountsAreTrueWhileTheMemberFileIsOpenElsewhere) {
  seedFixture();
  db::File<Members2> other;
  ASSERT_EQ(db::open(other), 0);
  std::string text = print(Rpt_MT_All_MembersPerType);
  db::close(other);
  EXPECT_EQ(text, print(Rpt_MT_All_MembersPerType));
  EXPECT_NE(text.find("Grand Total:"), std::string::npos);
}

}  // namespace
}  // namespace qv
