// The phone directory, the e-mail listing and the reference table lists
// over the longest data their fields hold: the printed reports' fit check
// (support/layoutcheck.h) finds no text that runs out of its box or into
// another.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <initializer_list>
#include <string>

#include "common/globals.h"
#include "data/lookups.h"
#include "data/members.h"
#include "members/memberslists.h"
#include "members/reftables.h"
#include "runtime/db/file.h"
#include "runtime/fiber/scheduler.h"
#include "support/printed.h"
#include "support/widest.h"

namespace qv {
namespace {

class MemberListingsLongestTest : public test::ReportFolderTest {
 protected:
  void SetUp() override {
    ReportFolderTest::SetUp();
    registerReftables();
    GLO.ClubName = std::string(60, 'W');
  }

  // Two members with every text at its width, each with two phones; a
  // type, a category and a revenue item likewise (the second of each
  // below zero).
  void seedWidest() {
    db::File<Members2> MBR;
    db::File<MPhones> MPH;
    db::File<MTypes> TYP;
    db::File<Cats> CAT;
    db::File<PTypes> PTYP;
    for (auto* f : std::initializer_list<db::FileHandle*>{&MBR, &MPH, &TYP, &CAT, &PTYP}) {
      ASSERT_EQ(db::create(*f), 0);
      ASSERT_EQ(db::open(*f), 0);
    }
    for (int n : {9998, 9999}) {
      const bool negative = n == 9999;
      db::clear(TYP);
      test::fillWidest(TYP, negative);
      TYP.MemberType = std::string(negative ? 14 : 15, 'W');
      ASSERT_EQ(db::add(TYP), 0) << db::lastError().text;
      db::clear(CAT);
      test::fillWidest(CAT, negative);
      CAT.CatID = n - 9986;
      ASSERT_EQ(db::add(CAT), 0) << db::lastError().text;
      db::clear(PTYP);
      test::fillWidest(PTYP, negative);
      if (negative) PTYP.DESCRIPTION = std::string(19, 'W');
      ASSERT_EQ(db::add(PTYP), 0) << db::lastError().text;
      db::clear(MBR);
      test::fillWidest(MBR);
      MBR.MemberID = MBR.MemberNumber = n;
      MBR.Active = 1;
      ASSERT_EQ(db::add(MBR), 0) << db::lastError().text;
      for (int i = 0; i < 2; ++i) {
        db::clear(MPH);
        test::fillWidest(MPH);
        MPH.MemberID = MPH.MEMBERNUMBER = n;
        ASSERT_EQ(db::add(MPH), 0) << db::lastError().text;
      }
    }
  }
};

TEST_F(MemberListingsLongestTest, EveryListingFitsTheLongestData) {
  printed.keepFaults();
  seedWidest();
  run([] { Rpt_PhoneBook(fiber::currentThread()); });
  if (driver_.question()) { EXPECT_TRUE(driver_.dialog("Office")); }
  run([] { Rpt_EmailListing(fiber::currentThread()); });
  if (driver_.find("PreviewReport")) { EXPECT_TRUE(driver_.press("?Print")); }
  if (driver_.question()) { EXPECT_TRUE(driver_.dialog("Office")); }
  for (const char* p : {"Rpt_ListMemberTypes", "Rpt_ListCategories", "Rpt_ListRevenueTypes"}) {
    driver_.start(p);
    if (driver_.question()) { EXPECT_TRUE(driver_.dialog("Office")) << p; }
  }
  EXPECT_EQ(printed.size(), 5u);
  EXPECT_THAT(printed.faults(), testing::IsEmpty());
}

}  // namespace
}  // namespace qv
