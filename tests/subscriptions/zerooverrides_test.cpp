// The removal of every subscription fee override: its two questions, the
// count (a negative override counts), the audit record after the message,
// a member edited elsewhere meanwhile, a failed change, a view-only user.
#include <gtest/gtest.h>

#include <filesystem>

#include "bulk_fixture.h"
#include "subscriptions/bulkpasses.h"

namespace qv::bulktest {
namespace {

constexpr const char* kPass = "ProcessZeroOverrides";
constexpr const char* kBackup =
    "Its recommended to have a 'Current' data backup before|making major changes to the data structure such as "
    "this.||            Do you have a 'Current' data backup?";
constexpr const char* kConfirm =
    "This process will zero (remove) all subscription $ overrides in Update Members.||These members subscription "
    "fees will then be that as defined for their |Member Type under Maintenance.";

std::string done(int n) {
  return std::to_string(n) +
         " Subscription overrides have been made zero (removed).||These members subscription fees will now be that "
         "as assigned |to their Member Type under Maintenance.";
}

base::Decimal money(const char* s) { return *base::Decimal::parse(s); }

class ZeroOverridesTest : public BulkTest {
 protected:
  void start() {
    run([] { ProcessZeroOverrides(fiber::currentThread()); });
  }
  void goAhead() {
    expectBox("Remove (zero) all subscription overrides", kBackup, "Yes");
    expectBox("Please confirm...", kConfirm, "Remove");
    expectBox("About to process...", "Once started please do not interrupt until complete.", "OK");
  }
  void seedMany(int count) {
    std::vector<test::MemberSeed> ms;
    for (int i = 1; i <= count; ++i) ms.push_back({.id = i, .number = i, .subOverride = "12.50"});
    test::seedMembers(ms);
  }
};

TEST_F(ZeroOverridesTest, EveryOverrideGoesAndIsCounted) {
  test::seedMembers({
      {.id = 1, .number = 1, .active = 1, .subOverride = "25"},
      {.id = 2, .number = 2, .active = 0, .subOverride = "-7.50"},
      {.id = 3, .number = 3, .active = 1},
  });
  start();
  const auto q = box();
  ASSERT_TRUE(q);
  EXPECT_EQ(q->buttons, (std::vector<std::string>{"&Yes", "&No"}));
  EXPECT_EQ(q->defaultButton, 2);
  goAhead();
  EXPECT_EQ(auditActions(), std::vector<std::string>{"All Sub O/Rides removed"}) << "logged with the last changes";
  expectBox("Process complete...", done(2), "OK");
  EXPECT_EQ(auditActions(), std::vector<std::string>{"All Sub O/Rides removed"});
  auto now = members();
  for (auto& [id, m] : now) EXPECT_EQ(m.SubOverride, 0) << id;
  EXPECT_EQ(now[2].Active, 0);
}

TEST_F(ZeroOverridesTest, TheProgressWindowHasNoCancel) {
  seedMany(60);
  driver_.holdTimers(kPass);
  start();
  goAhead();
  ui::Window& w = driver_.window(kPass);
  EXPECT_EQ(w.title(), "Please wait...");
  EXPECT_EQ(w["?PROGRESS:USERSTRING"].screen(), "Zero all subscription overrides");
  EXPECT_EQ(w.find("?PROGRESS:CANCEL"), nullptr);
  driver_.timer(3);
  expectBox("Process complete...", done(60), "OK");
}

// Another program copies the member file as it was over it after the first
// tick: the pass ends there, and the end message counts nothing the copy
// took away, never "complete".
TEST_F(ZeroOverridesTest, AFileCopiedOverMidwayIsNeverCalledDone) {
  seedMany(3000);
  const std::string live = dir_ + "/members2.tps", older = dir_ + "/older.tps";
  std::filesystem::copy_file(live, older);
  driver_.holdTimers(kPass);
  start();
  goAhead();
  driver_.window(kPass);
  driver_.timer(1);
  ASSERT_TRUE(isOpen(kPass) && !box()) << "the pass still runs";
  std::filesystem::copy_file(older, live, std::filesystem::copy_options::overwrite_existing);
  for (int i = 0; i < 20 && isOpen(kPass) && !box(); ++i) driver_.timer(1);
  bool notComplete = false;
  for (int i = 0; i < 4 && box(); ++i) {
    const auto b = box();
    EXPECT_NE(b->caption, "Process complete...") << b->text;
    notComplete = notComplete || b->caption == "Process NOT complete!";
    if (!answer("OK") && !answer("Ignore")) break;
  }
  EXPECT_TRUE(notComplete);
}

TEST_F(ZeroOverridesTest, RefusingAQuestionChangesAndLogsNothing) {
  struct Case {
    const char* backup;
    const char* confirm;  // null: not asked
  };
  for (const Case c : {Case{"No", nullptr}, Case{"Yes", "Cancel"}}) {
    SCOPED_TRACE(c.backup);
    seedMany(1);
    start();
    expectBox("Remove (zero) all subscription overrides", kBackup, c.backup);
    if (c.confirm) {
      auto q = box();
      ASSERT_TRUE(q);
      EXPECT_EQ(q->defaultButton, 2) << "Cancel is the default";
      expectBox("Please confirm...", kConfirm, c.confirm);
    }
    EXPECT_FALSE(box());
    EXPECT_FALSE(isOpen(kPass));
    EXPECT_EQ(members()[1].SubOverride, money("12.50"));
    EXPECT_TRUE(auditActions().empty());
    db::releaseIdleConnections();
    ASSERT_EQ(db::remove("members2.tps"), 0);
  }
}

TEST_F(ZeroOverridesTest, NoOverridesOrNoMembersCountsNone) {
  start();
  goAhead();
  expectBox("Process complete...", done(0), "OK");
  test::seedMembers({{.id = 1, .number = 1}});
  start();
  goAhead();
  expectBox("Process complete...", done(0), "OK");
  EXPECT_EQ(auditActions(), (std::vector<std::string>{"All Sub O/Rides removed", "All Sub O/Rides removed"}));
}

TEST_F(ZeroOverridesTest, AViewOnlyUserIsRefused) {
  seedMany(1);
  logOnAtLevel(3);
  start();
  expectBox("Security", "Option not authorized at your security level", "OK");
  EXPECT_FALSE(box());
  EXPECT_EQ(members()[1].SubOverride, money("12.50"));
}

// The pass changes each member as it stands when its stretch is changed: a
// member another station edited after the pass began keeps that edit and
// loses its override with the rest.
TEST_F(ZeroOverridesTest, AMemberEditedElsewhereKeepsTheEditAndLosesItsOverride) {
  seedMany(30);
  driver_.holdTimers(kPass);
  start();
  goAhead();
  editElsewhere(26, "LastName = 'Edited'");
  driver_.timer(2);
  expectBox("Process complete...", done(30), "OK");
  auto now = members();
  EXPECT_EQ(now[26].LastName.str(), "Edited");
  EXPECT_EQ(now[26].SubOverride, 0);
  EXPECT_EQ(now[27].SubOverride, 0);
}

// A change that fails shows the "Stop" box; Ignore makes again what went
// back, and every override goes.
TEST_F(ZeroOverridesTest, AFailedChangeIsMadeAgainAfterIgnore) {
  seedMany(30);
  driver_.holdTimers(kPass);
  start();
  goAhead();
  db::failNext(db::FaultOp::Put, db::FileSystemError);
  driver_.timer(1);
  auto stop = box();
  ASSERT_TRUE(stop);
  EXPECT_EQ(stop->icon, ui::Icon::Stop);
  ASSERT_TRUE(answer("Ignore"));
  driver_.timer(2);
  expectBox("Process complete...", done(30), "OK");
  for (auto& [id, m] : members()) EXPECT_EQ(m.SubOverride, 0) << id;
  EXPECT_EQ(auditActions(), std::vector<std::string>{"All Sub O/Rides removed"});
}

}  // namespace
}  // namespace qv::bulktest
