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
  // handicap; Brown: no second address line, no state, initials or title,
  // an e-mail of blanks, odd flag values; Clark: no categories, inactive,
  // a negative handicap, long notes; a member numbered 0 and one with blank
  // names.
  void seedFixture(bool withMembers = true) {
    db::File<Members2> MBR;
    db::File<MPhones> MPH;
    ASSERT_EQ(db::create(MBR), 0);
    ASSERT_EQ(db::create(MPH), 0);
    if (!withMembers) return;
    ASSERT_EQ(db::open(MBR), 0);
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
    });
    add(3, 3, "Clark", "Sam", [&] {
      MBR.Active = 0;
      MBR.MemberType = "Junior";
      MBR.DateJoin = 0;
      MBR.HandicapNumber = -4;
      MBR.Notes = std::string(
          "Founding member of the greens committee, who has served as captain, treasurer and selector "
          "for many seasons and still rolls up on Saturdays.");
    });
    add(4, 0, "Dean", "Ann", [&] { MBR.DateJoin = base::makeDate(2, 29, 2020); });
    add(5, 9, "", "", [] {});
  }

  void start(fiber::Procedure procedure) {
    run([procedure] { procedure(fiber::currentThread()); });
  }

  // Runs a report, takes the printer dialog's default printer.
  std::string print(fiber::Procedure procedure) {
    const std::size_t before = printed.size();
    start(procedure);
    if (driver_.question()) EXPECT_TRUE(driver_.dialog("Office"));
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

TEST_F(MemberReportsTest, MedAndHighTurnRangesOffForTheirDialog) {
  seedFixture();
  for (fiber::Procedure p : {Rpt_MemMedDetail, Rpt_MemHighDetail, Rpt_MembershipRegister}) {
    GLO.AllowRangeOptions = 1;
    print(p);
    EXPECT_EQ(GLO.AllowRangeOptions, 0);
  }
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
  if (driver_.question()) EXPECT_TRUE(driver_.dialog("Office"));
  ASSERT_EQ(printed.size(), 1u);
  test::expectGolden("Rpt_MemSingleRecord", printed[0].text);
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
