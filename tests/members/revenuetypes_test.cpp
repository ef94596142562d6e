// The sundry revenue items: file order, the price in red at 0, the fixed
// description, select mode for a receipt form and a second start.
#include <gtest/gtest.h>

#include <optional>
#include <utility>

#include "reftables_fixture.h"

namespace qv::memberstest {
namespace {

class RevenueTypesTest : public RefTablesTest {
 protected:
  void openBrowse() {
    driver_.start("BrowseRevenueTypes");
    ASSERT_TRUE(isOpen("BrowseRevenueTypes"));
  }
  ui::Window& browse() { return win("BrowseRevenueTypes"); }
  ui::Window& form() { return win("Update_RevenueTypes"); }
  // Calls the browse in select mode as the sundry receipt form does.
  void pick() {
    picked.reset();
    run([this] {
      fiber::Thread& t = fiber::currentThread();
      auto& PTYP = use<PTypes>(t);
      t.CallRequest = SelectRecord;
      fiber::call("BrowseRevenueTypes", t);
      picked = std::make_pair(t.CallResponse, PTYP.DESCRIPTION.str() + " " + PTYP.ITEMAMOUNT.value().toString());
    });
  }
  std::optional<std::pair<int, std::string>> picked;
};

TEST_F(RevenueTypesTest, ItemsShowInTheOrderAddedWithAFreePriceInRed) {
  addItem("Raffle", "5.00");
  addItem("Badge", "0");
  addItem("Badge", "-2.50");  // a second item of the same description is kept
  openBrowse();
  EXPECT_EQ(shown("BrowseRevenueTypes", "?Browse:1"),
            (std::vector<std::string>{"Raffle|       5.00 ", "Badge|       0.00 ", "Badge|       2.50-"}));
  EXPECT_EQ(browse()["?Count"].screen(), "  3");
  const auto& rows = browse().list("?Browse:1").rows();
  EXPECT_EQ(rows.at(1).cells.at(1).colours.text, 255);
  EXPECT_NE(rows.at(0).cells.at(1).colours.text, 255);
  EXPECT_TRUE(browse()["?Selectitem"].hidden());
}

TEST_F(RevenueTypesTest, AnItemIsAddedThenOnlyItsAmountAndGstChange) {
  openBrowse();
  driver_.press("?Insert");
  ASSERT_TRUE(isOpen("Update_RevenueTypes"));
  form();
  EXPECT_EQ(form().title(), "Add Revenue Item");
  driver_.set("?PTYP:DESCRIPTION", "  Donation");
  driver_.set("?PTYP:ITEMAMOUNT", "10");
  driver_.press("?OK");
  // Leading blanks stay; a new item is GST inclusive.
  EXPECT_EQ(items(), (std::vector<std::string>{"  Donation 10.00 1"}));
  EXPECT_EQ(browse()["?Count"].screen(), "  1");
  browse();
  driver_.press("?Change");
  form();
  EXPECT_EQ(form().title(), "Change the Default Amount");
  EXPECT_FALSE(form()["?PTYP:DESCRIPTION"].enabled());
  driver_.set("?PTYP:ITEMAMOUNT", "12.5");
  driver_.set("?PTYP:SPAREBYTE1", "3");
  // Text the picture cannot read, or a minus the item's amount takes none
  // of: refused with a word, kept as typed, and OK saves nothing until the
  // amount is one the secretary typed.
  for (const char* slip : {"x1", "-25"}) {
    EXPECT_FALSE(driver_.set("?PTYP:ITEMAMOUNT", slip));
    EXPECT_EQ(box(), "Invalid entry...: Default amount must be a number such as 25 or 25.50");
    EXPECT_EQ(form()["?PTYP:ITEMAMOUNT"].screen(), slip);
    driver_.press("?OK");
    EXPECT_EQ(box(), "Invalid entry...: Default amount must be a number such as 25 or 25.50");
    EXPECT_EQ(form()["?PTYP:ITEMAMOUNT"].screen(), slip);
  }
  driver_.set("?PTYP:ITEMAMOUNT", "12.5");
  driver_.press("?OK");
  EXPECT_EQ(items(), (std::vector<std::string>{"  Donation 12.50 3"}));
}

TEST_F(RevenueTypesTest, ADescriptionWithAnApostropheIsBlanked) {
  openBrowse();
  driver_.press("?Insert");
  form();
  driver_.set("?PTYP:DESCRIPTION", "Members' night");
  driver_.press("?OK");
  EXPECT_EQ(box(),
            "Disallowed character...: Please remove the APOSTROPHE in:  Members' night      ||Item will be "
            "deleted, please re-enter without an apostrophe.||Please also avoid using characters such as "
            "@#!:&;}]?<>~$ etc.");
  EXPECT_EQ(form()["?PTYP:DESCRIPTION"].screen(), "");
  EXPECT_TRUE(items().empty());
}

TEST_F(RevenueTypesTest, DeleteWarnsThenConfirms) {
  addItem("Raffle", "5.00");
  addItem("Badge", "3.00");
  openBrowse();
  driver_.row("?Browse:1", 2);
  driver_.press("?Delete");
  EXPECT_EQ(box().substr(0, 12), "IMPORTANT...");
  ASSERT_TRUE(DesktopTest::box());  // warning 32
  answer("OK");
  EXPECT_EQ(items(), (std::vector<std::string>{"Raffle 5.00 1"}));
  EXPECT_EQ(browse()["?Count"].screen(), "  1");
}

TEST_F(RevenueTypesTest, SelectModeHandsBackTheChosenItem) {
  addItem("Raffle", "5.00");
  addItem("Badge", "3.00");
  GLO.AccessLevel = 3;  // picking is open to every level
  pick();
  ASSERT_TRUE(isOpen("BrowseRevenueTypes"));
  EXPECT_FALSE(browse()["?Selectitem"].hidden());
  driver_.row("?Browse:1", 2);
  driver_.press("?Selectitem");
  EXPECT_FALSE(isOpen("BrowseRevenueTypes"));
  ASSERT_TRUE(picked);
  EXPECT_EQ(picked->first, RequestCompleted);
  EXPECT_EQ(picked->second, "Badge 3.00");

  pick();
  browse();
  driver_.press("?Insert");
  EXPECT_EQ(box(), "Security: Option not authorized at your security level");
  driver_.key("?Browse:1", ui::Key::MouseLeft2);
  EXPECT_EQ(picked->second, "Raffle 5.00");

  pick();
  browse();
  driver_.press("?Close");
  EXPECT_EQ(picked->first, RequestCancelled);
}

TEST_F(RevenueTypesTest, SelectOnAnEmptyListAnswersNothingChosen) {
  pick();
  browse();
  driver_.press("?Selectitem");
  EXPECT_FALSE(isOpen("BrowseRevenueTypes"));
  ASSERT_TRUE(picked);
  EXPECT_EQ(picked->first, RequestCancelled);
}

TEST_F(RevenueTypesTest, APickWhileTheMaintenanceWindowIsOpenBringsItForward) {
  addItem("Raffle", "5.00");
  openBrowse();
  pick();
  ASSERT_TRUE(picked);
  EXPECT_EQ(picked->first, RequestCancelled);
  EXPECT_EQ(driver_.windows().size(), 1u);
  EXPECT_TRUE(browse()["?Selectitem"].hidden());
}

}  // namespace
}  // namespace qv::memberstest
