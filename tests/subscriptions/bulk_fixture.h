// A data folder for the bulk changes of the member file and their report:
// the subscriptions' procedures registered, a logged-on user with an empty
// audit log, and readers of the members and of the log as they are on file.
#pragma once
#include <map>
#include <string>
#include <vector>

#include "receipts_fixture.h"
#include "runtime/base/text.h"
#include "support/records.h"

namespace qv::bulktest {

constexpr const char* kBulkProcedures[] = {
    "Win_WarnToActiveStatus",    "ProcessInactiveToActive", "Win_WarnConvertmemType", "Win_MassTypeUpdate",
    "ProcessMassTypeConversion", "ProcessZeroOverrides",    "Rpt_MemHasSubOverride"};

class BulkTest : public receiptstest::ReceiptsTest {
 protected:
  void SetUp() override {
    ReceiptsTest::SetUp();
    GLO.UserID = "MARY";
    GLO.LogOnTime = base::makeTime(8, 0);
    // The frame makes the audit log at start; the passes only add to it.
    db::File<LOG> f;
    ASSERT_EQ(db::create(f), 0);
  }
  void TearDown() override {
    for (const char* p : kBulkProcedures) fiber::unregisterProcedure(p);
    ReceiptsTest::TearDown();
  }

  static std::map<int, Members2> members(const std::string& file = "members2.tps") {
    std::map<int, Members2> out;
    db::File<Members2> MBR;
    MBR.setName(file);
    EXPECT_EQ(db::open(MBR), 0) << file;
    db::set(MBR, Members2::PRIMARYKEY);
    while (db::next(MBR) == 0) out[MBR.MemberID] = MBR.buffer();
    db::close(MBR);
    return out;
  }

  // The audit log's actions, oldest first.
  static std::vector<std::string> auditActions() {
    std::vector<std::string> out;
    db::File<LOG> f;
    if (db::open(f) != 0) return out;
    db::set(f);
    while (db::next(f) == 0) {
      EXPECT_EQ(f.CLOSEOK.str(), "n/a");
      EXPECT_EQ(f.USERID.str(), "MARY");
      out.emplace_back(f.WARNINGSTRG.str());
    }
    db::close(f);
    return out;
  }

  // Another station changes a member behind the pass's back.
  void editElsewhere(int memberId, const std::string& assignments) {
    sql("members2.tps", "UPDATE \"" + db::layoutOf<Members2>().table + "\" SET " + assignments +
                            ", rowver = rowver + 1 WHERE MemberID = " + std::to_string(memberId));
  }

  // The user level of a logged-on user with password protection on.
  static void logOnAtLevel(int level) {
    GLO.UserLevel = level;
    GLO.AccessLevel = level;
  }
};

}  // namespace qv::bulktest
