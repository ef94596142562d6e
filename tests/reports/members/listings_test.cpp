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
    test::seedPhones({});
    test::seedMembers({
        {.id = 1, .number = 7, .last = "Adams", .first = "John", .middle = "J", .salutation = "Mr",
         .address = "1 High St", .address2 = "Flat 2", .city = "Bayview", .type = "Full",
         .alt = "Mr & Mrs J Adams", .memo = "Pays by card", .remind = base::makeDate(3, 1, 2025),
         .notes = "Short note.", .honours = "Life member 2010"},
        {.id = 2, .number = 12, .last = "Brown", .first = "Mary", .address = "9 Quay", .city = "Ashby",
         .type = "full", .active = 0, .memo = "   ", .remind = base::makeDate(6, 1, 2025), .notes = "   "},
        {.id = 3, .number = 3, .last = "Clark", .first = "Sam", .address = "5 Rd", .city = "Eastbourne",
         .type = "Junior", .active = 0, .alt = "The Clarks", .memo = "Call back", .honours = "Bowls champion"},
        {.id = 4, .number = 20, .last = "Dean", .first = "Ann", .type = "Full", .active = 0},
        {.id = 5, .number = 21, .last = "Eve", .first = "Lee", .type = "Ghost"},
    });
  }

  // Runs a report, answering its questions with `answers` in turn, then
  // takes the printer dialog's default printer.
  std::string print(fiber::Procedure procedure, std::initializer_list<const char*> answers = {}) {
    const std::size_t before = printed.size();
    run([procedure] { procedure(fiber::currentThread()); });
    for (const char* a : answers) EXPECT_TRUE(answer(a)) << a;
    if (driver_.question()) EXPECT_TRUE(driver_.dialog("Office"));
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
