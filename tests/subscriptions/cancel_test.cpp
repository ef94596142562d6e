// The cancellations and the status confirmation: a cancelled receipt keeps
// its number as "Cancelled", "n/a", 0; the subscription twin then asks
// about the member's status, and only once the cancellation was written.
#include <gtest/gtest.h>

#include "receipts_fixture.h"

namespace qv::receiptstest {
namespace {

// The procedures are started and their windows looked up by these same names.
constexpr const char* kSubs = "Update_CancelSubscriptionRC";
constexpr const char* kSundry = "Update_CancelSundryRC";
constexpr const char* kStatus = "Update_MemberStatus";

class CancelTest : public ReceiptsTest {
 protected:
  // Every test starts with active member 1, number 40, who holds subscription receipt 7 for 50 and
  // sundry receipt 3 for 10. Tests needing another state add their own rows.
  void SetUp() override {
    ReceiptsTest::SetUp();
    addType("Full", "50");
    addMember(1, 40, 1);
    addSub(1, 40, 7, "50");
    addSundry(1, 40, 3, "10");
  }
};

// The whole path: cancel the receipt, then accept what the status form proposes.
TEST_F(CancelTest, SubscriptionThenStatusInactive) {
  call(kSubs, 1, ChangeRecord, 7);
  win(kSubs);
  EXPECT_EQ(win(kSubs).title(), "Cancel Receipt?");
  driver_.press("?Yescancel");
  ASSERT_TRUE(isOpen(kStatus));
  // The cancellation is written before the status is asked about.
  EXPECT_EQ(stored<SubsRC>(), (std::vector<Stored>{{7, "0.00", "Cancelled", "n/a"}}));
  win(kStatus);
  // The form opens with Inactive already proposed, though the member is still active on file;
  // pressing OK without touching anything is what makes the member inactive.
  EXPECT_EQ(field(kStatus, "?DISPLAYSTATUS"), "Inactive");
  driver_.press("?OK");
  EXPECT_FALSE(isOpen(kStatus));
  EXPECT_FALSE(isOpen(kSubs));
  EXPECT_EQ(active(1), 0);
  EXPECT_EQ(response, RequestCompleted);
}

// Backing out of the status form undoes nothing of the cancellation: the receipt stays "Cancelled"
// and only the change of status is dropped.
TEST_F(CancelTest, StatusFormCancelAsksAndKeepsTheMemberActive) {
  call(kSubs, 1, ChangeRecord, 7);
  win(kSubs);
  driver_.press("?Yescancel");
  win(kStatus);
  driver_.press("?Cancel");
  expectBox("Update Cancelled", "Are you sure you want to cancel?", "Yes");
  EXPECT_FALSE(isOpen(kSubs));
  EXPECT_EQ(active(1), 1);
  EXPECT_EQ(activeInBuffer, 1);  // the thread's member as stored, for what follows
  EXPECT_EQ(stored<SubsRC>().front().description, "Cancelled");
}

// One press on the check box turns the proposed Inactive back to Active, so OK leaves the member
// as before.
TEST_F(CancelTest, StatusTickedKeepsTheMemberActive) {
  call(kSubs, 1, ChangeRecord, 7);
  win(kSubs);
  driver_.press("?Yescancel");
  win(kStatus);
  driver_.press("?MBR:Active");
  EXPECT_EQ(field(kStatus, "?DISPLAYSTATUS"), "Active");
  driver_.press("?OK");
  EXPECT_FALSE(isOpen(kStatus));
  EXPECT_EQ(active(1), 1);
}

TEST_F(CancelTest, AFailedCancellationAsksNoStatus) {
  call(kSubs, 1, ChangeRecord, 7);
  win(kSubs);
  // The fault is set after the form is open, so that it strikes the commit of the cancellation and
  // not an earlier one.
  db::failNext(db::FaultOp::Commit, db::FileSystemError);
  driver_.press("?Yescancel");
  // The integrity function's warning, then whether to try again: No.
  ASSERT_TRUE(box());
  while (box() && box()->caption != "Record Update Error") answer("OK");
  expectBox("Record Update Error", "An error was experienced changing this record.  Do you want to try to save again?",
            "No");
  // With the receipt unchanged on file there is no reason to ask about the member, so the status
  // form must not appear.
  EXPECT_FALSE(isOpen(kStatus));
  EXPECT_FALSE(isOpen(kSubs));
  EXPECT_EQ(stored<SubsRC>().front().description, "Subscription");
  EXPECT_EQ(active(1), 1);
}

// The refusal comes before any form is shown, and the caller gets RequestCancelled instead of
// RequestCompleted.
TEST_F(CancelTest, AnAlreadyCancelledReceiptIsRefused) {
  addSub(1, 40, 8, "0", "Cancelled");
  call(kSubs, 1, ChangeRecord, 8);
  expectBox("Invalid selection...", " This receipt has already been cancelled.", "OK");
  EXPECT_EQ(response, RequestCancelled);
}

// The first half leaves receipt 3 as it was, which lets the second half cancel the same one. A
// sundry receipt has no bearing on membership, so member 1 stays active.
TEST_F(CancelTest, SundryAsksNoStatusAndNoAbortChangesNothing) {
  call(kSundry, 1, ChangeRecord, 3);
  win(kSundry);
  driver_.press("?Noabort");
  EXPECT_FALSE(isOpen(kSundry));
  EXPECT_EQ(stored<SundryRC>(), (std::vector<Stored>{{3, "10.00", "Raffle", "Cash"}}));
  call(kSundry, 1, ChangeRecord, 3);
  win(kSundry);
  driver_.press("?Yescancel");
  EXPECT_FALSE(isOpen(kStatus));
  EXPECT_FALSE(isOpen(kSundry));
  EXPECT_EQ(stored<SundryRC>(), (std::vector<Stored>{{3, "0.00", "Cancelled", "n/a"}}));
  EXPECT_EQ(active(1), 1);
}

TEST_F(CancelTest, StatusFormChecksTheTypeByKey) {
  // A second type is needed so that there is a valid value to change to after the refused one.
  add<MTypes>([](MTypes& r) { r.MemberType = "Junior"; });
  call(kStatus, 1, ChangeRecord);
  win(kStatus);
  driver_.set("?MBR:MemberType", "Gone");
  expectBox("Field Contents Error", "The value for Type of Membership must be found in the MTypes file.", "OK");
  // Focus returns to the refused field, so that the value can be put right at once.
  EXPECT_EQ(win(kStatus).focus(), "?MBR:MemberType");
  driver_.set("?MBR:MemberType", "Junior");
  driver_.press("?OK");
  EXPECT_FALSE(isOpen(kStatus));
  // The corrected type does not alter the proposed status: OK still makes the member inactive.
  EXPECT_EQ(active(1), 0);
}

// Member 2 is inactive already, so the proposed status equals the stored one and OK has nothing to
// change; the form must still end as completed.
TEST_F(CancelTest, StatusUnchangedWritesNothing) {
  addMember(2, 41, 0);
  call(kStatus, 2, ChangeRecord);
  win(kStatus);
  driver_.press("?OK");
  EXPECT_FALSE(isOpen(kStatus));
  EXPECT_EQ(response, RequestCompleted);
  EXPECT_EQ(active(2), 0);
}

}  // namespace
}  // namespace qv::receiptstest
