// The subscription receipt form over a small folder: the fee rule, what a
// new receipt starts at, the balance and its credit, the status written
// after the receipt, the refusals and checks, numbering and the ways out.
#include <gtest/gtest.h>

#include "receipts_fixture.h"

namespace qv::receiptstest {
namespace {

// Runs the receipt form against a few stored types, members and receipts, and checks what each way
// out leaves behind. A test seeds the data, opens the form, sets fields and presses buttons
// through the driver, answers the boxes, then reads the stored receipts, the member's status and
// the response. An insert puts its row in the file as the form opens, with amount 0.00; OK fills
// it in and a confirmed Cancel removes it, so a stored 0.00 means nothing has been paid yet.
// Injected faults and the clock are shared with the form, so they must be set before the step they
// are meant for.
constexpr const char* kForm = "Update_SubscriptionReceipts";

class SubscriptionFormTest : public ReceiptsTest {
 protected:
  // For tests that expect the form to open. The ASSERT leaves only this helper, not the test that
  // called it; tests of a refusal use call directly and look at the box.
  void insert(int memberId = 1) {
    call(kForm, memberId, InsertRecord);
    ASSERT_TRUE(isOpen(kForm));
    win(kForm);
  }
};

// One row is one whole run of the form. The balance is the fee less what was paid before less the
// amount now in the field, where an override other than "0" replaces the type's fee: 50 - 20 - 20
// gives 10.00 in the part paid rows.
struct FeeCase {
  const char* name;
  const char* typeFee;
  const char* override;
  const char* paidBefore;  // a receipt of this amount, "" none
  int active;
  // The full fee is offered only in the rows with no override and no earlier receipt; the others
  // start at 0.00.
  const char* primed;  // the amount a new receipt starts at
  const char* typed;   // "" keeps it
  const char* balance;
  bool credit;
  // Asked in the rows where the member is inactive and the balance is not zero, a credit included.
  // The active member who still owes 20.00 is not asked.
  const char* partPayment;  // the answer to "Part payment?", nullptr when not asked
  const char* stored;
  int activeAfter;
};

// In "more than the fee", 50 - 60 leaves -10: the field shows it as "10.00-" with the credit mark,
// and the answer Inactive keeps the status at 0 although the fee is covered.
const FeeCase kFeeCases[] = {
    {"type fee, nothing paid", "50", "0", "", 0, "50.00", "", "0.00", false, nullptr, "50.00", 1},
    {"own fee", "50", "30", "", 0, "0.00", "30", "0.00", false, nullptr, "30.00", 1},
    {"part paid, kept inactive", "50", "0", "20", 0, "0.00", "20", "10.00", false, "Inactive", "20.00", 0},
    {"part paid, made active", "50", "0", "20", 0, "0.00", "20", "10.00", false, "Active", "20.00", 1},
    {"more than the fee", "50", "0", "", 0, "50.00", "60", "10.00-", true, "Inactive", "60.00", 0},
    {"active member, part paid", "50", "0", "20", 1, "0.00", "10", "20.00", false, nullptr, "10.00", 1},
};

TEST_F(SubscriptionFormTest, FeeBalanceAndStatusByCase) {
  for (const FeeCase& c : kFeeCases) {
    SCOPED_TRACE(c.name);
    // The framework calls SetUp once for the whole test, so each row resets the fixture by hand.
    // Without this, receipts of an earlier row would count in the next one's balance and
    // numbering.
    TearDown();
    SetUp();
    addType("Full", c.typeFee);
    addMember(1, 40, c.active, c.override);
    // An empty string means no earlier receipt; with one, the new receipt takes number 2.
    const bool prior = *c.paidBefore != 0;
    if (prior) addSub(1, 40, 1, c.paidBefore);
    insert();
    EXPECT_EQ(shown(kForm, "?REC:Amount"), c.primed) << "primed";
    EXPECT_EQ(win(kForm)["?Override"].hidden(), std::string(c.override) == "0");
    if (*c.typed) driver_.set("?REC:Amount", c.typed);
    EXPECT_EQ(shown(kForm, "?LOC:BALANCE"), c.balance);
    EXPECT_EQ(win(kForm)["?Credit"].hidden(), !c.credit);
    driver_.press("?OK");
    if (c.partPayment) {
      ASSERT_TRUE(box());
      EXPECT_EQ(box()->caption, "Part payment?");
      // The box puts the sign in front and drops the decimals, unlike the balance field. The fixed
      // "10" and "-10" serve because each row that asks has a balance of that size.
      EXPECT_EQ(box()->text, std::string("Subscription Balance $ ") + (c.credit ? "-10" : "10") +
                                 " ||This members subscription balance is not zero.||Make this member Inactive or "
                                 "Active?");
      answer(c.partPayment);
    }
    ASSERT_FALSE(box()) << box()->text;
    EXPECT_FALSE(isOpen(kForm));
    EXPECT_EQ(response, RequestCompleted);
    EXPECT_EQ(receiptSaved, 1);
    // The running total is back to zero once the form closes, also in the rows with 20 paid
    // before.
    EXPECT_EQ(GLO.TOTALSUBSPAID.value(), base::Decimal(0));
    const int number = prior ? 2 : 1;
    EXPECT_EQ(stored<SubsRC>().back(), (Stored{number, c.stored, "Subscription", "Cheque"}));
    EXPECT_EQ(active(1), c.activeAfter);
  }
}

TEST_F(SubscriptionFormTest, NoFeeRefusesInsertAndChange) {
  addType("Full", "0");
  addMember(1, 40);
  addSub(1, 40, 1, "20");
  // A change is refused just as an insert is, although the receipt it names exists and was paid.
  for (int request : {InsertRecord, ChangeRecord}) {
    call(kForm, 1, request, 1);
    expectBox("Can not process a receipt..",
              "No default fee for Full or override fee for this member. ||Either add a default fee under 'Maintenance' "
              "for this type |or an override fee for the member in Update Members.||If necessary the members Status "
              "can be changed using|the 'Status Override' in Update Members.",
              "OK");
    EXPECT_TRUE(returned);
    EXPECT_EQ(response, RequestCancelled);
    EXPECT_EQ(receiptSaved, 0);
  }
  // Only the seeded receipt is there, so the refused insert never put its row in the file.
  EXPECT_EQ(stored<SubsRC>().size(), 1u);
}

TEST_F(SubscriptionFormTest, ACancelledReceiptCannotBeChanged) {
  addType("Full", "50");
  addMember(1, 40);
  addSub(1, 40, 1, "0", "Cancelled");
  call(kForm, 1, ChangeRecord, 1);
  expectBox("Access denied...", " This receipt has been cancelled,| cancelled receipts can not be edited.", "OK");
  EXPECT_EQ(response, RequestCancelled);
}

TEST_F(SubscriptionFormTest, NumbersFollowTheHighestInTheFile) {
  addType("Full", "50");
  addMember(1, 40);
  addMember(2, 41);
  insert();
  EXPECT_EQ(field(kForm, "?REC:ReceiptNumber"), "0001");
  driver_.press("?Cancel");
  answer("Yes");
  // These 41 receipts belong to member 2, while the next insert is for member 1: the number
  // follows the highest in the whole file, 41 + 1, not the member's own receipts. The cancelled
  // one in the middle does not disturb it.
  for (int n = 1; n <= 41; ++n) addSub(2, 41, n, n == 20 ? "0" : "5", n == 20 ? "Cancelled" : "Subscription");
  insert();
  EXPECT_EQ(field(kForm, "?REC:ReceiptNumber"), "0042");
}

TEST_F(SubscriptionFormTest, TwoOpenAtOnceTakeTwoNumbers) {
  addType("Full", "50");
  addMember(1, 40);
  addMember(2, 41);
  insert(1);
  // The first form is still open and unsaved, but its row already holds number 1, so this one gets
  // 2.
  call(kForm, 2, InsertRecord);
  EXPECT_EQ(field(kForm, "?REC:ReceiptNumber"), "0002");  // the second window
  driver_.press("?OK");
  win(kForm);
  driver_.press("?OK");
  std::vector<Stored> all = stored<SubsRC>();
  ASSERT_EQ(all.size(), 2u);
  // Two numbers from 1 upward add up to 3 only as 1 and 2, so the check holds in whichever order
  // the rows come back.
  EXPECT_EQ(all[0].number + all[1].number, 3);
}

TEST_F(SubscriptionFormTest, ThreeFailedAddsAskToRetry) {
  addType("Full", "50");
  addMember(1, 40);
  // One fault for each try: the form tries the add again by itself and asks only after the third
  // failure.
  for (int i = 0; i < 3; ++i) db::failNext(db::FaultOp::Add, db::DuplicateKey, "SubsRC");
  call(kForm, 1, InsertRecord);
  ASSERT_TRUE(box());
  EXPECT_EQ(box()->caption, "Auto Increment Error");
  answer("Cancel");
  EXPECT_FALSE(isOpen(kForm));
  EXPECT_EQ(response, RequestCancelled);
  EXPECT_TRUE(stored<SubsRC>().empty());
}

// Another receipt of the same member in the same hundredth (another
// station's, a moment ago): the new one takes the next hundredth instead of
// clashing on the member's date and time at every try.
TEST_F(SubscriptionFormTest, AReceiptOfTheSameMomentTakesTheNextHundredth) {
  addType("Full", "50");
  addMember(1, 40);
  // The seeded receipt takes its moment from the same clock the form reads. The test relies on
  // that clock standing still, both here and when the stored time is compared with now() + 1.
  add<SubsRC>([](SubsRC& r) {
    r.MemberID = 1;
    r.MemberNumber = 40;
    r.ReceiptNumber = 1;
    r.DatePaid = base::Clock::today();
    r.TimePaid = base::Clock::now();
    r.Amount = 20;
  });
  insert();
  ASSERT_FALSE(box()) << box()->caption;
  EXPECT_EQ(field(kForm, "?REC:ReceiptNumber"), "0002");
  driver_.set("?REC:Amount", "30");
  driver_.press("?OK");
  ASSERT_FALSE(box()) << box()->text;
  EXPECT_EQ(response, RequestCompleted);
  run([&] {
    auto& f = use<SubsRC>(thread());
    FileUses uses(f);
    // The lookup takes its key value from the record's own field, so the number is set before the
    // get.
    f.ReceiptNumber = 2;
    ASSERT_EQ(db::get(f, SubsRC::ReceiptNumberKey), 0);
    EXPECT_EQ(f.TimePaid, base::Clock::now() + 1);
  });
}

TEST_F(SubscriptionFormTest, CancelOfAnInsertLeavesTheFileAsItWas) {
  addType("Full", "50");
  addMember(1, 40);
  addSub(1, 40, 1, "20");
  const std::vector<Stored> before = stored<SubsRC>();
  insert();
  // The new receipt is in the file at once, but pays nothing until OK.
  EXPECT_EQ(stored<SubsRC>().back(), (Stored{2, "0.00", "Subscription", "Cheque"}));
  driver_.press("?Cancel");
  expectBox("Update Cancelled", "Are you sure you want to cancel?", "Yes");
  // The whole list is compared, so the earlier receipt must be unchanged as well as the new row
  // gone.
  EXPECT_EQ(stored<SubsRC>(), before);
  EXPECT_EQ(response, RequestCancelled);
  EXPECT_EQ(receiptSaved, 0);
  EXPECT_EQ(active(1), 0);
}

TEST_F(SubscriptionFormTest, AFailedReceiptWriteLeavesTheStatus) {
  addType("Full", "50");
  addMember(1, 40);
  insert();
  // Set after the form has opened, so that it meets the write made by OK and not one made while
  // opening.
  db::failNext(db::FaultOp::Put, db::FileSystemError, "SubsRC");
  driver_.press("?OK");
  ASSERT_TRUE(box());
  EXPECT_EQ(box()->caption, "Record Insert Error");
  answer("OK");
  EXPECT_TRUE(isOpen(kForm));
  EXPECT_EQ(active(1), 0);
  win(kForm);
  driver_.press("?Cancel");
  answer("Yes");
  // The form still owns its row after the failed write, so Cancel can take it out.
  EXPECT_TRUE(stored<SubsRC>().empty());
  EXPECT_EQ(active(1), 0);
  EXPECT_EQ(receiptSaved, 0);
}

// The receipt and the status it settles are one transaction: a status that
// cannot be written leaves the receipt unpaid too, and OK again saves both.
TEST_F(SubscriptionFormTest, AFailedStatusWriteLeavesTheReceiptUnpaid) {
  addType("Full", "50");
  addMember(1, 40);
  insert();
  // The fault is on the member file, so the receipt's own write goes through first and has to be
  // undone.
  db::failNext(db::FaultOp::Put, db::FileSystemError, "Members2");
  driver_.press("?OK");
  ASSERT_TRUE(box());
  EXPECT_EQ(box()->caption, "Update Operation Error");
  EXPECT_NE(box()->text.find("Members2"), std::string::npos) << box()->text;
  answer("OK");
  EXPECT_TRUE(isOpen(kForm));
  // The row is still there from the insert, but its amount is back at 0.00 and not the 50.00 that
  // OK tried to save.
  EXPECT_EQ(stored<SubsRC>().back().amount, "0.00");
  EXPECT_EQ(active(1), 0);
  win(kForm);
  // The fault was used up by the first OK, so the same form can now save both without anything
  // being typed again.
  driver_.press("?OK");
  EXPECT_FALSE(isOpen(kForm));
  EXPECT_EQ(stored<SubsRC>().back().amount, "50.00");
  EXPECT_EQ(active(1), 1);
  EXPECT_EQ(receiptSaved, 1);
}

TEST_F(SubscriptionFormTest, ChecksOnOkInOrder) {
  addType("Full", "50");
  addMember(1, 40);
  insert();
  // This check answers as soon as the amount is entered; the date checks below wait for OK.
  driver_.set("?REC:Amount", "0");
  expectBox("Invalid receipt...", "Receipt amount is zero or negative!||Either correct or select Cancel to abort.",
            "OK");
  // A good amount goes back in first, so that the boxes that follow can come only from the date.
  driver_.set("?REC:Amount", "50");
  driver_.set("?REC:DatePaid", ui::format(ui::Value(std::int64_t(base::Clock::today() + 1)), "@d6"));
  driver_.press("?OK");
  expectBox("Query...", "Date entered is a future date.||           Is this correct?", "No");
  // No sends the user back to the date, and nothing has been saved.
  EXPECT_EQ(win(kForm).focus(), "?REC:DatePaid");
  EXPECT_EQ(stored<SubsRC>().back().amount, "0.00");
  driver_.set("?REC:DatePaid", "");
  driver_.press("?OK");
  expectBox("Incomplete...", "A receipt transaction must have a date.", "OK");
  EXPECT_TRUE(isOpen(kForm));
  EXPECT_EQ(active(1), 0);
}

constexpr const char* kTooLarge = "Amount must be a number no larger than 999,999.99";

// An amount wider than the field shows (it would show as '#') is refused
// with a message naming the largest, the focus staying on the amount; the
// largest itself is taken.
TEST_F(SubscriptionFormTest, AnAmountTooLargeToShowIsRefusedNamingTheLargest) {
  addType("Full", "50");
  addMember(1, 40);
  insert();
  // Tried with and without thousands separators: both are read as the same number and refused
  // alike.
  for (const char* typed : {"1000000", "1,000,000.00"}) {
    SCOPED_TRACE(typed);
    driver_.set("?REC:Amount", typed);
    expectBox("Invalid entry...", kTooLarge, "OK");
    EXPECT_EQ(win(kForm).focus(), "?REC:Amount");
    EXPECT_TRUE(win(kForm).wholeSelected());
  }
  // The refused text is still in the field, so OK must refuse it again and not save the amount
  // that was there before.
  driver_.press("?OK");
  expectBox("Invalid entry...", kTooLarge, "OK");
  EXPECT_TRUE(isOpen(kForm));
  EXPECT_EQ(win(kForm).focus(), "?REC:Amount");
  EXPECT_EQ(stored<SubsRC>().back().amount, "0.00");
  driver_.set("?REC:Amount", "999999.99");
  driver_.press("?OK");
  // 50 - 999,999.99 leaves a credit on an inactive member, so the part payment question comes
  // before the save.
  answer("Inactive");
  EXPECT_FALSE(isOpen(kForm));
  EXPECT_EQ(stored<SubsRC>().back().amount, "999999.99");
}

TEST_F(SubscriptionFormTest, AnotherMemberInTheBufferAbortsTheReceipt) {
  addType("Full", "50");
  addMember(1, 40);
  insert();
  // The receipt was opened for member number 40; changing the selected number under the open form
  // makes the two disagree when OK compares them.
  GLO.SelMemberNumber = 99;
  win(kForm);
  driver_.press("?OK");
  expectBox("Program has trapped an ERROR",
            "Receipt member details DO NOT match that of selected member!||Please note what you were doing and report "
            "this error to Ketterby.||This transaction will be aborted!",
            "OK");
  // The abort goes out through the ordinary Cancel question, and Yes there removes the row the
  // insert had added.
  expectBox("Update Cancelled", "Are you sure you want to cancel?", "Yes");
  EXPECT_FALSE(isOpen(kForm));
  EXPECT_TRUE(stored<SubsRC>().empty());
}

TEST_F(SubscriptionFormTest, AChangedReceiptCountsOnceInItsBalance) {
  addType("Full", "50");
  addMember(1, 40, 1);
  addSub(1, 40, 1, "50");
  call(kForm, 1, ChangeRecord, 1);
  win(kForm);
  // The receipt being changed is left out of the total paid. With 40 typed the balance is 50 - 0 -
  // 40 = 10.00; counting the stored 50 as well would give -40.
  EXPECT_EQ(shown(kForm, "?GLO:TOTALSUBSPAID"), "0.00");
  driver_.set("?REC:Amount", "40");
  EXPECT_EQ(shown(kForm, "?LOC:BALANCE"), "10.00");
  driver_.press("?OK");  // an active member with a balance is left alone
  EXPECT_FALSE(isOpen(kForm));
  // "Cash" comes from the seeded receipt and survives the change, whereas a new receipt starts as
  // "Cheque".
  EXPECT_EQ(stored<SubsRC>(), (std::vector<Stored>{{1, "40.00", "Subscription", "Cash"}}));
  EXPECT_EQ(active(1), 1);
  EXPECT_EQ(response, RequestCompleted);
}

TEST_F(SubscriptionFormTest, DittoRecallsTheLastSavedAmount) {
  // The member is active, so the 17.50 still owing after 20 and 12.50 raises no question and the
  // first receipt saves straight away.
  addType("Full", "50");
  addMember(1, 40, 1);
  addSub(1, 40, 1, "20");
  insert();
  driver_.set("?REC:Amount", "12.5");
  driver_.press("?OK");
  ASSERT_FALSE(box()) << box()->caption << ": " << box()->text;
  ASSERT_FALSE(isOpen(kForm));
  // A second receipt of the member a minute later (the member's receipts
  // are keyed by date and time).
  base::Clock::set(base::Clock::today(), base::Clock::now() + 6000);
  insert();
  driver_.focus("?REC:Amount");
  // The key brings back 12.50 from the receipt just saved, not the seeded 20, in place of the
  // amount the new receipt started with.
  driver_.key("?REC:Amount", ui::Key::CtrlGrave);
  EXPECT_EQ(shown(kForm, "?REC:Amount"), "12.50");
}

}  // namespace
}  // namespace qv::receiptstest

namespace qv::receiptstest {
namespace {

// A date that makes the receipt the same member's same moment as another:
// warning 24 names the member's key, and the form stays open.
TEST_F(SubscriptionFormTest, ADuplicateMomentNamesTheKey) {
  // The seeded receipt has the present time but yesterday's date, so opening the new one today
  // does not clash. Only moving its date back a day makes member, date and time all equal, and the
  // clash shows when OK writes the row.
  addType("Full", "50");
  addMember(1, 40, 1);
  add<SubsRC>([](SubsRC& r) {
    r.MemberID = 1;
    r.MemberNumber = 40;
    r.ReceiptNumber = 1;
    r.DatePaid = base::Clock::today() - 1;
    r.TimePaid = base::Clock::now();
    r.Amount = 20;
  });
  insert();
  driver_.set("?REC:Amount", "30");
  driver_.set("?REC:DatePaid", ui::format(ui::Value(std::int64_t(base::Clock::today() - 1)), "@d6"));
  driver_.press("?OK");
  expectBox("Duplicate Key Error", "Adding this record creates a duplicate entry for the key:REC:Foreign:TransSUBKey",
            "OK");
  // The time is not moved on to the next hundredth here, as it is when a new receipt is first
  // added: the user is told and can correct the date.
  EXPECT_TRUE(isOpen(kForm));
}

}  // namespace
}  // namespace qv::receiptstest
