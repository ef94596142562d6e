// The member browse over a small member file: each tab's order and subset,
// the status radios, the panel's totals, the delete refusal, the codes it
// exchanges with the member form and the second start.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "common/codes.h"
#include "common/common_fixture.h"
#include "common/globals.h"
#include "data/control.h"
#include "data/members.h"
#include "data/reference.h"
#include "data/use.h"
#include "members/membersbrowse.h"
#include "runtime/base/launch.h"
#include "runtime/db/transaction.h"
#include "runtime/fiber/scheduler.h"
#include "runtime/ui/input.h"
#include "runtime/ui/window.h"
#include "support/keydamage.h"
#include "support/records.h"

namespace qv {
namespace {

struct FormSeen {
  std::vector<int> requests;
  std::vector<int> navRequests;
  std::vector<int> hadReceipts;
};
FormSeen& seen() {
  static FormSeen s;
  return s;
}

// The member form as far as the browse sees it: takes the request, answers
// completed (a change renames the member).
void FormDouble(fiber::Thread& t) {
  auto& MBR = use<Members2>(t);
  int request = TakeRequest(t);
  seen().requests.push_back(request);
  seen().navRequests.push_back(t.CallNavRequest);
  seen().hadReceipts.push_back(GLO.MemberHasReceipts);
  t.CallResponse = RequestCompleted;
  if (request == ChangeRecord) {
    MBR.FirstName = "Changed";
    if (db::put(MBR) != 0) t.CallResponse = RequestCancelled;
  } else if (request == DeleteRecord) {
    if (db::erase(MBR) != 0) t.CallResponse = RequestCancelled;
  }
}

// Name order: Adams, Brown, Clark, Davis, Evans; member 6 has no name and
// member 3 no number.
const std::vector<test::MemberSeed> kMembers = {
    {.id = 1, .number = 40, .last = "Adams", .first = "Ann", .type = "Senior", .tag = 1, .cats = {1, 3}, .joined = 80000},
    {.id = 2, .number = 10, .last = "Brown", .first = "Bob", .type = "Junior", .active = 0, .hl = 1, .cats = {3},
     .alt = "Mr & Mrs Brown"},
    {.id = 3, .last = "Clark", .first = "Cy", .type = "Junior", .tag = 1, .joined = 70000, .subOverride = "50"},
    {.id = 4, .number = 20, .last = "Davis", .first = "Di", .type = "Senior", .hl = 1, .cats = {12}, .subOverride = "-10"},
    {.id = 5, .number = 30, .last = "Evans", .first = "Ed", .type = "Senior", .active = 0, .joined = 75000},
    {.id = 6, .number = 50, .type = "Senior", .cats = {3}},
};

class BrowseMembersTest : public commontest::DataFolderTest {
 protected:
  void SetUp() override {
    DataFolderTest::SetUp();
    resetGlobals();
    seen() = {};
    registerMembersbrowse();
    fiber::registerProcedure("Update_Members", FormDouble);
    test::seedMembers(kMembers);
    test::seedTypes({{.type = "Senior", .fee = "120"}});
    db::clear(defaults());
  }
  void TearDown() override {
    fiber::unregisterProcedure("Update_Members");
    fiber::unregisterProcedure("BrowseMembers");
    resetGlobals();
    DataFolderTest::TearDown();
  }

  // A subscription receipt; `time` also numbers it.
  static void receipt(int memberId, int dollars, int time) {
    test::seedSubscriptionReceipts(
        {{.memberId = memberId, .receipt = time, .paid = 80000, .amount = std::to_string(dollars)}});
  }

  void open(std::string_view reportFilter = "MBR:Active=1") {
    defaults().REPORTFILTER = std::string(reportFilter);
    driver_.start("BrowseMembers");
    ASSERT_NE(driver_.find("BrowseMembers"), nullptr);
    driver_.window("BrowseMembers");
  }
  ui::Window& win() { return driver_.window("BrowseMembers"); }
  ui::List& list() { return win().list("?MEMBERSLIST"); }
  std::string names() {
    std::string s;
    for (int i = 1; i <= list().count(); ++i) s += (i > 1 ? "," : "") + list().shown(i, 2);
    return s;
  }
  std::string field(std::string_view id) { return std::string(base::clip(base::leftTrim(win()[id].screen()))); }
  void select(std::string_view lastName) {
    for (int i = 1; i <= list().count(); ++i)
      if (list().shown(i, 2) == lastName) {
        ASSERT_TRUE(driver_.row("?MEMBERSLIST", i));
        return;
      }
    FAIL() << lastName << " is not on the page";
  }
};

TEST_F(BrowseMembersTest, EachTabListsItsOrderAndSubset) {
  open("");  // both states
  EXPECT_EQ(win().font(), ui::font("Tahoma"));
  struct Case {
    int tab;
    const char* status;  // radio to press first ("" none)
    const char* names;
    int count;
  } cases[] = {
      {1, "?Both", "Adams,Brown,Clark,Davis,Evans", 5},  // the member without a name is not in name order
      {1, "?Active", "Adams,Clark,Davis", 3},
      {1, "?Inactive", "Brown,Evans", 2},
      {2, "?Both", "Brown,Davis,Evans,Adams,", 5},  // by number; number 0 is not in number order
      {2, "?Active", "Davis,Adams,", 3},
      {3, "?Both", "Brown,Clark,,Adams,Davis,Evans", 6},  // by type, then last name; a type alone is in the key
      {3, "?Inactive", "Brown,Evans", 2},
      {4, "", "Adams", 1},
      {6, "", "Adams,Brown", 2},  // category 3
      {15, "", "Davis", 1},      // category 12
      {16, "", "Clark,Evans,Adams", 3},  // by date joined; no date: left out
      {17, "", "Brown", 1},
      {18, "", "Adams,Clark", 2},
      {19, "", "Brown,Davis,Evans", 3},
      {20, "", "Brown,Davis", 2},
      {21, "", "Clark", 1},  // a negative override is not listed
  };
  for (const Case& c : cases) {
    ASSERT_TRUE(driver_.tab("?CURRENTTAB", c.tab)) << c.tab;
    if (*c.status) {
      ASSERT_TRUE(driver_.press(c.status));
    }
    EXPECT_EQ(names(), c.names) << "tab " << c.tab << " " << c.status;
    EXPECT_EQ(field("?TOTALMEMBERS"), std::to_string(c.count)) << "tab " << c.tab;
    EXPECT_EQ(win().title(), memberBrowseTitle(c.tab));
  }
}

// A key of the member file that lost the entries of 11 members out of
// 6,000 (a disk fault, a copy of the folder restored): its tab counts and
// pages nothing before the damage box offers the rebuild. No ends the
// program with no member listed; Yes rebuilds the keys, and the tab counts
// and pages every member.
TEST_F(BrowseMembersTest, ATabWhoseKeyLostEntriesOffersTheRebuildBeforeItShowsAnything) {
  struct Case {
    int tab;
    const char *key, *lost;
  };
  for (const bool rebuild : {false, true})
    for (const Case& c : {Case{1, "NameKey", "LastName BETWEEN 'Many0020' AND 'Many0030'"},
                          Case{2, "MEMBERNUMBERKEY", "MemberNumber BETWEEN 120 AND 130"},
                          // The file's own index its rows are counted by.
                          Case{1, "qv_rows", "MemberNumber BETWEEN 120 AND 130"}}) {
      SCOPED_TRACE(std::string(c.key) + (rebuild ? ", rebuilt" : ", not rebuilt"));
      sql("members2.tps",
          "REINDEX; DELETE FROM records WHERE MemberID > 100; "
          "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 6000) "
          "INSERT INTO records (MemberID, MemberNumber, LastName, Active) "
          "SELECT i + 100, i + 100, printf('Many%04d', i), 1 FROM n");
      ASSERT_TRUE(test::loseKeyEntries(dir_ + "/members2.tps", c.key, c.lost));
      halted.reset();
      open("");
      if (c.tab != 1) {
        EXPECT_FALSE(box().has_value()) << "the name key is whole";
        driver_.tab("?CURRENTTAB", c.tab);
      }
      expectBox("Invalid Key", "members2.tps key file is invalid.  Do you want to rebuild the key?",
                rebuild ? "Yes" : "No");
      if (!rebuild) {
        expectBox("Halt", "Invalid Key!", "OK");
        EXPECT_EQ(halted, "Invalid Key!");
        EXPECT_TRUE(!isOpen("BrowseMembers") || list().count() == 0) << names();
        continue;
      }
      ASSERT_TRUE(isOpen("BrowseMembers"));
      ASSERT_TRUE(driver_.press("?Both"));
      EXPECT_EQ(field("?TOTALMEMBERS"), "6,005");
      // Paged from the top, the members whose entries were lost are there
      // in their places.
      std::string paged;
      for (int page = 0; page < 40 && paged.find("Many0031") == std::string::npos; ++page) {
        paged += names() + ",";
        ui::input::scroll(win(), "?MEMBERSLIST", ui::Scroll::PageDown);
        driver_.run();
      }
      for (int i = 19; i <= 31; ++i) {
        char name[16];
        std::snprintf(name, sizeof name, "Many%04d", i);
        EXPECT_NE(paged.find(name), std::string::npos) << name;
      }
      driver_.press("?Close");
    }
}

// The name key's entry for Clark says "Zed" (the count of entries as it
// was): the page read through it finds the entry is not its row's, and the
// damage box offers the rebuild instead of a read error or a member shown
// under the entry's name. No ends the program; Yes rebuilds the keys, and
// the browse opened again lists Clark as the file holds him.
TEST_F(BrowseMembersTest, AKeyEntryThatIsNotItsRowsOffersTheRebuild) {
  for (const bool rebuild : {false, true}) {
    SCOPED_TRACE(rebuild ? "rebuilt" : "not rebuilt");
    sql("members2.tps", "REINDEX");
    ASSERT_TRUE(test::remakeIndexUnseen(dir_ + "/members2.tps", "_NameKey", [](const std::string&, const std::string& s) {
      std::string made = s;
      const std::string part = "(\"LastName\" COLLATE NOCASE,";
      made.replace(made.find(part), part.size(),
                   "(CASE WHEN \"MemberID\" = 3 THEN 'Zed' ELSE \"LastName\" END COLLATE NOCASE,");
      return made;
    }));
    halted.reset();
    open("");
    expectBox("Invalid Key", "members2.tps key file is invalid.  Do you want to rebuild the key?",
              rebuild ? "Yes" : "No");
    if (!rebuild) {
      expectBox("Halt", "Invalid Key!", "OK");
      EXPECT_EQ(halted, "Invalid Key!");
      if (isOpen("BrowseMembers")) {
        EXPECT_EQ(names().find("Zed"), std::string::npos) << names();
      }
      continue;
    }
    EXPECT_FALSE(box().has_value());
    if (isOpen("BrowseMembers")) {
      driver_.press("?Close");
    }
    open("");
    EXPECT_FALSE(box().has_value());
    EXPECT_NE(names().find("Clark"), std::string::npos) << names();
    EXPECT_EQ(names().find("Zed"), std::string::npos) << names();
    driver_.press("?Close");
  }
}

// The receipt file's member key short of a member's receipts: the panel
// shows no short total; the damage box offers the rebuild first, and the
// member's whole total shows after it.
TEST_F(BrowseMembersTest, APanelTotalFromAKeyThatLostEntriesWaitsForTheRebuild) {
  receipt(1, 10, 1);
  sql("subsrc.tps",
      "WITH RECURSIVE n(i) AS (SELECT 2 UNION ALL SELECT i + 1 FROM n WHERE i < 6000) "
      "INSERT INTO records (MemberID, ReceiptNumber, DatePaid, TimePaid, MemberNumber, DESCRIPTION, CashCheque, Amount) "
      "SELECT 1, i, 80000, i, 1, 'Subscription', 'Cash', 100 FROM n");  // in cents
  ASSERT_TRUE(test::loseKeyEntries(dir_ + "/subsrc.tps", "Foreign_TransSUBKey", "TimePaid BETWEEN 100 AND 200"));
  open("");
  expectBox("Invalid Key", "subsrc.tps key file is invalid.  Do you want to rebuild the key?", "Yes");
  ASSERT_TRUE(isOpen("BrowseMembers"));
  select("Adams");
  EXPECT_FALSE(box().has_value());
  EXPECT_EQ(field("?TOTALSUBSPAID"), "6,009.00");
}

// Past 99,999 members the count is whole, as the statistics count them.
TEST_F(BrowseMembersTest, ACountPast99999IsShownWhole) {
  sql("members2.tps",
      "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 100001) "
      "INSERT INTO records (MemberID, MemberNumber, LastName, Active) SELECT i + 100, i + 100, 'Many', 1 FROM n");
  open("");
  ASSERT_TRUE(driver_.tab("?CURRENTTAB", 1));
  ASSERT_TRUE(driver_.press("?Both"));
  EXPECT_EQ(field("?TOTALMEMBERS"), "100006");
}

// A category's count is made from its key where few members are in it:
// what another station changes since shows at the next visit, and a
// member without a name or one primed by an Add Member form still open is
// counted by no tab, as by the pages.
TEST_F(BrowseMembersTest, ACategoryTabCountsWhatAnotherStationChanged) {
  std::vector<test::MemberSeed> more;
  for (int id = 7; id <= 40; ++id) more.push_back({.id = id, .number = 100 + id, .last = "Zed" + std::to_string(id)});
  more.push_back({.id = 41, .number = 141, .last = "Primed", .cats = {12}, .primed = true});
  test::seedMembers(more);
  open("");
  ASSERT_TRUE(driver_.tab("?CURRENTTAB", 15));  // category 12
  EXPECT_EQ(names(), "Davis");
  EXPECT_EQ(field("?TOTALMEMBERS"), "1");
  sql("members2.tps", "UPDATE records SET Cat12 = 1, rowver = rowver + 1 WHERE MemberID IN (1, 6, 9)");
  ASSERT_TRUE(driver_.tab("?CURRENTTAB", 1));
  ASSERT_TRUE(driver_.tab("?CURRENTTAB", 15));
  EXPECT_EQ(names(), "Adams,Davis,Zed9");
  EXPECT_EQ(field("?TOTALMEMBERS"), "3");
  sql("members2.tps", "UPDATE records SET Cat12 = 0, rowver = rowver + 1 WHERE MemberID = 4");
  ASSERT_TRUE(driver_.tab("?CURRENTTAB", 14));
  ASSERT_TRUE(driver_.tab("?CURRENTTAB", 15));
  EXPECT_EQ(names(), "Adams,Zed9");
  EXPECT_EQ(field("?TOTALMEMBERS"), "2");
}

TEST_F(BrowseMembersTest, OrderNumbers) {
  EXPECT_EQ(memberSortOrder(1, "Active"), 1);
  EXPECT_EQ(memberSortOrder(1, "Inactive"), 2);
  EXPECT_EQ(memberSortOrder(1, "All"), 3);
  EXPECT_EQ(memberSortOrder(2, "Inactive"), 5);
  EXPECT_EQ(memberSortOrder(3, "All"), 9);
  EXPECT_EQ(memberSortOrder(4, "Active"), 10);
  EXPECT_EQ(memberSortOrder(21, "Active"), 27);
  EXPECT_EQ(memberBrowseOrder(1).thumb, ThumbStops::Keys);
  EXPECT_EQ(memberBrowseOrder(2).thumb, ThumbStops::None);
  EXPECT_EQ(memberBrowseOrder(8).thumb, ThumbStops::Keys);
}

TEST_F(BrowseMembersTest, StatusComesFromTheSelectionFilterAndFollowsTheTabs) {
  open("MBR:Active=0");
  EXPECT_EQ(names(), "Brown,Evans");
  EXPECT_TRUE(win()["?Inactive"].checked());
  ASSERT_TRUE(driver_.tab("?CURRENTTAB", 6));
  EXPECT_TRUE(win()["?Both"].checked());
  EXPECT_FALSE(win()["?Active"].visible());
  EXPECT_FALSE(win()["?Inactive"].visible());
  EXPECT_FALSE(win()["?Tag"].enabled());
  ASSERT_TRUE(driver_.tab("?CURRENTTAB", 19));
  EXPECT_FALSE(win()["?Active"].visible());
  EXPECT_TRUE(win()["?Both"].checked());
  ASSERT_TRUE(driver_.tab("?CURRENTTAB", 1));
  EXPECT_TRUE(win()["?Active"].visible());
  EXPECT_TRUE(win()["?Both"].checked());
  EXPECT_TRUE(win()["?Tag"].enabled());
  EXPECT_EQ(names(), "Adams,Brown,Clark,Davis,Evans");
}

TEST_F(BrowseMembersTest, EmptySelectionClearsThePanelAndDisablesTheRecordCommands) {
  open();
  ASSERT_TRUE(driver_.tab("?CURRENTTAB", 15));
  ASSERT_TRUE(driver_.press("?Both"));
  ASSERT_TRUE(driver_.tab("?CURRENTTAB", 5));  // category 2: nobody
  EXPECT_EQ(list().count(), 0);
  EXPECT_EQ(field("?TOTALMEMBERS"), "0");
  EXPECT_EQ(field("?FORMATBOTHNAME"), "");
  EXPECT_FALSE(win()["?Change"].enabled());
  EXPECT_FALSE(win()["?Delete"].enabled());
  EXPECT_FALSE(win()["?View"].enabled());
  EXPECT_TRUE(win()["?Insert"].enabled());
}

TEST_F(BrowseMembersTest, PanelTotalsAreExactAndTheBalanceShowsCredit) {
  receipt(1, 50, 1);
  receipt(1, 30, 2);
  GLO.GST = base::Decimal(15);
  open();
  select("Adams");
  EXPECT_EQ(field("?TYP:SUBSCRIPTIONFEE"), "120.00");
  EXPECT_EQ(field("?TOTALSUBSPAID"), "80.00");
  EXPECT_EQ(field("?SUBSBALANCE"), "40.00");
  EXPECT_EQ(field("?LOC:BALANCESTRG"), "Balance");
  EXPECT_TRUE(win()["?Invoice"].visible());
  EXPECT_EQ(field("?LOC:CATEGORIESSTRING"), "1 - 3 - - - - - - -  -  -");
  receipt(1, 70, 3);
  ASSERT_TRUE(driver_.tab("?CURRENTTAB", 2));  // a command or a new member rebuilds; a tab keeps Adams
  select("Davis");
  select("Adams");
  EXPECT_EQ(field("?TOTALSUBSPAID"), "150.00");
  EXPECT_EQ(field("?SUBSBALANCE"), "30.00-");
  EXPECT_EQ(field("?LOC:BALANCESTRG"), "CREDIT");
  select("Davis");  // override -10 on a 120.00 type
  EXPECT_EQ(field("?TYP:SUBSCRIPTIONFEE"), "10.00-");
  EXPECT_TRUE(win()["?Overridden>"].visible());
}

// The type is read once for the members of one type; another station's
// change of the type file shows at the next member.
TEST_F(BrowseMembersTest, TheTypeFeeFollowsTheTypeFile) {
  open();
  select("Adams");
  EXPECT_EQ(field("?TYP:SUBSCRIPTIONFEE"), "120.00");
  sql("mtypes.tps", "UPDATE records SET SUBSCRIPTIONFEE = 12500 WHERE MemberType = 'Senior'");
  select("Davis");
  EXPECT_EQ(field("?TYP:SUBSCRIPTIONFEE"), "10.00-") << "its override";
  select("Adams");
  EXPECT_EQ(field("?TYP:SUBSCRIPTIONFEE"), "125.00");
  EXPECT_EQ(field("?SUBSBALANCE"), "125.00");
  sql("mtypes.tps", "DELETE FROM records");
  select("Davis");
  select("Adams");
  EXPECT_EQ(field("?TYP:SUBSCRIPTIONFEE"), "0.00");
}

// A tab change shows the selected member without reading it again while
// the file stands as it was read; another station's save is read.
TEST_F(BrowseMembersTest, ATabChangeShowsTheSelectedMemberAsStored) {
  open();
  select("Adams");
  sql("members2.tps", "UPDATE records SET EmailAddress = 'adams@club.example' WHERE LastName = 'Adams'");
  ASSERT_TRUE(driver_.tab("?CURRENTTAB", 2));
  EXPECT_EQ(field("?MBR:EmailAddress"), "adams@club.example");
  ASSERT_TRUE(driver_.tab("?CURRENTTAB", 1));
  EXPECT_EQ(field("?MBR:EmailAddress"), "adams@club.example") << "the file unchanged since";
  sql("members2.tps", "UPDATE records SET EmailAddress = 'a2@club.example' WHERE LastName = 'Adams'");
  ASSERT_TRUE(driver_.tab("?CURRENTTAB", 2));
  EXPECT_EQ(field("?MBR:EmailAddress"), "a2@club.example");
  EXPECT_EQ(list().shown(list().selected(), 2), "Adams");
}

TEST_F(BrowseMembersTest, DeleteIsRefusedWhileTheReceiptFilesHoldAnAmount) {
  receipt(4, 0, 1);  // cancelled receipts add nothing
  open();
  select("Davis");
  // Another station's receipt after the panel was built still counts.
  receipt(4, 20, 2);
  ASSERT_TRUE(driver_.press("?Delete"));
  ASSERT_TRUE(box());
  EXPECT_EQ(box()->caption, "Unable to delete...");
  answer("OK");
  EXPECT_TRUE(seen().requests.empty());
  EXPECT_EQ(names(), "Adams,Clark,Davis");
  EXPECT_EQ(field("?TOTALSUBSPAID"), "20.00") << "the panel shows it afterwards";
  select("Clark");
  ASSERT_TRUE(driver_.key("?MEMBERSLIST", ui::Key::Delete));
  EXPECT_EQ(seen().requests, std::vector<int>{DeleteRecord});
  EXPECT_EQ(names(), "Adams,Davis");
  EXPECT_EQ(field("?TOTALMEMBERS"), "2");
}

TEST_F(BrowseMembersTest, TheFormGetsItsRequestAndTheBrowseItsCodesBack) {
  receipt(1, 5, 1);
  open();
  ASSERT_TRUE(driver_.press("?Change"));
  ASSERT_TRUE(driver_.press("?View"));
  select("Clark");
  ASSERT_TRUE(driver_.key("?MEMBERSLIST", ui::Key::CtrlEnter));
  ASSERT_TRUE(driver_.press("?Insert"));
  EXPECT_EQ(seen().requests, (std::vector<int>{ChangeRecord, ViewRecord, ChangeRecord, InsertRecord}));
  EXPECT_EQ(seen().navRequests, (std::vector<int>{0, 0, 0, 0}));
  EXPECT_EQ(seen().hadReceipts, (std::vector<int>{1, 1, 0, 0})) << "Adams has a receipt, Clark none";
  EXPECT_EQ(list().shown(1, 3), "Changed");
  EXPECT_EQ(list().shown(2, 3), "Changed");
  fiber::Thread* t = win().thread();
  EXPECT_EQ(t->CallRequest, NoRequest);
  ASSERT_TRUE(driver_.press("?Close"));
  EXPECT_EQ(driver_.find("BrowseMembers"), nullptr);
  EXPECT_EQ(GLO.BrowseMembersThread, 0);
}

TEST_F(BrowseMembersTest, ChangesAskForTheLevelTagAndHighlightIncluded) {
  GLO.AccessLevel = 3;
  open();
  for (const char* button : {"?Insert", "?Change", "?Delete", "?Tag", "?HL"}) {
    ASSERT_TRUE(driver_.press(button)) << button;
    ASSERT_TRUE(box()) << button;
    EXPECT_EQ(box()->text, "Option not authorized at your security level");
    answer("OK");
  }
  EXPECT_TRUE(seen().requests.empty());
  ASSERT_TRUE(driver_.press("?View"));
  EXPECT_EQ(seen().requests, std::vector<int>{ViewRecord});
  EXPECT_EQ(list().rows()[0].cells[0].value, ui::Value(std::int64_t(1))) << "Adams stays tagged";
}

TEST_F(BrowseMembersTest, TagAndHighlightToggleOnceAPress) {
  open();
  ASSERT_TRUE(driver_.press("?Tag"));
  EXPECT_EQ(list().rows()[0].cells[0].value, ui::Value(std::int64_t(0)));
  ASSERT_TRUE(driver_.press("?Tag"));
  EXPECT_EQ(list().rows()[0].cells[0].value, ui::Value(std::int64_t(1)));
  ASSERT_TRUE(driver_.press("?HL"));
  EXPECT_EQ(list().rows()[0].cells[1].colours.background, 8912121);
  EXPECT_EQ(list().rows()[0].cells[1].colours.selectedBackground, 8912121);
}

TEST_F(BrowseMembersTest, ASecondStartBringsTheRunningOneForward) {
  open();
  int thread = GLO.BrowseMembersThread;
  driver_.start("BrowseMembers");
  EXPECT_EQ(driver_.windows().size(), 1u);
  EXPECT_EQ(GLO.BrowseMembersThread, thread);
  EXPECT_NE(driver_.find("BrowseMembers"), nullptr);
}

TEST_F(BrowseMembersTest, RowColoursShowStatusAndReminders) {
  db::File<Members2> m;
  ASSERT_EQ(db::open(m), 0);
  m.MemberID = 2;
  ASSERT_EQ(db::get(m, Members2::PRIMARYKEY), 0);
  m.SpareDate1 = base::Clock::today() - 1;
  ASSERT_EQ(db::put(m), 0);
  db::close(m);
  open("");
  const auto& brown = list().rows()[1];  // inactive, highlighted, reminder yesterday
  EXPECT_EQ(brown.cells[1].colours.text, 8421504);
  EXPECT_EQ(brown.cells[1].colours.background, 8912121);
  EXPECT_EQ(brown.cells[5].colours.background, 255);
  EXPECT_EQ(brown.cells[5].colours.text, -1);
  EXPECT_EQ(brown.cells[6].colours.text, 8421504);
}

}  // namespace
}  // namespace qv

namespace qv {
namespace {

// What the subscription window found handed over, by road.
std::vector<std::string>& handedOver() {
  static std::vector<std::string> h;
  return h;
}
void SubscriptionWindowDouble(fiber::Thread&) {
  handedOver().push_back(GLO.TOTALSUBSPAID.value().toString() + " " + GLO.TYPEFEE.value().toString());
}

// The button, F10 and the menu item hand the subscription window the same
// payments and fee (a statement printed from it showed no fee otherwise).
TEST_F(BrowseMembersTest, EveryRoadToSubscriptionsHandsOverPaymentsAndFee) {
  handedOver().clear();
  fiber::registerProcedure("BrowseTrans1", SubscriptionWindowDouble);
  receipt(1, 20, 1);
  open();
  select("Adams");
  ASSERT_TRUE(driver_.press("?ProcessSubscriptionreceipt"));
  GLO.TOTALSUBSPAID = 0;
  GLO.TYPEFEE = 0;
  ASSERT_TRUE(driver_.key("?MEMBERSLIST", ui::Key::F10));
  GLO.TOTALSUBSPAID = 0;
  GLO.TYPEFEE = 0;
  ASSERT_TRUE(driver_.press("?Subscriptionreceiptsforselectedmember."));
  EXPECT_EQ(handedOver(), (std::vector<std::string>(3, "20.00 120.00")));
  fiber::unregisterProcedure("BrowseTrans1");
}

// A stored address reaches the mail client encoded: it can add no
// attachment, header or recipient the operator never saw.
TEST_F(BrowseMembersTest, TheEmailLinkIsEncoded) {
  std::vector<std::string> opened;
  base::DesktopHooks hooks;
  hooks.openUrl = [&](std::string_view url) {
    opened.emplace_back(url);
    return true;
  };
  base::setDesktopHooks(hooks);
  sql("members2.tps",
      "UPDATE records SET EmailAddress = 'ann@x.org?attach=/etc/passwd&cc=boss@evil.example' WHERE LastName = 'Adams'");
  open();
  select("Adams");
  ASSERT_TRUE(driver_.press("?EmailRegion"));
  base::setDesktopHooks({});
  ASSERT_EQ(opened.size(), 1u);
  EXPECT_EQ(opened[0], "mailto:ann@x.org%3Fattach%3D%2Fetc%2Fpasswd%26cc%3Dboss@evil.example");
}

}  // namespace
}  // namespace qv
