// The handicap lists and the revision reports: printed pages against golden
// files, what each one selects, its messages, and two revisions at once.
#include <gtest/gtest.h>

#include "club_fixture.h"
#include "common/codes.h"
#include "runtime/base/date.h"
#include "support/golden.h"

namespace qv::clubtest {
namespace {

using Member = test::MemberSeed;

// Runs the handicap lists and the two revision reports through the window driver over a small set
// of members and checks the text of the printed jobs. A test seeds members, starts a report,
// answers the box if one comes first, and then takes the page with toPrinter(), whose text
// listed() reduces to last names in printed order. The revisions start from an entry window, which
// reviseByScore() and reviseByDate() fill in. Those entries pass through the GLO globals, so tests
// also check that they are cleared after a run and that overlapping runs do not mix them.
const base::Date kMarch1 = base::makeDate(3, 1, 2027);
const base::Date kMarch10 = base::makeDate(3, 10, 2027);
const base::Date kFeb1 = base::makeDate(2, 1, 2027);
const base::Date kJoined = base::makeDate(6, 15, 2019);

// Brown and Dean are validated with number 0 and no date, Dean with a
// text; Evans's status is neither active nor inactive; Grey is not
// validated and has a one-letter text.
std::vector<Member> reportMembers() {
  return {
      {.id = 1,
       .number = 1,
       .last = "Adams",
       .first = "John",
       .middle = "Q",
       .salutation = "Mr",
       .joined = kJoined,
       .handicap = 12,
       .handicapDate = kMarch10,
       .validated = 1},
      {.id = 2, .number = 2, .last = "Brown", .first = "Ann", .joined = kJoined, .validated = 1},
      {.id = 3,
       .number = 3,
       .last = "Clark",
       .first = "Sam",
       .handicapText = "ace",
       .handicapDate = kMarch1,
       .validated = 1},
      {.id = 4, .number = 4, .last = "Dean", .first = "Tom", .handicapText = "ACE", .validated = 1},
      {.id = 5,
       .number = 5,
       .last = "Evans",
       .first = "Kim",
       .active = 7,
       .handicap = -2,
       .handicapDate = kFeb1,
       .validated = 1},
      {.id = 8,
       .number = 8,
       .last = "Grey",
       .first = "Pat",
       .active = 0,
       .handicap = 12,
       .handicapText = "B",
       .handicapDate = kMarch1},
  };
}

class HandicapReportsTest : public ClubTest {
 protected:
  void SetUp() override {
    ClubTest::SetUp();
    // With this set, the question that follows a start is the printer dialog, which toPrinter()
    // looks for.
    defaults().USERNOTWANTPREVIEW = 1;
  }
  // The members a printed page names, in the order printed.
  static std::vector<std::string> listed(const std::string& text) {
    // Takes the first place where each known name stands before a comma and sorts by that offset,
    // so Evans at 100 and Adams at 300 give {Evans, Adams}. A name that is not printed is left
    // out. A member outside these six is not seen, so a new one in reportMembers() must be added
    // here too.
    std::vector<std::pair<std::size_t, std::string>> at;
    for (const char* name : {"Adams", "Brown", "Clark", "Dean", "Evans", "Grey"}) {
      std::size_t p = text.find(std::string(name) + ", ");
      if (p != std::string::npos) at.push_back({p, name});
    }
    std::sort(at.begin(), at.end());
    std::vector<std::string> out;
    for (auto& [p, n] : at) out.push_back(n);
    return out;
  }
  // Prints on Office when the printer dialog comes; the job's text.
  std::string toPrinter() {
    // Gives an empty text when another question, or none, is waiting. A box must therefore be
    // answered before this is called. The last job is taken because `printed` keeps the earlier
    // ones of the same test.
    if (!driver_.question() || driver_.question()->caption != "Choose Printer") return {};
    driver_.dialog("Office");
    return printed.empty() ? std::string() : printed[printed.size() - 1].text;
  }
  // The revision by score: the boxes ticked and values typed, then Print.
  void reviseByScore(const char* number, const char* text) {
    // A null argument leaves that box unticked. The helper returns void because the ASSERT macros
    // need it, and a failed one leaves the helper, not the calling test.
    driver_.start("Rpt_HC_ReviseByScore");
    if (number) {
      ASSERT_TRUE(driver_.press("?LOC:SEL1"));
      ASSERT_TRUE(driver_.set("?GLO:HandicapNumber", number));
    }
    if (text) {
      // The text entry is hidden until this box is ticked, so the press comes before the typing.
      ASSERT_TRUE(driver_.press("?LOC:SEL2"));
      ASSERT_TRUE(driver_.set("?GLO:HandicapString", text));
    }
    ASSERT_TRUE(driver_.press("?Print"));
  }
  // Dates are typed day first: "10/03/2027" is 10 March, while base::makeDate takes the month
  // first.
  void reviseByDate(const char* from, const char* to) {
    driver_.start("Rpt_HC_ReviseByDateRange");
    ASSERT_TRUE(driver_.set("?GLO:FromDate", from));
    ASSERT_TRUE(driver_.set("?GLO:ToDate", to));
    ASSERT_TRUE(driver_.press("?Print"));
  }
};

TEST_F(HandicapReportsTest, TheFourListsPrintTheirMembersInTheirOrder) {
  test::seedMembers(reportMembers());
  driver_.start("Rpt_HC_ByScoreNumber");
  // The two are Brown and Dean, validated with number 0 and no date. Clark also has 0 but is
  // dated, so he stays in the list. The printer dialog comes after this box.
  expectBox("Please note...",
            "2 members will be excluded due to no date!||Members with a zero (0) handicap must have a handicap date.",
            "OK");
  std::string byScore = toPrinter();
  // Ascending by score: -2, 0, 12. Grey also has 12 but is not validated.
  EXPECT_EQ(listed(byScore), (std::vector<std::string>{"Evans", "Clark", "Adams"}));
  test::expectGolden("Rpt_HC_ByScoreNumber", byScore);
  EXPECT_EQ(printed[0].name, "HCap Score");

  driver_.start("Rpt_HC_ByScoreText");
  std::string byText = toPrinter();
  EXPECT_EQ(listed(byText), (std::vector<std::string>{"Clark", "Dean"}));
  test::expectGolden("Rpt_HC_ByScoreText", byText);

  driver_.start("Rpt_HC_ByName");
  std::string byName = toPrinter();
  EXPECT_EQ(listed(byName), (std::vector<std::string>{"Adams", "Brown", "Clark", "Dean", "Evans"}));
  test::expectGolden("Rpt_HC_ByName", byName);
  EXPECT_NE(byName.find("5 members listed from a total membership of 6"), std::string::npos);

  driver_.start("Rpt_HC_ByDate");
  std::string byDate = toPrinter();
  // Newest date first: 10 March, 1 March, 1 February. Grey's 1 March does not count without
  // validation.
  EXPECT_EQ(listed(byDate), (std::vector<std::string>{"Adams", "Clark", "Evans"}));
  test::expectGolden("Rpt_HC_ByDate", byDate);
}

// The note on members left out of the list by score counts them in the
// file (a member with a blank name is in no name key) and never follows a
// run that was cancelled.
TEST_F(HandicapReportsTest, TheByScoreNoteCountsBlankNamesAndNeverFollowsACancel) {
  std::vector<Member> members = reportMembers();
  members.push_back({.id = 9, .number = 9, .validated = 1});  // no name, number 0, no date
  // Thirty more dated members bring the list to 33 lines, more than the 25 that one timer tick
  // prints, so the run can be cancelled halfway.
  for (int i = 20; i < 50; ++i)
    members.push_back({.id = i,
                       .number = i,
                       .last = "M" + std::to_string(i),
                       .handicap = i,
                       .handicapDate = kMarch1,
                       .validated = 1});
  test::seedMembers(members);
  // Held timers stop the run between ticks. They are released before the second start, which has
  // to run to its end.
  driver_.holdTimers("Rpt_HC_ByScoreNumber");
  driver_.start("Rpt_HC_ByScoreNumber");
  driver_.window("Rpt_HC_ByScoreNumber");
  driver_.timer(1);  // the first 25 lines printed
  ASSERT_TRUE(driver_.press("?PROGRESS:CANCEL"));
  EXPECT_FALSE(box()) << "nothing is noted after Cancel";
  EXPECT_FALSE(driver_.question());
  EXPECT_TRUE(printed.empty());
  driver_.holdTimers("Rpt_HC_ByScoreNumber", false);

  driver_.start("Rpt_HC_ByScoreNumber");
  // Brown, Dean and the nameless member 9. A count taken through a name key would miss the last
  // and say 2.
  expectBox("Please note...",
            "3 members will be excluded due to no date!||Members with a zero (0) handicap must have a handicap date.",
            "OK");
  // The 37 are the six report members, member 9 and the thirty added. Less the three without a
  // date and the unvalidated Grey, 33 remain.
  EXPECT_NE(toPrinter().find("33 members listed from a total membership of 37"), std::string::npos);
}

TEST_F(HandicapReportsTest, WithNothingValidatedEachListSaysWhy) {
  // Grey has a score, a text and a date here, so the missing validation is all that keeps him out
  // of each list. The text has two letters because a single one would not select in a revision
  // either.
  test::seedMembers({{.id = 8,
                      .number = 8,
                      .last = "Grey",
                      .first = "Pat",
                      .handicap = 12,
                      .handicapText = "XY",
                      .handicapDate = kMarch1}});
  const std::string reminder =
      "Please check that the handicap has been validated under Update Members.||Zero (0) handicaps require a "
      "handicap date.";
  struct Case {
    const char* procedure;
    std::string text;
  } cases[] = {{"Rpt_HC_ByScoreNumber", reminder},
               {"Rpt_HC_ByScoreText", "No records match the selected handicap."},
               {"Rpt_HC_ByName", reminder},
               {"Rpt_HC_ByDate", reminder}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.procedure);
    driver_.start(c.procedure);
    expectBox("Nothing to print...", c.text, "OK");
    EXPECT_FALSE(driver_.question());
  }
  EXPECT_TRUE(printed.empty());
}

TEST_F(HandicapReportsTest, TheListLinesStatusAndNamesAsTheyAre) {
  Members2 m;
  m.LastName = "Adams";
  m.FirstName = "John";
  m.SALUTATION = "Mr";
  EXPECT_EQ(clipFirstNames(m), "Adams, John  Mr") << "a blank middle name leaves two blanks";
  {
    // With both names stored whole, 25 + 2 + 20 + 1 makes 48 characters, and the two letters kept
    // make 50. In UTF-8 the first accented letter alone would fill bytes 49 and 50, so a cut by
    // bytes would lose the second.
    Members2 long_;
    long_.LastName = std::string(25, 'x');
    long_.FirstName = std::string(20, 'y');
    long_.MIDDLENAME = "ÉØĀab";
    EXPECT_EQ(clipFirstNames(long_), long_.LastName.str() + ", " + long_.FirstName.str() + " ÉØ") << "cut by character";
  }
  m.Active = 1;
  EXPECT_EQ(showStatus(m), "Active");
  m.Active = 0;
  EXPECT_EQ(showStatus(m), "Inactive");
  // The same record has just shown "Inactive", so a text carried over from the call before would
  // be noticed.
  m.Active = 7;
  EXPECT_EQ(showStatus(m), "") << "not the previous member's status";
  EXPECT_EQ(handicapText("  ace "), "ACE");
  EXPECT_EQ(handicapSelection(-2, ""), "-2");
  // A number of 0 is named beside the text because a revision by text also takes members whose
  // number is 0.
  EXPECT_EQ(handicapSelection(0, "ACE"), "0 or ACE");
}

TEST_F(HandicapReportsTest, RevisionSelections) {
  test::seedMembers(reportMembers());
  // A null number leaves 0 as the number sought, and a member matches on either value: Brown comes
  // in by his 0 alone. The last case types 99 to keep the zeros out. Grey's text is "B", so he
  // would be listed if a single character counted.
  struct Case {
    const char* name;
    const char *number, *text;
    std::vector<std::string> members;
  } cases[] = {
      {"number only, validated or not", "12", nullptr, {"Adams", "Grey"}},
      {"text only also takes number 0", nullptr, "ace", {"Brown", "Clark", "Dean"}},
      {"text with blanks in lower case", nullptr, "  aCe ", {"Brown", "Clark", "Dean"}},
      {"one-character text never selects", "99", "B", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Jobs pile up over the cases, so the empty case compares with the count before its own run,
    // not with zero.
    std::size_t before = printed.size();
    reviseByScore(c.number, c.text);
    if (c.members.empty()) {
      expectBox("Nothing to print...", " No matching score.", "OK");
      EXPECT_EQ(printed.size(), before);
    } else {
      EXPECT_EQ(listed(toPrinter()), c.members);
    }
    // The second case types no number and counts on 0, after a first case that typed 12.
    EXPECT_EQ(GLO.HandicapNumber, 0) << "reset at the end of the run";
    EXPECT_TRUE(GLO.HandicapString.empty());
  }
  reviseByScore(nullptr, "ace");
  std::string page = toPrinter();
  EXPECT_NE(page.find("Only members with a handicap score of: 0 or ACE"), std::string::npos);
  test::expectGolden("Rpt_HC_ReviseByScore", page);
}

TEST_F(HandicapReportsTest, RevisionByDateTakesBothEndsAndNeverUndatedMembers) {
  test::seedMembers(reportMembers());
  // The same day at both ends shows that each end is included. Adams on 10 March and Evans on 1
  // February fall outside, and Brown and Dean have no date.
  reviseByDate("01/03/2027", "01/03/2027");
  std::string page = toPrinter();
  EXPECT_EQ(listed(page), (std::vector<std::string>{"Clark", "Grey"})) << "in name order, validated or not";
  test::expectGolden("Rpt_HC_ReviseByDateRange", page);
  EXPECT_EQ(GLO.FromDate, 0);
  // The end date is good, so the box and the focus can concern the start date alone.
  reviseByDate("", "10/03/2027");
  expectBox("Date...", "Can not be blank.", "OK");
  EXPECT_EQ(driver_.current().focus(), "?GLO:FromDate");
}

TEST_F(HandicapReportsTest, CancelledWindowsStartNoRun) {
  test::seedMembers(reportMembers());
  for (const char* report : {"Rpt_HC_ReviseByScore", "Rpt_HC_ReviseByDateRange"}) {
    SCOPED_TRACE(report);
    driver_.start(report);
    ASSERT_TRUE(driver_.press("?Cancel"));
    // The run's progress window goes under the same procedure name as the entry window, so finding
    // none shows that both are gone.
    EXPECT_EQ(driver_.find(report), nullptr) << "no progress window";
    EXPECT_FALSE(driver_.question());
    EXPECT_EQ(GLO.RunFlag, 0);
  }
  EXPECT_TRUE(printed.empty());
}

TEST_F(HandicapReportsTest, AScoreTickedWithoutTextIsAskedFor) {
  driver_.start("Rpt_HC_ReviseByScore");
  EXPECT_TRUE(driver_.current()["?GLO:HandicapString"].hidden());
  ASSERT_TRUE(driver_.press("?LOC:SEL2"));
  EXPECT_FALSE(driver_.current()["?GLO:HandicapString"].hidden());
  driver_.press("?Print");
  expectBox("Field blank", "No handicap text entered ?", "OK");
  EXPECT_EQ(driver_.current().focus(), "?GLO:HandicapString");
  // A second press unticks the box. The number box was never ticked, so nothing is left to select
  // by and Print is disabled.
  ASSERT_TRUE(driver_.press("?LOC:SEL2"));
  EXPECT_FALSE(driver_.current()["?Print"].enabled()) << "neither box ticked";
  driver_.press("?Cancel");
}

TEST_F(HandicapReportsTest, TwoRevisionsAtOnceKeepTheirOwnSelections) {
  test::seedMembers(reportMembers());
  // With timers held, the first run is started but cannot advance while the second window writes
  // its own number.
  driver_.holdTimers("Rpt_HC_ReviseByScore");
  reviseByScore("12", nullptr);
  ui::Window* first = driver_.find("Rpt_HC_ReviseByScore");
  ASSERT_NE(first, nullptr);
  reviseByScore("-2", nullptr);
  // The shared global now holds the second selection. If the first run read it from here on, both
  // jobs would list Evans.
  ASSERT_EQ(GLO.HandicapNumber, -2);
  driver_.holdTimers("Rpt_HC_ReviseByScore", false);
  driver_.run();
  std::vector<std::vector<std::string>> lists;
  // Each run brings its own printer dialog, and answering one may bring up the next, so the loop
  // goes on until none is left.
  while (driver_.question() && driver_.question()->caption == "Choose Printer") {
    driver_.dialog("Office");
    lists.push_back(listed(printed[printed.size() - 1].text));
  }
  ASSERT_EQ(lists.size(), 2u);
  // Sorted so that the checks do not depend on which run finishes first.
  std::sort(lists.begin(), lists.end());
  EXPECT_EQ(lists[0], (std::vector<std::string>{"Adams", "Grey"}));
  EXPECT_EQ(lists[1], (std::vector<std::string>{"Evans"}));
}

}  // namespace
}  // namespace qv::clubtest
