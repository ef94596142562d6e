// The three lists of the reference tables against their golden files, and
// the runs that print nothing.
#include <gtest/gtest.h>

#include "data/control.h"
#include "reftables_fixture.h"
#include "support/golden.h"
#include "support/printed.h"

namespace qv::memberstest {
namespace {

// Runs each reference table listing up to the printer dialog and compares the captured job with
// its golden file. With the preview turned off in SetUp, print() can expect the printer question
// straight after the start. A test seeds its table, prints, checks the job name and then the text;
// the runs with nothing to print must end in a message and leave the job list empty.
class ListsTest : public RefTablesTest {
 protected:
  void SetUp() override {
    RefTablesTest::SetUp();
    GLO.ClubName = "Tessmere Bowling Club";
    defaults().USERNOTWANTPREVIEW = 1;  // straight to the printer dialog
  }
  void TearDown() override {
    // The inherited TearDown does not name this default, so it is turned off here.
    defaults().USERNOTWANTPREVIEW = 0;
    RefTablesTest::TearDown();
  }
  // Runs the list to the printer dialog and prints.
  void print(const char* procedure) {
    driver_.start(procedure);
    ASSERT_NE(driver_.question(), nullptr) << procedure;
    EXPECT_EQ(driver_.question()->caption, "Choose Printer");
    ASSERT_TRUE(driver_.dialog("Office"));
  }
  std::vector<std::string> jobs() const {
    std::vector<std::string> out;
    for (const auto& j : printed.jobs()) out.push_back(j.name);
    return out;
  }
  // Holds one entry per print job, not per sheet: a listing of several pages is still compared
  // through entry 0.
  std::vector<std::string> pages() const {
    std::vector<std::string> out;
    for (const auto& j : printed.jobs()) out.push_back(j.text);
    return out;
  }
  test::PrintedReports printed;
};

TEST_F(ListsTest, MemberTypesAlphabeticallyWithARunningCount) {
  addType("Senior", "120.00");
  addType("Junior", "45.50");
  addType("Life", "0", 3);
  // Seeded directly in the file, since the form refuses a negative fee; the listing must still
  // cope with one.
  addType("Refund", "-10.00");
  print("Rpt_ListMemberTypes");
  ASSERT_EQ(jobs(), (std::vector<std::string>{"List Member Types"}));
  test::expectGolden("Rpt_ListMemberTypes", pages()[0]);
}

TEST_F(ListsTest, CategoriesByNumberWithANotesBox) {
  // Added out of order, and chosen so that number order (1, 5, 12) differs from text order (1, 12,
  // 5).
  addCategories({12, 1, 5});
  print("Rpt_ListCategories");
  ASSERT_EQ(jobs(), (std::vector<std::string>{"List Catergories"}));
  test::expectGolden("Rpt_ListCategories", pages()[0]);
}

TEST_F(ListsTest, RevenueItemsInTheOrderAddedOverSeveralPages) {
  // The names count down as records are added, from Item 45 to Item 1, so sorting by name would
  // not give the expected order. The third one, Item 43, has the negative amount.
  for (int i = 1; i <= 45; ++i) addItem("Item " + std::to_string(46 - i), i == 3 ? "-4.25" : "2.00");
  // Held so that the progress window is still open when the test looks for it.
  driver_.holdTimers("Rpt_ListRevenueTypes");
  driver_.start("Rpt_ListRevenueTypes");
  ASSERT_TRUE(isOpen("Rpt_ListRevenueTypes"));
  driver_.timer(1);  // 1000 records a tick: all of them
  ASSERT_NE(driver_.question(), nullptr);
  ASSERT_TRUE(driver_.dialog("Office"));
  ASSERT_EQ(jobs(), (std::vector<std::string>{"List Payment Types"}));
  test::expectGolden("Rpt_ListRevenueTypes", pages()[0]);
}

TEST_F(ListsTest, AnEmptyFileHasNothingToPrint) {
  struct Case {
    const char *procedure, *text;
  } cases[] = {
      {"Rpt_ListRevenueTypes",
       "There are no sundry items defined.||To insert see 'Maintenance' then 'Sundry Revenue Items'."},
      {"Rpt_ListCategories", "There are no categories defined.||To insert see 'Maintenance' then 'Category Types'."},
      {"Rpt_ListMemberTypes", "There are no types defined.||To insert see 'Maintenance' then 'Member Types'."},
  };
  for (const Case& c : cases) {
    driver_.start(c.procedure);
    // The inherited box() joins caption and text with a colon and answers OK, which lets the
    // procedure end before the next case starts.
    EXPECT_EQ(box(), std::string("Nothing to print...: ") + c.text);
    EXPECT_FALSE(isOpen(c.procedure));
  }
  EXPECT_TRUE(jobs().empty());
}

TEST_F(ListsTest, CancelAtOnceHasNothingToPrint) {
  addCategories({1, 2});
  driver_.holdTimers("Rpt_ListCategories");
  driver_.start("Rpt_ListCategories");
  win("Rpt_ListCategories");
  // No tick has run yet, so no category has been listed although two exist, and the run ends with
  // the message for an empty listing.
  driver_.press("?PROGRESS:CANCEL");
  // Nineteen characters are exactly the caption; the text behind it is not tested.
  EXPECT_EQ(box().substr(0, 19), "Nothing to print...");
  EXPECT_TRUE(jobs().empty());
}

}  // namespace
}  // namespace qv::memberstest
