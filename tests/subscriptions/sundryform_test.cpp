// The sundry receipt form: the item pick, the checks before every save,
// numbering across members and the ways out.
#include <gtest/gtest.h>

#include "receipts_fixture.h"

namespace qv::receiptstest {
namespace {

// Drives the form through the shared fixture: each test opens it for member 1, number 40, presses
// and sets controls by their names, answers the boxes that come up, and then reads the stored rows
// back. The starting data is one member and one item, Dinner at 50, so expected amounts and
// descriptions trace back to that item. An insert has its row in the file while the form is still
// open, so row counts depend on whether the form was saved, refused or cancelled.
constexpr const char* kForm = "Update_SundryReceipts";

class SundryFormTest : public ReceiptsTest {
 protected:
  void SetUp() override {
    ReceiptsTest::SetUp();
    addType("Full", "50");
    addMember(1, 40, 1);
    add<PTypes>([](PTypes& r) {
      r.DESCRIPTION = "Dinner";
      r.ITEMAMOUNT = 50;
    });
  }
  // A failed ASSERT_TRUE here returns from this helper only; the calling test still runs on.
  void insert() {
    call(kForm, 1, InsertRecord);
    ASSERT_TRUE(isOpen(kForm));
    win(kForm);
  }
};

TEST_F(SundryFormTest, ThePickedItemProposesItsAmount) {
  insert();
  EXPECT_EQ(field(kForm, "?REC2:RCnumber"), "0001");
  driver_.press("?ClicktoSelecttheSundryItem");
  EXPECT_EQ(shown(kForm, "?REC2:Description2"), "Dinner");
  EXPECT_EQ(shown(kForm, "?REC2:AMOUNT2"), "50.00");
  driver_.set("?REC2:AMOUNT2", "45");
  driver_.press("?OK");
  EXPECT_FALSE(isOpen(kForm));
  // The typed 45 replaces the item's 50, and Cheque is stored although the test picks no method.
  EXPECT_EQ(stored<SundryRC>(), (std::vector<Stored>{{1, "45.00", "Dinner", "Cheque"}}));
  EXPECT_EQ(receiptSaved, 1);
}

TEST_F(SundryFormTest, NoItemNoSave) {
  insert();
  driver_.press("?OK");
  expectBox("No Sundry Item Selected?", "Please use the 'Select Sundry Item' button.", "OK");
  EXPECT_EQ(win(kForm).focus(), "?ClicktoSelecttheSundryItem");
  EXPECT_TRUE(isOpen(kForm));
  // Pressed again without OK's focus first: checked all the same.
  driver_.press("?OK");
  expectBox("No Sundry Item Selected?", "Please use the 'Select Sundry Item' button.", "OK");
  // The row of the open insert, still at 0.00 with no description: neither refused OK wrote to it.
  EXPECT_EQ(stored<SundryRC>(), (std::vector<Stored>{{1, "0.00", "", "Cheque"}}));
}

TEST_F(SundryFormTest, AmountsBelowACentOrTooLargeToShowAreRefused) {
  constexpr const char* kZero = "Receipt amount is zero or negative!||Either correct or select Cancel to abort.";
  constexpr const char* kLarge = "Amount must be a number no larger than 999,999.99";
  struct Case {
    const char* typed;
    const char* refused;  // the message, nullptr when taken
    const char* caption = "Invalid receipt...";
  } cases[] = {{"0", kZero}, {"-5", kZero}, {"1000000", kLarge, "Invalid entry..."}, {"0.01", nullptr}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    insert();
    driver_.press("?ClicktoSelecttheSundryItem");
    driver_.set("?REC2:AMOUNT2", c.typed);
    driver_.press("?OK");
    if (c.refused) {
      expectBox(c.caption, c.refused, "OK");
      EXPECT_EQ(win(kForm).focus(), "?REC2:AMOUNT2");
      EXPECT_EQ(win(kForm)["?REC2:AMOUNT2"].screen(), c.typed);  // as typed, never reformatted
      // Cancelling takes the refused insert's row away again, which is why a single row is left
      // after four inserts.
      driver_.press("?Cancel");
      answer("Yes");
    }
    EXPECT_FALSE(isOpen(kForm));
    EXPECT_EQ(receiptSaved, c.refused ? 0 : 1);
  }
  EXPECT_EQ(stored<SundryRC>(), (std::vector<Stored>{{1, "0.01", "Dinner", "Cheque"}}));
}

TEST_F(SundryFormTest, AFutureDateIsAskedAbout) {
  insert();
  driver_.press("?ClicktoSelecttheSundryItem");
  // Dates count in days, so adding 1 gives tomorrow, formatted as text to be typed into the field.
  driver_.set("?REC2:DateProcessed", ui::format(ui::Value(std::int64_t(base::Clock::today() + 1)), "@d6"));
  driver_.press("?OK");
  expectBox("Query...", "Date entered is a future date.||           Is this correct?", "No");
  EXPECT_EQ(win(kForm).focus(), "?REC2:DateProcessed");
  win(kForm);
  // The earlier No is not remembered: the same date brings the question up again.
  driver_.press("?OK");
  expectBox("Query...", "Date entered is a future date.||           Is this correct?", "Yes");
  EXPECT_FALSE(isOpen(kForm));
  EXPECT_EQ(stored<SundryRC>().size(), 1u);
}

TEST_F(SundryFormTest, NumbersFollowTheWholeFile) {
  addMember(2, 41, 1);
  // Numbers 1 to 41 all belong to the other member. Counting per member would propose 0001 here
  // instead of 0042.
  for (int n = 1; n <= 41; ++n) addSundry(2, 41, n, "5");
  insert();
  EXPECT_EQ(field(kForm, "?REC2:RCnumber"), "0042");
  driver_.press("?Cancel");
  expectBox("Update Cancelled", "Are you sure you want to cancel?", "Yes");
  EXPECT_EQ(stored<SundryRC>().size(), 41u);
  EXPECT_EQ(receiptSaved, 0);
}

TEST_F(SundryFormTest, AReceiptOfTheSameMomentTakesTheNextHundredth) {
  add<SundryRC>([](SundryRC& r) {
    r.Members2ID = 1;
    r.MemNumber = 40;
    r.RCnumber = 1;
    r.DateProcessed = base::Clock::today();
    // Same member, date and time as the insert that follows. The check for now() + 1 needs the
    // clock to give the same reading throughout the test.
    r.TimePaid2 = base::Clock::now();
    r.Description2 = "Dinner";
    r.AMOUNT2 = 50;
  });
  insert();
  ASSERT_FALSE(box()) << box()->caption;
  EXPECT_EQ(field(kForm, "?REC2:RCnumber"), "0002");
  run([&] {
    auto& f = use<SundryRC>(thread());
    FileUses uses(f);
    // The key field is filled in before the get, which looks the row up by it while the form is
    // still open.
    f.RCnumber = 2;
    ASSERT_EQ(db::get(f, SundryRC::RECEIPTNUMBER2KEY), 0);
    EXPECT_EQ(f.TimePaid2, base::Clock::now() + 1);
  });
}

TEST_F(SundryFormTest, AChangeTakesTheMembersAddressAsItIsNow) {
  addSundry(1, 40, 1, "10");
  // The address changes after the receipt was stored and before the form opens, so the new one can
  // reach the receipt only through the form.
  run([&] {
    auto& MBR = use<Members2>(thread());
    FileUses uses(MBR);
    MBR.MemberID = 1;
    ASSERT_EQ(db::get(MBR, Members2::PRIMARYKEY), 0);
    MBR.ADDRESS = "3 New Street";
    ASSERT_EQ(db::put(MBR), 0);
  });
  call(kForm, 1, ChangeRecord, 1);
  win(kForm);
  EXPECT_EQ(win(kForm).title(), "Change Transaction");
  driver_.press("?OK");
  EXPECT_FALSE(isOpen(kForm));
  std::string address;
  run([&] {
    auto& REC2 = use<SundryRC>(thread());
    FileUses uses(REC2);
    // Reads from the start of the file without a key; the first row is the only one.
    db::set(REC2);
    ASSERT_EQ(db::next(REC2), 0);
    address = REC2.ADD1.str();
  });
  EXPECT_EQ(address, "3 New Street");
}

}  // namespace
}  // namespace qv::receiptstest
