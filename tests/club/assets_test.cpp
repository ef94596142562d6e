// The asset register's browse and form, and its two printed reports.
#include <gtest/gtest.h>

#include "club_fixture.h"
#include "common/codes.h"
#include "common/ordertabs.h"
#include "data/club.h"
#include "runtime/base/date.h"
#include "runtime/base/picture.h"
#include "runtime/db/file.h"
#include "runtime/ui/input.h"
#include "runtime/ui/list.h"
#include "support/golden.h"

namespace qv::clubtest {
namespace {

// The amounts are text for dec(), and a member left out stays zero or empty, so {"MARQUEE"} is a
// whole asset. A bought of 0 stands for no purchase date.
struct AssetSeed {
  std::string description;
  std::string cost = "0", value = "0", maintenance = "0";
  base::Date bought = 0;
  std::string notes{};
};

// Takes only text that parses as a decimal: the result is dereferenced without a look at whether
// there is one.
base::Decimal dec(const std::string& s) { return *base::Decimal::parse(s); }

class AssetsTest : public ClubTest {
 protected:
  // Adds to whatever the file already holds, so a test may call it again to add more assets or to
  // play another station. An ASSERT that fails in here leaves only this helper; the test itself
  // runs on.
  void seed(const std::vector<AssetSeed>& assets) {
    db::File<AssetRegister> f;
    // A failed open is taken to mean that there is no file yet, so one is created and opened
    // again.
    if (db::open(f) != 0) {
      ASSERT_EQ(db::create(f), 0);
      ASSERT_EQ(db::open(f), 0);
    }
    for (const AssetSeed& a : assets) {
      // One record buffer serves all the assets in turn, so it is cleared before each is filled
      // in.
      db::clear(f);
      f.Description = a.description;
      f.COSTPRICE = dec(a.cost);
      f.CurrentValue = dec(a.value);
      f.RUNNINGCOSTOFMAINTENANCE = dec(a.maintenance);
      f.PurchaseDate = a.bought;
      f.LASTREVISED = a.bought;
      f.GeneralNotes = a.notes;
      ASSERT_EQ(db::add(f), 0);
    }
    db::close(f);
  }
  // Reads the file itself, not the browse, so that a test can tell what was saved from what is
  // listed. A file that does not open gives an empty result, the same as a file without records.
  std::vector<std::string> stored() {
    std::vector<std::string> out;
    db::File<AssetRegister> f;
    if (db::open(f) != 0) return out;
    db::set(f);
    while (db::next(f) == 0) out.push_back(f.Description.str());
    db::close(f);
    return out;
  }
  ui::Window& browse() { return driver_.window("BrowseAssetRegister"); }
  ui::List& list() { return browse().list("?Browse:1"); }
  // Rows and columns count from 1 in shown(), while rows() in the tab test is indexed from 0.
  std::vector<std::string> names() {
    std::vector<std::string> out;
    for (int i = 1; i <= list().count(); ++i) out.push_back(list().shown(i, 1));
    return out;
  }
  std::string selectedName() { return list().shown(list().selected(), 1); }
  // The driver runs after the scroll so that the browse has dealt with it before the test looks at
  // the rows or the thumb.
  void drag(int thumb) {
    ASSERT_TRUE(ui::input::scroll(browse(), "?Browse:1", ui::Scroll::Drag, thumb));
    driver_.run();
  }
};

// The month comes first: this is 10 January 2020, and the next is 1 June 2024.
const base::Date kJan = base::makeDate(1, 10, 2020);
const base::Date kJune = base::makeDate(6, 1, 2024);

// Chosen so that description, purchase date and current value each give a different order. The
// kettle has neither date nor value and so drops out of two tabs. Mower and Defibrillator share a
// date; the date tab is expected to list them as seeded here, not by name.
std::vector<AssetSeed> clubAssets() {
  return {{"Mower", "100.00", "80.00", "0", kJune, "Ride-on."},
          {"Trophy cabinet", "250.50", "200.00", "0", kJan},
          {"Kettle", "0", "0", "0", 0},
          {"Defibrillator", "1500.00", "1200.00", "45.00", kJune}};
}

TEST_F(AssetsTest, TabsOrderTheListLeaveOutBlankKeysAndColourTheOrderColumn) {
  seed(clubAssets());
  driver_.start("BrowseAssetRegister");
  EXPECT_EQ(browse().title(), "Browse Asset register.");
  EXPECT_EQ(names(), (std::vector<std::string>{"Defibrillator", "Kettle", "Mower", "Trophy cabinet"}));
  struct Tab {
    int tab;
    std::vector<std::string> names;
  } tabs[] = {{1, {"Defibrillator", "Kettle", "Mower", "Trophy cabinet"}},
              {2, {"Trophy cabinet", "Mower", "Defibrillator"}},  // the kettle has no purchase date
              {3, {"Mower", "Trophy cabinet", "Defibrillator"}}};  // nor a value
  for (const Tab& t : tabs) {
    SCOPED_TRACE(t.tab);
    ASSERT_TRUE(driver_.tab("?CurrentTab", t.tab));
    EXPECT_EQ(names(), t.names);
    // Fetched anew for each tab, since changing the tab refills the list. The tab's number is also
    // the number of the column it sorts by, which is the one column expected in the order colour.
    const ui::Row& row = list().rows()[0];
    for (int column = 1; column <= 3; ++column)
      EXPECT_EQ(row.cells[std::size_t(column - 1)].colours.text,
                column == t.tab ? kOrderColumnColour : ui::kDefaultColour);
  }
  // The loop has left the value tab showing, so row 1 is the Mower (80.00, the lowest value), not
  // the Defibrillator that heads the first tab. The cost and notes below are the Mower's.
  ASSERT_TRUE(driver_.row("?Browse:1", 1));
  EXPECT_EQ(browse()["?ASS:COSTPRICE"].screen().find("100.00") != std::string::npos, true);
  EXPECT_EQ(browse()["?Notes"].screen(), "Ride-on.");
}

TEST_F(AssetsTest, TheThumbMovesOnlyToTheEnds) {
  std::vector<AssetSeed> many;
  // Twenty-six assets, so that one page down from the top still stops short of the end and the
  // thumb has a middle to rest in.
  for (char c = 'A'; c <= 'Z'; ++c) many.push_back({std::string("Asset ") + c, "1.00", "1.00"});
  seed(many);
  driver_.start("BrowseAssetRegister");
  EXPECT_EQ(list().thumb(), 0) << "at the top";
  ASSERT_TRUE(ui::input::scroll(browse(), "?Browse:1", ui::Scroll::PageDown));
  driver_.run();
  const std::string before = names().front();
  EXPECT_EQ(list().thumb(), 50) << "in the middle";
  drag(50);
  EXPECT_EQ(names().front(), before) << "a drag between the ends moves nothing";
  EXPECT_EQ(list().thumb(), 50);
  drag(100);
  EXPECT_EQ(names().back(), "Asset Z");
  EXPECT_EQ(list().thumb(), 100);
  // A drag to 1 already counts as the top: the list goes to its first asset and the thumb then
  // reads 0, not 1.
  drag(1);
  EXPECT_EQ(names().front(), "Asset A");
  EXPECT_EQ(list().thumb(), 0);
}

TEST_F(AssetsTest, AddPrimesAndRefusesDuplicateAndBlankDescriptions) {
  seed(clubAssets());
  driver_.start("BrowseAssetRegister");
  ASSERT_TRUE(driver_.press("?Insert"));
  ui::Window& form = driver_.window("UpdateAssetRegister");
  EXPECT_EQ(form.title(), "Add  Asset");
  for (const char* date : {"?ASS:PurchaseDate", "?ASS:LASTREVISED", "?ASS:PREMIUMDUE"})
    EXPECT_EQ(form[date].screen(), "") << date;
  EXPECT_TRUE(form["?GSTInclusive"].checked());
  // Differs from the seeded "Mower" only in case, so this also shows that the duplicate check
  // ignores case.
  driver_.set("?ASS:Description", "MOWER");
  expectBox("Duplicate ID error...", "Please make a small change to the asset description.||Duplicates are disallowed.",
            "OK");
  EXPECT_EQ(form.focus(), "?ASS:Description");
  driver_.set("?ASS:Description", "");
  expectBox("Field blank", "Please enter a description of the asset.||Assets are listed by their description.", "OK");
  driver_.set("?ASS:Description", "Lawn roller");
  driver_.set("?ASS:COSTPRICE", "75.5");
  ASSERT_TRUE(driver_.press("?OK"));
  EXPECT_EQ(driver_.find("UpdateAssetRegister"), nullptr);
  EXPECT_EQ(selectedName(), "Lawn roller");
  db::File<AssetRegister> f;
  ASSERT_EQ(db::open(f), 0);
  // The key field is filled first, because the keyed get finds the record by it.
  f.Description = "Lawn roller";
  ASSERT_EQ(db::get(f, AssetRegister::DESCRIPTKEY), 0);
  EXPECT_EQ(f.SPAREDATE, base::Clock::today());
  EXPECT_EQ(f.SPARECHECK1, 1);
  EXPECT_EQ(f.COSTPRICE.value(), dec("75.50"));
  db::close(f);

  // Another station adds the same description while the form is open: OK
  // looks again before it saves, and the form stays.
  ASSERT_TRUE(driver_.press("?Insert"));
  driver_.window("UpdateAssetRegister");
  driver_.set("?ASS:Description", "Marquee");
  // Has to come after the description is set: the field's own check then finds no duplicate, and
  // only the second look at OK can.
  seed({{"MARQUEE"}});
  driver_.press("?OK");
  expectBox("Duplicate ID error...", "Please make a small change to the asset description.||Duplicates are disallowed.",
            "OK");
  EXPECT_NE(driver_.find("UpdateAssetRegister"), nullptr);
  ASSERT_TRUE(driver_.press("?Cancel"));
  EXPECT_FALSE(driver_.question()) << "Cancel asks nothing";
  // Four seeded, the lawn roller, and the other station's MARQUEE; the cancelled form added
  // nothing.
  EXPECT_EQ(stored().size(), 6u);
}

TEST_F(AssetsTest, TheGstTabShowsTheCostPriceByTreatment) {
  // The rate is set before the browse starts, and the three treatments are worked from the same
  // 115.00. Inclusive, the form's first choice: 115.00 / 1.15 = 100.00 net and 15.00 tax. Choice 2
  // puts the tax on top: 115.00 x 0.15 = 17.25, in all 132.25. Choice 3 has no tax.
  GLO.GST = dec("15.0");
  driver_.start("BrowseAssetRegister");
  ASSERT_TRUE(driver_.press("?Insert"));
  ui::Window& form = driver_.window("UpdateAssetRegister");
  driver_.set("?ASS:COSTPRICE", "115.00");
  // Reads the fields afresh at each call and strips their padding, so the three figures compare as
  // one text with single spaces.
  auto figures = [&] {
    std::string out;
    for (const char* id : {"?LOC:Net", "?LOC:GST", "?LOC:Total"})
      out += (out.empty() ? "" : " ") + std::string(base::leftTrim(base::clip(form[id].screen())));
    return out;
  };
  EXPECT_EQ(figures(), "100.00 15.00 115.00");
  driver_.set("?ASS:SPARECHECK1", "2");
  EXPECT_EQ(figures(), "115.00 17.25 132.25");
  driver_.set("?ASS:SPARECHECK1", "3");
  EXPECT_EQ(figures(), "115.00 0.00 115.00");
}

TEST_F(AssetsTest, LevelThreeMayOnlyView) {
  seed(clubAssets());
  GLO.AccessLevel = 3;
  driver_.start("BrowseAssetRegister");
  for (const char* button : {"?Insert", "?Change", "?Delete", "?Print"}) {
    SCOPED_TRACE(button);
    // The press itself must succeed: the buttons are not disabled at this level, and the refusal
    // comes as a message.
    ASSERT_TRUE(driver_.press(button));
    expectBox("Security", "Option not authorized at your security level", "OK");
  }
  EXPECT_TRUE(printed.empty());
  ASSERT_TRUE(driver_.press("?View"));
  ui::Window& form = driver_.window("UpdateAssetRegister");
  EXPECT_EQ(form.title(), "View Record");
  EXPECT_TRUE(form["?ASS:Description"].readOnly());
  EXPECT_TRUE(form["?ASS:COSTPRICE"].readOnly());
  EXPECT_FALSE(form["?ASS:SPARECHECK1"].readOnly()) << "the GST choice stays";
  for (const char* off : {"?OK", "?Help", "?CalendarPurchase", "?CalendarRevised", "?CalendarDue"})
    EXPECT_FALSE(form[off].enabled()) << off;
  ASSERT_TRUE(driver_.press("?Cancel"));
  EXPECT_EQ(driver_.find("UpdateAssetRegister"), nullptr);
}

TEST_F(AssetsTest, DeleteAsksWithoutAForm) {
  seed(clubAssets());
  driver_.start("BrowseAssetRegister");
  ASSERT_TRUE(driver_.press("?Delete"));
  EXPECT_EQ(driver_.find("UpdateAssetRegister"), nullptr);
  expectBox("Confirm Delete",
            "You've selected to delete the highlighted record.  Press OK to confirm deletion of this record.",
            "Cancel");
  // The first question was answered with Cancel, so all four are still there; only the OK to the
  // second one deletes. The highlighted record is the first by description, the Defibrillator,
  // which leaves the Kettle at the head.
  EXPECT_EQ(stored().size(), 4u);
  ASSERT_TRUE(driver_.press("?Delete"));
  driver_.answer("OK");
  EXPECT_EQ(stored().size(), 3u);
  EXPECT_EQ(names().front(), "Kettle");
}

TEST_F(AssetsTest, TheListCountsAndTotalsDescribedAssets) {
  // The asset without a description carries large amounts so that counting it would show: the
  // costs of the other three come to 350.50, and with it they would come to 1349.50.
  seed({{"Mower", "100.00", "80.00", "0", kJune},
        {"Trophy cabinet", "250.50", "200.00", "0", kJan},
        {"Kettle", "0", "0", "0"},
        {"", "999.00", "999.00", "5.00"}});  // no description: neither listed nor counted
  std::string text = printReport("Rpt_AssetList");
  EXPECT_EQ(printed[0].name, "Assets");
  test::expectGolden("Rpt_AssetList", text);
}

TEST_F(AssetsTest, ASumTooWideForItsColumnShowsFillNotAWrongNumber) {
  std::vector<AssetSeed> dear;
  for (int i = 0; i < 3; ++i) dear.push_back({"Grandstand " + std::to_string(i), "9999999.99"});
  seed(dear);
  std::string text = printReport("Rpt_AssetList");
  EXPECT_NE(text.find(" 29999999.97"), std::string::npos) << "above the file's own figures, exact";
  // 101 of them sum to 1,009,999,998.99: wider than the column's picture.
  dear.clear();
  // Numbered on from 3 because the first three are still in the file and descriptions may not
  // repeat: 98 more make 101.
  for (int i = 3; i < 101; ++i) dear.push_back({"Grandstand " + std::to_string(i), "9999999.99"});
  seed(dear);
  text = printReport("Rpt_AssetList");
  // Looks for the sum whole, then for the sum without its leading digit, which would read as a
  // believable but wrong total.
  EXPECT_EQ(text.find("1009999998"), std::string::npos);
  EXPECT_EQ(text.find("009999998.99"), std::string::npos) << "no digits cut off";
  EXPECT_NE(text.find("#############"), std::string::npos);
}

TEST_F(AssetsTest, PrintPrintsOnlyTheSelectedAsset) {
  // The other two descriptions begin with the same word, one of them in capitals, so a report that
  // matched on the beginning of the name would print them too.
  seed({{"Mower", "100.00", "80.00", "12.00", kJune, "Serviced each spring."},
        {"Mower shed", "900.00"},
        {"MOWER BLADES", "45.00"}});
  defaults().USERNOTWANTPREVIEW = 1;
  driver_.start("BrowseAssetRegister");
  ASSERT_TRUE(driver_.row("?Browse:1", 1));
  ASSERT_EQ(selectedName(), "Mower");
  ASSERT_TRUE(driver_.press("?Print"));
  ASSERT_NE(driver_.question(), nullptr);
  driver_.dialog("Office");
  ASSERT_EQ(printed.size(), 1u);
  EXPECT_EQ(printed[0].name, "Assets");
  test::expectGolden("Rpt_AssetItem", printed[0].text);
  EXPECT_EQ(selectedName(), "Mower") << "the list shows the same asset afterwards";
}

// Nothing is seeded. The report started by itself and the browse's Print button each refuse, with
// different advice, and the button stays enabled on an empty list.
TEST_F(AssetsTest, NothingToPrintWithoutAssets) {
  driver_.start("Rpt_AssetList");
  expectBox("Nothing to print...", "There are no Assets on file.||To insert see 'Maintenance' then 'Asset Register'.",
            "OK");
  driver_.start("BrowseAssetRegister");
  EXPECT_TRUE(browse()["?Print"].enabled());
  ASSERT_TRUE(driver_.press("?Print"));
  expectBox("Nothing to print...", "There are no Assets on file.||To add an Asset select the 'Insert' button.", "OK");
  EXPECT_TRUE(printed.empty());
}

TEST_F(AssetsTest, ASecondStartBringsNoSecondWindow) {
  driver_.start("BrowseAssetRegister");
  driver_.start("BrowseAssetRegister");
  int open = 0;
  // Each comparison adds 1 or 0, so this counts the open windows that belong to the browse.
  for (ui::Window* w : driver_.windows()) open += w->procedure() == "BrowseAssetRegister";
  EXPECT_EQ(open, 1);
}

}  // namespace
}  // namespace qv::clubtest
