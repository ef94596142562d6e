// The mass member-type update: the pass by each method (active members
// never, a type differing in letter case not, members already of the TO
// type counted), its safety copy and audit record, a failed copy; the check
// list; the method window's lists, prompts, checks, question and lock.
#include "subscriptions/masstype.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>

#include "bulk_fixture.h"
#include "subscriptions/bulkpasses.h"

namespace qv::bulktest {
namespace {

constexpr const char* kCheckList = "Win_WarnConvertmemType";
constexpr const char* kMethodWindow = "Win_MassTypeUpdate";
constexpr const char* kPass = "ProcessMassTypeConversion";
constexpr const char* kGoOn = "?Continue";
// The boxes are pressed in this order; one test leaves the last one for later to show that two are
// not enough.
constexpr const char* kBoxes[] = {"?DoyouhaveacurrentdataBackup", "?ArebothfromtoMemberTypesdefinedunderMaintenance",
                                  "?IamawarethatonlyINACTIVEmemberscanbeconverted"};
constexpr const char* kTagged = "?TaggedmembersonlytoanotherMemberType";
constexpr const char* kAll = "?ALLInactivememberstoanotherMemberType";

class MassTypeTest : public BulkTest {
 protected:
  void SetUp() override {
    BulkTest::SetUp();
    // The types are seeded out of order, one of them in lower case, so that the lists' sorting can
    // be told from the order of entry.
    test::seedTypes({{.type = "Zed"}, {.type = "Full"}, {.type = "associate"}, {.type = "Junior"}, {.type = "Senior"}});
  }
  // Members 1 to 7: type, active, tagged.
  void seedMembers() {
    // The rows are chosen to tell the methods apart: 2 differs from 1 only in letter case, 3 and 6
    // are tagged but active, 4 and 5 are tagged and inactive, and 7 has the TO type already.
    // Expected counts in the tests below rest on these rows.
    test::seedMembers({
        {.id = 1, .number = 1, .type = "Full", .active = 0},
        {.id = 2, .number = 2, .type = "FULL", .active = 0},
        {.id = 3, .number = 3, .type = "Full", .active = 1, .tag = 1},
        {.id = 4, .number = 4, .type = "Junior", .active = 0, .tag = 1},
        {.id = 5, .number = 5, .type = "Full", .active = 0, .tag = 1},
        {.id = 6, .number = 6, .type = "Junior", .active = 1, .tag = 1},
        {.id = 7, .number = 7, .type = "Senior", .active = 0},
    });
  }
  // Reads the member file or, given its name, the safety copy, reduced to type by member id so
  // that two states can be compared whole.
  static std::map<int, std::string> types(const std::string& file = "members2.tps") {
    std::map<int, std::string> out;
    for (auto& [id, m] : members(file)) out[id] = m.MemberType.str();
    return out;
  }
  // The pass as Convert starts it, with the choice handed over.
  void convert(const MassTypeChoice& c) {
    // The choice is put in the thread's own storage before the pass is called on that same thread,
    // since the pass looks for it there. The lambda takes a copy, so it does not depend on the
    // caller's object.
    run([c] {
      fiber::Thread& t = fiber::currentThread();
      t.local<MassTypeChoice>() = c;
      ProcessMassTypeConversion(t);
    });
  }
  // Goes through the check list as a user must, with every box ticked before Continue. A failed
  // ASSERT leaves only this helper, so the test calling it runs on.
  void openMethodWindow() {
    driver_.start(kCheckList);
    for (const char* b : kBoxes) ASSERT_TRUE(driver_.press(b)) << b;
    ASSERT_TRUE(driver_.press(kGoOn));
    ASSERT_TRUE(isOpen(kMethodWindow));
    driver_.window(kMethodWindow);
  }
};

TEST_F(MassTypeTest, EachMethodConvertsItsInactiveMembers) {
  struct Case {
    MassTypeChoice choice;
    // Members left out of this map are expected to keep their type, which the comparison of the
    // whole file checks too.
    std::map<int, std::string> after;  // the members whose type changed
    const char* caption;
    const char* message;
  };
  // Method 1 changes 1 and 5, as 2 is "FULL" and 3 is active. Method 2 changes 4 and 5 whatever
  // their type. Method 3 changes 1, 2, 4 and 5 but reports 5, because member 7, already Senior, is
  // counted. Method 9 matches no method: nobody is changed, yet the copy is made and the audit
  // record written.
  const Case cases[] = {
      {{"1", "Full", "Senior", true},
       {{1, "Senior"}, {5, "Senior"}},
       "Process complete...",
       "2 inactive Full members changed to Senior"},
      // A FROM type left from an earlier choice plays no part.
      {{"2", "Junior", "Senior", true},
       {{4, "Senior"}, {5, "Senior"}},
       "Process complete...",
       "2 (All) inactive tagged members changed to Senior"},
      {{"3", "", "Senior", true},
       {{1, "Senior"}, {2, "Senior"}, {4, "Senior"}, {5, "Senior"}},
       "Process complete...",
       "5 (All) inactive members have been changed to Senior"},
      {{"9", "Full", "Senior", true},
       {},
       "Please note...",
       "It appears some sort of problem has occurred!|Check data, it may be necessary to restore from backup?"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.choice.method);
    seedMembers();
    const auto before = types();
    // The globals name another valid conversion, Junior to Zed. Had the pass used them in place of
    // the choice handed over, member 4 could have become Zed and the comparison would fail.
    GLO.TESTEXISTMEMBERTYPE = "Junior";
    GLO.MASSTYPEUPDATE = "Zed";
    convert(c.choice);
    auto done = box();
    ASSERT_TRUE(done);
    // The log is read while the message is still unanswered, which proves the order of the two.
    EXPECT_EQ(auditActions(), std::vector<std::string>{"Mass M/Type Conversion"}) << "logged before the message";
    expectBox(c.caption, c.message, "OK");
    auto expected = before;
    for (auto& [id, type] : c.after) expected[id] = type;
    EXPECT_EQ(types(), expected);
    // The copy must show the types from before the pass. It is not removed between cases, so from
    // the second case on the pass meets an earlier copy at that name.
    EXPECT_EQ(types("b4massud.tps"), before) << "the safety copy";
    // The pass blanks both types when it is done, even for the unknown method, so no later run
    // picks them up.
    EXPECT_TRUE(GLO.TESTEXISTMEMBERTYPE.empty());
    EXPECT_TRUE(GLO.MASSTYPEUPDATE.empty());
    // Both files are removed so that the next case starts from fresh members and a log with no
    // record in it; idle connections are let go first, as they may still have the files open.
    db::releaseIdleConnections();
    ASSERT_EQ(db::remove("members2.tps"), 0);
    ASSERT_EQ(db::remove("log.tps"), 0);
    // The log is made again here because SetUp made it only once and the pass expects it to exist.
    db::File<LOG> log;
    ASSERT_EQ(db::create(log), 0);
  }
}

// The fallback: no choice is put in the thread's storage, so method and types come from the
// globals. Of the two Junior members only 4 is inactive, hence the count of 1.
TEST_F(MassTypeTest, WithoutAHandOverThePassTakesTheGlobals) {
  seedMembers();
  GLO.MASSUPDATEMETHOD = "1";
  GLO.TESTEXISTMEMBERTYPE = "Junior";
  GLO.MASSTYPEUPDATE = "Zed";
  run([] { ProcessMassTypeConversion(fiber::currentThread()); });
  expectBox("Process complete...", "1 inactive Junior members changed to Zed", "OK");
  EXPECT_EQ(types()[4], "Zed");
}

TEST_F(MassTypeTest, AFailedSafetyCopyStopsBeforeAnyChange) {
  seedMembers();
  // A folder standing at the copy's name is a simple way to make the copy fail, since no file can
  // be written there.
  std::filesystem::create_directory(std::filesystem::path(dir_) / "b4massud.tps");
  const auto before = types();
  convert({"3", "", "Senior", true});
  auto stop = box();
  ASSERT_TRUE(stop);
  EXPECT_EQ(stop->icon, ui::Icon::Stop);
  // Even the answer "Ignore" does not let the pass go on without its copy: it closes, no type is
  // changed and no audit record is written.
  ASSERT_TRUE(answer("Ignore"));
  EXPECT_FALSE(box());
  EXPECT_FALSE(isOpen(kPass));
  EXPECT_EQ(types(), before);
  EXPECT_TRUE(auditActions().empty());
}

// Each member is converted as it stands when its stretch is changed: one
// another station gave another type after the pass began is left with it.
TEST_F(MassTypeTest, AMemberEditedElsewhereKeepsTheEdit) {
  std::vector<test::MemberSeed> ms;
  for (int i = 1; i <= 30; ++i) ms.push_back({.id = i, .number = i, .type = "Full", .active = 0});
  test::seedMembers(ms);
  // With its timers held the pass has begun but cannot run through the members on its own, which
  // leaves room for the edit in between.
  driver_.holdTimers(kPass);
  convert({"1", "Full", "Senior", true});
  // Member 26 is no longer Full when its turn comes, so it is neither changed nor counted: 30 less
  // 1 gives 29. Its neighbour 27 shows that the pass carried on beyond it.
  editElsewhere(26, "MemberType = 'Junior'");
  driver_.timer(2);
  expectBox("Process complete...", "29 inactive Full members changed to Senior", "OK");
  EXPECT_EQ(types()[26], "Junior");
  EXPECT_EQ(types()[27], "Senior");
}

// ---- the windows --------------------------------------------------------------

TEST_F(MassTypeTest, TheCheckListNeedsTypesAndALevelThatMayChange) {
  // Level 3 is turned away while the types are there, so the first box can only be due to the
  // level. Level 2 gets past that check and meets the missing types file instead.
  logOnAtLevel(3);
  driver_.start(kCheckList);
  expectBox("Security", "Option not authorized at your security level", "OK");
  EXPECT_FALSE(isOpen(kCheckList));
  logOnAtLevel(2);
  db::releaseIdleConnections();
  ASSERT_EQ(db::remove("mtypes.tps"), 0);
  driver_.start(kCheckList);
  expectBox("Nothing to convert...",
            "There are no 'Member Types' defined.||To insert see 'Maintenance' then 'Member Types'.", "OK");
  EXPECT_FALSE(isOpen(kCheckList));
  EXPECT_FALSE(isOpen(kMethodWindow));
}

TEST_F(MassTypeTest, TheCheckListOpensTheMethodWindowOnceEveryBoxIsTicked) {
  driver_.start(kCheckList);
  EXPECT_EQ(driver_.window(kCheckList).title(), "Mass Member Type Update");
  for (const char* b : {kBoxes[0], kBoxes[1]}) ASSERT_TRUE(driver_.press(b));
  // With two of three boxes ticked the press is not accepted; the third tick makes the same button
  // work.
  EXPECT_FALSE(driver_.press(kGoOn));
  ASSERT_TRUE(driver_.press(kBoxes[2]));
  ASSERT_TRUE(driver_.press(kGoOn));
  EXPECT_FALSE(isOpen(kCheckList));
  EXPECT_TRUE(isOpen(kMethodWindow));
}

TEST_F(MassTypeTest, TheListsAreSortedAndShowTheChoiceLeftInTheGlobals) {
  // The method left in the global is not kept, the window going back to method 1, whereas the two
  // types are looked up in the lists.
  GLO.MASSUPDATEMETHOD = "3";
  GLO.TESTEXISTMEMBERTYPE = "Junior";
  GLO.MASSTYPEUPDATE = "zed";  // no entry matches in letter case
  openMethodWindow();
  ui::Window& w = driver_.window(kMethodWindow);
  EXPECT_EQ(w.title(), "Mass Update of Member Types   (INACTIVE members only)");
  EXPECT_EQ(GLO.MASSUPDATEMETHOD.str(), "1");
  // Capitals sort before small letters, so "associate" comes after "Zed". Rows count from 1:
  // Junior is row 2 and Zed row 4.
  const std::vector<std::string> sorted{"Full", "Junior", "Senior", "Zed", "associate"};
  EXPECT_EQ(DesktopTest::shown(kMethodWindow, "?FromList"), sorted);
  EXPECT_EQ(DesktopTest::shown(kMethodWindow, "?ToList"), sorted);
  EXPECT_EQ(w.list("?FromList").selected(), 2);
  // Selection 0 means no row. The lookup respects letter case, so "zed" does not find "Zed", and
  // the global keeps its text until a row is picked.
  EXPECT_EQ(w.list("?ToList").selected(), 0) << "no row highlighted for a choice no row holds";
  EXPECT_EQ(GLO.MASSTYPEUPDATE.str(), "zed") << "left until a row is picked";
  ASSERT_TRUE(driver_.row("?ToList", 4));
  EXPECT_EQ(GLO.MASSTYPEUPDATE.str(), "Zed");
  ASSERT_TRUE(driver_.row("?FromList", 1));
  EXPECT_EQ(GLO.TESTEXISTMEMBERTYPE.str(), "Full");
}

TEST_F(MassTypeTest, EachMethodShowsItsPrompts) {
  openMethodWindow();
  ui::Window& w = driver_.window(kMethodWindow);
  // One digit for each control in the order of the list, 1 when visible. "111001" is the FROM
  // prompt and list with the TO prompt and list; the other two methods hide the FROM pair and swap
  // the TO prompt for their own. The TO list shows under all three.
  auto shownNow = [&] {
    std::string s;
    for (const char* id : {"?FromPrompt", "?FromList", "?ToPrompt", "?TaggedPrompt", "?AllPrompt", "?ToList"})
      s += w[id].visible() ? '1' : '0';
    return s;
  };
  EXPECT_EQ(shownNow(), "111001");
  ASSERT_TRUE(driver_.press(kTagged));
  EXPECT_EQ(GLO.MASSUPDATEMETHOD.str(), "2");
  EXPECT_EQ(shownNow(), "000101");
  ASSERT_TRUE(driver_.press(kAll));
  EXPECT_EQ(shownNow(), "000011");
  ASSERT_TRUE(driver_.press("?ChangeaSingleMemberTypetoanotherType"));
  EXPECT_EQ(shownNow(), "111001");
}

TEST_F(MassTypeTest, ContinueChecksTheChoiceInOrder) {
  struct Case {
    const char* radio;  // null: method 1
    const char *from, *to, *message;
  };
  // With both types blank FROM is reported first. Methods 2 and 3 have no FROM, so a "Full" left
  // there does not matter and only the TO type is checked. Equal types are looked at once neither
  // is blank.
  const Case cases[] = {
      {nullptr, "", "", " Can not proceed!|| 'FROM' Member Type can not be blank."},
      {nullptr, "Full", "", " Can not proceed!|| 'TO' Member Type can not be blank."},
      {kTagged, "Full", "", " Can not proceed!|| Member Type can not be blank."},
      {kAll, "", "", " Can not proceed!|| Member Type can not be blank."},
      {nullptr, "Full", "Full", " Can not proceed!|| Member Type is the same."},
  };
  openMethodWindow();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    ASSERT_TRUE(driver_.press(c.radio ? c.radio : "?ChangeaSingleMemberTypetoanotherType"));
    // The globals are set directly, as the lists offer no blank row to pick; Continue judges what
    // they hold.
    GLO.TESTEXISTMEMBERTYPE = c.from;
    GLO.MASSTYPEUPDATE = c.to;
    ASSERT_TRUE(driver_.press(kGoOn));
    expectBox("Error...", c.message, "OK");
    // One refusal gives one box: the checks stop at the first failure, and Convert stays out of
    // reach.
    EXPECT_FALSE(box());
    EXPECT_TRUE(driver_.window(kMethodWindow)["?Convert"].hidden() ||
                !driver_.window(kMethodWindow)["?Convert"].enabled());
  }
  // Letter case counts: these differ.
  ASSERT_TRUE(driver_.press("?ChangeaSingleMemberTypetoanotherType"));
  // "Full" and "FULL" count as two types, just as in the pass, so the checks are passed and the
  // question comes up.
  GLO.TESTEXISTMEMBERTYPE = "Full";
  GLO.MASSTYPEUPDATE = "FULL";
  ASSERT_TRUE(driver_.press(kGoOn));
  auto q = box();
  ASSERT_TRUE(q);
  EXPECT_EQ(q->buttons, (std::vector<std::string>{"&Continue", "&Abort"}));
  // Buttons count from 1, so the default is Abort: pressing Enter by habit does not confirm a mass
  // change.
  EXPECT_EQ(q->defaultButton, 2);
  expectBox("Please confirm...", "All 'Full' Inactive members to 'FULL'.", "Abort");
  // Abort does more than go back to the choice: it closes the window and blanks both types.
  EXPECT_FALSE(isOpen(kMethodWindow));
  EXPECT_TRUE(GLO.TESTEXISTMEMBERTYPE.empty());
  EXPECT_TRUE(GLO.MASSTYPEUPDATE.empty());
}

TEST_F(MassTypeTest, ContinueLocksTheChoiceAndConvertRunsIt) {
  seedMembers();
  openMethodWindow();
  ASSERT_TRUE(driver_.press(kTagged));
  // Row 3 of the sorted list is Senior.
  ASSERT_TRUE(driver_.row("?ToList", 3));
  ASSERT_TRUE(driver_.press(kGoOn));
  expectBox("Please confirm...", "All Inactive 'Tagged' members to 'Senior'.", "Continue");
  ui::Window& w = driver_.window(kMethodWindow);
  // After the question the choice can no longer be altered, so what Convert runs is what was
  // confirmed.
  for (const char* id : {kGoOn, "?GLO:MASSUPDATEMETHOD", "?FromList", "?ToList"}) EXPECT_FALSE(w[id].enabled()) << id;
  EXPECT_TRUE(w["?Convert"].enabled());
  EXPECT_EQ(w.focus(), "?Convert");
  ASSERT_TRUE(driver_.press("?Convert"));
  EXPECT_FALSE(isOpen(kMethodWindow));
  // Tagged members 4 and 5 make the 2; member 6 is tagged as well but active, and stays Junior.
  expectBox("Process complete...", "2 (All) inactive tagged members changed to Senior", "OK");
  EXPECT_EQ(types()[4], "Senior");
  EXPECT_EQ(types()[6], "Junior") << "active";
}

TEST_F(MassTypeTest, CancelBlanksTheTypesAndClosingKeepsThem) {
  openMethodWindow();
  ASSERT_TRUE(driver_.row("?FromList", 1));
  ASSERT_TRUE(driver_.row("?ToList", 2));
  // Closing the window is not the same as Cancel: the types picked stay in the globals, and the
  // next opening highlights rows 1 and 2 again.
  ASSERT_TRUE(driver_.close());
  EXPECT_FALSE(isOpen(kMethodWindow));
  EXPECT_EQ(GLO.TESTEXISTMEMBERTYPE.str(), "Full");
  EXPECT_EQ(GLO.MASSTYPEUPDATE.str(), "Junior");
  openMethodWindow();
  EXPECT_EQ(driver_.window(kMethodWindow).list("?FromList").selected(), 1);
  EXPECT_EQ(driver_.window(kMethodWindow).list("?ToList").selected(), 2);
  // Cancel drops the choice, so a later opening starts with both types blank.
  ASSERT_TRUE(driver_.press("?Cancel"));
  EXPECT_FALSE(isOpen(kMethodWindow));
  EXPECT_TRUE(GLO.TESTEXISTMEMBERTYPE.empty());
  EXPECT_TRUE(GLO.MASSTYPEUPDATE.empty());
}

}  // namespace
}  // namespace qv::bulktest
