// The member type in-use checks and the delete command of the types browse
// that runs them.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <functional>
#include <optional>

#include "data/control.h"
#include "reftables_fixture.h"
#include "runtime/db/errors.h"
#include "support/records.h"

namespace qv::memberstest {
namespace {

class TypeInUseTest : public RefTablesTest {
 protected:
  void SetUp() override {
    RefTablesTest::SetUp();
    // The audit log exists from the program's first start.
    db::File<LOG> log;
    ASSERT_EQ(db::create(log), 0);
  }
  static void addReceipts(int n, const std::function<void(test::ReceiptSeed&, int)>& fill) {
    std::vector<test::ReceiptSeed> receipts;
    for (int i = 0; i < n; ++i) {
      receipts.push_back({.memberId = i + 1, .receipt = i + 1, .kind = "Senior", .amount = "20"});
      fill(receipts.back(), i);
    }
    test::seedSubscriptionReceipts(receipts);
  }
  static void addMembers(int n, const std::function<void(test::MemberSeed&, int)>& fill) {
    std::vector<test::MemberSeed> members;
    for (int i = 0; i < n; ++i) {
      members.push_back(
          {.id = i + 1, .number = i + 1, .last = "Member" + std::to_string(i + 1), .type = "Senior", .active = 1});
      fill(members.back(), i);
    }
    test::seedMembers(members);
  }
  // Starts a check on a thread of its own; its answer lands in `inUse`.
  void check(bool receipts, std::string type) {
    inUse.reset();
    run([this, receipts, type] {
      fiber::Thread& t = fiber::currentThread();
      inUse = receipts ? ProcessTypeInUseReceipts(t, type) : ProcessTypeInUseMembers(t, type);
    });
  }
  std::vector<std::string> audit() {
    return rows<LOG>([](LOG& r) { return r.WARNINGSTRG.str() + " " + r.CLOSEOK.str(); });
  }

  std::optional<bool> inUse;
};

TEST_F(TypeInUseTest, ReceiptsOfTheTypeWithAnAmountHoldIt) {
  addReceipts(60, [](test::ReceiptSeed& r, int i) {
    r.kind = i == 45 ? "Junior" : "Senior";
    r.amount = i == 50 ? "0" : "20";
  });
  check(true, "Junior");
  EXPECT_TRUE(inUse.value_or(false));
  check(true, "Social");
  EXPECT_FALSE(inUse.value_or(true));
  EXPECT_EQ(audit(), (std::vector<std::string>{"Del Type test2 n/a", "Del Type test2 n/a"}));
}

TEST_F(TypeInUseTest, OnlyCancelledReceiptsDoNotHoldTheType) {
  addReceipts(3, [](test::ReceiptSeed& r, int i) {
    r.kind = "Junior";
    r.amount = "0";
    r.receipt = i + 10;
  });
  check(true, "Junior");
  EXPECT_FALSE(inUse.value_or(true));
}

TEST_F(TypeInUseTest, AnEmptyReceiptsFileEndsAtOnceAndIsAudited) {
  check(true, "Senior");
  EXPECT_FALSE(inUse.value_or(true));
  EXPECT_FALSE(isOpen("ProcessTypeInUseReceipts"));
  EXPECT_EQ(audit(), (std::vector<std::string>{"Del Type test2 n/a"}));
}

TEST_F(TypeInUseTest, AnInactiveMemberHoldsTheType) {
  addMembers(40, [](test::MemberSeed& r, int i) {
    if (i == 39) {
      r.type = "Junior";
      r.active = 0;
    }
  });
  check(false, "Junior");
  EXPECT_TRUE(inUse.value_or(false));
  check(false, "Family");
  EXPECT_FALSE(inUse.value_or(true));
  EXPECT_EQ(audit(), (std::vector<std::string>{"Del Type test1 n/a", "Del Type test1 n/a"}));
}

TEST_F(TypeInUseTest, ACancelledCheckCountsAsInUse) {
  // The only member of the type lies past the first tick.
  addMembers(200, [](test::MemberSeed& r, int i) { r.type = i == 199 ? "Zeta" : "Alpha"; });
  driver_.holdTimers("ProcessTypeInUseMembers");
  check(false, "Zeta");
  ASSERT_TRUE(isOpen("ProcessTypeInUseMembers"));
  EXPECT_EQ(win("ProcessTypeInUseMembers").title(), "Checking members...");
  driver_.timer(1);
  driver_.press("?PROGRESS:CANCEL");
  EXPECT_FALSE(isOpen("ProcessTypeInUseMembers"));
  EXPECT_TRUE(inUse.value_or(false)) << "a check that did not read every member must not let the type go";
  EXPECT_EQ(audit(), (std::vector<std::string>{"Del Type test1 n/a"}));
}

TEST_F(TypeInUseTest, ACheckEndedByAReadErrorCountsAsInUse) {
  addReceipts(100, [](test::ReceiptSeed& r, int) { r.kind = "Alpha"; });
  driver_.holdTimers("ProcessTypeInUseReceipts");
  check(true, "Zeta");
  ASSERT_TRUE(isOpen("ProcessTypeInUseReceipts"));
  driver_.timer(1);
  // Another station damages the file under the scan.
  std::string table;
  {
    sqlite3* c = nullptr;
    ASSERT_EQ(sqlite3_open((dir_ + "/subsrc.tps").c_str(), &c), SQLITE_OK);
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(c, "SELECT name FROM sqlite_master WHERE type='table' AND sql LIKE '%rowver%'", -1, &st,
                       nullptr);
    if (sqlite3_step(st) == SQLITE_ROW) table = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
    sqlite3_finalize(st);
    sqlite3_close(c);
  }
  ASSERT_FALSE(table.empty());
  sql("subsrc.tps", "DROP TABLE " + table + ";");
  db::releaseIdleConnections();
  for (int i = 0; i < 10 && isOpen("ProcessTypeInUseReceipts"); ++i) {
    if (DesktopTest::box())
      answer("OK");
    else
      driver_.timer(1);
  }
  while (DesktopTest::box()) answer("OK");
  EXPECT_FALSE(isOpen("ProcessTypeInUseReceipts"));
  EXPECT_TRUE(inUse.value_or(false));
  bool warned = false;
  for (auto& q : driver_.asked()) warned |= q.find("SubsRC") != std::string::npos;
  EXPECT_TRUE(warned) << "standard warning 35 names the file";
}

class TypeDeleteTest : public TypeInUseTest {
 protected:
  void SetUp() override {
    TypeInUseTest::SetUp();
    addType("Junior", "10.00");
    addType("Senior", "20.00");
    driver_.start("BrowseMembershipTypes");
    ASSERT_TRUE(isOpen("BrowseMembershipTypes"));
  }
  // Delete on the row of `type` (Junior 1, Senior 2), then the answer to
  // "Please note...".
  std::string del(int row, const char* goOn = "&Continue") {
    win("BrowseMembershipTypes");
    driver_.row("?BROWSE:1", row);
    driver_.press("?DELETE:2");
    return box(goOn);
  }
};

TEST_F(TypeDeleteTest, AbortRunsNoCheck) {
  EXPECT_EQ(del(2, "&Abort"),
            "Please note...:  Can not delete if...| 1. Any members are currently assigned to:  "
            "Senior| 2. Subscriptions have been processed for:  Senior");
  EXPECT_FALSE(DesktopTest::box());
  EXPECT_TRUE(audit().empty());
  EXPECT_EQ(types().size(), 2u);
}

TEST_F(TypeDeleteTest, ATypeWithReceiptsIsRefusedBeforeTheMembersAreRead) {
  addReceipts(1, [](test::ReceiptSeed&, int) {});
  del(2);
  EXPECT_EQ(box(), "Denied...: Senior can not be deleted just now because receipt transactions exist for this type.");
  EXPECT_EQ(audit(), (std::vector<std::string>{"Del Type test2 n/a"}));
  EXPECT_EQ(types().size(), 2u);
}

TEST_F(TypeDeleteTest, ATypeOfMembersIsRefusedWithTheMembersMessage) {
  addMembers(1, [](test::MemberSeed& r, int) { r.active = 0; });
  del(2);
  EXPECT_EQ(box(),
            "Denied...: This Member Type can not be deleted just now because members are assigned to this "
            "type.||Inactive members can be assigned a new type.");
  EXPECT_EQ(audit(), (std::vector<std::string>{"Del Type test2 n/a", "Del Type test1 n/a"}));
  EXPECT_EQ(types().size(), 2u);
}

TEST_F(TypeDeleteTest, AnUnusedTypeIsDeletedAfterBothChecksAndTheConfirmation) {
  addMembers(1, [](test::MemberSeed&, int) {});
  addReceipts(1, [](test::ReceiptSeed&, int) {});
  del(1);
  EXPECT_EQ(box(),
            "Checks complete...: There are no members are assigned to: Junior|There are no subscription "
            "receipts for: Junior||             This Member Type can be deleted.");
  ASSERT_TRUE(DesktopTest::box());  // warning 32: confirm delete
  answer("OK");
  EXPECT_EQ(types(), (std::vector<std::string>{"Senior 20.00 1"}));
  EXPECT_EQ(win("BrowseMembershipTypes")["?LOC:RECORDCOUNT"].screen(), "  1");
  EXPECT_EQ(audit(), (std::vector<std::string>{"Del Type test2 n/a", "Del Type test1 n/a"}));
}

}  // namespace
}  // namespace qv::memberstest
