// The receipt listings by selection and their selection windows: the
// printed pages against golden files, the windows' checks, a cancelled
// window, the pick lists, and the globals each listing leaves.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/globals.h"
#include "listings_fixture.h"
#include "runtime/ui/list.h"
#include "support/golden.h"
#include "support/records.h"

namespace qv {
namespace {

using Receipt = test::ReceiptSeed;

constexpr const char* kRangeWindow = "Win_SelectRangeToPrint";
constexpr const char* kDateWindow = "Win_DateRangePrintReceipts";

// A test starts a listing, fills in its selection window through the driver, and then calls
// pages() to answer the printer dialog. The order matters, because the dialog comes only after the
// window has been accepted.
class ReceiptSelectionsTest : public ReceiptListingsTest {
 protected:
  // Starts the listing: its selection window waits.
  void start(const char* procedure) {
    // The name is captured by value, since start() returns while the listing is still waiting in
    // its window.
    run([procedure] { fiber::call(procedure, fiber::currentThread()); });
  }
  // The pages, once the listing waits in the printer dialog.
  std::string pages() {
    // EXPECT and not ASSERT, because the ASSERT macros can only be used in functions that return
    // nothing. The next line returns instead, and the caller's comparison then fails on an empty
    // text.
    EXPECT_NE(driver_.question(), nullptr) << "nothing printed";
    if (!driver_.question()) return {};
    const std::size_t before = printed.size();
    EXPECT_TRUE(driver_.dialog("Office"));
    // Takes the newest report, and only if one was added. Otherwise the page of an earlier round
    // could pass for this one.
    return printed.size() > before ? printed[printed.size() - 1].text : std::string();
  }
  ui::Window& window(const char* procedure) { return driver_.window(procedure); }
};

// Receipts 118 to 130, a day apart; 122 cancelled.
std::vector<Receipt> numbered() {
  // The other values follow from the number. Receipt 118 is paid on day 1 by member 18 for 18.50,
  // and receipt 130 on day 13 by member 30 for 30.50. Receipt 121 has the long name, and 122 is
  // cancelled with an amount of 0.
  std::vector<Receipt> r;
  for (int n = 118; n <= 130; ++n) {
    const bool cancelled = n == 122;
    r.push_back({.memberId = n,
                 .memberNumber = n - 100,
                 .receipt = n,
                 .paid = day(n - 117),
                 .name = n == 121 ? "Brownlow-Smithers, Mary Louise" : "Member " + std::to_string(n),
                 .kind = cancelled ? "Cancelled" : "Full",
                 .method = cancelled ? "n/a" : "Cash",
                 .amount = cancelled ? "0" : std::to_string(n - 100) + ".50"});
  }
  return r;
}

// The range 120 to 125 holds six of the thirteen receipts, among them the long name and the
// cancelled one. Receipts are left out at both ends, so a bound that is ignored shows in the
// golden.
TEST_F(ReceiptSelectionsTest, RangeListingsPrintTheRangeInNumberOrder) {
  test::seedReceipts(numbered());
  for (const char* procedure : {"Rpt_SubscriptionRangeRC", "Rpt_SundryRangeRC"}) {
    SCOPED_TRACE(procedure);
    start(procedure);
    ASSERT_TRUE(driver_.set("?GLO:PrintFromPage", "120"));
    ASSERT_TRUE(driver_.set("?GLO:PrintToPage", "125"));
    ASSERT_TRUE(driver_.press("?OK"));
    test::expectGolden(procedure, pages());
    // The first listing must put back 1 and 9999, not leave its own 120 and 125. The second round
    // starts from these values.
    EXPECT_EQ(GLO.PrintFromPage, 1) << "left for the next caller";
    EXPECT_EQ(GLO.PrintToPage, 9999);
  }
}

// Receipt numbers run on past 9999 within a period: a range of them, up to
// the largest number a receipt holds, is taken and printed.
TEST_F(ReceiptSelectionsTest, ARangeTakesEveryNumberAReceiptHolds) {
  std::vector<Receipt> r;
  // 9999 and 10000 lie on either side of the step from four digits to five, and 2147483647 is the
  // largest signed 32-bit number.
  for (int n : {9999, 10000, 123456, 2147483647})
    r.push_back({.memberId = 1, .memberNumber = 1, .receipt = n, .paid = day(1), .name = "Member",
                 .kind = "Full", .method = "Cash", .amount = "1.00"});
  test::seedReceipts(r);
  for (const char* procedure : {"Rpt_SubscriptionRangeRC", "Rpt_SundryRangeRC"}) {
    SCOPED_TRACE(procedure);
    start(procedure);
    // One above 9999, so the lowest receipt alone falls outside the range.
    ASSERT_TRUE(driver_.set("?GLO:PrintFromPage", "10000"));
    ASSERT_TRUE(driver_.set("?GLO:PrintToPage", "2147483647"));
    ASSERT_TRUE(driver_.press("?OK"));
    const std::string text = pages();
    EXPECT_NE(text.find("10000"), std::string::npos) << text;
    EXPECT_NE(text.find("123456"), std::string::npos) << text;
    EXPECT_NE(text.find("2147483647"), std::string::npos) << text;
    // The blank after the digits ties the search to the end of a printed number, so that 9999 at
    // the start or in the middle of a longer one does not count.
    EXPECT_EQ(text.find("9999 "), std::string::npos) << text;
  }
}

// Paid on 30 June 2025, 1 July 2025, 15 December 2025, 30 June 2026 and
// 1 July 2026, the receipt numbers running against the dates.
TEST_F(ReceiptSelectionsTest, DateListingsIncludeBothEndDates) {
  // The second and fourth dates are the two ends of the range asked for; the first and last lie
  // one day outside it.
  const base::Date dates[] = {base::makeDate(6, 30, 2025), base::makeDate(7, 1, 2025), base::makeDate(12, 15, 2025),
                              base::makeDate(6, 30, 2026), base::makeDate(7, 1, 2026)};
  std::vector<Receipt> receipts;
  // The numbers run from 10 down to 6 as the dates go up. The range must therefore give receipts
  // 9, 8 and 7 and leave out 10 and 6.
  for (int i = 0; i < 5; ++i)
    receipts.push_back({.memberId = i + 1,
                        .memberNumber = i + 1,
                        .receipt = 10 - i,
                        .paid = dates[i],
                        .name = "Member " + std::to_string(i + 1),
                        .kind = "Full",
                        .method = "Cheque",
                        .amount = "10.00"});
  test::seedReceipts(receipts);
  for (const char* procedure : {"Rpt_SubsDateRangeRC", "Rpt_SundryDateRangeRC"}) {
    SCOPED_TRACE(procedure);
    start(procedure);
    // Dates are typed with the day first.
    ASSERT_TRUE(driver_.set("?GLO:FromDate", "01/07/2025"));
    ASSERT_TRUE(driver_.set("?GLO:ToDate", "30/06/2026"));
    ASSERT_TRUE(driver_.press("?Print"));
    test::expectGolden(procedure, pages());
    // Both dates go back to 0 after the report, so the second listing does not start from the
    // first one's range.
    EXPECT_EQ(GLO.FromDate, 0);
    EXPECT_EQ(GLO.ToDate, 0);
  }
}

TEST_F(ReceiptSelectionsTest, PickListsOfferSortedNamesAndListTheOnePicked) {
  // Types and items are seeded out of order, so the sorted rows expected below cannot come from
  // the order in the file.
  test::seedTypes({{.type = "Senior"}, {.type = "Full"}, {.type = "Junior"}});
  test::seedRevenueItems({"Raffle", "Bar", "Locker"});
  std::vector<Receipt> receipts;
  // With the first row taken, the type listing picks "Full", receipts 19 and 16, and the item
  // listing picks "Bar", receipts 20 and 17. The numbers fall as the days rise.
  const char* kinds[] = {"Bar", "Full", "Raffle", "Bar", "Full", "Locker"};
  for (int i = 0; i < 6; ++i)
    receipts.push_back({.memberId = i + 1,
                        .memberNumber = i + 1,
                        .receipt = 20 - i,
                        .paid = day(i + 1),
                        .name = "Member " + std::to_string(i + 1),
                        .kind = kinds[i],
                        .method = "Cash",
                        .amount = "5.00"});
  test::seedReceipts(receipts);
  struct Case {
    const char *procedure, *window;
    std::vector<std::string> rows;
  };
  const Case cases[] = {{"Rpt_SubscriptionRCByType", "Win_SelRECMemType", {"Full", "Junior", "Senior"}},
                        {"Rpt_SundryBySelectedItem", "Win_SelSundryItem", {"Bar", "Locker", "Raffle"}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.procedure);
    start(c.procedure);
    ui::Window& w = window(c.window);
    ui::List& list = w.list("?List");
    std::vector<std::string> rows;
    // Rows count from 1. The shown text is clipped, so that padding does not spoil the comparison
    // with the plain names.
    for (int r = 1; r <= list.count(); ++r) rows.push_back(std::string(base::clip(list.shown(r, 1))));
    EXPECT_EQ(rows, c.rows);
    EXPECT_EQ(list.selected(), 1) << "the first row is highlighted";
    // Nothing is selected first: Continue takes the highlighted row, which is the first name in
    // the sorted list.
    ASSERT_TRUE(driver_.press("?Continue"));
    test::expectGolden(c.procedure, pages());
    EXPECT_EQ(GLO.GetForReportFilter.str(), "") << "blanked at the close";
  }
}

TEST_F(ReceiptSelectionsTest, ARowDoubleClickedIsPassedWithoutContinue) {
  test::seedTypes({{.type = "Full"}, {.type = "Junior"}});
  // The one receipt is of type Full while the row picked is Junior. The message about Junior
  // therefore shows that the second row was passed on and not the first.
  test::seedReceipts({{.memberId = 1, .receipt = 1, .kind = "Full", .method = "Cash", .amount = "5"}});
  start("Rpt_SubscriptionRCByType");
  ASSERT_TRUE(driver_.row("?List", 2));
  ASSERT_TRUE(driver_.key("?List", ui::Key::MouseLeft2));
  // The double click stores the name at once, while the window is still open. Closing the window
  // afterwards keeps it and goes on to the listing.
  EXPECT_EQ(GLO.GetForReportFilter.str(), "Junior");
  EXPECT_TRUE(isOpen("Win_SelRECMemType")) << "the window stays open";
  ASSERT_TRUE(driver_.close());
  expectBox("Nothing to print...", "There are no subscription receipts for: Junior", "OK");
  EXPECT_TRUE(printed.empty());
}

TEST_F(ReceiptSelectionsTest, AnEmptyPickListPassesABlankItem) {
  test::seedRevenueItems({});
  start("Rpt_SundryBySelectedItem");
  EXPECT_EQ(window("Win_SelSundryItem").list("?List").count(), 0);
  // Continue works with no row to take. The listing then runs for a blank item, so the text of its
  // message ends right after "for: ".
  ASSERT_TRUE(driver_.press("?Continue"));
  expectBox("Nothing to print...", "There are no sundry receipts for: ", "OK");
}

TEST_F(ReceiptSelectionsTest, RangeWindowChecksWhenOKGetsTheFocus) {
  struct Case {
    const char *from, *to;
    const char *caption, *text;  // null: the range holds
  };
  // The cases share one open window, so values carry over from one to the next. The first touches
  // nothing and finds the start not above zero. The second enters 10 and 5. The third enters a
  // start that the spin box itself must refuse.
  const Case cases[] = {{nullptr, nullptr, "Start...", "Must be greater than zero."},
                        {"10", "5", "Error...", "Start is greater than End ?"},
                        {"0", nullptr, nullptr, nullptr}};
  start("Rpt_SubscriptionRangeRC");
  ui::Window& w = window(kRangeWindow);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text ? c.text : "refused by the spin box");
    // A case with a start but no text expects the entry to fail. There is then no message to wait
    // for, so OK is not pressed.
    if (c.from && !c.text) {
      EXPECT_FALSE(driver_.set("?GLO:PrintFromPage", c.from)) << "outside the spin range";
      continue;
    }
    // A null value leaves the control as it stands.
    if (c.from) {
      ASSERT_TRUE(driver_.set("?GLO:PrintFromPage", c.from));
    }
    if (c.to) {
      ASSERT_TRUE(driver_.set("?GLO:PrintToPage", c.to));
    }
    ASSERT_TRUE(driver_.press("?OK"));
    expectBox(c.caption, c.text, "OK");
    EXPECT_TRUE(isOpen(kRangeWindow));
    // After either message the window stays open and goes back to the start number, ready for the
    // next entry.
    EXPECT_EQ(w.focus(), "?GLO:PrintFromPage");
  }
  // 5 to 5 holds: the listing runs for that range and finds nothing.
  ASSERT_TRUE(driver_.set("?GLO:PrintFromPage", "5"));
  ASSERT_TRUE(driver_.set("?GLO:PrintToPage", "5"));
  ASSERT_TRUE(driver_.press("?OK"));
  // Checked first, because the next line reads through the pointer.
  ASSERT_TRUE(box());
  // The icon is read before expectBox, which answers the box and so takes it off the screen.
  EXPECT_EQ(box()->icon, ui::Icon::Question);
  expectBox("No receipts to print...", "From Receipt No. 5 to 5||Is the selected range correct?", "OK");
  // A range that holds closes the window even though the listing then finds nothing.
  EXPECT_FALSE(isOpen(kRangeWindow));
}

TEST_F(ReceiptSelectionsTest, DateWindowChecksWhenPrintGetsTheFocus) {
  start("Rpt_SundryDateRangeRC");
  ui::Window& w = window(kDateWindow);
  // The note is shown for the period the window opens with. The entries below hide it and bring it
  // back, so it must be worked out again after each change and not merely switched off once.
  EXPECT_FALSE(w["?DEFAULTSTRG"].hidden());
  ASSERT_TRUE(driver_.set("?GLO:FromDate", "01/04/2026"));
  EXPECT_TRUE(w["?DEFAULTSTRG"].hidden()) << "no longer the full year";
  ASSERT_TRUE(driver_.set("?GLO:FromDate", "15/03/2026"));
  EXPECT_FALSE(w["?DEFAULTSTRG"].hidden()) << "the full year again";
  // A blank end date fails both checks. It counts as earlier than the start, which brings the
  // first box, and it is blank, which brings the second. They are answered in that order.
  ASSERT_TRUE(driver_.set("?GLO:ToDate", ""));
  ASSERT_TRUE(driver_.press("?Print"));
  expectBox("Error...", "Start date greater than End date ?", "OK");
  expectBox("Date...", "Can not be blank.", "OK");
  EXPECT_EQ(w.focus(), "?GLO:FromDate") << "also for a blank end date";
  EXPECT_TRUE(isOpen(kDateWindow));
  // The start is still 15/03/2026 from above, so this makes the range good and the listing runs.
  // No receipts were seeded, so it ends with its question.
  ASSERT_TRUE(driver_.set("?GLO:ToDate", "15/03/2027"));
  ASSERT_TRUE(driver_.press("?Print"));
  ASSERT_TRUE(box());
  EXPECT_EQ(box()->icon, ui::Icon::Question);
  expectBox("No receipts to print...", "   From 15/03/2026 to 15/03/2027||       Is the Date Range correct?", "OK");
}

TEST_F(ReceiptSelectionsTest, CancelEndsTheListingSilently) {
  // There are receipts to list, so the silence below comes from the cancelling and not from empty
  // files.
  test::seedReceipts(numbered());
  for (const auto& [procedure, window] :
       {std::pair{"Rpt_SubscriptionRangeRC", kRangeWindow}, std::pair{"Rpt_SundryDateRangeRC", kDateWindow}}) {
    SCOPED_TRACE(procedure);
    // A value that neither the window nor the listing would leave behind, so that the 0 below can
    // be told from a number nobody touched.
    GLO.PrintFromPage = 7;
    start(procedure);
    ASSERT_TRUE(driver_.press("?Cancel"));
    EXPECT_FALSE(isOpen(window));
    EXPECT_EQ(driver_.question(), nullptr) << "no message and no printer";
    EXPECT_TRUE(driver_.windows().empty()) << "no progress window";
    EXPECT_EQ(GLO.RunFlag, 0) << "cleared by the listing";
    EXPECT_TRUE(printed.empty());
    // This compares the pointers, not the letters. It works because the table above holds the very
    // constant kRangeWindow.
    if (window == kRangeWindow) {
      EXPECT_EQ(GLO.PrintFromPage, 0) << "the window blanked it; a cancelled listing does not reset it";
    }
  }
}

}  // namespace
}  // namespace qv
