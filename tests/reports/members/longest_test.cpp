// Every member report over the longest data the member, phone and type
// fields hold: the printed reports' fit check (support/layoutcheck.h) finds
// no text that runs out of its box or into another.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <initializer_list>
#include <string>

#include "common/globals.h"
#include "data/control.h"
#include "data/lookups.h"
#include "data/members.h"
#include "data/use.h"
#include "reports/members/integritychecks.h"
#include "reports/members/listings.h"
#include "reports/members/memberreports.h"
#include "runtime/db/file.h"
#include "runtime/fiber/scheduler.h"
#include "runtime/fiber/thread.h"
#include "support/printed.h"
#include "support/widest.h"

namespace qv {
namespace {

// Runs the member reports over two records filled to their widest and checks the layout of what is
// printed. The test seeds the files first, then sends each report through print(), which starts
// it, answers its questions and checks that exactly one job came out. The last two reports are
// driven by hand, one because a window opens before printing, the other because it needs a member
// loaded first. Layout faults collect across all the jobs and are examined once, at the end.
class MemberReportsLongestTest : public test::ReportFolderTest {
 protected:
  void SetUp() override {
    ReportFolderTest::SetUp();
    registerMemberListings();
    // W is among the widest letters in proportional type, so a run of them takes more room than
    // ordinary text of the same length.
    GLO.ClubName = std::string(60, 'W');
    GLO.REPORTSORTMSG2 = "Member name";
    GLO.REPORTSORTMSG1 = "All members";
    GLO.GetForReportFilter = std::string(20, 'W');
    defaults().REPORTKEY = "MBR:NameKey";
    defaults().REPORTFILTER = "";
    defaults().HANDICAPONOFF = 1;
    defaults().SALUTATIONONOFF = 1;
  }

  // Two members with every text at its width, in every category, with the
  // widest numbers; the second has no dates, no address line two and no
  // type record, so the integrity check finds something to say of him.
  void seedWidest() {
    db::File<Members2> MBR;
    db::File<MPhones> MPH;
    db::File<MTypes> TYP;
    for (auto* f : std::initializer_list<db::FileHandle*>{&MBR, &MPH, &TYP}) {
      ASSERT_EQ(db::create(*f), 0);
      ASSERT_EQ(db::open(*f), 0);
    }
    db::clear(TYP);
    test::fillWidest(TYP);
    ASSERT_EQ(db::add(TYP), 0) << db::lastError().text;
    for (int n : {9998, 9999}) {
      // Clearing first keeps values of the previous pass out of this record; the fixed values
      // below come after fillWidest so that it cannot overwrite them.
      db::clear(MBR);
      test::fillWidest(MBR, n == 9998);
      MBR.MemberID = n;
      MBR.MemberNumber = n;
      MBR.Active = 1;
      MBR.Cat.fill(1);
      MBR.EXCLUFROMLETTERS = MBR.EXCLUFROMMAILINGLABELS = 1;
      MBR.STREETCODE = 99999;
      MBR.HandicapNumber = -9999;
      MBR.HandicapDate = base::makeDate(12, 28, 2026);
      MBR.DateJoin = base::makeDate(3, 28, 2000);
      MBR.DOB = base::makeDate(3, 28, 1928);
      MBR.DAYOFBIRTH = 28;
      MBR.SpareDate1 = base::makeDate(3, 1, 2027);
      if (n == 9999) {
        MBR.MemberType = std::string(14, 'W');
        MBR.ADDRESS2 = "";
        // A zero date stands for no date, so only member 9998 has a joining date for the month
        // selection to find.
        MBR.DateJoin = MBR.HandicapDate = 0;
      }
      ASSERT_EQ(db::add(MBR), 0) << db::lastError().text;
      for (int i = 0; i < 3; ++i) {
        db::clear(MPH);
        test::fillWidest(MPH);
        // Both numbers carry n, tying all three phone records to the member just added.
        MPH.MemberID = MPH.MEMBERNUMBER = n;
        ASSERT_EQ(db::add(MPH), 0) << db::lastError().text;
      }
    }
  }

  // Runs a report, answering its questions in turn, then the printer
  // dialog.
  void print(fiber::Procedure procedure, std::initializer_list<const char*> answers = {}) {
    const std::size_t before = printed.size();
    run([procedure] { procedure(fiber::currentThread()); });
    for (const char* a : answers) EXPECT_TRUE(answer(a)) << a;
    // The dialog is answered only if one is open; the job count below still catches a report that
    // printed nothing.
    if (driver_.question()) { EXPECT_TRUE(driver_.dialog("Office")); }
    EXPECT_EQ(printed.size(), before + 1);
  }
};

TEST_F(MemberReportsLongestTest, EveryReportFitsTheLongestData) {
  printed.keepFaults();
  seedWidest();
  for (fiber::Procedure p :
       {Rpt_MemLowDetail, Rpt_MemMedDetail, Rpt_MemHighDetail, Rpt_MembershipRegister, Rpt_MembershipByNumber,
        Rpt_MemGroupedByType, Rpt_MembersByDateJoined, Rpt_MemLowDetail_ByStreetCode, Rpt_MT_All_MembersPerType,
        Rpt_WithALTERNATIVEaddress, Rpt_MemberNotes, Rpt_IntegrityNoPhone})
    print(p);
  print(Rpt_MemoList, {"No"});
  for (fiber::Procedure p : {Rpt_PhoneBookSelSort, Rpt_EmailSelSort, Rpt_PhoneListSingleLine}) print(p, {"Yes"});
  print(Rpt_PhoneBookSelSort, {"No"});
  print(Rpt_PhoneBookStreetCode, {"ALL"});
  for (const char* layout : {"Yes", "No"})
    for (fiber::Procedure p : {Rpt_Birthdays_Month, Rpt_Birthdays_FullYear}) {
      // Set anew before each run because a month report may change it; both members are born on 28
      // March, so month 3 selects them.
      GLO.BirthdayMonth = 3;
      print(p, {layout});
    }
  // Going through the table of checks switches on every one it lists, without naming them here.
  for (const auto& c : memberreports::integrityChecks()) GLO.*c.flag = 1;
  print(Rpt_IntegrityCheck);

  run([] { Rpt_MembersDateJoinedForSelMonth(fiber::currentThread()); });
  driver_.window("Win_BirthMonthSelection");
  ASSERT_TRUE(driver_.press("?Continue"));
  if (driver_.question()) { EXPECT_TRUE(driver_.dialog("Office")); }
  run([] {
    fiber::Thread& t = fiber::currentThread();
    auto& MBR = use<Members2>(t);
    db::File<Members2>& f = MBR;
    ASSERT_EQ(db::open(f), 0);
    // The key field must be set before the get, which looks the record up by it and loads it into
    // this thread's buffer for the report.
    MBR.MemberNumber = 9998;
    ASSERT_EQ(db::get(f, Members2::MEMBERNUMBERKEY), 0);
    Rpt_MemSingleRecord(t);
    db::close(f);
  });
  if (driver_.question()) { EXPECT_TRUE(driver_.dialog("Office")); }
  // 12 plain reports, 1 memo list, 5 phone and e-mail lists, 4 birthday runs, the integrity check,
  // the joining month and the single record make 25.
  EXPECT_EQ(printed.size(), 25u);
  EXPECT_THAT(printed.faults(), testing::IsEmpty());
}

}  // namespace
}  // namespace qv
