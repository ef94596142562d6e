// The club's details: one record, the browse's address lines and the
// form's rules.
#include <gtest/gtest.h>

#include "club_fixture.h"
#include "data/club.h"
#include "runtime/db/file.h"

namespace qv::clubtest {
namespace {

// Drives the club details browse and form through driver_ and checks both what the windows show
// and what the ClubData file holds. A test either seeds one record or starts without a file, then
// opens the browse and works its buttons, keys and fields. The seeding comes first, so that the
// window opens on the record. After the windows have had their say, records() or a direct read of
// the file tells what was really saved or deleted.
class ClubDetailsTest : public ClubTest {
 protected:
  // Builds the file from nothing with record 1 in it. A failed ASSERT returns from this helper
  // only, so the calling test still goes on after the failure is reported.
  void seed(const std::string& postal2, const std::string& town = "Ashby") {
    db::File<ClubData> f;
    ASSERT_EQ(db::create(f), 0);
    ASSERT_EQ(db::open(f), 0);
    db::clear(f);
    f.RecordNumber = 1;
    f.CLUBNAME = "Ashby Golf Club";
    f.POSTALADD1 = "PO Box 12";
    f.POSTALADD2 = postal2;
    f.POSTTOWN = town;
    f.ZIPCODE = "9016";
    f.DELIVERYADD1 = "1 Links Road";
    f.DELTOWN = "Ashby East";
    f.STATECODE = "OTG";
    ASSERT_EQ(db::add(f), 0);
    db::close(f);
  }
  // A file that can't be opened counts as 0 records, so a missing file and an empty one look alike
  // to a test.
  std::int64_t records() {
    db::File<ClubData> f;
    if (db::open(f) != 0) return 0;
    std::int64_t n = db::records(f);
    db::close(f);
    return n;
  }
  ui::Window& browse() { return driver_.window("BrowseClubDetails"); }
  std::string shown(const char* id) { return std::string(base::clip(browse()[id].screen())); }
};

TEST_F(ClubDetailsTest, InsertOnlyIntoAnEmptyFile) {
  driver_.start("BrowseClubDetails");
  EXPECT_FALSE(browse()["?Insert"].visible() == false) << "an empty file shows Insert";
  ASSERT_TRUE(driver_.press("?Insert"));
  ui::Window& form = driver_.window("UpdateClubDetails");
  EXPECT_EQ(form.title(), "Add club details.");
  // The number is filled in ready; 1 is also the one value its range check lets through.
  EXPECT_EQ(form["?CLB:RecordNumber"].screen(), "1");
  EXPECT_EQ(form.focus(), "?CLB:RecordNumber");
  driver_.set("?CLB:CLUBNAME", "Marrowdene Bowls Club");
  driver_.set("?CLB:POSTTOWN", "Marrowdene");
  ASSERT_TRUE(driver_.press("?OK"));
  EXPECT_EQ(driver_.find("UpdateClubDetails"), nullptr);
  EXPECT_EQ(records(), 1);
  // SetUp put "Ashby Golf Club" here, so the new name can only have come from saving the form.
  EXPECT_EQ(GLO.ClubName.str(), "Marrowdene Bowls Club") << "the run shows the name saved";

  // A second set of details is refused by the key, the button and the
  // pop-up alike.
  ASSERT_TRUE(driver_.key("?Browse:1", ui::Key::Insert));
  expectBox("Insert invalid...", "Can only have a single set of club details.||Existing details can be changed anytime.",
            "OK");
  EXPECT_EQ(driver_.find("UpdateClubDetails"), nullptr);
  // In the window that made the record the button is greyed but not hidden. Hiding waits for the
  // next opening, which is why the browse is closed and started again below.
  EXPECT_FALSE(browse()["?Insert"].enabled());
  EXPECT_EQ(browse().focus(), "?Change");
  ASSERT_TRUE(driver_.press("?Close"));

  driver_.start("BrowseClubDetails");
  EXPECT_FALSE(browse()["?Insert"].visible()) << "a file with its record hides Insert";
}

TEST_F(ClubDetailsTest, TheAddressLinesCloseUpABlankSecondLine) {
  seed("");
  driver_.start("BrowseClubDetails");
  EXPECT_EQ(shown("?LOC:POSTLINE1"), "PO Box 12");
  EXPECT_EQ(shown("?LOC:POSTLINE2"), "Ashby 9016");
  EXPECT_EQ(shown("?LOC:POSTLINE3"), "");
  EXPECT_EQ(shown("?LOC:DELLINE1"), "1 Links Road");
  EXPECT_EQ(shown("?LOC:DELLINE2"), "Ashby East") << "no post code in the delivery block";
  EXPECT_EQ(shown("?LOC:DELLINE3"), "");
}

TEST_F(ClubDetailsTest, TheFormsFieldRules) {
  // The 32 characters are more than the town field holds, so moving them down into it shows where
  // they are cut.
  seed("Ashby Golf Course Clubhouse Lane");
  driver_.start("BrowseClubDetails");
  ASSERT_TRUE(driver_.press("?Change"));
  ui::Window& form = driver_.window("UpdateClubDetails");
  EXPECT_EQ(form.title(), "Change club details.");
  // Lower and upper limit are both 1, so 2 is refused and the focus stays until the number is put
  // right.
  driver_.set("?CLB:RecordNumber", "2");
  expectBox("Range Error", "The value of CLB:RecordNumber must be between 1 and 1.", "OK");
  EXPECT_EQ(form.focus(), "?CLB:RecordNumber");
  driver_.set("?CLB:RecordNumber", "1");
  ASSERT_TRUE(driver_.press("?ArrowDN"));
  EXPECT_EQ(form["?CLB:POSTTOWN"].screen(), "Ashby Golf Course Clubhou") << "cut at 25";
  EXPECT_EQ(form["?CLB:POSTALADD2"].screen(), "");
  driver_.set("?CLB:DELTOWN", "");
  // The blank town is left and entered again before it is checked, so the test holds whichever of
  // the two moves fills it.
  ASSERT_TRUE(driver_.focus("?CLB:STATECODE"));
  ASSERT_TRUE(driver_.focus("?CLB:DELTOWN"));
  EXPECT_EQ(form["?CLB:DELTOWN"].screen(), "Ashby Golf Course Clubhou") << "a blank delivery town takes the postal one";
  driver_.set("?CLB:EMAIL", "Secretary@Ashby.Golf.NZ");
  EXPECT_EQ(form["?CLB:EMAIL"].screen(), "secretary@ashby.golf.nz");

  driver_.set("?CLB:GST", "123-456-789");
  ASSERT_TRUE(driver_.press("?OK"));
  expectBox("Very important...",
            "Is your GST/ABN number and format correct? ||                    123-456-789    ||"
            "                 Please double check!",
            "No");
  EXPECT_EQ(form.focus(), "?CLB:GST");
  EXPECT_NE(driver_.find("UpdateClubDetails"), nullptr);
  // With the GST number blank, OK no longer asks about its format and the empty town is what stops
  // the save.
  driver_.set("?CLB:POSTTOWN", "");
  driver_.set("?CLB:GST", "");
  ASSERT_TRUE(driver_.press("?OK"));
  expectBox("Problem...", "The City/Town field is empty.||Please correct.", "OK");
  EXPECT_EQ(form.focus(), "?CLB:POSTTOWN");
  driver_.set("?CLB:POSTTOWN", "Ashby");
  ASSERT_TRUE(driver_.press("?OK"));
  EXPECT_EQ(driver_.find("UpdateClubDetails"), nullptr);
  db::File<ClubData> f;
  ASSERT_EQ(db::open(f), 0);
  ASSERT_EQ(db::next(f), db::NoError);
  EXPECT_EQ(f.EMAIL.str(), "secretary@ashby.golf.nz");
  // The field was given the focus above but no new value, so it must come back as seeded.
  EXPECT_EQ(f.STATECODE.str(), "OTG") << "untouched fields stay";
  db::close(f);
}

TEST_F(ClubDetailsTest, LevelThreeChangesNothingAndDeleteAsks) {
  seed("");
  GLO.AccessLevel = 3;
  driver_.start("BrowseClubDetails");
  for (const char* button : {"?Change", "?Delete"}) {
    SCOPED_TRACE(button);
    ASSERT_TRUE(driver_.press(button));
    expectBox("Security", "Option not authorized at your security level", "OK");
  }
  EXPECT_EQ(records(), 1);
  // The level is changed while the browse is open, and the very next press obeys it: it is looked
  // up at the press, not kept from the opening.
  GLO.AccessLevel = 2;
  ASSERT_TRUE(driver_.press("?Delete"));
  EXPECT_EQ(driver_.find("UpdateClubDetails"), nullptr);
  driver_.answer("OK");
  EXPECT_EQ(records(), 0);
  EXPECT_FALSE(browse()["?Insert"].visible()) << "hidden until the window opens again";
  // The file is empty again, so the key is accepted where it was refused with a record present,
  // even though the button is still hidden.
  ASSERT_TRUE(driver_.key("?Browse:1", ui::Key::Insert));
  ASSERT_NE(driver_.find("UpdateClubDetails"), nullptr) << "the key adds to the empty file";
  driver_.window("UpdateClubDetails");
  ASSERT_TRUE(driver_.press("?Cancel"));
  EXPECT_EQ(records(), 0);
}

}  // namespace
}  // namespace qv::clubtest
