// The subscription reports over the longest data the member, type, receipt
// and club fields hold: the printed reports' fit check
// (support/layoutcheck.h) finds no text that runs out of its box or into
// another.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "bulk_fixture.h"
#include "common/reportrun.h"
#include "data/club.h"
#include "runtime/report/metrics.h"
#include "subscriptions/rollover.h"
#include "support/printed.h"
#include "support/widest.h"

namespace qv::bulktest {
namespace {

class SubscriptionReportsLongestTest : public BulkTest {
 protected:
  void SetUp() override {
    BulkTest::SetUp();
    defaults().USERNOTWANTPREVIEW = 1;
    GLO.ClubName = std::string(60, 'W');
    GLO.GST = *base::Decimal::parse("12.5");
    GLO.REPORTSORTMSG2 = "Member name";
    GLO.REPORTSORTMSG1 = "All members";
    defaults().REPORTKEY = "MBR:NameKey";
    setReportMetrics(&metrics_);
    printed.keepFaults();
  }
  void TearDown() override {
    setReportMetrics(nullptr);
    BulkTest::TearDown();
  }

  // Two members with every text at its width and the widest numbers (the
  // second below zero), each with an override, a subscription and a sundry
  // receipt of the widest; the type and club record filled alike.
  void seedWidest() {
    add<MTypes>([](MTypes& r) { test::fillWidest(r); });
    add<ClubData>([](ClubData& r) {
      test::fillWidest(r);
      r.RecordNumber = 1;
    });
    for (int n : {9998, 9999}) {
      const bool negative = n == 9998;
      add<Members2>([&](Members2& r) {
        test::fillWidest(r, negative);
        r.MemberID = r.MemberNumber = n;
        r.Active = 1;
        r.DateJoin = base::makeDate(12, 28, 2000);
      });
      add<SubsRC>([&](SubsRC& r) {
        test::fillWidest(r, negative);
        r.MemberID = r.MemberNumber = r.ReceiptNumber = n;
        r.DatePaid = base::makeDate(12, 28, 2026);
        r.TimePaid = 1;
      });
      add<SundryRC>([&](SundryRC& r) {
        test::fillWidest(r, negative);
        r.Members2ID = r.MemNumber = r.RCnumber = n;
        r.DateProcessed = base::makeDate(12, 28, 2026);
        r.TimePaid2 = 1;
      });
    }
  }

  // Runs a report to the printer.
  void print(const char* procedure) {
    SCOPED_TRACE(procedure);
    const std::size_t before = printed.size();
    run([procedure] { fiber::call(procedure, fiber::currentThread()); });
    if (driver_.question()) { EXPECT_TRUE(driver_.dialog("Office")); }
    EXPECT_EQ(printed.size(), before + 1);
  }

  report::FixedMetrics metrics_;
  test::PrintedReports printed;
};

TEST_F(SubscriptionReportsLongestTest, EveryReportFitsTheLongestData) {
  seedWidest();
  for (const char* p : {"Rpt_Statistics_ValuationOfSubscriptionsFull", "Rpt_SubscriptionBalancesReport",
                        "Rpt_SubscriptionBalancesRpt_NonZeroOnly", "Rpt_MemHasSubOverride"})
    print(p);
  for (const char* p : {"Rpt_MembersSubReceipts", "Rpt_MembersSundryReceipts"}) {
    const std::size_t before = printed.size();
    call(p, 9998, NoRequest, 9998);  // from the member's receipt
    if (driver_.question()) { EXPECT_TRUE(driver_.dialog("Office")); }
    EXPECT_EQ(printed.size(), before + 1) << p;
  }
  run([] { Rpt_RolloverReminders(fiber::currentThread()); });
  if (driver_.question()) { EXPECT_TRUE(driver_.dialog("Office")); }
  EXPECT_EQ(printed.size(), 7u);
  EXPECT_THAT(printed.faults(), testing::IsEmpty());
}

// A member with enough receipts of the widest data to fill two pages of
// either receipt list to the last line, the amounts in turn at the largest
// above and below zero: every page under its headings, no line in the foot,
// and the count and total once, on a third page of their own.
TEST_F(SubscriptionReportsLongestTest, MembersReceiptsRunOverSeveralPages) {
  seedWidest();  // the member's first receipt, above zero
  constexpr int kMore = 65;
  for (int i = 1; i <= kMore; ++i) {
    const bool negative = i % 2 == 1;
    add<SubsRC>([&](SubsRC& r) {
      test::fillWidest(r, negative);
      r.MemberID = r.MemberNumber = 9999;
      r.ReceiptNumber = i;
      r.DatePaid = base::makeDate(12, 28, 2026);
      r.TimePaid = i + 1;
    });
    add<SundryRC>([&](SundryRC& r) {
      test::fillWidest(r, negative);
      r.Members2ID = r.MemNumber = 9999;
      r.RCnumber = i;
      r.DateProcessed = base::makeDate(12, 28, 2026);
      r.TimePaid2 = i + 1;
    });
  }
  const std::string address(35, 'W');
  for (const char* p : {"Rpt_MembersSubReceipts", "Rpt_MembersSundryReceipts"}) {
    SCOPED_TRACE(p);
    const std::size_t before = printed.size();
    call(p, 9999, NoRequest, 9999);
    if (driver_.question()) { EXPECT_TRUE(driver_.dialog("Office")); }
    ASSERT_EQ(printed.size(), before + 1);
    // Each item drawn: "page band x y text".
    std::map<int, std::vector<std::string>> pages;
    int receipts = 0;
    std::istringstream in(printed[before].text);
    for (std::string line; std::getline(in, line);) {
      std::istringstream item(line);
      int page = 0, x = 0, y = 0;
      std::string band, text;
      item >> page >> band >> x >> y;
      std::getline(item >> std::ws, text);
      text.erase(text.find_last_not_of(' ') + 1);
      pages[page].push_back(band + " " + text);
      if (band == "detail") {
        EXPECT_LE(y + 200, 2700 + 7800) << "page " << page << ": " << text << " below the body";
        if (x == 500) ++receipts;
      }
    }
    EXPECT_EQ(receipts, kMore + 1);
    ASSERT_EQ(pages.size(), 3u);
    for (auto& [page, items] : pages) {
      SCOPED_TRACE(page);
      for (const std::string& heading :
           std::vector<std::string>{"header RECEIPT", "header Received from...", "header " + address,
                                    "header Receipt No.", "header Amount"})
        EXPECT_THAT(items, testing::Contains(heading));
      const bool last = page == 3;
      EXPECT_EQ(std::count(items.begin(), items.end(), "DETAIL2 66 receipts"), last ? 1 : 0);
      EXPECT_EQ(std::count(items.begin(), items.end(), "DETAIL2 0.00"), last ? 1 : 0);
    }
  }
  EXPECT_THAT(printed.faults(), testing::IsEmpty());
}

}  // namespace
}  // namespace qv::bulktest
