// The club's asset, contact and event lists over the longest data their
// fields hold: the printed reports' fit check (support/layoutcheck.h) finds
// no text that runs out of its box or into another.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <initializer_list>
#include <string>

#include "club_fixture.h"
#include "data/club.h"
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

}  // namespace
}  // namespace qv::clubtest
