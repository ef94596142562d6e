// The report of the members with a subscription fee override: its printed
// page (a negative override, a type no longer on file, a type differing in
// letter case, members without a first or middle name), nothing to print,
// and Cancel in the progress window.
#include <gtest/gtest.h>

#include "bulk_fixture.h"
#include "common/reportrun.h"
#include "runtime/report/metrics.h"
#include "support/golden.h"
#include "support/keydamage.h"
#include "support/printed.h"

namespace qv::bulktest {
namespace {

constexpr const char* kReport = "Rpt_MemHasSubOverride";

class OverrideReportTest : public BulkTest {
 protected:
  void SetUp() override {
    BulkTest::SetUp();
    defaults().USERNOTWANTPREVIEW = 1;
    GLO.ClubName = "Tessmere Bowling Club";
    setReportMetrics(&metrics_);
  }
  void TearDown() override {
    setReportMetrics(nullptr);
    BulkTest::TearDown();
  }
  // Runs the report to the printer: its pages, or "" when it printed nothing.
  std::string print() {
    const std::size_t before = printed.size();
    run([] { fiber::call(kReport, fiber::currentThread()); });
    if (!driver_.question() || driver_.question()->caption != "Choose Printer") return {};
    EXPECT_TRUE(driver_.dialog("Office"));
    return printed.size() > before ? printed[printed.size() - 1].text : std::string();
  }

  report::FixedMetrics metrics_;
  test::PrintedReports printed;
};

TEST_F(OverrideReportTest, ListsTheOverridesWithTheirTypeFeesAndTotals) {
  test::seedTypes({{.type = "Full", .fee = "120"}, {.type = "Junior", .fee = "40.50"}});
  test::seedMembers({
      {.id = 1,
       .number = 12,
       .last = "Brown",
       .first = "Bob",
       .middle = "James",
       .salutation = "Mr",
       .type = "Full",
       .subOverride = "100"},
      // Below nothing: a negative override.
      {.id = 2, .number = 7, .last = "Adams", .first = "Ann", .type = "Junior", .subOverride = "-5.25"},
      // Its type has gone: no fee.
      {.id = 3, .number = 3, .last = "Cole", .first = "Cath", .type = "Veteran", .active = 0, .subOverride = "30"},
      // The type's letter case differs from its record's.
      {.id = 4, .number = 1024, .last = "Dunn", .first = "Dee", .type = "JUNIOR", .subOverride = "20"},
      // No first or middle name, a leading blank in the last name.
      {.id = 5, .number = 5, .last = " Evans", .salutation = "Dr", .type = "Full", .subOverride = "150"},
      // No override: not listed, but one of the membership.
      {.id = 6, .number = 6, .last = "Ford", .first = "Fay", .type = "Full", .active = 0},
  });
  test::expectGolden(kReport, print());
}

// A type key that lost entries (a disk fault, a folder copied while a
// station wrote), met as the report looks up a member's type: the report
// stops with the damage box, not a read error, prints nothing, and the key
// is rebuilt once the run has let go of the file; the next run prints.
TEST_F(OverrideReportTest, ATypeKeyThatLostEntriesStopsTheReportAndIsRebuilt) {
  test::seedTypes({{.type = "Full", .fee = "120"}, {.type = "Junior", .fee = "40.50"}, {.type = "Senior", .fee = "90"}});
  test::seedMembers({{.id = 1, .number = 1, .last = "Brown", .type = "Junior", .subOverride = "30"}});
  ASSERT_TRUE(test::loseKeyEntries(dir_ + "/mtypes.tps", "MEMBERTYPEKEY", "MemberType = 'Junior'"));
  run([] { fiber::call(kReport, fiber::currentThread()); });
  expectBox("Invalid Key", "mtypes.tps key file is invalid.  Do you want to rebuild the key?", "Yes");
  while (auto b = box()) {
    EXPECT_EQ(b->text.find("read"), std::string::npos) << b->caption << ": " << b->text;
    answer(b->buttons.front().substr(b->buttons.front().find('&') + 1));
  }
  EXPECT_TRUE(printed.empty());
  EXPECT_NE(print().find("Brown"), std::string::npos) << "the rebuilt key serves the next run";
}

TEST_F(OverrideReportTest, NothingToPrint) {
  test::seedMembers({{.id = 1, .number = 1, .last = "Adams"}});
  run([] { fiber::call(kReport, fiber::currentThread()); });
  auto b = box();
  ASSERT_TRUE(b);
  EXPECT_EQ(b->buttons, std::vector<std::string>{"&OK"});
  expectBox("Nothing to print...", " There are no members with a Subscription Override.", "OK");
  EXPECT_TRUE(printed.empty());
}

TEST_F(OverrideReportTest, CancelPrintsNothing) {
  std::vector<test::MemberSeed> ms;
  for (int i = 1; i <= 60; ++i) ms.push_back({.id = i, .number = i, .last = "Member", .subOverride = "10"});
  test::seedMembers(ms);
  driver_.holdTimers(kReport);
  run([] { fiber::call(kReport, fiber::currentThread()); });
  ui::Window& w = driver_.window(kReport);
  EXPECT_EQ(w.title(), "Creating a membership report ...");
  driver_.timer(1);
  EXPECT_EQ(w["?PROGRESS:PCTTEXT"].screen(), "  5% Completed") << "against 500 members";
  ASSERT_TRUE(driver_.press("?PROGRESS:CANCEL"));
  EXPECT_FALSE(box());
  EXPECT_FALSE(driver_.question());
  EXPECT_TRUE(printed.empty());
}

}  // namespace
}  // namespace qv::bulktest
