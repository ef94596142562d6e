// The receipt browses by payment method: every tab's rows and figures of
// both twins over one file with every method, a method in another case, a
// blank one and a cancelled receipt; the step locator, the thumb stops, one
// instance per process, and a receipt added elsewhere showing on focus.
#include <gtest/gtest.h>

#include <algorithm>

#include <string>
#include <vector>

#include "receipts_fixture.h"
#include "runtime/ui/input.h"
#include "subscriptions/receiptbrowses.h"
#include "support/keydamage.h"
#include "support/records.h"

namespace qv::receiptstest {
namespace {

constexpr const char* kSubs = "BrowseSubscriptionRC";
constexpr const char* kSundry = "BrowseSundryRC";
constexpr const char* kList = "?Browse:1";

class ReceiptBrowsesTest : public ReceiptsTest {
 protected:
  void SetUp() override {
    ReceiptsTest::SetUp();
    const base::Date today = base::Clock::today();
    struct R {
      int n;
      const char *name, *method, *amount, *kind;
    };
    // Numbers, names, dates (later numbers paid earlier) and member numbers
    // each give another order.
    const R rs[] = {{1, "Adams, Ann", "Cash", "10", "Raffle"},   {2, "Brown, Bob", "Cheque", "20", "Raffle"},
                    {3, "Smith, Sue", "eftpos", "30", "Raffle"}, {4, "Stone, Sam", "Cr/Card", "40", "Raffle"},
                    {5, "Swan, Sid", "DP", "50", "Raffle"},      {6, "Young, Yan", "Other", "60", "Badge"},
                    {7, "Cole, Cal", "cash", "7", "Badge"},      {8, "Dunn, Dee", "", "8", "Badge"},
                    {9, "Evans, Eve", "n/a", "0", "Badge"},      {10, "Abel, Al", "Cash", "5.5", "Badge"}};
    std::vector<test::ReceiptSeed> seeds;
    for (const R& r : rs)
      seeds.push_back({.memberId = r.n, .memberNumber = 39 + r.n, .receipt = r.n, .paid = today - r.n, .name = r.name,
                       .kind = r.kind, .method = r.method, .amount = r.amount,
                       .description = r.n == 9 ? "Cancelled" : "Subscription"});
    test::seedReceipts(seeds);
  }

  void open(const char* procedure) {
    driver_.start(procedure);
    driver_.run();
    ASSERT_TRUE(isOpen(procedure));
  }
  // The receipt numbers the list shows, top to bottom.
  std::vector<int> numbers(const char* procedure) {
    std::vector<int> out;
    for (const std::string& row : DesktopTest::shown(procedure, kList)) out.push_back(std::stoi(row.substr(0, 4)));
    return out;
  }
  int selectedNumber(const char* procedure) {
    ui::Window& w = win(procedure);
    auto& l = dynamic_cast<ui::List&>(w[kList]);
    return l.selected() ? numbers(procedure).at(std::size_t(l.selected() - 1)) : 0;
  }
  void tab(const char* procedure, int n) {
    ASSERT_TRUE(ui::input::chooseTab(win(procedure), "?CurrentTab", n));
    driver_.run();
  }
  void row(const char* procedure, int n) {
    ASSERT_TRUE(ui::input::chooseRow(win(procedure), kList, n));
    driver_.run();
  }
  void type(const char* procedure, char c) {
    ASSERT_TRUE(ui::input::locate(win(procedure), kList, c));
    driver_.run();
  }
  std::string figures(const char* procedure) {
    ui::Window& w = win(procedure);
    std::string out = shown(procedure, "?TotalsText");
    if (!w["?Count"].hidden()) out += " " + shown(procedure, "?Count") + " " + shown(procedure, "?Total");
    return out;
  }
};

struct TabCase {
  int tab;
  std::vector<int> rows;
  std::string figures;
};

TEST_F(ReceiptBrowsesTest, EveryTabOfBothBrowses) {
  const std::string all = "Receipts for a Grand Total of: 10 230.50";
  const std::vector<TabCase> subs = {
      {1, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}, all},
      {2, {10, 1, 2, 7, 8, 9, 3, 4, 5, 6}, all},
      {3, {10, 9, 8, 7, 6, 5, 4, 3, 2, 1}, all},
      {4, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}, all},
      // "cash" and the blank method are on no method tab.
      {5, {1, 10}, "Cash receipts for a total  of: 2 15.50"},
      {6, {2}, "Cheque receipts for a total of: 1 20.00"},
      {7, {3}, "eftpos receipts for a total of: 1 30.00"},
      {8, {4}, "Credit Card receipts for a total of: 1 40.00"},
      {9, {5}, "Direct Payment receipts for a total of: 1 50.00"},
      {10, {6}, "Other receipts for a total of: 1 60.00"},
      {11, {9}, "Cancelled Receipts ..."},
  };
  open(kSubs);
  for (const TabCase& c : subs) {
    tab(kSubs, c.tab);
    EXPECT_EQ(numbers(kSubs), c.rows) << "subscription tab " << c.tab;
    EXPECT_EQ(figures(kSubs), c.figures) << "subscription tab " << c.tab;
  }
  const std::vector<TabCase> sundry = {
      {1, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}, all},
      {2, {10, 1, 2, 7, 8, 9, 3, 4, 5, 6}, all},
      {5, {6, 7, 8, 9, 10, 1, 2, 3, 4, 5}, all},
      // The sundry method key lists a method's receipts by name.
      {6, {10, 1}, "Cash receipts for a total of: 2 15.50"},
      {11, {6}, "Other receipts for a total of: 1 60.00"},
      {12, {9}, "Cancelled Receipts ..."},
  };
  open(kSundry);
  for (const TabCase& c : sundry) {
    tab(kSundry, c.tab);
    EXPECT_EQ(numbers(kSundry), c.rows) << "sundry tab " << c.tab;
    EXPECT_EQ(figures(kSundry), c.figures) << "sundry tab " << c.tab;
  }
}

// A receipt of member 0 (restored or imported data), numbered past 9999: the
// member-number tab lists it first, and every tab shows its number whole.
TEST_F(ReceiptBrowsesTest, MemberZerosReceiptNumberedPast9999) {
  test::seedReceipts({{.memberId = 50, .memberNumber = 0, .receipt = 10050, .paid = base::Clock::today(),
                       .name = "Zero, Zed", .kind = "Raffle", .method = "Cash", .amount = "15"}});
  for (const char* procedure : {kSubs, kSundry}) {
    SCOPED_TRACE(procedure);
    open(procedure);
    tab(procedure, 4);
    ASSERT_TRUE(ui::input::scroll(win(procedure), kList, ui::Scroll::Top));
    driver_.run();
    const std::vector<std::string> rows = DesktopTest::shown(procedure, kList);
    ASSERT_FALSE(rows.empty());
    EXPECT_TRUE(rows[0].starts_with("10050")) << rows[0];
    EXPECT_EQ(figures(procedure), "Receipts for a Grand Total of: 11 245.50");
  }
}

// 6,000 more receipts in either book whose receipt-number key lost the
// entries of receipts 120 to 130: the Receipt No. tab counts, totals and
// pages nothing before the damage box offers the rebuild; the keys rebuilt,
// it shows every receipt and the figures of the date tab.
TEST_F(ReceiptBrowsesTest, AReceiptNumberTabWhoseKeyLostEntriesIsRebuiltBeforeItShows) {
  struct Book {
    const char *procedure, *file, *key, *fill, *lost;
  };
  const Book books[] = {
      {kSubs, "subsrc.tps", "ReceiptNumberKey",
       "INSERT INTO records (MemberID, ReceiptNumber, DatePaid, TimePaid, MemberNumber, MemberName, DESCRIPTION, "
       "CashCheque, Amount) SELECT 1000 + i, 100 + i, 70000, i, 1000 + i, 'Many', 'Subscription', 'Cash', 100 FROM n",
       "ReceiptNumber BETWEEN 120 AND 130"},
      {kSundry, "sundryrc.tps", "RECEIPTNUMBER2KEY",
       "INSERT INTO records (Members2ID, RCnumber, DateProcessed, TimePaid2, MemNumber, MemName, Description2, "
       "CashOrCheque, AMOUNT2) SELECT 1000 + i, 100 + i, 70000, i, 1000 + i, 'Many', 'Raffle', 'Cash', 100 FROM n",
       "RCnumber BETWEEN 120 AND 130"},
  };
  for (const Book& b : books) {
    SCOPED_TRACE(b.procedure);
    sql(b.file, std::string("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 6000) ") + b.fill);
    ASSERT_TRUE(test::loseKeyEntries(dir_ + "/" + b.file, b.key, b.lost));
    driver_.start(b.procedure);
    driver_.run();
    expectBox("Invalid Key", std::string(b.file) + " key file is invalid.  Do you want to rebuild the key?", "Yes");
    ASSERT_TRUE(isOpen(b.procedure));
    tab(b.procedure, 1);
    const std::string byNumber = figures(b.procedure);
    tab(b.procedure, 3);
    EXPECT_EQ(figures(b.procedure), byNumber);
    EXPECT_NE(byNumber.find("6,230.50"), std::string::npos) << byNumber;
    tab(b.procedure, 1);
    std::vector<int> paged;
    for (int page = 0; page < 40 && std::find(paged.begin(), paged.end(), 131) == paged.end(); ++page) {
      for (int n : numbers(b.procedure)) paged.push_back(n);
      ASSERT_TRUE(ui::input::scroll(win(b.procedure), kList, ui::Scroll::PageDown));
      driver_.run();
    }
    for (int n = 119; n <= 131; ++n) EXPECT_NE(std::find(paged.begin(), paged.end(), n), paged.end()) << n;
    win(b.procedure);
    driver_.press("?Close");
  }
}

TEST_F(ReceiptBrowsesTest, ZeroAmountsAreRedAndTheSortColumnDarkBlue) {
  open(kSubs);
  tab(kSubs, 2);
  auto& l = dynamic_cast<ui::List&>(win(kSubs)[kList]);
  const ui::Row& cancelled = l.rows().at(5);  // Evans, receipt 9
  EXPECT_EQ(cancelled.cells.at(8).colours.text, 255);
  EXPECT_EQ(cancelled.cells.at(1).colours.text, 10485760);
  EXPECT_EQ(cancelled.cells.at(0).colours.text, ui::kDefaultColour);
  EXPECT_EQ(l.rows().at(0).cells.at(8).colours.text, ui::kDefaultColour);
}

TEST_F(ReceiptBrowsesTest, StepLocator) {
  open(kSubs);
  tab(kSubs, 2);  // by name: Abel Adams Brown Cole Dunn Evans Smith Stone Swan Young
  struct Step {
    char typed;
    int selected;
  };
  const Step steps[] = {{'S', 3}, {'s', 4}, {'S', 5}, {'S', 3}, {'z', 6}, {'a', 10}, {'A', 1}};
  for (const Step& s : steps) {
    type(kSubs, s.typed);
    EXPECT_EQ(selectedNumber(kSubs), s.selected) << "typed " << s.typed;
  }
  tab(kSubs, 4);  // member numbers 40..49: a digit seeks its value, and steps by the first digit
  row(kSubs, 3);
  type(kSubs, '4');
  EXPECT_EQ(selectedNumber(kSubs), 4);
  type(kSubs, '7');
  EXPECT_EQ(selectedNumber(kSubs), 1);

  open(kSundry);  // the receipt number tab has no locator: the key is refused aloud
  row(kSundry, 2);
  EXPECT_FALSE(ui::input::locate(win(kSundry), kList, '9'));
  driver_.run();
  EXPECT_EQ(selectedNumber(kSundry), 2);
}

TEST_F(ReceiptBrowsesTest, ThumbStopsOnFourSundryTabsOnly) {
  open(kSundry);
  ASSERT_TRUE(ui::input::scroll(win(kSundry), kList, ui::Scroll::Drag, 100));
  driver_.run();
  EXPECT_EQ(selectedNumber(kSundry), 10);
  ASSERT_TRUE(ui::input::scroll(win(kSundry), kList, ui::Scroll::Drag, 60));
  driver_.run();
  EXPECT_EQ(numbers(kSundry).front(), 1);  // a short list shows from its top
  EXPECT_EQ(selectedNumber(kSundry), 6);
  open(kSubs);
  row(kSubs, 3);
  ASSERT_TRUE(ui::input::scroll(win(kSubs), kList, ui::Scroll::Drag, 60));
  driver_.run();
  EXPECT_EQ(selectedNumber(kSubs), 3);  // between the ends nothing happens
}

TEST_F(ReceiptBrowsesTest, SecondStartBringsTheFirstForwardWithFreshFigures) {
  open(kSubs);
  tab(kSubs, 5);
  test::seedReceipts({{.memberId = 1, .memberNumber = 40, .receipt = 11, .paid = base::Clock::today(),
                       .name = "Adams, Ann", .method = "Cash", .amount = "4.5"}});
  EXPECT_EQ(figures(kSubs), "Cash receipts for a total  of: 2 15.50");  // until the window is used again
  const int before = driver_.opened();
  driver_.start(kSubs);
  driver_.run();
  EXPECT_EQ(driver_.opened(), before);
  EXPECT_EQ(numbers(kSubs), (std::vector<int>{1, 10, 11}));
  EXPECT_EQ(figures(kSubs), "Cash receipts for a total  of: 3 20.00");
  EXPECT_NE(GLO.BrowseSubscriptionRCThread, 0);
  ASSERT_TRUE(ui::input::press(win(kSubs), "?Close"));
  driver_.run();
  EXPECT_FALSE(isOpen(kSubs));
  EXPECT_EQ(GLO.BrowseSubscriptionRCThread, 0);
}

TEST_F(ReceiptBrowsesTest, ComingBackShowsWhatChangedMeanwhile) {
  open(kSubs);
  tab(kSubs, 5);
  open(kSundry);  // in front of the subscription browse
  test::seedReceipts({{.memberId = 1, .memberNumber = 40, .receipt = 11, .paid = base::Clock::today(),
                       .name = "Adams, Ann", .method = "Cash", .amount = "4.5"}});
  ASSERT_TRUE(ui::input::activate(win(kSubs)));
  driver_.run();
  EXPECT_EQ(figures(kSubs), "Cash receipts for a total  of: 3 20.00");
  EXPECT_EQ(numbers(kSubs), (std::vector<int>{1, 10, 11}));
}

TEST_F(ReceiptBrowsesTest, AnEmptyFileShowsZerosOnEveryTab) {
  run([] {
    auto& REC = use<SubsRC>(thread());
    FileUses uses(REC);
    db::empty(REC);
  });
  open(kSubs);
  for (int n = 1; n <= 10; ++n) {
    tab(kSubs, n);
    EXPECT_TRUE(numbers(kSubs).empty());
    EXPECT_NE(figures(kSubs).find(" 0 0.00"), std::string::npos) << figures(kSubs);
  }
}

TEST(ReceiptBrowseFigures, MethodTabsShowTheirMethodAndCancelledNone) {
  db::View::Tally all{9, base::Decimal::fromUnits(12345, 2)};
  db::View::Tally dp{70000, base::Decimal::fromUnits(5, 2)};  // past a 16-bit count
  EXPECT_EQ(figuresFor(nullptr, all).count, 9);
  EXPECT_EQ(figuresFor("DP", dp).count, 70000);
  EXPECT_EQ(figuresFor("DP", dp).sum, base::Decimal::fromUnits(5, 2));
  EXPECT_FALSE(figuresFor("n/a", all).shown);
}

}  // namespace
}  // namespace qv::receiptstest
