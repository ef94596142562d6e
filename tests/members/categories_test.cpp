// The categories browse and form: numbering, the limit of twelve, the checks
// of number and description, view-only mode and a second start.
#include <gtest/gtest.h>

#include "frame/background.h"
#include "reftables_fixture.h"

namespace qv::memberstest {
namespace {

// Both windows are fetched by name on each call, so a test holds no reference to a window that may
// since have closed.
class CategoriesTest : public RefTablesTest {
 protected:
  void openBrowse() {
    driver_.start("BrowseCategories");
    ASSERT_TRUE(isOpen("BrowseCategories"));
  }
  ui::Window& browse() { return win("BrowseCategories"); }
  ui::Window& form() { return win("Update_Categories"); }
  bool enabled(std::string_view id) { return browse()[id].enabled(); }
  // Insert from the browse: the form opens with the primed number.
  std::string insertOffers() {
    // press() is given a control name but no window, so the browse is fetched first; the other
    // tests pair browse() or form() with a press in the same way.
    browse();
    driver_.press("?Insert");
    // A missing form gets its own text because "" is a valid result: it means that the form opened
    // with a blank number.
    if (!isOpen("Update_Categories")) return "(no form)";
    return std::string(base::leftTrim(form()["?CAT:CatID"].screen()));
  }
};

// With no row to act on, only Insert is enabled. Saving the first category adds its row to the
// running browse and enables Change.
TEST_F(CategoriesTest, AnEmptyFileOffersNumberOneAndSavesTheNewCategory) {
  openBrowse();
  EXPECT_TRUE(enabled("?Insert"));
  EXPECT_FALSE(enabled("?Change"));
  EXPECT_FALSE(enabled("?Delete"));
  EXPECT_EQ(insertOffers(), "1");
  EXPECT_EQ(form().title(), "Add Category");
  driver_.set("?CAT:CATEGORY", "  Golf & Bowls?");
  driver_.press("?OK");
  EXPECT_FALSE(isOpen("Update_Categories"));
  // Leading blanks go; an ampersand and a question mark are accepted.
  EXPECT_EQ(categories(), (std::vector<std::string>{"1 Golf & Bowls?"}));
  EXPECT_EQ(shown("BrowseCategories", "?Browse:1"), (std::vector<std::string>{"1|Golf & Bowls?"}));
  EXPECT_TRUE(enabled("?Change"));
}

// Eleven categories numbered 1 to 11 make the next number 12, which can still be saved. The next
// Insert is refused before any form opens.
TEST_F(CategoriesTest, TwelveIsTheLimitAndComesBeforeTheLevelTest) {
  std::vector<int> ids;
  for (int i = 1; i <= 11; ++i) ids.push_back(i);
  addCategories(ids);
  openBrowse();
  EXPECT_EQ(insertOffers(), "12");
  driver_.set("?CAT:CATEGORY", "Twelfth");
  driver_.press("?OK");
  ASSERT_EQ(categories().size(), 12u);

  // Level 3 alone would bring the security message, so getting the maximum message here proves
  // that the count is tested first.
  GLO.AccessLevel = 3;
  browse();
  driver_.press("?Insert");
  EXPECT_EQ(box(), "Reached maximum...: 12 Categories maximum.");
  EXPECT_FALSE(isOpen("Update_Categories"));
}

// The buttons can still be pressed at level 3, and the refusal comes as a message. One category is
// seeded because Change and Delete are disabled on an empty browse.
TEST_F(CategoriesTest, AUserAboveLevelTwoGetsTheSecurityMessage) {
  addCategories({1});
  GLO.AccessLevel = 3;
  openBrowse();
  for (const char* b : {"?Insert", "?Change", "?Delete"}) {
    browse();
    driver_.press(b);
    EXPECT_EQ(box(), "Security: Option not authorized at your security level") << b;
    EXPECT_FALSE(isOpen("Update_Categories"));
  }
}

// The offered number follows the highest one in use and does not fill gaps: after 12 it would be
// 13, so the field is blank although 2, 3 and 4 are free. With three records the limit of twelve
// is not reached, and the user may type a free number.
TEST_F(CategoriesTest, AfterTwelveTheNumberIsBlankAndMustBeAFreeOne) {
  addCategories({1, 5, 12});
  openBrowse();
  EXPECT_EQ(insertOffers(), "");
  driver_.set("?CAT:CATEGORY", "Juniors");
  driver_.set("?CAT:CatID", "5");
  driver_.press("?OK");
  EXPECT_EQ(box(),
            "Duplicate...: Category number entered is already in use.||Please select another number or "
            "Cancel |to view the numbers in use.");
  EXPECT_TRUE(isOpen("Update_Categories"));
  EXPECT_EQ(form().focus(), "?CAT:CatID");
  driver_.set("?CAT:CatID", "3");
  driver_.press("?OK");
  EXPECT_FALSE(isOpen("Update_Categories"));
  EXPECT_EQ(categories(), (std::vector<std::string>{"1 Category 1", "3 Juniors", "5 Category 5", "12 Category 12"}));
}

// Insert adds a record before the form is filled in, so two seeded categories become three while
// the form is open. Cancel has to remove that record again.
TEST_F(CategoriesTest, CancelOfAnInsertLeavesTheFileAsItWas) {
  addCategories({1, 2});
  openBrowse();
  EXPECT_EQ(insertOffers(), "3");
  EXPECT_EQ(categories().size(), 3u);  // the primed record
  form();
  driver_.press("?Cancel");
  EXPECT_FALSE(isOpen("Update_Categories"));
  EXPECT_EQ(categories(), (std::vector<std::string>{"1 Category 1", "2 Category 2"}));
}

// 0 and 13 lie just outside the range at either end. The warning comes as soon as the field is
// set, without OK being pressed.
TEST_F(CategoriesTest, NumbersOutsideOneToTwelveGetWarningTen) {
  openBrowse();
  insertOffers();
  for (const char* n : {"0", "13"}) {
    driver_.set("?CAT:CatID", n);
    // The qualified call gets the base version, whose result can be tested for presence; the
    // message is then closed by answer("OK") before the focus is checked.
    auto b = DesktopTest::box();
    ASSERT_TRUE(b) << n;
    EXPECT_NE(b->text.find("CATEGORY No."), std::string::npos) << b->text;
    EXPECT_NE(b->text.find("1 and 12"), std::string::npos) << b->text;
    answer("OK");
    EXPECT_EQ(form().focus(), "?CAT:CatID");
  }
}

// Both checks run on OK and keep the form open. A blank description only moves the focus, while
// one with an apostrophe is also wiped, so the user has to key it again.
TEST_F(CategoriesTest, TheDescriptionMustBeGivenWithoutAnApostrophe) {
  openBrowse();
  insertOffers();
  driver_.press("?OK");
  EXPECT_EQ(box(), "Description required!:  Please either key a description or select Cancel to  abort.");
  EXPECT_EQ(form().focus(), "?CAT:CATEGORY");
  driver_.set("?CAT:CATEGORY", "Men's");
  driver_.press("?OK");
  // The message quotes the entry with its trailing blanks, so the padding after the name is part
  // of the expected text.
  EXPECT_EQ(box(),
            "Disallowed character...: Please remove the APOSTROPHE in:  Men's                    ||Category "
            "will be deleted, please re-enter without an apostrophe.||Please also avoid using characters "
            "such as @#!:&;}]?<>~$ etc.");
  EXPECT_EQ(form()["?CAT:CATEGORY"].screen(), "");
  EXPECT_EQ(form().focus(), "?CAT:CATEGORY");
  EXPECT_TRUE(isOpen("Update_Categories"));
}

// Number 14 is outside 1 to 12, so the form shows it as blank and OK is refused until a valid
// number is given. The record is renumbered, not replaced by a new one: "Category 14" keeps its
// description under number 2.
TEST_F(CategoriesTest, ChangeWarnsFirstAndAnUnfinishedNumberMustBeReplaced) {
  addCategories({1, 14});
  openBrowse();
  driver_.row("?Browse:1", 2);
  driver_.press("?Change");
  // Only the first 17 characters are compared, which is exactly the length of the caption, so the
  // wording after it is left open.
  EXPECT_EQ(box().substr(0, 17), "VERY IMPORTANT...");
  EXPECT_EQ(form().title(), "Change Category");
  EXPECT_EQ(form()["?CAT:CatID"].screen(), "");
  driver_.press("?OK");
  EXPECT_NE(box().find("CATEGORY No."), std::string::npos);
  driver_.set("?CAT:CatID", "2");
  driver_.press("?OK");
  EXPECT_EQ(categories(), (std::vector<std::string>{"1 Category 1", "2 Category 14"}));
}

// Two messages follow each other, and the record goes after the second is answered with OK. No row
// is chosen first, so the delete falls on the first one, category 1.
TEST_F(CategoriesTest, DeleteWarnsThenConfirmsThenDeletes) {
  addCategories({1, 2});
  openBrowse();
  driver_.press("?Delete");
  EXPECT_EQ(box().substr(0, 17), "VERY IMPORTANT...");
  ASSERT_TRUE(DesktopTest::box());  // warning 32
  answer("OK");
  EXPECT_EQ(categories(), (std::vector<std::string>{"2 Category 2"}));
  EXPECT_EQ(shown("BrowseCategories", "?Browse:1"), (std::vector<std::string>{"2|Category 2"}));
}

TEST_F(CategoriesTest, ViewOnlyOffersNothingEvenWhenEmptyAndASecondStartHandsOverItsChoice) {
  GLO.CategoriesViewOnly = 1;
  openBrowse();
  for (const char* b : {"?Insert", "?Change", "?Delete"}) EXPECT_FALSE(enabled(b)) << b;
  EXPECT_EQ(browse().title(), "Categories (View Only)");
  // The key is tried as well as the button, since a disabled button does not by itself show that
  // the list ignores the Insert key.
  driver_.key("?Browse:1", ui::Key::Insert);
  EXPECT_FALSE(isOpen("Update_Categories"));

  // The frame's "Category Types" sets maintenance and starts it again: the
  // running browse comes forward and offers its commands.
  GLO.CategoriesViewOnly = 0;
  driver_.start("BrowseCategories");
  EXPECT_EQ(driver_.windows().size(), 1u);
  EXPECT_TRUE(enabled("?Insert"));
  EXPECT_EQ(browse().title(), "Browse Categories");

  // The form's close leaves the flag to whoever set it.
  GLO.CategoriesViewOnly = 1;
  // The flag is set here without a second start, and the running browse still opens the form on
  // Insert.
  browse();
  driver_.press("?Insert");
  ASSERT_TRUE(isOpen("Update_Categories"));
  form();
  driver_.press("?Cancel");
  EXPECT_EQ(GLO.CategoriesViewOnly, 1);
}

// The expected files come from the same lookup that the frame offers, with an empty name if it
// finds none. The check for a non-empty name keeps the browse comparison from passing on two
// blanks.
TEST_F(CategoriesTest, BrowseAndFormTakeTheChosenBackgrounds) {
  InstallWindowBackgrounds(driver_.desktop());
  GLO.WALLPAPERONOFF = Wood;
  openBrowse();
  EXPECT_EQ(browse().background(), windowBackground(Wood, ui::WindowRole::Browse).value_or(Background{}).file);
  EXPECT_FALSE(browse().background().empty());
  insertOffers();
  EXPECT_EQ(form().background(), windowBackground(Wood, ui::WindowRole::Form).value_or(Background{}).file);
}

// The first category must be saved with OK, because that is the record the key copies from in the
// second insert.
TEST_F(CategoriesTest, TheDittoKeyCopiesTheLastSavedCategory) {
  openBrowse();
  insertOffers();
  driver_.set("?CAT:CATEGORY", "Seniors");
  driver_.press("?OK");
  browse();
  insertOffers();
  driver_.key("?CAT:CATEGORY", ui::Key::CtrlGrave);
  EXPECT_EQ(form()["?CAT:CATEGORY"].screen(), "Seniors");
}

}  // namespace
}  // namespace qv::memberstest
