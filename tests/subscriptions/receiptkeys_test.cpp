// A receipt-number key that lost a run of its entries, at 6,000 receipts in
// either book (a disk fault, a copy of the folder taken while a station
// wrote): a new receipt's number, read from the key's last entry and tested
// as the receipt is added, waits for the damage box before anything is
// written, and is taken from the whole key once it is rebuilt.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "receipts_fixture.h"
#include "support/keydamage.h"

namespace qv::receiptstest {
namespace {

struct Book {
  const char *form, *file, *key, *field, *column;
  const char* fill;  // 6,000 receipts numbered 1 to 6,000, of members other than member 1
};

const Book kBooks[] = {
    {"Update_SubscriptionReceipts", "subsrc.tps", "ReceiptNumberKey", "?REC:ReceiptNumber", "ReceiptNumber",
     "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 6000) "
     "INSERT INTO records (MemberID, ReceiptNumber, DatePaid, TimePaid, MemberNumber, DESCRIPTION, CashCheque, Amount) "
     "SELECT 1000 + i, i, 80000, i, 1000 + i, 'Subscription', 'Cash', 100 FROM n"},
    {"Update_SundryReceipts", "sundryrc.tps", "RECEIPTNUMBER2KEY", "?REC2:RCnumber", "RCnumber",
     "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 6000) "
     "INSERT INTO records (Members2ID, RCnumber, DateProcessed, TimePaid2, MemNumber, Description2, CashOrCheque, "
     "AMOUNT2) SELECT 1000 + i, i, 80000, i, 1000 + i, 'Dinner', 'Cash', 100 FROM n"},
};

class ReceiptKeysTest : public ReceiptsTest {
 protected:
  void SetUp() override {
    ReceiptsTest::SetUp();
    addType("Full", "50");
    addMember(1, 40, 1);
    add<PTypes>([](PTypes& r) {
      r.DESCRIPTION = "Dinner";
      r.ITEMAMOUNT = 50;
    });
    // Both books made, empty.
    run([] { FileUses uses(use<SubsRC>(thread()), use<SundryRC>(thread())); });
  }
  // The receipts of the book numbered `number`.
  template <class R>
  long numbered(int number) {
    const std::vector<Stored> all = stored<R>();
    return std::count_if(all.begin(), all.end(), [&](const Stored& s) { return s.number == number; });
  }
  long numbered(const Book& b, int number) {
    return std::string(b.file) == "subsrc.tps" ? numbered<SubsRC>(number) : numbered<SundryRC>(number);
  }
  std::string damageText(const Book& b) {
    return std::string(b.file) + " key file is invalid.  Do you want to rebuild the key?";
  }
};

// The entries of the highest numbers lost, the key's last entry would
// number the new receipt as one the book holds: the rebuild comes first,
// and No ends the program with no receipt added.
TEST_F(ReceiptKeysTest, ANewReceiptIsNumberedOnlyFromAWholeKey) {
  for (const bool rebuild : {true, false}) {
    for (const Book& b : kBooks) {
      SCOPED_TRACE(std::string(b.form) + (rebuild ? ", rebuilt" : ", not rebuilt"));
      sql(b.file, "REINDEX; DELETE FROM records; " + std::string(b.fill));
      ASSERT_TRUE(test::loseKeyEntries(dir_ + "/" + b.file, b.key, std::string(b.column) + " > 5990"));
      halted.reset();
      call(b.form, 1, InsertRecord);
      expectBox("Invalid Key", damageText(b), rebuild ? "Yes" : "No");
      if (!rebuild) {
        expectBox("Halt", "Invalid Key!", "OK");
        EXPECT_EQ(halted, "Invalid Key!");
        EXPECT_FALSE(isOpen(b.form));
        EXPECT_EQ(numbered(b, 6001), 0);
        EXPECT_EQ(numbered(b, 5991), 1);
        continue;
      }
      ASSERT_TRUE(isOpen(b.form));
      win(b.form);
      EXPECT_EQ(field(b.form, b.field), "6001");
      driver_.press("?Cancel");
      answer("Yes");
      EXPECT_EQ(numbered(b, 5991), 1);
    }
  }
}

}  // namespace
}  // namespace qv::receiptstest
