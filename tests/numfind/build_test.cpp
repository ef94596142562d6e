// Wizard step 3: the register written from the candidates and the copy of
// the member file.
#include "numfind_fixture.h"

namespace qv::numfind::testing {
namespace {

// Runs the build of the register and compares the file it leaves with the expected entries. A test
// first writes the members, copies them and writes the candidates, because the build reads the
// copy and the candidate list; build() then sets the range and starts the procedure. Success shows
// in GLO.RegisterDone and a readable file, while a cancelled or incomplete build leaves neither.
class BuildTest : public NumfindTest {
 protected:
  // The parameter named start hides the fixture's method of that name, hence the qualified call.
  void build(std::int32_t start, std::int32_t end) {
    GLO.START = start;
    GLO.END = end;
    NumfindTest::start("ProcessBuildRegister");
  }
};

TEST_F(BuildTest, TenNumbersWithOneActiveAndOneInactiveMember) {
  members({{2, "Brown", "Bob", "Mr", 1}, {5, "Smith", "Sue", "Mrs", 0}, {11, "Late", "Lou", "", 1}});
  copyMembers();
  fullDummy();
  GLO.ChildWindowOpen = 1;
  build(1, 10);
  EXPECT_EQ(d().find("ProcessBuildRegister"), nullptr);
  std::vector<Entry> want;
  for (int n = 1; n <= 10; ++n) want.push_back({n, "Free", 0});
  // Number n sits at index n - 1, so index 1 is member 2. Member 11 lies outside the range and
  // must not appear.
  want[1] = {2, "Brown, Bob Mr", 1};
  want[4] = {5, "Smith, Sue Mrs", 0};
  EXPECT_EQ(readRegister(), want) << "stops after 10 although the candidates go on";
  EXPECT_EQ(GLO.RegisterDone, 1);
  EXPECT_EQ(GLO.ChildWindowOpen, 0);
  db::File<UNUSED> UNU;
  ASSERT_EQ(db::open(UNU), 0);
  db::set(UNU, UNUSED::MEMNUMKEY);
  ASSERT_EQ(db::next(UNU), 0);
  EXPECT_EQ(UNU.FILECREATED, test::testToday());
  db::close(UNU);
}

TEST_F(BuildTest, NamesAreCutAtFiftyAndStateOtherThanOneIsInactive) {
  members({{1, std::string(25, 'L'), std::string(20, 'F'), "Dame", 1}, {2, "", "", "", 1}, {3, "Odd", "Olive", "", 7},
           {4, "Next", "Ned", "", 1}});
  copyMembers();
  dummy({1, 2, 2, 3, 4});
  build(1, 4);
  const std::vector<Entry> got = readRegister();
  ASSERT_EQ(got.size(), 5u) << "a number twice among the candidates is written twice";
  // 25 letters, a comma and a space, 20 letters and a space make 48 characters, which leaves two
  // of "Dame" before the limit of fifty.
  EXPECT_EQ(got[0].name, std::string(25, 'L') + ", " + std::string(20, 'F') + " " + "Da");
  EXPECT_EQ(got[1].name, ",") << "a blank name is a comma and counts as used";
  EXPECT_EQ(got[2], got[1]);
  EXPECT_EQ(got[3], (Entry{3, "Odd, Olive", 0})) << "state 7 is not active, whatever came before";
  EXPECT_EQ(got[4], (Entry{4, "Next, Ned", 1}));
}

TEST_F(BuildTest, CandidatesWithoutTheEndOfTheRangeLeaveNoRegister) {
  members({{2, "B", "", ""}});
  copyMembers();
  dummy({1, 2, 3, 4, 5});
  // The candidates run out at 5, so the build never meets its end value 8 and does not count as
  // done.
  build(1, 8);
  EXPECT_EQ(GLO.RegisterDone, 0);
  EXPECT_FALSE(exists(kRegisterFile));
}

TEST_F(BuildTest, CancelLeavesNoRegister) {
  members({{2, "B", "", ""}});
  copyMembers();
  fullDummy();
  // Has to come before the start: with running timers the build would be over before Cancel could
  // be pressed.
  d().holdTimers("ProcessBuildRegister");
  build(1, 9000);
  d().window("ProcessBuildRegister");
  EXPECT_EQ(d().timer(3), 3);
  EXPECT_FALSE(exists(kRegisterFile)) << "nobody sees a register half built";
  EXPECT_TRUE(readRegister().empty());
  d().press("?PROGRESS:CANCEL");
  EXPECT_EQ(d().find("ProcessBuildRegister"), nullptr);
  EXPECT_EQ(GLO.RegisterDone, 0);
  EXPECT_FALSE(exists(kRegisterFile));
}

TEST_F(BuildTest, CandidatesBelowTheStartAreSkipped) {
  // An empty member file still has to exist, or there would be nothing to copy.
  members({});
  copyMembers();
  fullDummy();
  build(9990, 9999);
  const std::vector<Entry> got = readRegister();
  ASSERT_EQ(got.size(), 10u);
  EXPECT_EQ(got.front().number, 9990) << "the start is included";
  EXPECT_EQ(got.back().number, 9999) << "the end is the last written";
}

}  // namespace
}  // namespace qv::numfind::testing
