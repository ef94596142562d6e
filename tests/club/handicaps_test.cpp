// The handicap browse: which members each of its six orders lists, with the
// count and colours; the security level; the delete test; the form's
// navigation requests; one window per process.
#include <gtest/gtest.h>

#include "club_fixture.h"
#include "common/codes.h"
#include "common/ordertabs.h"
#include "runtime/base/date.h"
#include "runtime/ui/list.h"
#include "runtime/ui/window.h"

namespace qv::clubtest {
namespace {

using Member = test::MemberSeed;

const base::Date kMarch10 = base::makeDate(3, 10, 2027);
const base::Date kFeb1 = base::makeDate(2, 1, 2027);

// Validated unless said: Brown has number 0 and no date, Clark 0 with a
// date, Dean a text only, Evans a negative score, number 6 no names, Ford
// member number 0, Grey is not validated.
std::vector<Member> handicapMembers() {
  return {
      {.id = 1,
       .number = 1,
       .last = "Adams",
       .first = "John",
       .handicap = 12,
       .handicapDate = kMarch10,
       .validated = 1},
      {.id = 2, .number = 2, .last = "Brown", .first = "Ann", .validated = 1},
      {.id = 3, .number = 3, .last = "Clark", .first = "Sam", .handicapDate = kFeb1, .validated = 1},
      {.id = 4, .number = 4, .last = "Dean", .first = "Tom", .handicapText = "ACE", .validated = 1},
      {.id = 5, .number = 5, .last = "Evans", .first = "Kim", .handicap = -2, .validated = 1},
      {.id = 6, .number = 6, .handicap = 5, .validated = 1},
      {.id = 7, .number = 0, .last = "Ford", .first = "Lee", .handicap = 8, .validated = 1},
      {.id = 8,
       .number = 8,
       .last = "Grey",
       .first = "Pat",
       .handicap = 20,
       .handicapText = "B",
       .handicapDate = kFeb1},
  };
}

class HandicapBrowseTest : public ClubTest {
 protected:
  void SetUp() override {
    ClubTest::SetUp();
    test::seedMembers(handicapMembers());
  }
  ui::Window& win() { return driver_.window("BrowseHandicaps"); }
  ui::List& list() { return win().list("?Browse:1"); }
  // Rows and columns count from 1, as the list does. A member without a name gives an empty
  // string, not a gap.
  std::vector<std::string> column(int c) {
    std::vector<std::string> out;
    for (int i = 1; i <= list().count(); ++i) out.push_back(list().shown(i, c));
    return out;
  }
  std::string count() { return std::string(base::clip(base::leftTrim(win()["?LOC:MEMBERSDISPLAYED"].screen()))); }
  // A member form that notes whom it was called for and asks for the next
  // members as `navigation` says, one request a call.
  void formDouble(std::vector<int> navigation = {}) {
    // The form shares the calling thread's Members2 buffer, so the name noted is that of the
    // member the browse has read.
    fiber::registerProcedure("Update_Members", [this, navigation](fiber::Thread& t) {
      auto& MBR = use<Members2>(t);
      calls.push_back({MBR.LastName.str(), t.CallRequest, GLO.HandicapEditMode});
      // Cleared in each call, so the browse has to set the mode again before the next one for the
      // test to see 1.
      GLO.HandicapEditMode = 0;
      t.CallResponse = RequestCancelled;
      // The call is already in `calls`, so call k takes request k - 1 of the vector, and calls
      // beyond its end get 0, which ends the round. Three requests therefore make four calls.
      t.CallNavRequest = calls.size() <= navigation.size() ? navigation[calls.size() - 1] : 0;
    });
  }
  struct Call {
    std::string name;
    int request, handicapMode;
  };
  std::vector<Call> calls;
};

TEST_F(HandicapBrowseTest, EachTabListsItsMembersWithTheCount) {
  // On the first tab the scores run -2, 0, 5, 8, 12. Evans has no date but stays, because a date
  // is asked for a score of 0 alone. Brown and Dean have 0 without a date. Grey has a score, a
  // text and a date but no validation, so he appears on the last tab only.
  struct Case {
    int tab;
    std::vector<std::string> lastNames;
  } cases[] = {
      {1, {"Evans", "Clark", "", "Ford", "Adams"}},               // zero without a date left out; negative first
      {2, {"Dean"}},                                              // a text only
      {3, {"Adams", "Clark"}},                                    // newest date first
      {4, {"Adams", "Brown", "Clark", "Dean", "Evans", "Ford"}},  // no blank names
      {5, {"Adams", "Brown", "Clark", "Dean", "Evans", ""}},      // no member number 0
      {6, {"Adams", "Brown", "Clark", "Dean", "Evans", "Ford", "Grey"}},  // validated or not
  };
  formDouble();
  driver_.start("BrowseHandicaps");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.tab);
    // The browse opens on the first tab, so that case also checks the opening state.
    if (c.tab > 1) {
      ASSERT_TRUE(driver_.tab("?CurrentTab", c.tab));
    }
    EXPECT_EQ(column(5), c.lastNames);
    EXPECT_EQ(count(), std::to_string(c.lastNames.size()));
  }
  ASSERT_TRUE(driver_.tab("?CurrentTab", 1));
  EXPECT_EQ(column(1).front(), "  (2)") << "a negative score in parentheses";
  // Index 2 is the third row, the nameless member number 6 with score 5.
  EXPECT_EQ(column(4)[2], "0006");
}

TEST_F(HandicapBrowseTest, OrderColumnsAreDarkBlueAndUnvalidatedRowsGrey) {
  formDouble();
  driver_.start("BrowseHandicaps");
  // Takes row and column from 1, as the screen counts them, and turns them into the vectors'
  // indexes from 0.
  auto colour = [&](int row, int column) {
    return list().rows()[std::size_t(row - 1)].cells[std::size_t(column - 1)].colours.text;
  };
  EXPECT_EQ(colour(1, 1), kOrderColumnColour) << "the score on the first tab";
  EXPECT_EQ(colour(1, 5), ui::kDefaultColour);
  ASSERT_TRUE(driver_.tab("?CurrentTab", 4));
  for (int c : {5, 6, 7}) EXPECT_EQ(colour(1, c), kOrderColumnColour) << "the name columns";
  EXPECT_EQ(colour(1, 1), ui::kDefaultColour);
  ASSERT_TRUE(driver_.tab("?CurrentTab", 6));
  // Mid grey, 128 in each of the three colour bytes: 8421504.
  constexpr int kGrey = 128 + 128 * 256 + 128 * 65536;
  for (int c = 1; c <= 7; ++c) {
    // Grey is the last of the seven names on this tab, hence row 7. The grey covers the whole row,
    // not one column.
    EXPECT_EQ(colour(7, c), kGrey) << "Grey's handicap is not validated";
    EXPECT_EQ(colour(1, c), ui::kDefaultColour) << "no order column here";
  }
}

TEST_F(HandicapBrowseTest, ChangeOpensTheFormInHandicapModeAndFollowsItsNavigation) {
  // From Brown in row 2, down gives Clark, down again Dean, and up Clark. The fourth call gets no
  // further request.
  formDouble({kNavDown, kNavDown, kNavUp});
  driver_.start("BrowseHandicaps");
  ASSERT_TRUE(driver_.tab("?CurrentTab", 4));
  ASSERT_TRUE(driver_.row("?Browse:1", 2));
  ASSERT_TRUE(driver_.press("?ChangeHandicap"));
  ASSERT_EQ(calls.size(), 4u);
  const char* names[] = {"Brown", "Clark", "Dean", "Clark"};
  for (std::size_t i = 0; i < calls.size(); ++i) {
    EXPECT_EQ(calls[i].name, names[i]);
    EXPECT_EQ(calls[i].request, ChangeRecord);
    EXPECT_EQ(calls[i].handicapMode, 1) << "set before every call";
  }
  // The selection follows the navigation and stays on the last member shown, though the form
  // answered "cancelled" each time.
  EXPECT_EQ(list().shown(list().selected(), 5), "Clark");
}

TEST_F(HandicapBrowseTest, LevelThreeMayLookButNotChange) {
  formDouble();
  GLO.AccessLevel = 3;
  driver_.start("BrowseHandicaps");
  // The button can still be pressed at this level. The refusal comes as a box, before the form is
  // called or the edit mode set.
  ASSERT_TRUE(driver_.press("?ChangeHandicap"));
  expectBox("Security", "Option not authorized at your security level", "OK");
  EXPECT_TRUE(calls.empty());
  EXPECT_EQ(GLO.HandicapEditMode, 0);
}

TEST_F(HandicapBrowseTest, DeleteIsRefusedForAMemberWithReceipts) {
  formDouble();
  // Adams alone gets a receipt, so he and Evans show the two outcomes of the same key.
  test::seedReceipts({{.memberId = 1, .memberNumber = 1, .receipt = 1, .paid = kFeb1, .amount = "50"}});
  driver_.start("BrowseHandicaps");
  ASSERT_EQ(list().shown(list().selected(), 5), "Evans");
  ASSERT_TRUE(driver_.row("?Browse:1", 5));  // Adams
  ASSERT_TRUE(driver_.key("?Browse:1", ui::Key::Delete));
  expectBox("Unable to delete...",
            "This member has current receipt transactions.||Such members can not be deleted until after the receipts "
            "|have been purged. (ie after the period end rollover)",
            "OK");
  EXPECT_TRUE(calls.empty());
  // The form is called with a delete request, but the double cancels it, so Evans stays in the
  // file.
  ASSERT_TRUE(driver_.row("?Browse:1", 1));  // Evans has none
  ASSERT_TRUE(driver_.key("?Browse:1", ui::Key::Delete));
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].request, DeleteRecord);
}

TEST_F(HandicapBrowseTest, InsertAddsNoMemberHere) {
  formDouble();
  driver_.start("BrowseHandicaps");
  EXPECT_FALSE(win()["?Insert"].enabled());
  // The key is tried as well as the button, since a disabled button alone would not show that the
  // key does nothing.
  driver_.key("?Browse:1", ui::Key::Insert);
  EXPECT_TRUE(calls.empty());
}

TEST_F(HandicapBrowseTest, AnEmptyTabCountsZeroAndOffersNoChange) {
  formDouble();
  // Dean is the one member on the text tab. Blanking the texts in the table before the browse
  // starts leaves that tab empty.
  sql("members2.tps", "UPDATE \"" + db::layoutOf<Members2>().table + "\" SET HandicapString = ''");
  driver_.start("BrowseHandicaps");
  ASSERT_TRUE(driver_.tab("?CurrentTab", 2));
  EXPECT_EQ(count(), "0");
  EXPECT_FALSE(win()["?ChangeHandicap"].enabled());
}

TEST_F(HandicapBrowseTest, ASecondStartBringsNoSecondWindow) {
  formDouble();
  driver_.start("BrowseHandicaps");
  driver_.start("BrowseHandicaps");
  int open = 0;
  for (ui::Window* w : driver_.windows()) open += w->procedure() == "BrowseHandicaps";
  EXPECT_EQ(open, 1);
  ASSERT_TRUE(driver_.press("?Close"));
  // The global that holds the browse's thread is back at 0 once the window is closed.
  EXPECT_EQ(GLO.BrowseHandicapsThread, 0);
}

}  // namespace
}  // namespace qv::clubtest
