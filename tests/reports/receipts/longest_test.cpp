// Every receipt report over the longest data the receipt, member and type
// fields hold: the printed reports' fit check (support/layoutcheck.h) finds
// no text that runs out of its box or into another.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <initializer_list>
#include <string>
#include <type_traits>

#include "common/globals.h"
#include "data/control.h"
#include "data/lookups.h"
#include "data/members.h"
#include "data/receipts.h"
#include "data/use.h"
#include "reports/receipts/receiptlistings.h"
#include "reports/receipts/statistics.h"
#include "runtime/base/date.h"
#include "runtime/db/file.h"
#include "runtime/fiber/scheduler.h"
#include "support/printed.h"
#include "support/widest.h"

namespace qv {
namespace {

class ReceiptReportsLongestTest : public test::ReportFolderTest {
 protected:
  void SetUp() override {
    ReportFolderTest::SetUp();
    registerReceiptReports();
    registerStatistics();
    GLO.ClubName = std::string(60, 'W');
    GLO.REPORTSORTMSG2 = "Member name";
    GLO.REPORTSORTMSG1 = "All members";
    defaults().REPORTKEY = "MBR:NameKey";
    defaults().REPORTFILTER = "";
  }

  // Per book two receipts with every text at its width and the widest
  // numbers: the first paid (negative, a sign more), the second cancelled
  // with no amount; and three such members of a widest type, the third
  // with no receipt at all.
  void seedWidest() {
    db::File<Members2> MBR;
    db::File<MTypes> TYP;
    db::File<SubsRC> REC;
    db::File<SundryRC> REC2;
    for (auto* f : std::initializer_list<db::FileHandle*>{&MBR, &TYP, &REC, &REC2}) {
      ASSERT_EQ(db::create(*f), 0);
      ASSERT_EQ(db::open(*f), 0);
    }
    db::clear(TYP);
    test::fillWidest(TYP);
    ASSERT_EQ(db::add(TYP), 0) << db::lastError().text;
    const base::Date paid = base::makeDate(12, 28, 2026);
    for (int n : {9997, 9998, 9999}) {
      db::clear(MBR);
      test::fillWidest(MBR, n == 9998);
      MBR.MemberID = MBR.MemberNumber = n;
      MBR.Active = n != 9998;
      MBR.DateJoin = base::makeDate(3, 28, 2000);
      ASSERT_EQ(db::add(MBR), 0) << db::lastError().text;
      if (n == 9999) continue;
      const bool cancelled = n == 9998;
      db::clear(REC);
      test::fillWidest(REC, !cancelled);
      REC.MemberID = n;
      REC.ReceiptNumber = REC.MemberNumber = n;
      REC.DatePaid = paid;
      REC.TimePaid = n;
      if (cancelled) {
        REC.CashCheque = "n/a";
        REC.Amount = base::Decimal::fromUnits(0, 2);
      } else {
        REC.CashCheque = "Cr/Card";
      }
      ASSERT_EQ(db::add(REC), 0) << db::lastError().text;
      db::clear(REC2);
      test::fillWidest(REC2, !cancelled);
      REC2.Members2ID = n;
      REC2.RCnumber = REC2.MemNumber = n;
      REC2.DateProcessed = paid;
      REC2.TimePaid2 = n;
      REC2.CashOrCheque = cancelled ? "n/a" : "Cr/Card";
      if (cancelled) REC2.AMOUNT2 = base::Decimal::fromUnits(0, 2);
      ASSERT_EQ(db::add(REC2), 0) << db::lastError().text;
    }
  }

  // Runs a report, going through its selection window when it has one,
  // then the printer dialog.
  void print(const char* procedure, const std::function<void()>& select = {}) {
    SCOPED_TRACE(procedure);
    const std::size_t before = printed.size();
    run([procedure] { fiber::call(procedure, fiber::currentThread()); });
    if (select) select();
    if (driver_.question()) { EXPECT_TRUE(driver_.dialog("Office")); }
    EXPECT_EQ(printed.size(), before + 1);
  }
  std::function<void()> press(const char* window, const char* button) {
    return [this, window, button] {
      driver_.window(window);
      ASSERT_TRUE(driver_.press(button));
    };
  }
};

TEST_F(ReceiptReportsLongestTest, EveryReportFitsTheLongestData) {
  printed.keepFaults();
  seedWidest();
  for (const char* p : {"Rpt_SubscriptionALLRC", "Rpt_SubscriptionALLByName", "Rpt_SubscriptionCancelledRC",
                        "Rpt_SundryALLRC", "Rpt_SundryALLRCbyName", "Rpt_SundryCancelledRC", "Rpt_MemNoSubsPaid"})
    print(p);
  for (const char* p : {"Rpt_SubscriptionBySelPaymentType", "Rpt_SundryBySelPaymentType"})
    print(p, [this] {
      driver_.window("Win_SelectRptReceiptMethod");
      ASSERT_TRUE(driver_.set("?GLO:PaymentMethod", "Cr/Card"));
      ASSERT_TRUE(driver_.press("?Continue"));
    });
  for (const char* p : {"Rpt_SubscriptionRangeRC", "Rpt_SundryRangeRC"})
    print(p, [this] {
      driver_.window("Win_SelectRangeToPrint");
      ASSERT_TRUE(driver_.set("?GLO:PrintFromPage", "1"));
      ASSERT_TRUE(driver_.set("?GLO:PrintToPage", "9999"));
      ASSERT_TRUE(driver_.press("?OK"));
    });
  for (const char* p : {"Rpt_SubsDateRangeRC", "Rpt_SundryDateRangeRC"})
    print(p, [this] {
      driver_.window("Win_DateRangePrintReceipts");
      ASSERT_TRUE(driver_.set("?GLO:FromDate", "01/01/2026"));
      ASSERT_TRUE(driver_.set("?GLO:ToDate", "31/12/2026"));
      ASSERT_TRUE(driver_.press("?Print"));
    });
  print("Rpt_SubscriptionRCByType", press("Win_SelRECMemType", "?Continue"));
  {
    // An item holds fewer characters than a receipt's description: a
    // receipt of the widest item.
    db::File<PTypes> PTYP;
    db::File<SundryRC> REC2;
    ASSERT_EQ(db::create(PTYP), 0);
    ASSERT_EQ(db::open(PTYP), 0);
    ASSERT_EQ(db::open(REC2), 0);
    db::clear(PTYP);
    test::fillWidest(PTYP);
    ASSERT_EQ(db::add(PTYP), 0) << db::lastError().text;
    REC2.RCnumber = 9997;
    ASSERT_EQ(db::get(REC2, SundryRC::RECEIPTNUMBER2KEY), 0);
    REC2.Description2 = PTYP.DESCRIPTION;
    ASSERT_EQ(db::put(REC2), 0) << db::lastError().text;
  }
  print("Rpt_SundryBySelectedItem", press("Win_SelSundryItem", "?Continue"));
  EXPECT_NE(printed[printed.size() - 1].text.find(" 1 receipts"), std::string::npos);
  GLO.SelectRunKind = SelectRun::SubscriptionValuation;
  print("Rpt_Statistics_ValuationOfSubscriptionsSelection");
  print("Rpt_Statistics_TestValidation", [this] { EXPECT_TRUE(answer("OK")); });
  EXPECT_EQ(printed.size(), 17u);
  EXPECT_THAT(printed.faults(), testing::IsEmpty());
}

// The statistics page with every figure at its widest: as many members as
// member numbers run to, a million receipts less one of each method, and
// every amount at the largest its field holds, the subscriptions' below
// zero (a sign more); with the balance warning and the incomplete mark.
TEST_F(ReceiptReportsLongestTest, TheStatisticsReportFitsTheWidestFigures) {
  printed.keepFaults();
  StatisticsFigures& f = GLO;
  const auto widest = [](auto& amount, bool negative = false) {
    using D = std::remove_reference_t<decltype(amount)>;
    amount = *base::Decimal::parse((negative ? "-" : "") + std::string(std::size_t(D::digits - 2), '9') + ".99");
  };
  f.STATNOTYPES = f.STATACTIVE = f.STATINACTIVE = f.STATBOTH = 9999;
  for (std::int32_t& c : f.STATCAT) c = 9999;
  f.HASNOCATS = f.STATTAGGED = f.STATHL = f.HAVENOJOINDATE = f.StatsOverrideCount = 9999;
  widest(f.SUBSVALUATION);
  for (const MethodFigures& m : kMethods) {
    f.*m.subsCount = f.*m.sundryCount = 999999;
    widest(f.*m.subsAmount, true);
    widest(f.*m.sundryAmount);
  }
  f.STATNOCANCELLEDSUB = f.STATNOCANCELLEDSUNDRY = f.STATTOTALNORC = f.STATTOTALNOSUNDRYRC = 999999;
  widest(f.STATRCSUBTOTALRC, true);
  widest(f.STATSUNDRYTOTALRC);
  f.TAGPROBLEMRC = 9999;
  f.StatsBalanceError = f.StatsIncomplete = 1;
  print("Rpt_Statistics_General");
  EXPECT_THAT(printed.faults(), testing::IsEmpty());
}

}  // namespace
}  // namespace qv
