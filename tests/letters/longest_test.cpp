// The mailing list, the application form, the label types list, the CSV
// description pages, the letter runs and the letter to one member over
// the longest data
// their fields hold: the printed reports' fit check
// (support/layoutcheck.h) finds no text that runs out of its box or into
// another.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <initializer_list>
#include <string>

#include "common/callargument.h"
#include "common/codes.h"
#include "common/runselection.h"
#include "data/club.h"
#include "data/csvfiles.h"
#include "runtime/db/csvfile.h"
#include "data/members.h"
#include "data/receipts.h"
#include "letters/csvexports.h"
#include "letters/letterlists.h"
#include "letters/letterruns.h"
#include "letters/templates.h"
#include "letters_fixture.h"
#include "support/widest.h"

namespace qv::letterstest {
namespace {

class LetterReportsLongestTest : public LetterReportsTest {
 protected:
  void SetUp() override {
    LetterReportsTest::SetUp();
    registerLetterLists();
    registerLetterRuns();
    registerCsvExports();
    GLO.ClubName = std::string(60, 'W');
    GLO.REPORTSORTMSG1 = "Active Members Only";
    GLO.REPORTSORTMSG2 = "Member Name.";
  }
  void TearDown() override {
    for (const char* p : {"Rpt_MailingList", "Rpt_ApplicationForm", "Win_SelectNSort", "Win_SelectPagesToPrint",
                          "Rpt_LettersNormal", "Rpt_LettersNormalWindowEnv", "Rpt_LettersACFormat",
                          "Rpt_LettersACFormatWindowEnv", "Rpt_LettersACFormatSINGLE", "Win_LetterSender",
                          "ProcessCreateMembersCSV", "ProcessSubReceiptsCSV", "WIN_CSVselectFields",
                          "Win_ViewCSVFile", "RPT_CSV_ExportID", "RPT_CSV_MailMergeID", "RPT_CSV_SubReceiptsCSV"})
      fiber::unregisterProcedure(p);
    LetterReportsTest::TearDown();
  }

  // Two members, a template, the club and two label layouts with every
  // text at its width (the second layout's sizes below zero), a record of
  // each CSV file likewise.
  void seedWidest() {
    db::File<Members2> MBR;
    db::File<Letters> LTR;
    db::File<Labels> LAB;
    db::File<ClubData> CLB;
    db::CsvFile<EXP> EXP_;
    db::CsvFile<MER> M;
    db::File<SubsRC> REC;
    for (auto* f : std::initializer_list<db::FileHandle*>{&MBR, &LTR, &LAB, &CLB, &REC}) {
      ASSERT_EQ(db::create(*f), 0);
      ASSERT_EQ(db::open(*f), 0);
    }
    for (int n : {9998, 9999}) {
      db::clear(MBR);
      test::fillWidest(MBR);
      MBR.MemberID = MBR.MemberNumber = n;
      MBR.Active = 1;
      MBR.EXCLUFROMLETTERS = MBR.EXCLUFROMMAILINGLABELS = 1;
      MBR.DateJoin = base::makeDate(9, 28, 2000);
      if (n == 9999) MBR.AltAddressName = "";  // the name line made of the name's parts
      ASSERT_EQ(db::add(MBR), 0) << db::lastError().text;
      db::clear(LAB);
      test::fillWidest(LAB, n == 9999);
      LAB.LabelType = std::string(59, 'W') + (n == 9999 ? "Y" : "X");
      LAB.FONTSIZE = 255;
      ASSERT_EQ(db::add(LAB), 0) << db::lastError().text;
    }
    for (db::CsvFileHandle* f : {static_cast<db::CsvFileHandle*>(&EXP_), static_cast<db::CsvFileHandle*>(&M)}) {
      ASSERT_EQ(db::create(*f), 0);
      ASSERT_EQ(db::open(*f), 0);
    }
    db::clear(LTR);
    test::fillWidest(LTR);
    LTR.LetterBody = "<p>Your subscription is now due.</p>";
    ASSERT_EQ(db::add(LTR), 0) << db::lastError().text;
    db::clear(CLB);
    test::fillWidest(CLB);
    ASSERT_EQ(db::add(CLB), 0) << db::lastError().text;
    test::fillWidest(EXP_.buffer());
    ASSERT_EQ(db::add(EXP_), 0);
    ASSERT_EQ(db::close(EXP_), 0);
    test::fillWidest(M.buffer());
    M.MEMBERNUMBER = "9999";  // the header record, numbered 0, is no example
    ASSERT_EQ(db::add(M), 0);
    ASSERT_EQ(db::close(M), 0);
    db::clear(REC);
    test::fillWidest(REC, true);
    REC.ReceiptNumber = REC.MemberNumber = 9999;
    REC.DatePaid = base::makeDate(12, 28, 2026);
    REC.TimePaid = base::makeTime(23, 59);
    ASSERT_EQ(db::add(REC), 0) << db::lastError().text;
  }

  void printerDialog() {
    if (driver_.question()) {
      EXPECT_TRUE(driver_.dialog("Office"));
    }
  }
};

TEST_F(LetterReportsLongestTest, EveryReportFitsTheLongestData) {
  printed.keepFaults();
  run([this] { seedWidest(); });
  defaults().REPORTKEY = "MBR:NameKey";

  // The mailing list as a letter run calls it, its template in hand.
  driver_.start(
      [](fiber::Thread& t) {
        auto& LTR = use<Letters>(t);
        FileUses uses(LTR);
        db::set(LTR, Letters::LETTERTYPEKEY);
        ASSERT_EQ(db::next(LTR), 0);
        RunSelectionHold hold(t);
        CallWithArgument("Rpt_MailingList", t, 0);
      },
      "Rpt_LettersNormal");
  printerDialog();

  GLO.PrintFromPage = GLO.PrintToPage = 1;
  fiber::registerProcedure("Win_SelectPagesToPrint", [](fiber::Thread&) {
    GLO.PrintFromPage = GLO.PrintToPage = 1;
  });
  driver_.start("Rpt_ApplicationForm");
  if (driver_.find("PreviewReport")) {
    driver_.window("PreviewReport");
    driver_.press("?PrintButton");
  }

  driver_.start("Rpt_LabelTypes");
  printerDialog();

  for (const char* page : {"RPT_CSV_ExportID", "RPT_CSV_MailMergeID", "RPT_CSV_SubReceiptsCSV"}) {
    GLO.SAVEDCSVFILEPATH = "/" + std::string(254, 'W');
    GLO.COUNT = 999999;
    GLO.FORMATNAME = GLO.ADDRESSCSV = GLO.MEMBERNUMBERCSV = 1;
    run([page] { fiber::call(page, fiber::currentThread()); });
    printerDialog();
  }

  // The four letter runs, greeted in full, over a Select & Sort that
  // includes the members excluded from letters; the window envelopes'
  // return line as long as it is kept.
  fiber::registerProcedure("Win_SelectNSort", [](fiber::Thread& t) {
    GLO.FORCEIGNOREEXCLUFROMLETTERS = 1;
    t.CallResponse = RequestCompleted;
  });
  for (const char* procedure : {"Rpt_LettersNormal", "Rpt_LettersNormalWindowEnv", "Rpt_LettersACFormat",
                                "Rpt_LettersACFormatWindowEnv"}) {
    SCOPED_TRACE(procedure);
    GLO.SelectRunKind = SelectRun::Letters;
    GLO.RunFlag = 1;
    driver_.start(procedure);
    if (driver_.find("Win_LetterSender")) {
      driver_.window("Win_LetterSender");
      driver_.set("?LOC:LETTERSENDER", std::string(52, 'W'));  // the field's whole width
      driver_.press("?Continue");
      if (auto b = box(); b && b->caption == "Please confirm return address...") answer("&Yes");
    }
    ASSERT_TRUE(isOpen("BrowseLetters"));
    driver_.window("BrowseLetters");
    driver_.press("?PRTLETTERBUT");
    EXPECT_TRUE(answer("&1"));
    EXPECT_TRUE(answer("&No"));  // no mailing list
    EXPECT_TRUE(answer("&No"));  // no labels
  }
  GLO.FORCEIGNOREEXCLUFROMLETTERS = 0;

  // The letter to one member, greeted in full, as the member browse
  // starts it.
  GLO.RunFlag = 1;
  driver_.start(
      [](fiber::Thread& t) {
        auto& MBR = use<Members2>(t);
        FileUses uses(MBR);
        MBR.MemberNumber = 9998;
        ASSERT_EQ(db::get(MBR, Members2::MEMBERNUMBERKEY), 0);
        fiber::call("Rpt_LettersACFormatSINGLE", t);
      },
      "BrowseMembers");
  ASSERT_TRUE(isOpen("BrowseLetters"));
  driver_.window("BrowseLetters");
  driver_.press("?PRTLETTERBUT");
  EXPECT_TRUE(answer("&1"));

  EXPECT_EQ(printed.size(), 11u);
  EXPECT_THAT(printed.faults(), testing::IsEmpty());
}

}  // namespace
}  // namespace qv::letterstest
