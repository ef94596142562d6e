// The receipt listings: their printed pages against golden files on small
// receipt files, the common line rules, nothing to print, and the running
// count of the cancelled lists' footers.
#include "reports/receipts/receiptlistings.h"

#include <gtest/gtest.h>

#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "common/globals.h"
#include "common/reportrun.h"
#include "data/control.h"
#include "data/members.h"
#include "data/receipts.h"
#include "data/use.h"
#include "listings_fixture.h"
#include "runtime/db/file.h"
#include "runtime/fiber/scheduler.h"
#include "runtime/report/metrics.h"
#include "support/desktop.h"
#include "support/golden.h"
#include "support/printed.h"
#include "support/records.h"

namespace qv {
namespace {

using Receipt = test::ReceiptSeed;

// 50.00, a cancelled receipt of a member with a 30-character name, 20.00
// from a member whose stored name is blank, and a receipt of the same name
// as the first but another letter case.
const std::vector<Receipt> kReceipts = {
    {.memberId = 1,
     .memberNumber = 12,
     .receipt = 101,
     .paid = day(2),
     .name = "Adams, John",
     .kind = "Full",
     .method = "Cash",
     .amount = "50.00"},
    {.memberId = 2,
     .memberNumber = 7,
     .receipt = 102,
     .paid = day(3),
     .name = "Brownlow-Smithers, Mary Louise",
     .kind = "Cancelled",
     .method = "n/a",
     .amount = "0"},
    {.memberId = 3,
     .memberNumber = 1234,
     .receipt = 103,
     .paid = day(4),
     .name = "",
     .kind = "Junior",
     .method = "DP",
     .amount = "20.00"},
};

// One seeding serves the six listings, so a difference between their pages comes from the
// listing's own choice and order of receipts, not from different data. The procedure's name
// doubles as the name of its golden.
TEST_F(ReceiptListingsTest, EveryListingMatchesItsGolden) {
  test::seedReceipts(kReceipts);
  for (const char* procedure : {"Rpt_SubscriptionALLRC", "Rpt_SubscriptionALLByName", "Rpt_SundryALLRC",
                                "Rpt_SundryALLRCbyName", "Rpt_SubscriptionCancelledRC", "Rpt_SundryCancelledRC"}) {
    // The helpers below fail without saying which round they were in, so the trace adds the
    // listing's name.
    SCOPED_TRACE(procedure);
    test::expectGolden(procedure, print(procedure));
  }
}

// Fifty lines are enough to run over onto a second page but not a third, which the check for two
// footers relies on. The count must carry on across the page break rather than start again on page
// two.
TEST_F(ReceiptListingsTest, CancelledFootersCountEveryLineSinceTheStart) {
  std::vector<Receipt> cancelled;
  for (int i = 1; i <= 50; ++i)
    cancelled.push_back({.memberId = i,
                         .memberNumber = i,
                         .receipt = i,
                         .paid = day(1),
                         .name = "Member",
                         .kind = "Cancelled",
                         .method = "n/a"});
  test::seedReceipts(cancelled);
  std::string pages = print("Rpt_SubscriptionCancelledRC");
  // The count at the left of each page's footer.
  std::vector<std::string> counts;
  // Matches a whole printed line, not a part of one, and captures the four digits that end it.
  // From a line such as "2 footer 500 10 0050" it takes "0050".
  static const std::regex kFooterCount(R"(^\d+ footer 500 \d+ (\d{4})$)");
  std::istringstream lines(pages);
  for (std::string line; std::getline(lines, line);)
    if (std::smatch m; std::regex_match(line, m, kFooterCount)) counts.push_back(m[1]);
  // An ASSERT, because front() and back() below need a vector that is not empty.
  ASSERT_EQ(counts.size(), 2u) << pages;
  EXPECT_EQ(counts.back(), "0050") << "the last footer counts every line";
  // The counts are compared as text. That orders them as numbers because both are padded to four
  // digits. Together with the next check it puts between 26 and 49 lines on the first page.
  EXPECT_GT(counts.front(), "0025") << "the first counts the lines of its page";
  EXPECT_LT(counts.front(), "0050");
}

// 50.00 cash, 20.00 direct credit and 30.00 other; the cancelled receipt is
// in no method's list.
std::vector<Receipt> methods() {
  // Works on a copy, so the shared list stays as the other tests expect it.
  std::vector<Receipt> r = kReceipts;
  // This receipt is stored with a blank name in kReceipts; here it gets one, so the direct credit
  // page has a name to show.
  r[2].name = "Clark, Sam";
  r.push_back({.memberId = 4,
               .memberNumber = 40,
               .receipt = 104,
               .paid = day(5),
               .name = "Dean, Ann",
               .kind = "Raffle",
               .method = "Other",
               .amount = "30.00"});
  return r;
}

// Each round takes one listing through its whole life: the call opens the method window, the
// presses choose a method and leave the window, the listing runs up to the printer dialog, and
// "Office" lets it print and close. The window and the listing share the chosen method through
// GLO.PaymentMethod.
TEST_F(ReceiptListingsTest, ByMethodListingsFollowTheMethodWindow) {
  test::seedReceipts(methods());
  struct Case {
    const char* procedure;
    // Pressed in the order given. The first case leaves the method at Cash, the one the window
    // opens with. The last leaves by ?Cancel and still expects its page, as that button goes on to
    // the listing here and does not call it off.
    std::vector<const char*> presses;  // in the method window
    const char* golden;
  };
  const Case cases[] = {
      {"Rpt_SubscriptionBySelPaymentType", {"?Continue"}, "Rpt_SubscriptionBySelPaymentType.Cash"},
      {"Rpt_SubscriptionBySelPaymentType", {"?DirectCredit", "?Continue"}, "Rpt_SubscriptionBySelPaymentType.DP"},
      {"Rpt_SundryBySelPaymentType", {"?Other", "?Cancel"}, "Rpt_SundryBySelPaymentType.Other"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.golden);
    // Set to something other than Cash, so that finding Cash below shows that the window itself
    // put it there.
    GLO.PaymentMethod = "Other";
    // The printed reports pile up over the rounds, so the page of this round is the one at the old
    // size: index 0, then 1, then 2.
    const std::size_t before = printed.size();
    // The listing is still waiting when this line is done. The captured reference stays good
    // because it refers to an element of cases, which lives until the test ends.
    run([&c] { fiber::call(c.procedure, fiber::currentThread()); });
    ui::Window& w = driver_.window("Win_SelectRptReceiptMethod");
    EXPECT_EQ(w.title(), "Receipts...");
    EXPECT_EQ(GLO.PaymentMethod.str(), "Cash") << "every opening starts at Cash";
    for (const char* id : c.presses) ASSERT_TRUE(driver_.press(id));
    // Makes sure that something is waiting for an answer before the printer is chosen. A listing
    // with nothing to print would show up here.
    ASSERT_NE(driver_.question(), nullptr);
    ASSERT_TRUE(driver_.dialog("Office"));
    ASSERT_EQ(printed.size(), before + 1);
    test::expectGolden(c.golden, printed[before].text);
    EXPECT_EQ(GLO.PaymentMethod.str(), "") << "blanked when the listing closes";
  }
}

// A listing prints what its own window chose: another listing's window and
// close in the middle of its run (which set the shared method again and
// then blank it) change nothing in its lines, subtitle or totals.
TEST_F(ReceiptListingsTest, TwoListingsAtOnceKeepTheirOwnMethods) {
  test::seedReceipts(methods());
  // With its timers held, the first listing can open and take its method but cannot work through
  // its receipts. That leaves it in the middle of its run for as long as the second one needs.
  driver_.holdTimers("Rpt_SubscriptionBySelPaymentType");
  run([] { fiber::call("Rpt_SubscriptionBySelPaymentType", fiber::currentThread()); });
  driver_.window("Win_SelectRptReceiptMethod");
  ASSERT_TRUE(driver_.press("?Continue"));
  // Without this check the test could pass with the first listing already finished, and the two
  // runs would not overlap at all.
  ASSERT_TRUE(isOpen("Rpt_SubscriptionBySelPaymentType"));

  // The second listing goes from its window to its close while the first is held. On the way it
  // sets the shared method to Cash, then Other, then blank.
  run([] { fiber::call("Rpt_SundryBySelPaymentType", fiber::currentThread()); });
  driver_.window("Win_SelectRptReceiptMethod");
  ASSERT_TRUE(driver_.press("?Other"));
  ASSERT_TRUE(driver_.press("?Continue"));
  ASSERT_NE(driver_.question(), nullptr);
  ASSERT_TRUE(driver_.dialog("Office"));
  // Exactly one report so far: the held listing has printed nothing yet.
  ASSERT_EQ(printed.size(), 1u);
  test::expectGolden("Rpt_SundryBySelPaymentType.Other", printed[0].text);
  // From here on the shared method is blank. If the first listing still read it, its lines,
  // subtitle and totals could no longer be those of Cash.
  EXPECT_EQ(GLO.PaymentMethod.str(), "");

  // Lifting the hold does not by itself carry the listing forward; the run after it does.
  driver_.holdTimers("Rpt_SubscriptionBySelPaymentType", false);
  driver_.run();
  ASSERT_NE(driver_.question(), nullptr);
  ASSERT_TRUE(driver_.dialog("Office"));
  ASSERT_EQ(printed.size(), 2u);
  // The listing that was opened first prints second, hence index 1, and must match the same golden
  // as when it runs alone.
  test::expectGolden("Rpt_SubscriptionBySelPaymentType.Cash", printed[1].text);
}

// methods() holds cash, direct credit, other and cancelled receipts but none by eftpos, so the
// files have receipts and the choice still finds none.
TEST_F(ReceiptListingsTest, AMethodWithNoReceiptsHasNothingToPrint) {
  test::seedReceipts(methods());
  run([] { fiber::call("Rpt_SubscriptionBySelPaymentType", fiber::currentThread()); });
  ASSERT_TRUE(driver_.press("?eftpos"));
  ASSERT_TRUE(driver_.close()) << "the close box goes on to the listing too";
  expectBox("Nothing to print...", "There are currently no subscription receipts|for the selected payment type.", "OK");
  EXPECT_TRUE(printed.empty());
}

TEST_F(ReceiptListingsTest, NothingToPrint) {
  struct Case {
    const char* procedure;
    std::vector<Receipt> receipts;
    const char* text;
  };
  // The first two cases start from empty files. The last two have one receipt that is not
  // cancelled, so their message must come from the listing's own filter and not from an empty
  // file.
  const Case cases[] = {
      {"Rpt_SubscriptionALLRC",
       {},
       "There are no Subscription Receipts on file.||Receipts are processed from the 'Browse Members' window."},
      {"Rpt_SundryALLRCbyName",
       {},
       "There are no Sundry Receipts on file.||Receipts are processed from the 'Browse Members' window."},
      {"Rpt_SubscriptionCancelledRC", {kReceipts[0]}, "There are currently no cancelled subscription receipts."},
      {"Rpt_SundryCancelledRC", {kReceipts[2]}, "There are currently no cancelled sundry receipts."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.procedure);
    test::seedReceipts(c.receipts);
    run([&c] { fiber::call(c.procedure, fiber::currentThread()); });
    expectBox("Nothing to print...", c.text, "OK");
    EXPECT_TRUE(printed.empty());
    // Idle connections are let go before the two files are removed, so that none stays tied to a
    // removed file. The next case then starts without the receipts of this one.
    db::releaseIdleConnections();
    db::remove("subsrc.tps");
    db::remove("sundryrc.tps");
  }
}

// Adams has no receipt; Brown only a cancelled one; Clark a paid and a
// cancelled one; Dean two cancelled; Evans only paid; Ford an odd status.
TEST_F(ReceiptListingsTest, MembersWithNoSubscriptionPaid) {
  // A member's number is 10 plus the id, the rule the receipt helper below follows too, so that
  // members and receipts agree: id 3 is number 13 in both.
  test::seedMembers({{.id = 1, .number = 11, .last = "Adams", .first = "John", .salutation = "Mr"},
                     {.id = 2, .number = 12, .last = "Brown", .first = "Mary", .middle = "K", .active = 0},
                     {.id = 3, .number = 13, .last = "Clark", .first = "Sam"},
                     {.id = 4, .number = 14, .last = "Dean", .first = "Ann"},
                     {.id = 5, .number = 15, .last = "Evans", .first = "Tom"},
                     {.id = 6, .number = 16, .last = "Ford", .first = "Liz", .active = 7}});
  // The amount decides the kind by its text: exactly "0" makes a cancelled receipt, anything else
  // a cash one. The day is taken from the receipt number and stays within 1 to 20, so receipt 7 is
  // paid on day 8.
  auto receipt = [](int member, int number, const char* amount) {
    const bool cancelled = std::string(amount) == "0";
    return Receipt{.memberId = member,
                   .memberNumber = 10 + member,
                   .receipt = number,
                   .paid = day(number % 20 + 1),
                   .name = "x",
                   .kind = cancelled ? "Cancelled" : "Subscription",
                   .method = cancelled ? "n/a" : "Cash",
                   .amount = amount};
  };
  // Only receipts 2 and 6 are paid ones, for Clark and Evans.
  test::seedReceipts({receipt(2, 1, "0"), receipt(3, 2, "40.00"), receipt(3, 3, "0"), receipt(4, 4, "0"),
                      receipt(4, 5, "0"), receipt(5, 6, "40.00"), receipt(6, 7, "0")});
  // The sundry file is not read: a cancelled subscription's description is.
  {
    // The seeded records are reread and written back with their description filled in. The block
    // ends the life of this file object before the listing opens the file for itself.
    db::File<SubsRC> REC;
    ASSERT_EQ(db::open(REC), 0);
    // Puts the position before the first record, so the loop starts at the top and runs until next
    // reports something other than 0.
    db::set(REC);
    while (db::next(REC) == 0) {
      REC.DESCRIPTION = REC.MemberType;
      // Writes back the record that next has just read, so the change and the write must stay in
      // the same turn of the loop.
      ASSERT_EQ(db::put(REC), 0);
    }
    db::close(REC);
  }
  test::expectGolden("Rpt_MemNoSubsPaid", print("Rpt_MemNoSubsPaid"));
}

TEST_F(ReceiptListingsTest, EveryMemberPaidHasNothingToPrint) {
  test::seedMembers({{.id = 1, .number = 11, .last = "Adams", .first = "John"},
                     {.id = 2, .number = 12, .last = "Brown", .first = "Mary"}});
  // One receipt of 10 for each of the two members leaves nobody to list, and the box then gives
  // the number of members, 2.
  test::seedReceipts({{.memberId = 1, .receipt = 1, .amount = "10"}, {.memberId = 2, .receipt = 2, .amount = "10"}});
  run([] { fiber::call("Rpt_MemNoSubsPaid", fiber::currentThread()); });
  expectBox("Nothing to print...", "2  (All) members have a subscription receipt.", "OK");
}

// The arguments are the stored name, the width in characters, and whether the receipt is
// cancelled.
TEST(ReceiptLines, NameCountAndSubtitle) {
  // The blanks that pad the stored name are dropped before it is measured.
  EXPECT_EQ(receiptLineName("Adams, John     ", 35, false), "Adams, John");
  // The mark "* Cancelled - " takes 14 of the 35 characters, which leaves 21 for the name:
  // "Brownlow-Smithers, Ma".
  EXPECT_EQ(receiptLineName("Brownlow-Smithers, Mary Louise", 35, true), "* Cancelled - Brownlow-Smithers, Ma");
  EXPECT_EQ(receiptLineName("Brownlow-Smithers, Mary Louise", 35, true).size(), 35u);
  EXPECT_EQ(receiptLineName("Brownlow-Smithers, Mary Louise", 25, false), "Brownlow-Smithers, Mary L");
  // Cut by character: the last one kept is whole.
  EXPECT_EQ(receiptLineName(std::string(24, 'x') + "ÉØ", 25, false), std::string(24, 'x') + "É");
  // 14 for the mark, 20 letters and the Ø come to 35, so the Ā is dropped.
  EXPECT_EQ(receiptLineName(std::string(20, 'x') + "ØĀ", 35, true), "* Cancelled - " + std::string(20, 'x') + "Ø");
  Members2 m;
  m.LastName = std::string(25, 'x');
  m.FirstName = std::string(20, 'y');
  m.MIDDLENAME = "zzzzz";
  m.SALUTATION = "ĀÉ";
  // Last name 25, comma and blank 2, first name 20, middle name with its blank 6, and a blank with
  // the Ā 2: 55 characters, after which the É is gone.
  EXPECT_EQ(noSubsMemberName(m), m.LastName.str() + ", " + m.FirstName.str() + " zzzzz Ā");
  EXPECT_EQ(receiptCountText(1), "1 receipts");
  EXPECT_EQ(receiptCountText(57), "57 receipts");
  EXPECT_EQ(receiptCountText(123456), "123456 receipts");
  EXPECT_EQ(receiptCountText(1234567), "1234567 receipts");
  // The largest signed 32-bit number still comes out in full, without padding, grouping or a cut.
  EXPECT_EQ(receiptCountText(2147483647), "2147483647 receipts");
  // The flag picks the book: true gives the subscription wording, false the sundry one.
  EXPECT_EQ(methodSubtitle("DP", true), "Subscription direct credit receipt transactions only");
  EXPECT_EQ(methodSubtitle("eftpos", false), "Sundry eftpos only subscription receipts");
  EXPECT_EQ(methodSubtitle("Other", false), "'Other' types of Sundry receipt transactions only");
  EXPECT_EQ(methodSubtitle("cash", true), "") << "letter case counts";
}

}  // namespace
}  // namespace qv
