// The valuation of the subscription fees and the subscription balances
// reports against their golden files, their fee rules, and the runs that
// end without printing (Select & Sort cancelled, an empty member file).
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include "common/codes.h"
#include "common/globals.h"
#include "common/reportrun.h"
#include "data/control.h"
#include "data/gst.h"
#include "receipts_fixture.h"
#include "runtime/base/text.h"
#include "runtime/db/errors.h"
#include "runtime/fiber/scheduler.h"
#include "runtime/report/metrics.h"
#include "subscriptions/subscriptionfees.h"
#include "support/golden.h"
#include "support/keydamage.h"
#include "support/printed.h"
#include "support/records.h"

namespace qv::receiptstest {
namespace {

constexpr const char* kValuation = "Rpt_Statistics_ValuationOfSubscriptionsFull";
constexpr const char* kBalances = "Rpt_SubscriptionBalancesReport";
constexpr const char* kNonZero = "Rpt_SubscriptionBalancesRpt_NonZeroOnly";

base::Decimal money(const char* s) { return *base::Decimal::parse(s); }

// Select & Sort as the user leaves it: the key and filter in the shared
// record, the two sort lines, or cancelled.
std::string selectKey = "MBR:NameKey";
bool selectCancelled = false;
void SelectNSortDouble(fiber::Thread& t) {
  TakeRequest(t);
  defaults().REPORTKEY = selectKey;
  defaults().REPORTFILTER = "MBR:Active=1";
  GLO.REPORTSORTMSG1 = "Category 3";
  GLO.REPORTSORTMSG2 = "Active members";
  t.CallResponse = selectCancelled ? RequestCancelled : RequestCompleted;
}

class SubscriptionReportsTest : public ReceiptsTest {
 protected:
  void SetUp() override {
    ReceiptsTest::SetUp();
    defaults().USERNOTWANTPREVIEW = 1;
    GLO.ClubName = "Tessmere Bowling Club";
    GLO.GST = money("12.5");
    setReportMetrics(&metrics_);
    selectKey = "MBR:NameKey";
    selectCancelled = false;
    fiber::registerProcedure("Win_SelectNSort", SelectNSortDouble);
  }
  void TearDown() override {
    fiber::unregisterProcedure("Win_SelectNSort");
    setReportMetrics(nullptr);
    ReceiptsTest::TearDown();
  }
  // Runs the report to the printer: its pages, or "" when it printed nothing.
  std::string print(const char* procedure) {
    const std::size_t before = printed.size();
    run([procedure] { fiber::call(procedure, fiber::currentThread()); });
    if (!driver_.question() || driver_.question()->caption != "Choose Printer") return {};
    EXPECT_TRUE(driver_.dialog("Office"));
    return printed.size() > before ? printed[printed.size() - 1].text : std::string();
  }

  report::FixedMetrics metrics_;
  test::PrintedReports printed;
};

TEST_F(SubscriptionReportsTest, Valuation) {
  test::seedTypes({{.type = "Full", .fee = "120"}, {.type = "Junior", .fee = "40"}});
  test::seedMembers({
      {.id = 1, .number = 1, .last = "Adams", .first = "Ann", .middle = "B", .salutation = "Ms", .type = "Full"},
      {.id = 2, .number = 2, .last = "Brown", .first = "  Bob", .type = "Full", .subOverride = "100"},
      {.id = 3, .number = 3, .last = "Cole", .first = "Cal", .type = "Full", .active = 0, .subOverride = "150"},
      {.id = 4, .number = 4, .last = "Dunn", .first = "Dee", .type = "Lapsed"},
      {.id = 5, .number = 5, .last = "Evans", .first = "Eve", .type = "Lapsed", .subOverride = "30"},
  });
  GLO.AllowRangeOptions = 1;
  test::expectGolden(kValuation, print(kValuation));
  EXPECT_EQ(GLO.AllowRangeOptions, 0);
}

TEST_F(SubscriptionReportsTest, ValuationOfAnEmptyFileWithoutGst) {
  GLO.GST = 0;
  const std::string pages = print(kValuation);
  EXPECT_NE(pages.find("0 members have a subscription override out of 0"), std::string::npos) << pages;
  EXPECT_NE(pages.find("Totals exclusive of GST tax"), std::string::npos);
}

// The types are read once, before the first member: a type written in
// another case is still found, and a type file that cannot be read prints
// nothing rather than every member at a fee of nothing.
TEST_F(SubscriptionReportsTest, ValuationReadsTheTypesOnceAndStopsWhenItCannot) {
  test::seedTypes({{.type = "Full", .fee = "120"}});
  test::seedMembers({{.id = 1, .number = 1, .last = "Adams", .first = "Ann", .type = "FULL"}});
  std::string pages = print(kValuation);
  EXPECT_NE(pages.find("120.00"), std::string::npos) << pages;
  db::failNext(db::FaultOp::Read, 90, "MTypes");
  run([] { fiber::call(kValuation, fiber::currentThread()); });
  const auto b = box();
  db::clearFaults();
  ASSERT_TRUE(b.has_value());
  EXPECT_NE(b->text.find("MTypes"), std::string::npos) << b->caption << ": " << b->text;
  answer("OK");
  EXPECT_FALSE(box().has_value());
  EXPECT_EQ(printed.size(), 1u);
}

// No receipts; a cancelled one; an override of 25.00 on a fee of 40.00;
// a credit; a type on no record with and without an override; a receipt
// of nobody's member number.
void seedBalances() {
  test::seedTypes({{.type = "Full", .fee = "40"}});
  test::seedMembers({
      {.id = 1, .number = 1, .last = "Adams", .first = "Ann", .type = "Full", .joined = 80000},
      {.id = 2, .number = 2, .last = "Brown", .first = "Bob", .type = "Full", .cats = {3}},
      {.id = 3, .number = 3, .last = "Cole", .first = "Cal", .type = "Full", .cats = {3}, .subOverride = "25"},
      {.id = 4, .number = 4, .last = "Dunn", .first = "Dee", .type = "Full"},
      {.id = 5, .number = 5, .last = "Evans", .first = "Eve", .type = "full"},
      {.id = 6, .number = 6, .last = "Ford", .first = "Fay", .type = "Gone", .active = 0, .cats = {3},
       .subOverride = "15"},
  });
  auto receipt = [](int member, int number, const char* amount, const char* description = "Subscription") {
    return test::ReceiptSeed{.memberId = member, .memberNumber = member, .receipt = number, .paid = 80100 + number,
                             .method = "Cash", .amount = amount, .description = description};
  };
  test::seedReceipts({receipt(2, 1, "40"), receipt(2, 2, "0", "Cancelled"), receipt(3, 3, "25"),
                      receipt(4, 4, "50"), receipt(5, 5, "10"), receipt(6, 6, "5"), receipt(77, 7, "99")});
}

TEST_F(SubscriptionReportsTest, Balances) {
  seedBalances();
  test::expectGolden(kBalances, print(kBalances));
  EXPECT_EQ(GLO.ShowOverrideOptions, 0);
}

TEST_F(SubscriptionReportsTest, BalancesOfCategoryThreeWhateverTheFilter) {
  seedBalances();
  selectKey = "MBR:CatKey3";
  test::expectGolden("Rpt_SubscriptionBalancesReport_category3", print(kBalances));
  EXPECT_EQ(std::string(defaults().REPORTFILTER.str()), "MBR:Cat3=1");
}

TEST_F(SubscriptionReportsTest, NonZeroBalancesOnly) {
  seedBalances();
  test::expectGolden(kNonZero, print(kNonZero));
}

// The texts printed on the detail line of the member named `name`, each
// after a "|", trimmed.
std::string lineOf(const std::string& pages, const std::string& name) {
  struct Item {
    std::string band, y, text;
  };
  std::vector<Item> items;
  std::istringstream in(pages);
  for (std::string line; std::getline(in, line);) {
    std::size_t at = 0;
    std::string part[4];
    for (std::string& p : part) {
      const std::size_t end = std::min(line.find(' ', at), line.size());
      p = line.substr(at, end - at);
      at = std::min(end + 1, line.size());
    }
    items.push_back({part[1], part[3], std::string(base::clip(base::leftTrim(line.substr(at))))});
  }
  std::string y, out;
  for (const Item& i : items)
    if (i.band == "detail" && i.text == name) y = i.y;
  for (const Item& i : items)
    if (i.band == "detail" && i.y == y) out += "|" + i.text;
  return out;
}

// A member numbered 0 (restored or imported data) who paid 15.00 of a
// 40.00 fee: both balances reports count the receipt and the balance.
TEST_F(SubscriptionReportsTest, BalancesOfAMemberNumberedZero) {
  test::seedTypes({{.type = "Full", .fee = "40"}});
  test::seedMembers({{.id = 1, .number = 0, .last = "Zero", .first = "Zed", .type = "Full"},
                     {.id = 2, .number = 2, .last = "Brown", .first = "Bob", .type = "Full"}});
  test::seedReceipts({{.memberId = 1, .memberNumber = 0, .receipt = 1, .method = "Cash", .amount = "15"}});
  for (const char* procedure : {kBalances, kNonZero}) {
    SCOPED_TRACE(procedure);
    const std::string pages = print(procedure);
    EXPECT_EQ(lineOf(pages, "Zero, Zed"), "|Zero, Zed|Full||0000|1||40.00||15.00|25.00") << pages;
  }
}

TEST_F(SubscriptionReportsTest, NonZeroReportWithEveryBalanceZero) {
  test::seedTypes({{.type = "Full", .fee = "40"}});
  test::seedMembers({{.id = 1, .number = 1, .last = "Adams", .first = "Ann", .type = "Full"}});
  test::seedReceipts({{.memberId = 1, .memberNumber = 1, .receipt = 1, .method = "Cash", .amount = "40"}});
  const std::string pages = print(kNonZero);
  EXPECT_NE(pages.find("0 members listed from a total membership of 1"), std::string::npos) << pages;
  EXPECT_EQ(pages.find("Adams"), std::string::npos);
}

TEST_F(SubscriptionReportsTest, NothingToReportOrCancelled) {
  for (const char* procedure : {kBalances, kNonZero}) {
    run([procedure] { fiber::call(procedure, fiber::currentThread()); });
    expectBox("Nothing to print...", "There were no subscription balances to report.", "OK");
  }
  seedBalances();
  selectCancelled = true;
  EXPECT_EQ(print(kBalances), "");
  EXPECT_FALSE(box().has_value());
  EXPECT_TRUE(printed.empty());
}

TEST_F(SubscriptionReportsTest, AReceiptReadErrorStopsTheRunWithItsWarning) {
  seedBalances();
  driver_.holdTimers(kBalances);
  run([] { fiber::call(kBalances, fiber::currentThread()); });
  ASSERT_TRUE(isOpen(kBalances));  // its progress window, before the first member
  sql("subsrc.tps", "ALTER TABLE records RENAME TO gone;");
  driver_.holdTimers(kBalances, false);
  driver_.run();
  const auto b = box();
  ASSERT_TRUE(b.has_value());
  EXPECT_NE(b->text.find("SubsRC"), std::string::npos) << b->caption << ": " << b->text;
}

// The receipts' member-number key lost entries since the run began (a disk
// fault, a folder copied while a station wrote): the member's receipts are
// not summed from it; the run stops with the damage box, not a read error,
// and the key is rebuilt once the run has let go of the file, so that the
// next run prints every member's receipts.
TEST_F(SubscriptionReportsTest, AReceiptKeyThatLostEntriesStopsTheRunAndIsRebuilt) {
  seedBalances();
  driver_.holdTimers(kBalances);
  run([] { fiber::call(kBalances, fiber::currentThread()); });
  ASSERT_TRUE(isOpen(kBalances));
  ASSERT_TRUE(test::loseKeyEntries(dir_ + "/subsrc.tps", "MEMBERNUMBERKEY", "MemberNumber = 4"));
  driver_.holdTimers(kBalances, false);
  driver_.run();
  expectBox("Invalid Key", "subsrc.tps key file is invalid.  Do you want to rebuild the key?", "Yes");
  while (auto b = box()) {
    EXPECT_EQ(b->text.find("read"), std::string::npos) << b->caption << ": " << b->text;
    answer(b->buttons.front().substr(b->buttons.front().find('&') + 1));
  }
  EXPECT_TRUE(printed.empty());
  test::expectGolden(kBalances, print(kBalances));
}

TEST(SubscriptionFees, Rules) {
  const ValuationFees plain = valuationFees(money("120"), money("0"));
  EXPECT_EQ(plain.overrideFee, money("120"));
  EXPECT_TRUE(plain.variance.isZero());
  EXPECT_EQ(valuationFees(money("120"), money("100")).variance, money("-20"));
  EXPECT_EQ(valuationFees(money("0"), money("-5")).overrideFee, money("-5"));  // a negative override counts too
  EXPECT_EQ(currentSubscriptionFee(true, money("40"), money("25")), money("25"));
  EXPECT_TRUE(currentSubscriptionFee(false, money("40"), money("25")).isZero());
  EXPECT_EQ(gstTotalsLine(money("12.5")), "Totals inclusive of GST @ 12.5%");
  EXPECT_EQ(gstTotalsLine(money("15.0")), "Totals inclusive of GST @ 15%");
  EXPECT_EQ(gstTotalsLine(money("0")), "Totals exclusive of GST tax");
  const BalanceLegends none = balanceLegends({});
  EXPECT_TRUE(none.cancelled.empty() && none.credits1.empty() && none.credits2.empty());
  EXPECT_EQ(balanceLegends({.credits = 2}).credits1,
            "IMPORTANT: There are 2 credit balances?    **** Please Check these ****");
}

}  // namespace
}  // namespace qv::receiptstest
