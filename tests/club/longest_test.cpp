// The club's asset, contact and event lists over the longest data their
// fields hold: the printed reports' fit check (support/layoutcheck.h) finds
// no text that runs out of its box or into another.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <initializer_list>
#include <string>

#include "club_fixture.h"
#include "data/club.h"
#include "data/members.h"
#include "runtime/db/file.h"
#include "support/widest.h"

namespace qv::clubtest {
namespace {

class ClubListsLongestTest : public ClubTest {
 protected:
  // Two records of each with every text at its width and the widest
  // amounts (the second below zero), both on the frequent list.
  void seedWidest() {
    db::File<AssetRegister> ASS;
    db::File<Contacts> CON;
    db::File<Events> EVT;
    for (auto* f : std::initializer_list<db::FileHandle*>{&ASS, &CON, &EVT}) {
      ASSERT_EQ(db::create(*f), 0);
      ASSERT_EQ(db::open(*f), 0);
    }
    for (int n : {1, 2}) {
      const std::string last(1, static_cast<char>('V' + n));
      db::clear(ASS);
      test::fillWidest(ASS, n == 2);
      ASS.Description = std::string(34, 'W') + last;
      ASS.PurchaseDate = ASS.LASTREVISED = ASS.PREMIUMDUE = base::makeDate(12, 28, 2026);
      ASSERT_EQ(db::add(ASS), 0) << db::lastError().text;
      db::clear(CON);
      test::fillWidest(CON);
      CON.RECORDNUMBER = n;
      CON.Name = std::string(39, 'W') + last;
      CON.FrequentList = 1;
      ASSERT_EQ(db::add(CON), 0) << db::lastError().text;
      db::clear(EVT);
      test::fillWidest(EVT);
      EVT.Event = std::string(24, 'W') + last;
      EVT.Date = base::makeDate(12, 28, 2026);
      EVT.STARTTIME = base::makeTime(23, 58);
      EVT.FINISHTIME = base::makeTime(23, 59);
      ASSERT_EQ(db::add(EVT), 0) << db::lastError().text;
    }
  }
};

TEST_F(ClubListsLongestTest, EveryListFitsTheLongestData) {
  printed.keepFaults();
  GLO.ClubName = std::string(60, 'W');
  seedWidest();
  for (const char* p :
       {"Rpt_AssetList", "Rpt_AllContacts", "Rpt_AFrequentContacts", "Rpt_EventsShort", "Rpt_EventsLong"})
    EXPECT_FALSE(printReport(p).empty()) << p;
  EXPECT_THAT(printed.faults(), testing::IsEmpty());
}

// The sheet of one asset, printed from the browse, and the six handicap
// lists over validated members with every text at its width: the widest
// score the picture prints ("9,999") and a negative one it cannot hold,
// "(9,999)", which prints its '#' fill.
TEST_F(ClubListsLongestTest, TheAssetSheetAndHandicapListsFitTheLongestData) {
  printed.keepFaults();
  GLO.ClubName = std::string(60, 'W');
  seedWidest();
  db::File<Members2> MBR;
  ASSERT_EQ(db::create(MBR), 0);
  ASSERT_EQ(db::open(MBR), 0);
  for (int n : {9998, 9999}) {
    db::clear(MBR);
    test::fillWidest(MBR);
    MBR.MemberID = MBR.MemberNumber = n;
    MBR.Active = 1;
    MBR.HCap_Active = 1;
    MBR.HandicapNumber = n == 9999 ? 9999 : -9999;
    MBR.HandicapDate = MBR.DateJoin = base::makeDate(12, 28, 2026);
    ASSERT_EQ(db::add(MBR), 0) << db::lastError().text;
  }
  defaults().USERNOTWANTPREVIEW = 1;
  driver_.start("BrowseAssetRegister");
  for (int row : {1, 2}) {  // the second with its amounts below zero
    ASSERT_TRUE(driver_.row("?Browse:1", row));
    ASSERT_TRUE(driver_.press("?Print"));
    ASSERT_TRUE(driver_.dialog("Office"));
    driver_.window("BrowseAssetRegister");
  }
  ASSERT_TRUE(driver_.press("?Close"));
  for (const char* p : {"Rpt_HC_ByScoreNumber", "Rpt_HC_ByScoreText", "Rpt_HC_ByName", "Rpt_HC_ByDate"})
    EXPECT_FALSE(printReport(p).empty()) << p;
  driver_.start("Rpt_HC_ReviseByScore");
  ASSERT_TRUE(driver_.press("?LOC:SEL1"));
  ASSERT_TRUE(driver_.set("?GLO:HandicapNumber", "-9999"));
  ASSERT_TRUE(driver_.press("?LOC:SEL2"));
  ASSERT_TRUE(driver_.set("?GLO:HandicapString", std::string(10, 'W')));
  ASSERT_TRUE(driver_.press("?Print"));
  ASSERT_TRUE(driver_.dialog("Office"));
  driver_.start("Rpt_HC_ReviseByDateRange");
  ASSERT_TRUE(driver_.set("?GLO:FromDate", "28/12/2026"));
  ASSERT_TRUE(driver_.set("?GLO:ToDate", "28/12/2026"));
  ASSERT_TRUE(driver_.press("?Print"));
  ASSERT_TRUE(driver_.dialog("Office"));
  ASSERT_EQ(printed.size(), 8u);
  EXPECT_NE(printed[1].text.find(std::string(34, 'W') + "X"), std::string::npos) << "the second asset";
  EXPECT_THAT(printed.faults(), testing::IsEmpty());
}

}  // namespace
}  // namespace qv::clubtest
