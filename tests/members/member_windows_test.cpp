/*
 * Drives the member form, the notes window and the photo window through their controls. The form
 * is opened with call() for an insert or a change, then its texts, focus and enabled boxes are
 * checked; a message that comes up is answered before the test goes on. When the form ends, its
 * outcome is read from returned, response and after. The notes and photo windows are instead
 * called on a thread whose member record the test has filled beforehand.
 */
#include <gtest/gtest.h>

#include <QImage>
#include <filesystem>

#include "members_fixture.h"
#include "runtime/base/text.h"
#include "runtime/ui/driver.h"

namespace qv::memberstest {
namespace {

class MemberFormRulesTest : public MemberFolderTest {
 protected:
  // The two types differ in their fee, 50 and 0. The member has the ID 1 but the number 7, so a
  // test can tell which of the two a window shows.
  void SetUp() override {
    MemberFolderTest::SetUp();
    addType("Full", 50);
    addType("Junior", 0);
    addMember(1, 7, "Smith", "Mary");
  }
  // The record is written straight to the file, without the checks of the category form, so tests
  // can store a blank name or a number such as 0 or 14.
  void addCategory(int id, const std::string& name) {
    run([&] {
      auto& CAT = use<Cats>(thread());
      FileUses uses(CAT);
      // Clearing first keeps values of an earlier record out of the new one.
      db::clear(CAT);
      CAT.CatID = id;
      CAT.CATEGORY = name;
      ASSERT_EQ(db::add(CAT), 0);
    });
  }
  ui::Window& w() { return driver_.window("Update_Members"); }
};

// Saving the change makes this member the source for the copy. The new record starts blank, so
// "Farmer" can only have come from the key.
TEST_F(MemberFormRulesTest, DittoCopiesTheFocusedFieldFromTheLastSavedMember) {
  call(ChangeRecord, 1);
  driver_.set("?MBR:OCCUPATION", "Farmer");
  driver_.press("?OK");
  call(InsertRecord);
  EXPECT_EQ(w()["?MBR:OCCUPATION"].screen(), "");
  driver_.key("?MBR:OCCUPATION", ui::Key::CtrlApostrophe);
  EXPECT_EQ(w()["?MBR:OCCUPATION"].screen(), "Farmer");
  EXPECT_EQ(w()["?MBR:LastName"].screen(), "");  // only the focused field
}

// A box needs a category with a name and a number from 1 to 12. The group's caption, however,
// loses its hint to add categories as soon as the file holds a record, even a nameless one.
TEST_F(MemberFormRulesTest, ACategoryOneWithoutANameAndNumbersOutsideTwelveEnableNoBox) {
  addCategory(1, "");
  call(ChangeRecord, 1);
  EXPECT_EQ(w()["?CategoryGroup"].text(), " Categories ");
  EXPECT_FALSE(w()["?MBR:Cat1"].enabled());
  driver_.press("?Cancel");
  // The file is emptied so that the second half tests the numbers 0 and 14 alone.
  run([&] {
    auto& CAT = use<Cats>(thread());
    FileUses uses(CAT);
    ASSERT_EQ(db::empty(CAT), 0);
  });
  addCategory(0, "Zero");
  addCategory(14, "Outside");
  call(ChangeRecord, 1);
  for (int i = 1; i <= 12; ++i) EXPECT_FALSE(w()["?MBR:Cat" + std::to_string(i)].enabled()) << i;
}

// The form is cancelled and opened again after the categories are added, so the boxes are judged
// on a fresh opening. Box and category share their number: 1 and 3 are enabled, and the gap at 2
// stays disabled.
TEST_F(MemberFormRulesTest, CategoriesEnableTheirBoxes) {
  call(ChangeRecord, 1);
  EXPECT_EQ(w()["?CategoryGroup"].text(), " Categories - Add under Maintenance ");
  driver_.press("?Cancel");
  addCategory(1, "Golf");
  addCategory(3, "Bowls");
  call(ChangeRecord, 1);
  EXPECT_TRUE(w()["?MBR:Cat1"].enabled());
  EXPECT_FALSE(w()["?MBR:Cat2"].enabled());
  EXPECT_TRUE(w()["?MBR:Cat3"].enabled());
}

// The edit mode is asked for while HANDICAPONOFF has not been set by the test, so the form warns
// and then hides the handicap group.
TEST_F(MemberFormRulesTest, HandicapChangeWithHandicapsOffWarnsAndDisablesTheDetails) {
  GLO.HandicapEditMode = 1;
  call(ChangeRecord, 1);
  EXPECT_EQ(caption(), "Handicaps not enabled");
  answer("OK");
  EXPECT_TRUE(w()["?HandicapGroup"].hidden());
  EXPECT_FALSE(w()["?MBR:LastName"].enabled());
  EXPECT_TRUE(w()["?MBR:MemberType"].hidden());
  EXPECT_TRUE(w()["?Insert"].hidden());
}

// With HANDICAPONOFF set there is no warning. The handicap number stays locked until the focused
// box is pressed.
TEST_F(MemberFormRulesTest, HandicapChangeFocusesTheValidateBoxUntilValidated) {
  defaults().HANDICAPONOFF = 1;
  GLO.HandicapEditMode = 1;
  call(ChangeRecord, 1);
  EXPECT_FALSE(box());
  EXPECT_FALSE(w()["?MBR:HandicapNumber"].enabled());
  EXPECT_EQ(w().focus(), "?MBR:HCap_Active");
  driver_.press("?MBR:HCap_Active");
  EXPECT_TRUE(w()["?MBR:HandicapNumber"].enabled());
}

// Cancel puts the box back to 0. The second press in the same form sets it without asking again.
TEST_F(MemberFormRulesTest, RetainingActiveStatusWithAFeeIsAskedOnce) {
  call(ChangeRecord, 1);
  driver_.press("?MBR:SPAREBYTE1");
  EXPECT_EQ(caption(), "Please Confirm...");
  answer("&Cancel");
  EXPECT_EQ(w()["?MBR:SPAREBYTE1"].screen(), "0");
  driver_.press("?MBR:SPAREBYTE1");
  EXPECT_FALSE(box());
  EXPECT_EQ(w()["?MBR:SPAREBYTE1"].screen(), "1");
}

// Gaining the focus is enough to bring up the question; no press is needed. Answering Inactive
// also locks the box for retaining active status.
TEST_F(MemberFormRulesTest, TheStatusOverrideAsksWhenItGetsTheFocus) {
  call(ChangeRecord, 1);
  EXPECT_EQ(w()["?StatusText"].screen(), "Active");
  driver_.focus("?MBR:Active");
  EXPECT_EQ(caption(), "Status Override");
  answer("&Inactive");
  EXPECT_EQ(w()["?StatusText"].screen(), "Inactive");
  EXPECT_FALSE(w()["?MBR:SPAREBYTE1"].enabled());
}

// Three cases in turn: nothing to move, a town already filled in, and a blank town. Only the last
// one moves the text, clears the second address line and puts the focus on the town.
TEST_F(MemberFormRulesTest, AddressTwoMovesDownOnlyIntoABlankTown) {
  call(ChangeRecord, 1);
  driver_.press("?MoveDown");
  EXPECT_EQ(caption(), "Blank...");
  answer("OK");
  driver_.set("?MBR:ADDRESS2", "Riverside");
  driver_.set("?MBR:CITY", "Ashby");
  driver_.press("?MoveDown");
  EXPECT_EQ(caption(), "Can't move...");
  answer("OK");
  driver_.set("?MBR:CITY", "");
  driver_.press("?MoveDown");
  EXPECT_EQ(w()["?MBR:CITY"].screen(), "Riverside");
  EXPECT_EQ(w()["?MBR:ADDRESS2"].screen(), "");
  EXPECT_EQ(w().focus(), "?MBR:CITY");
}

TEST_F(MemberFormRulesTest, AnUnknownTypeAnsweredNoKeepsTheFocusOnTheType) {
  call(ChangeRecord, 1);
  driver_.set("?MBR:MemberType", "Life");
  EXPECT_EQ(caption(), "Member Type not found...");
  answer("No");
  EXPECT_EQ(w().focus(), "?MBR:MemberType");
}

// The type list agrees with the type's key, which keeps one name whatever
// its letter case: a type typed in another case is that type, in its own
// spelling, also one added by another station since the form opened.
TEST_F(MemberFormRulesTest, ATypeTypedInAnotherCaseIsTheTypeTheKeyFinds) {
  call(ChangeRecord, 1);
  driver_.set("?MBR:MemberType", "junior");
  EXPECT_FALSE(box()) << caption();
  EXPECT_EQ(w()["?MBR:MemberType"].screen(), "Junior");
  // The amount is trimmed on both sides, so the check does not depend on how the field pads it.
  EXPECT_EQ(base::clip(base::leftTrim(w()["?TYP:SUBSCRIPTIONFEE"].screen())), "0.00") << "the fee beside is the type's";
  addType("Life", 0);
  // This type was added while the form was open, and it is typed in capitals with a trailing
  // blank; it must still be found and shown as "Life".
  driver_.set("?MBR:MemberType", "LIFE ");
  EXPECT_FALSE(box()) << caption();
  EXPECT_EQ(w()["?MBR:MemberType"].screen(), "Life");
  driver_.press("?OK");
  // The saved record in after is read only once the form is known to have returned.
  ASSERT_TRUE(returned);
  EXPECT_EQ(response, RequestCompleted);
  EXPECT_EQ(after.MemberType.str(), "Life");
}

TEST_F(MemberFormRulesTest, AChosenPhotoBelowTheDataFolderIsStoredRelativeAndALongPathIsRefused) {
  std::filesystem::create_directories(dir_ + "/Images");
  call(ChangeRecord, 1);
  driver_.tab("?Sheet1", 4);
  EXPECT_FALSE(w()["?PhotoTip1"].hidden());
  driver_.press("?PhotoFile");
  ASSERT_TRUE(driver_.question());
  EXPECT_EQ(driver_.question()->caption, "Choose Members Photo");
  EXPECT_EQ(driver_.question()->value, dir_ + "/Images/");
  driver_.dialog(dir_ + "/Images/0007.jpg");
  EXPECT_EQ(w()["?MBR:PHOTOIMAGEPATH"].screen(), ".\\Images\\0007.jpg");
  EXPECT_TRUE(w()["?PhotoTip1"].hidden());
  driver_.press("?PhotoFile");
  // This path lies outside the data folder, so it cannot be shortened to a relative one; it is
  // refused and the earlier choice stays.
  driver_.dialog("/somewhere/far/away/from/the/data/folder/pictures/members/0007.jpg");
  EXPECT_EQ(caption(), "Path too long...");
  answer("OK");
  EXPECT_EQ(w()["?MBR:PHOTOIMAGEPATH"].screen(), ".\\Images\\0007.jpg");  // kept, not cut
}

// The member is read by its ID on the same thread that calls the window, so the window finds the
// record already loaded. The number 7 is shown as "0007".
TEST_F(MemberFormRulesTest, NotesViewOpensOnTheSecondTabWithTheNumberInFourDigits) {
  run([&] {
    fiber::Thread& t = thread();
    auto& MBR = use<Members2>(t);
    FileUses uses(MBR);
    MBR.MemberID = 1;
    ASSERT_EQ(db::get(MBR, Members2::PRIMARYKEY), 0);
    fiber::call("Win_ViewMemNotes", t);
  });
  ui::Window& notes = driver_.window("Win_ViewMemNotes");
  EXPECT_EQ(notes.title(), "Notes");
  EXPECT_EQ(notes["?SHEET1"].choice(), 2);
  EXPECT_EQ(notes["?MBR:MEMBERNUMBER"].screen(), "0007");
  EXPECT_EQ(notes["?MEMNAME"].screen(), "Smith, Mary");
  EXPECT_EQ(notes.focus(), "?CLOSE");
  driver_.press("?CLOSE");
  EXPECT_EQ(driver_.find("Win_ViewMemNotes"), nullptr);
}

// A real picture of 400 by 200 is saved in the data folder and named by its relative path. It is
// shown 150 wide and therefore 75 high.
TEST_F(MemberFormRulesTest, PhotoDisplayFitsThePictureAndBlanksTheNameLineOnClose) {
  std::filesystem::create_directories(dir_ + "/Images");
  QImage img(400, 200, QImage::Format_RGB32);
  img.fill(Qt::blue);
  ASSERT_TRUE(img.save(QString::fromStdString(dir_ + "/Images/0007.bmp")));
  GLO.MULTIUSESTRG = "Mary Smith";
  run([&] {
    fiber::Thread& t = thread();
    auto& MBR = use<Members2>(t);
    MBR.PHOTOIMAGEPATH = ".\\Images\\0007.bmp";
    fiber::call("Win_PhotoDisplay", t);
  });
  ui::Window& photo = driver_.window("Win_PhotoDisplay");
  EXPECT_EQ(photo["?GLO:MULTIUSESTRG"].screen(), "Mary Smith");
  const ui::Rect& at = photo["?IMAGE1"].at();
  EXPECT_EQ(at.width, 150);
  EXPECT_EQ(at.height, 75);
  driver_.press("?CLOSE");
  EXPECT_TRUE(GLO.MULTIUSESTRG.empty());
}

// A missing picture is no error for the user: no message appears, and the image has no width and
// no icon.
TEST_F(MemberFormRulesTest, PhotoDisplayOfAMissingFileShowsNothing) {
  run([&] {
    fiber::Thread& t = thread();
    use<Members2>(t).PHOTOIMAGEPATH = "nothere.jpg";
    fiber::call("Win_PhotoDisplay", t);
  });
  ui::Window& photo = driver_.window("Win_PhotoDisplay");
  EXPECT_EQ(photo["?IMAGE1"].at().width, 0);
  EXPECT_TRUE(photo["?IMAGE1"].icon().empty());
  EXPECT_FALSE(box());
}

}  // namespace
}  // namespace qv::memberstest
