// The status override that makes every member active: its check list, the
// pass over members of every kind, a file already all active, Cancel.
#include <gtest/gtest.h>

#include <sqlite3.h>

#include <filesystem>
#include <string>
#include <tuple>
#include <vector>

#include "bulk_fixture.h"
#include "common/checklist.h"
#include "subscriptions/bulkpasses.h"

namespace qv::bulktest {
namespace {

// Drives the status override from its check window down to the stored members. A test seeds the
// member file, ticks the boxes and presses the button, or runs the pass directly, then reads back
// the members, the audit actions and the box shown. The button opens the pass in a second window
// that works by timer ticks and reports its end in a box. The member file in dir_ is the shared
// state: the tests also reach it from outside the program, through a separate SQLite connection
// and by copying files.
constexpr const char* kWindow = "Win_WarnToActiveStatus";
constexpr const char* kPass = "ProcessInactiveToActive";
constexpr const char* kButton = "?MakeALLMembersACTIVE";
constexpr const char* kBoxes[] = {"?DoyouhaveacurrentdataBackup", "?HaveallrequiredReportsbeenprinted",
                                  "?AreyousureyouwanttomakeALLMembersActive"};

class StatusOverrideTest : public BulkTest {
 protected:
  // The members' row versions added up, as another station reads them:
  // every write raises one.
  long long rowVersions() const {
    // Both handles start null because finalize and close below run on every path, and SQLite takes
    // null in either as a no-op.
    sqlite3* c = nullptr;
    sqlite3_stmt* st = nullptr;
    long long sum = -1;
    const std::string q = "SELECT sum(rowver) FROM \"" + db::layoutOf<Members2>().table + "\"";
    // The chain stops at the first step that fails and leaves the sum at -1. An empty table still
    // returns one row, whose NULL sum reads as 0, so the two cases stay apart.
    if (sqlite3_open_v2((dir_ + "/members2.tps").c_str(), &c, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK &&
        sqlite3_prepare_v2(c, q.c_str(), -1, &st, nullptr) == SQLITE_OK && sqlite3_step(st) == SQLITE_ROW)
      sum = sqlite3_column_int64(st, 0);
    // The statement goes first: sqlite3_close refuses a connection that still has an unfinalized
    // statement and leaves it open.
    sqlite3_finalize(st);
    sqlite3_close(c);
    return sum;
  }
  // The button, the red light and the green light: available or shown.
  std::tuple<bool, bool, bool> gate() {
    ui::Window& w = driver_.window(kWindow);
    return {w[kButton].enabled(), w[kRedLightId].visible(), w[kGreenLightId].visible()};
  }
  // A press toggles a box, so this needs a window just opened, with all three boxes clear.
  void tickAll() {
    for (const char* b : kBoxes) ASSERT_TRUE(driver_.press(b)) << b;
  }
};

TEST_F(StatusOverrideTest, TheButtonWaitsForEveryBox) {
  const std::tuple closed{false, true, false}, open{true, false, true};
  driver_.start(kWindow);
  EXPECT_EQ(driver_.window(kWindow).title(), "Make ALL Members ACTIVE ?");
  EXPECT_EQ(gate(), closed);
  // The last box is ticked before the middle one, so a gate that looked only at the last box would
  // open too early and fail here.
  ASSERT_TRUE(driver_.press(kBoxes[0]));
  ASSERT_TRUE(driver_.press(kBoxes[2]));
  EXPECT_EQ(gate(), closed) << "two of three";
  // A press on a disabled control returns false, which shows the gate holds for the press and not
  // just for the lights.
  EXPECT_FALSE(driver_.press(kButton));
  ASSERT_TRUE(driver_.press(kBoxes[1]));
  EXPECT_EQ(gate(), open);
  ASSERT_TRUE(driver_.press(kBoxes[1]));
  EXPECT_EQ(gate(), closed) << "unticked again";
}

TEST_F(StatusOverrideTest, CancelDoesNothing) {
  test::seedMembers({{.id = 1, .number = 1, .last = "Adams", .active = 0}});
  driver_.start(kWindow);
  tickAll();
  ASSERT_TRUE(driver_.press("?Cancel"));
  EXPECT_FALSE(isOpen(kWindow));
  EXPECT_FALSE(isOpen(kPass));
  EXPECT_FALSE(box());
  EXPECT_EQ(members()[1].Active, 0);
  EXPECT_TRUE(auditActions().empty());
}

TEST_F(StatusOverrideTest, EveryInactiveMemberBecomesActive) {
  // One member is active already and three are not, two of those with something extra set: a
  // retain mark and a negative override fee. The pass must treat them all alike and change only
  // the status.
  test::seedMembers({
      {.id = 1, .number = 1, .last = "Active", .active = 1},
      {.id = 2, .number = 2, .last = "Lapsed", .active = 0},
      {.id = 3, .number = 3, .last = "Retained", .active = 0, .retain = 1},
      {.id = 4, .number = 4, .last = "NeverPaid", .active = 0, .subOverride = "-5"},
  });
  driver_.start(kWindow);
  tickAll();
  ASSERT_TRUE(driver_.press(kButton));
  EXPECT_FALSE(isOpen(kWindow));
  // The message shows over the progress window; the audit record went in
  // with the last tick's changes.
  ui::Window& progress = driver_.window(kPass);
  EXPECT_EQ(progress.title(), "Please wait...");
  EXPECT_EQ(progress["?PROGRESS:USERSTRING"].screen(), "Processing Inactive to Active ...");
  EXPECT_EQ(progress["?PROGRESS:PCTTEXT"].screen(), "Process Completed");
  EXPECT_TRUE(progress["?PROGRESS:CANCEL"].hidden());
  EXPECT_EQ(auditActions(), std::vector<std::string>{"All Members made ACTIVE"});
  expectBox("Process complete...", "All Members have been made Active.", "OK");
  EXPECT_FALSE(isOpen(kPass));
  // Checked again once the box is answered: the answer adds no second record.
  EXPECT_EQ(auditActions(), std::vector<std::string>{"All Members made ACTIVE"});
  auto now = members();
  for (auto& [id, m] : now) EXPECT_EQ(m.Active, 1) << id;
  EXPECT_EQ(now[3].SPAREBYTE1, 1);
  EXPECT_EQ(now[4].SubOverride, *base::Decimal::parse("-5"));
}

// Another program copies the member file as it was over it after the first
// tick: the pass ends there and never says every member was made active.
TEST_F(StatusOverrideTest, AFileCopiedOverMidwayIsNeverCalledDone) {
  // Enough members that one tick cannot finish the pass, which the check after the first tick
  // confirms.
  std::vector<test::MemberSeed> ms;
  for (int i = 1; i <= 3000; ++i) ms.push_back({.id = i, .number = i, .active = 0});
  test::seedMembers(ms);
  const std::string live = dir_ + "/members2.tps", older = dir_ + "/older.tps";
  // Taken before the pass starts, so the copy has all 3000 members inactive.
  std::filesystem::copy_file(live, older);
  // Held before the pass opens, so that its ticks come from the timer calls below and the copy can
  // land between two of them.
  driver_.holdTimers(kPass);
  driver_.start(kWindow);
  tickAll();
  ASSERT_TRUE(driver_.press(kButton));
  driver_.window(kPass);
  driver_.timer(1);
  ASSERT_TRUE(isOpen(kPass) && !box()) << "the pass still runs";
  std::filesystem::copy_file(older, live, std::filesystem::copy_options::overwrite_existing);
  // The limit of 20 ticks keeps a pass that neither closes nor asks from hanging the test.
  for (int i = 0; i < 20 && isOpen(kPass) && !box(); ++i) driver_.timer(1);
  bool notComplete = false;
  // More than one box may follow, so up to four are answered with whichever button they offer. The
  // flag is kept across them, as the expected caption may be on any one.
  for (int i = 0; i < 4 && box(); ++i) {
    const auto b = box();
    EXPECT_NE(b->caption, "Process complete...") << b->text;
    notComplete = notComplete || b->caption == "Process NOT complete!";
    if (!answer("OK") && !answer("Ignore")) break;
  }
  EXPECT_TRUE(notComplete);
}

TEST_F(StatusOverrideTest, AFileAlreadyActiveIsReadWithoutAWrite) {
  test::seedMembers({{.id = 1, .number = 1, .active = 1}, {.id = 2, .number = 2, .active = 1}});
  const long long before = rowVersions();
  run([] { ProcessInactiveToActive(fiber::currentThread()); });
  expectBox("Process complete...", "All Members have been made Active.", "OK");
  // A write would have raised the sum, so equal sums mean no member row was rewritten, though the
  // box and the audit record come as usual.
  EXPECT_EQ(rowVersions(), before);
  EXPECT_EQ(auditActions(), std::vector<std::string>{"All Members made ACTIVE"});
}

}  // namespace
}  // namespace qv::bulktest
