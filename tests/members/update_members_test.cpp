#include <gtest/gtest.h>

#include <algorithm>

#include "members/memberform.h"
#include "members_fixture.h"
#include "runtime/db/errors.h"
#include "runtime/db/view.h"
#include "runtime/ui/desktop.h"
#include "runtime/ui/driver.h"
#include "runtime/ui/input.h"
#include "support/keydamage.h"

namespace qv::memberstest {
namespace {

class UpdateMembersTest : public MemberFolderTest {
 protected:
  void SetUp() override {
    MemberFolderTest::SetUp();
    addType("Full", 50);
    addType("Junior", 0);
  }
  // Fills what every save needs and presses OK.
  void fillAndPress(const std::string& last, const std::string& first) {
    driver_.set("?MBR:LastName", last);
    driver_.set("?MBR:FirstName", first);
    driver_.press("?OK");
  }
};

TEST_F(UpdateMembersTest, InsertPrimesTheFirstMemberAndCancelLeavesNone) {
  call(InsertRecord);
  ASSERT_TRUE(open());
  EXPECT_EQ(form().title(), "Add Member");
  // The new member is in the file before the window shows, with the defaults.
  EXPECT_EQ(members(), (std::vector<std::string>{"1  "}));
  EXPECT_EQ(form()["?MBR:MemberNumber"].screen(), "0001");
  EXPECT_EQ(form()["?MBR:CITY"].screen(), "Ashby");
  EXPECT_EQ(form()["?MBR:MemberType"].screen(), "Full");
  EXPECT_TRUE(form()["?PhoneList"].hidden());
  EXPECT_EQ(form().focus(), "?MBR:LastName");
  driver_.press("?Cancel");
  EXPECT_FALSE(open());
  EXPECT_EQ(response, RequestCancelled);
  EXPECT_TRUE(members().empty());
}

TEST_F(UpdateMembersTest, PrimedMemberGoesAtTheFramesCloseDown) {
  addMember(4, 17, "Smith", "Mary");
  call(InsertRecord);
  EXPECT_EQ(members().size(), 2u);
  EXPECT_EQ(form()["?MBR:MemberNumber"].screen(), "0018");
  run([] { ui::Desktop::current().closeDown(); });
  EXPECT_FALSE(open());
  EXPECT_EQ(members(), (std::vector<std::string>{"17 Smith Mary"}));
}

// The member the open form primed is in the file (its number taken) but
// in no view, count or total of the file, at this or any station, until it
// is saved.
TEST_F(UpdateMembersTest, APrimedMemberIsInNoViewOrCountUntilSaved) {
  addMember(4, 17, "Smith", "Mary");
  auto seen = [this] {
    std::vector<std::string> rows;
    run([&] {
      db::File<Members2> f;  // as another station's run opens it
      ASSERT_EQ(db::open(f), 0);
      rows.push_back("count " + std::to_string(db::records(f)));
      db::View v(f);
      v.orderAll(Members2::NameKey);
      ASSERT_EQ(v.open(), 0);
      rows.push_back("total " + std::to_string(v.count()));
      while (v.next() == 0) rows.push_back(std::to_string(f.MemberNumber) + " " + f.LastName.str());
      db::close(f);
    });
    return rows;
  };
  call(InsertRecord);
  ASSERT_TRUE(open());
  EXPECT_EQ(members().size(), 2u);
  EXPECT_EQ(seen(), (std::vector<std::string>{"count 1", "total 1", "17 Smith"}));
  fillAndPress("Adams", "Al");
  answer("No");
  EXPECT_EQ(seen(), (std::vector<std::string>{"count 2", "total 2", "18 Adams", "17 Smith"}));
}

TEST_F(UpdateMembersTest, InsertSavesAndAddsAnotherThenCancelKeepsTheSavedOne) {
  call(InsertRecord);
  fillAndPress("Smith", "Mary");
  EXPECT_EQ(caption(), "Record Added");
  answer("Yes");
  ASSERT_TRUE(open());
  EXPECT_EQ(members(), (std::vector<std::string>{"1 Smith Mary", "2  "}));
  EXPECT_EQ(form().focus(), "?MBR:LastName");
  driver_.press("?Cancel");
  EXPECT_EQ(response, RequestCompleted);
  EXPECT_EQ(after.LastName.str(), "Smith");
  EXPECT_EQ(members(), (std::vector<std::string>{"1 Smith Mary"}));
}

// The checks made when OK receives the focus: each keeps OK from being
// pressed and leaves the focus on its field.
struct CheckCase {
  const char* name;
  std::string last, first, number;
  const char* caption;
  const char* focus;
};

void PrintTo(const CheckCase& c, std::ostream* os) { *os << c.name; }

class OkChecks : public UpdateMembersTest, public ::testing::WithParamInterface<CheckCase> {};

TEST_P(OkChecks, RefuseTheSave) {
  const CheckCase& c = GetParam();
  addMember(9, 40, "Jones", "Ann");
  call(InsertRecord);
  driver_.set("?MBR:LastName", c.last);
  driver_.set("?MBR:FirstName", c.first);
  driver_.set("?MBR:MemberNumber", c.number);
  if (std::string(c.caption) == "Duplicate Number") {
    // The number's own rule speaks first when the field is left.
    EXPECT_EQ(caption(), "Duplicate Member Number");
    answer("OK");
  }
  driver_.press("?OK");
  EXPECT_EQ(caption(), c.caption);
  answer("OK");
  ASSERT_TRUE(open());
  EXPECT_EQ(form().focus(), c.focus);
  EXPECT_EQ(members().size(), 2u) << "nothing saved but the primed member";
}

INSTANTIATE_TEST_SUITE_P(
    Members, OkChecks,
    ::testing::Values(CheckCase{"NoLastName", "", "Mary", "5", "No Last Name?", "?MBR:LastName"},
                      CheckCase{"NoFirstName", "Smith", "", "5", "No First Name?", "?MBR:FirstName"},
                      CheckCase{"NumberZero", "Smith", "Mary", "0", "Error...", "?MBR:MemberNumber"},
                      CheckCase{"Number10000", "Smith", "Mary", "10000", "Error...", "?MBR:MemberNumber"},
                      CheckCase{"NumberInUse", "Smith", "Mary", "40", "Duplicate Number", "?MBR:MemberNumber"}),
    [](const auto& info) { return std::string(info.param.name); });

// The member-number key lost the entries of members 20 to 30 (of 6,000)
// since the form opened: the number typed is looked for through the key
// only once it is found whole, the damage box offering the rebuild first;
// the keys rebuilt, number 25 is found in use and nothing is saved beside
// it.
TEST_F(UpdateMembersTest, ANumberInUseIsFoundOnlyThroughAWholeKey) {
  addMember(9000, 9000, "Last", "One");
  sql("members2.tps",
      "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 6000) "
      "INSERT INTO records (MemberID, MemberNumber, LastName, FirstName, MemberType, Active) "
      "SELECT i, i, 'Name' || i, 'Ann', 'Full', 1 FROM n");
  call(InsertRecord);
  ASSERT_TRUE(open());
  ASSERT_TRUE(test::loseKeyEntries(dir_ + "/members2.tps", "MEMBERNUMBERKEY", "MemberNumber BETWEEN 20 AND 30"));
  form();
  driver_.set("?MBR:LastName", "Smith");
  driver_.set("?MBR:FirstName", "Mary");
  driver_.set("?MBR:MemberNumber", "25");
  expectBox("Invalid Key", "members2.tps key file is invalid.  Do you want to rebuild the key?", "Yes");
  EXPECT_EQ(caption(), "Duplicate Member Number");
  answer("OK");
  driver_.press("?OK");
  EXPECT_EQ(caption(), "Duplicate Number");
  answer("OK");
  ASSERT_TRUE(open());
  const std::vector<std::string> all = members();
  EXPECT_EQ(std::count_if(all.begin(), all.end(), [](const std::string& m) { return m.starts_with("25 "); }), 1);
  driver_.press("?Cancel");
}

// A new member's numbers are the last entries of the id and number keys
// plus one: a key that lost its last entries is offered for rebuilding
// first (not a read error that ends the form), and the numbers then follow
// the highest in use.
TEST_F(UpdateMembersTest, ANewMembersNumbersComeOnlyFromWholeKeys) {
  addMember(9000, 9000, "Last", "One");
  sql("members2.tps",
      "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 6000) "
      "INSERT INTO records (MemberID, MemberNumber, LastName, FirstName, MemberType, Active) "
      "SELECT i, i, 'Name' || i, 'Ann', 'Full', 1 FROM n");
  // Past the key's last entry left: 5991, which is in use.
  ASSERT_TRUE(test::loseKeyEntries(dir_ + "/members2.tps", "MEMBERNUMBERKEY", "MemberNumber > 5990"));
  call(InsertRecord);
  expectBox("Invalid Key", "members2.tps key file is invalid.  Do you want to rebuild the key?", "Yes");
  ASSERT_TRUE(open()) << "the form goes on once the key is whole";
  const std::vector<std::string> all = members();
  ASSERT_EQ(all.size(), 6002u);
  EXPECT_EQ(all.back(), "9001  ");
  driver_.press("?Cancel");
}

TEST_F(UpdateMembersTest, NumbersOneAnd9999AreAccepted) {
  for (int number : {1, 9999}) {
    call(InsertRecord);
    driver_.set("?MBR:MemberNumber", std::to_string(number));
    fillAndPress("Smith", "N" + std::to_string(number));
    ASSERT_EQ(caption(), "Record Added") << number;
    answer("No");
    EXPECT_EQ(response, RequestCompleted);
  }
  EXPECT_EQ(members(), (std::vector<std::string>{"1 Smith N1", "9999 Smith N9999"}));
}

TEST_F(UpdateMembersTest, HighestNumber9999PrimesTenThousandWhichMustBeChanged) {
  addMember(1, 9999, "Smith", "Mary");
  call(InsertRecord);
  EXPECT_EQ(members(), (std::vector<std::string>{"9999 Smith Mary", "10000  "}));
  fillAndPress("Brown", "Bo");
  EXPECT_EQ(caption(), "Error...");
  EXPECT_EQ(box()->text, " Member Number Range: 1 to 9999");
}

TEST_F(UpdateMembersTest, FutureJoinDateAsksAndNoKeepsTheFormOpen) {
  call(InsertRecord);
  driver_.set("?MBR:DateJoin", "05/06/2028");  // after the test clock's today
  fillAndPress("Smith", "Mary");
  EXPECT_EQ(caption(), "Query...");
  answer("No");
  EXPECT_EQ(form().focus(), "?MBR:DateJoin");
  driver_.press("?OK");
  answer("Yes");  // the computer's date is right: the date stands
  EXPECT_EQ(caption(), "Record Added");
  answer("No");
  EXPECT_EQ(after.DateJoin, base::makeDate(6, 5, 2028));
}

TEST_F(UpdateMembersTest, OverrideEqualToTheFeeIsResetToZero) {
  call(InsertRecord);
  driver_.set("?MBR:SubOverride", "50");
  EXPECT_FALSE(form()["?OverrideNote"].hidden());
  fillAndPress("Smith", "Mary");
  EXPECT_EQ(caption(), "Override same as default!");
  answer("OK");
  EXPECT_TRUE(form()["?OverrideNote"].hidden());
  EXPECT_EQ(caption(), "Record Added");  // the reset does not stop the save
  answer("No");
  EXPECT_TRUE(after.SubOverride.value().isZero());
}

TEST_F(UpdateMembersTest, TypeChangeWithAnOverrideAsksAboutTheOverride) {
  addMember(1, 1, "Smith", "Mary");
  run([&] {
    auto& MBR = use<Members2>(thread());
    FileUses uses(MBR);
    MBR.MemberID = 1;
    ASSERT_EQ(db::get(MBR, Members2::PRIMARYKEY), 0);
    MBR.SubOverride = 25;
    ASSERT_EQ(db::put(MBR), 0);
  });
  call(ChangeRecord, 1);
  driver_.set("?MBR:MemberType", "Junior");
  driver_.press("?OK");
  ASSERT_EQ(caption(), "Please confirm...");
  EXPECT_NE(box()->text.find("Is this Override of $25 correct?"), std::string::npos);
  answer("No");
  EXPECT_EQ(form().focus(), "?MBR:SubOverride");
  driver_.press("?OK");
  answer("Yes");
  EXPECT_FALSE(open());
  EXPECT_EQ(after.MemberType.str(), "Junior");
}

TEST_F(UpdateMembersTest, AChangeThatAltersNothingAnswersCompleted) {
  addMember(1, 1, "Smith", "Mary");
  call(ChangeRecord, 1);
  EXPECT_EQ(form().title(), "Change Member");
  EXPECT_FALSE(form()["?PhoneList"].hidden());
  driver_.press("?OK");
  EXPECT_FALSE(open());
  EXPECT_EQ(response, RequestCompleted);
}

// The handicap browse's flag is for the one opening it set it for: the form
// takes it and clears it, so the next form opened elsewhere is a whole one.
TEST_F(UpdateMembersTest, HandicapModeIsTakenOnOpeningAndLeavesTheNextFormWhole) {
  defaults().HANDICAPONOFF = 1;
  test::seedMembers({{.id = 1, .number = 1, .last = "Smith", .first = "Mary", .validated = 1}});
  GLO.HandicapEditMode = 1;
  call(ChangeRecord, 1);
  EXPECT_EQ(GLO.HandicapEditMode, 0);
  EXPECT_FALSE(form()["?MBR:LastName"].enabled());
  EXPECT_TRUE(form()["?MBR:HCap_Active"].enabled());
  EXPECT_EQ(form().focus(), "?MBR:HandicapNumber") << "the focus on the handicap";
  driver_.press("?Cancel");
  call(ChangeRecord, 1);
  EXPECT_TRUE(form()["?MBR:LastName"].enabled()) << "no handicap mode left behind";
  driver_.press("?Cancel");
}

TEST_F(UpdateMembersTest, ViewModeOkSavesNothingAndCancelLeaves) {
  addMember(1, 1, "Smith", "Mary");
  call(ViewRecord, 1);
  EXPECT_EQ(form().title(), "View Only Mode");
  EXPECT_FALSE(form()["?MBR:LastName"].enabled());
  EXPECT_TRUE(form()["?Insert"].hidden());
  driver_.press("?OK");
  EXPECT_TRUE(open());
  driver_.press("?Cancel");
  EXPECT_EQ(response, RequestCancelled);
}

TEST_F(UpdateMembersTest, DeleteAsksAndTakesThePhonesWithTheMember) {
  addMember(1, 1, "Smith", "Mary");
  addMember(2, 2, "Brown", "Bo");
  addPhone(1, 1, "555 0101");
  addPhone(2, 2, "555 0202");
  driver_.script("Cancel");
  call(DeleteRecord, 1);
  EXPECT_EQ(response, RequestCancelled);
  EXPECT_EQ(members().size(), 2u);
  driver_.script("OK");
  call(DeleteRecord, 1);
  EXPECT_EQ(response, RequestCompleted);
  EXPECT_EQ(members(), (std::vector<std::string>{"2 Brown Bo"}));
  EXPECT_EQ((numbers<MPhones>(&MPhones::MEMBERNUMBER)), (std::vector<int>{2}));
}

// ---- the member number change ---------------------------------------------------

class NumberChangeTest : public UpdateMembersTest {
 protected:
  void SetUp() override {
    UpdateMembersTest::SetUp();
    addMember(1, 12, "Smith", "Mary");
    addMember(2, 30, "Brown", "Bo");
    addPhone(1, 12, "555 0101");
    addPhone(2, 30, "555 0303");
    addPhone(1, 12, "555 0102", "Work");
    addReceipts(1, 12, 100);
    addReceipts(2, 30, 101);
    run([] {
      db::File<LOG> log;  // the program makes the audit log at its first start
      ASSERT_EQ(db::create(log), 0);
    });
  }
  // The actions the audit log holds, in the order they were added.
  std::vector<std::string> audit() {
    std::vector<std::string> out;
    run([&] {
      db::File<LOG> log;
      if (db::open(log) != db::NoError) return;
      db::set(log);
      while (db::next(log) == db::NoError) out.push_back(log.WARNINGSTRG.str());
      db::close(log);
    });
    return out;
  }
  void changeNumber(const std::string& to) {
    call(ChangeRecord, 1);
    driver_.set("?MBR:MemberNumber", to);
    driver_.press("?OK");
  }
};

TEST_F(NumberChangeTest, WithReceiptsYesCarriesPhonesAndReceipts) {
  GLO.MemberHasReceipts = 1;
  changeNumber("15");
  ASSERT_EQ(caption(), "Please confirm...");
  EXPECT_NE(box()->text.find("Change Member Number from '12' to '15'"), std::string::npos);
  answer("Yes");
  EXPECT_FALSE(open());
  EXPECT_EQ(response, RequestCompleted);
  EXPECT_EQ(GLO.MemberHasReceipts, 0);
  EXPECT_EQ((numbers<MPhones>(&MPhones::MEMBERNUMBER)), (std::vector<int>{15, 30, 15}));
  EXPECT_EQ((numbers<SubsRC>(&SubsRC::MemberNumber)), (std::vector<int>{15, 30}));
  EXPECT_EQ((numbers<SundryRC>(&SundryRC::MemNumber)), (std::vector<int>{15, 30}));
  // One record per file, after the commit.
  EXPECT_EQ(audit(), (std::vector<std::string>{"MNum 12 to 15", "MNum 12 to 15", "Ph/MNum 12 to 15"}));
}

TEST_F(NumberChangeTest, WithReceiptsNoKeepsEverythingOnTheOldNumber) {
  GLO.MemberHasReceipts = 1;
  changeNumber("15");
  answer("No");
  EXPECT_FALSE(open());
  EXPECT_EQ(after.MemberNumber, 12);
  EXPECT_EQ((numbers<MPhones>(&MPhones::MEMBERNUMBER)), (std::vector<int>{12, 30, 12}));
  EXPECT_EQ((numbers<SubsRC>(&SubsRC::MemberNumber)), (std::vector<int>{12, 30}));
  EXPECT_TRUE(audit().empty());
}

TEST_F(NumberChangeTest, WithoutReceiptsOnlyThePhonesFollowAndNothingIsAsked) {
  changeNumber("15");
  EXPECT_FALSE(box());
  EXPECT_FALSE(open());
  EXPECT_EQ((numbers<MPhones>(&MPhones::MEMBERNUMBER)), (std::vector<int>{15, 30, 15}));
  EXPECT_EQ((numbers<SubsRC>(&SubsRC::MemberNumber)), (std::vector<int>{12, 30}));
  EXPECT_EQ(audit(), (std::vector<std::string>{"Ph/MNum 12 to 15"}));
}

TEST_F(NumberChangeTest, AFailedRewriteRollsBackTheMemberPhonesAndReceipts) {
  GLO.MemberHasReceipts = 1;
  changeNumber("15");
  db::failNext(db::FaultOp::Put, 90, "SundryRC");
  answer("Yes");
  // The receipt that could not be written stops the whole save.
  EXPECT_EQ(caption(), "Update Operation Error");
  EXPECT_NE(box()->text.find("SundryRC"), std::string::npos);
  answer("OK");
  EXPECT_EQ(caption(), "Record Update Error");  // warning 16: try again?
  answer("Cancel");
  ASSERT_TRUE(open());
  EXPECT_EQ((numbers<MPhones>(&MPhones::MEMBERNUMBER)), (std::vector<int>{12, 30, 12}));
  EXPECT_EQ((numbers<SubsRC>(&SubsRC::MemberNumber)), (std::vector<int>{12, 30}));
  EXPECT_EQ((numbers<SundryRC>(&SundryRC::MemNumber)), (std::vector<int>{12, 30}));
  EXPECT_EQ(members(), (std::vector<std::string>{"12 Smith Mary", "30 Brown Bo"}));
  EXPECT_TRUE(audit().empty());
}

// ---- phones ----------------------------------------------------------------------

TEST_F(UpdateMembersTest, APhoneAddedFromTheFormIsWrittenAtOnceAndStaysAfterCancel) {
  addMember(1, 12, "Smith", "Mary");
  call(ChangeRecord, 1);
  EXPECT_FALSE(form()["?Change"].enabled());
  driver_.press("?Insert");
  ui::Window& phone = driver_.window("UpdateMPhones");
  EXPECT_EQ(phone.title(), "Add Phone Number");
  EXPECT_TRUE(phone["?MPH:DESCRIPTION:Home"].checked());
  EXPECT_EQ(phone["?MPH:MEMBERNUMBER"].screen(), "  12");
  driver_.set("?MPH:PhoneNumber", "555 0199");
  driver_.press("?OK");
  EXPECT_EQ(driver_.find("UpdateMPhones"), nullptr);
  driver_.window("Update_Members");
  EXPECT_EQ(form().list("?PhoneList").count(), 1);
  EXPECT_EQ(form().list("?PhoneList").shown(1, 3), "555 0199");
  EXPECT_TRUE(form()["?Change"].enabled());
  driver_.press("?Cancel");
  EXPECT_EQ(response, RequestCancelled);
  EXPECT_EQ((numbers<MPhones>(&MPhones::MEMBERNUMBER)), (std::vector<int>{12}));
}

// Enter in the number presses OK, as on every form (Enter is not Tab here).
TEST_F(UpdateMembersTest, EnterInThePhoneNumberSavesThePhone) {
  addMember(1, 12, "Smith", "Mary");
  call(ChangeRecord, 1);
  driver_.press("?Insert");
  ui::Window& phone = driver_.window("UpdateMPhones");
  ASSERT_TRUE(driver_.focus("?MPH:PhoneNumber"));
  ASSERT_TRUE(ui::input::typeKeys(phone, "555 0199"));
  ASSERT_TRUE(driver_.key("?MPH:PhoneNumber", ui::Key::Enter));
  EXPECT_EQ(driver_.find("UpdateMPhones"), nullptr);
  EXPECT_EQ(form().list("?PhoneList").shown(1, 3), "555 0199");
}

TEST_F(UpdateMembersTest, AStoredTypeWithALeadingBlankShowsAndSavesJustified) {
  addMember(1, 12, "Smith", "Mary");
  addPhone(1, 12, "555 0101", " Home");
  call(ChangeRecord, 1);
  driver_.press("?Change");
  ui::Window& phone = driver_.window("UpdateMPhones");
  EXPECT_TRUE(phone["?MPH:DESCRIPTION:Home"].checked());
  driver_.set("?MPH:PhoneNumber", "555 0111");
  driver_.press("?OK");
  driver_.window("Update_Members");
  EXPECT_EQ(form().list("?PhoneList").shown(1, 2), "Home");
  EXPECT_EQ(form().list("?PhoneList").shown(1, 3), "555 0111");
}

TEST_F(UpdateMembersTest, DeletingTheLastPhoneDisablesChangeAndDelete) {
  addMember(1, 12, "Smith", "Mary");
  addPhone(1, 12, "555 0101");
  call(ChangeRecord, 1);
  driver_.script("OK");
  driver_.press("?Delete");
  EXPECT_EQ(form().list("?PhoneList").count(), 0);
  EXPECT_FALSE(form()["?Change"].enabled());
  EXPECT_FALSE(form()["?Delete"].enabled());
  EXPECT_TRUE(form()["?Insert"].enabled());
}

TEST_F(UpdateMembersTest, AMemberNumberedZeroGetsNoPhone) {
  run([&] {
    fiber::Thread& t = thread();
    auto& MBR = use<Members2>(t);
    db::clear(MBR);
    t.CallRequest = InsertRecord;
    fiber::call("UpdateMPhones", t);
    response = t.CallResponse;
  });
  EXPECT_EQ(caption(), "Error...");
  EXPECT_EQ(box()->text, "Member Number must be greater than zero.");
  answer("OK");
  EXPECT_EQ(response, RequestCancelled);
}

// The list holds as many phones as it shows and scrolls through the rest;
// another member's phones never show.
TEST_F(UpdateMembersTest, ThePhoneListReadsAPageAtATimeAndScrolls) {
  addMember(1, 12, "Smith", "Mary");
  addMember(2, 30, "Brown", "Bo");
  addPhone(2, 30, "555 9999");
  for (int i = 0; i < 14; ++i) addPhone(1, 12, "555 01" + std::string(i < 10 ? "0" : "") + std::to_string(i));
  addPhone(2, 30, "555 9998");
  call(ChangeRecord, 1);
  ui::List& list = form().list("?PhoneList");
  const int page = list.pageRows();
  ASSERT_LT(page, 14);
  EXPECT_EQ(list.count(), page);
  EXPECT_EQ(list.shown(1, 3), "555 0100");
  auto scroll = [&](ui::Scroll how) {
    ASSERT_TRUE(ui::input::scroll(form(), "?PhoneList", how));
    driver_.run();
  };
  scroll(ui::Scroll::Bottom);
  EXPECT_EQ(list.shown(list.count(), 3), "555 0113");
  EXPECT_EQ(list.selected(), list.count());
  scroll(ui::Scroll::Top);
  scroll(ui::Scroll::PageDown);
  EXPECT_EQ(list.shown(list.count(), 3), "555 0113");
  // Changing a phone on the second page shows it where it is.
  driver_.row("?PhoneList", 2);
  driver_.key("?PhoneList", ui::Key::CtrlEnter);
  driver_.window("UpdateMPhones");
  driver_.set("?MPH:PhoneNumber", "555 0777");
  driver_.press("?OK");
  driver_.window("Update_Members");
  EXPECT_EQ(list.shown(list.selected(), 3), "555 0777");
  EXPECT_EQ(form().focus(), "?PhoneList");
  driver_.press("?Cancel");
  EXPECT_EQ(response, RequestCancelled);
}

// The keys and the pop-up act as the buttons, and only while the buttons
// show: a view edits no phones.
TEST_F(UpdateMembersTest, ThePhoneKeysAndPopUpGoWithTheButtons) {
  addMember(1, 12, "Smith", "Mary");
  call(ChangeRecord, 1);
  ASSERT_TRUE(driver_.key("?PhoneList", ui::Key::MouseRight));
  ASSERT_NE(driver_.question(), nullptr);
  EXPECT_EQ(driver_.question()->buttons, (std::vector<std::string>{"&Insert", "~Ch&ange", "~&Delete"}));
  driver_.answer("&Insert");
  driver_.window("UpdateMPhones");
  driver_.set("?MPH:PhoneNumber", "555 0101");
  driver_.press("?OK");
  driver_.window("Update_Members");
  ASSERT_EQ(form().list("?PhoneList").count(), 1);
  driver_.script("OK");  // warning 32
  ASSERT_TRUE(driver_.key("?PhoneList", ui::Key::Delete));
  EXPECT_EQ(form().list("?PhoneList").count(), 0);
  driver_.press("?OK");
  EXPECT_EQ(response, RequestCompleted) << "the phone commands leave the form's own answer alone";

  addPhone(1, 12, "555 0102");
  call(ViewRecord, 1);
  EXPECT_EQ(form().list("?PhoneList").count(), 1);
  for (ui::Key k : {ui::Key::Insert, ui::Key::CtrlEnter, ui::Key::Delete}) driver_.key("?PhoneList", k);
  EXPECT_EQ(driver_.find("UpdateMPhones"), nullptr);
  ASSERT_TRUE(driver_.key("?PhoneList", ui::Key::MouseRight));
  ASSERT_NE(driver_.question(), nullptr);
  for (const std::string& item : driver_.question()->buttons) EXPECT_EQ(item.front(), '~') << item;
  driver_.answer("");
  EXPECT_EQ(driver_.find("UpdateMPhones"), nullptr);
  driver_.press("?Cancel");
}

}  // namespace
}  // namespace qv::memberstest
