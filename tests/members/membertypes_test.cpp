// The member types browse and form: the fee and its GST, the name rules,
// saving and the level test. The delete checks are in typeinuse_test.cpp.
#include <gtest/gtest.h>

#include "data/control.h"
#include "reftables_fixture.h"
#include "runtime/db/errors.h"

namespace qv::memberstest {
namespace {

// Drives the member types browse and form by control name and then reads the file back through
// types(), whose rows hold name, fee and GST treatment, as in "Senior 20.00 3". A test opens the
// browse, moves to the form with insert() or a change, enters values and presses OK. Where
// browse() or form() is called and its result dropped, the call is there to point the driver at
// that window before the next key or press. The inherited box() answers a box while reading it, so
// each box can be read once. dec() dereferences the parse result, so it must be given a readable
// number.
base::Decimal dec(const char* s) { return *base::Decimal::parse(s); }

class MemberTypesTest : public RefTablesTest {
 protected:
  void SetUp() override {
    RefTablesTest::SetUp();
    // GLO.GST is the rate in percent, while defaults().GST is the mode: with 1 the form shows the
    // breakdown, with 3 it hides it.
    GLO.GST = dec("15.0");
    defaults().GST = 1;
  }
  void TearDown() override {
    // The base TearDown resets the globals but does not name the defaults, so this setting is put
    // back here.
    defaults().GST = 0;
    RefTablesTest::TearDown();
  }
  void openBrowse() {
    driver_.start("BrowseMembershipTypes");
    ASSERT_TRUE(isOpen("BrowseMembershipTypes"));
  }
  ui::Window& browse() { return win("BrowseMembershipTypes"); }
  ui::Window& form() { return win("Update_MemTypes"); }
  // Strips the padding a display picture adds on both sides, so a test compares the value and not
  // its column width.
  std::string trimmed(std::string_view id) { return std::string(base::clip(base::leftTrim(form()[id].screen()))); }
  void insert() {
    browse();
    driver_.press("?INSERT:2");
    ASSERT_TRUE(isOpen("Update_MemTypes"));
    // The driver is moved from the browse to the form, so whatever the test sets next goes to the
    // form.
    form();
  }
};

TEST_F(MemberTypesTest, AnInsertShowsTheBreakdownFromTheFirstEventAndSavesTheType) {
  openBrowse();
  EXPECT_EQ(browse()["?LOC:RECORDCOUNT"].screen(), "  0");
  // With no row in the list there is nothing to change or delete.
  EXPECT_FALSE(browse()["?CHANGE:2"].enabled());
  EXPECT_FALSE(browse()["?DELETE:2"].enabled());
  insert();
  EXPECT_EQ(form().title(), "Add Member Type");
  EXPECT_TRUE(form()["?TYP:MEMBERTYPE"].enabled());
  EXPECT_EQ(trimmed("?LOC:GST"), "0.00");  // not computed until the fee or the option has an event
  EXPECT_EQ(trimmed("?GLO:GST"), "15.0%");
  driver_.set("?TYP:MEMBERTYPE", "Senior");
  driver_.set("?TYP:SUBSCRIPTIONFEE", "20");
  // The fee includes the GST: 20 * 15 / 115 = 2.6087, shown as 2.61, and the net is the remaining
  // 17.39.
  EXPECT_EQ(trimmed("?LOC:GST"), "2.61");
  EXPECT_EQ(trimmed("?LOC:NET"), "17.39");
  // The treatment is only stored: the breakdown stays.
  driver_.set("?TYP:SPAREBYTE1", "3");
  EXPECT_EQ(trimmed("?LOC:GST"), "2.61");
  driver_.press("?OK");
  EXPECT_FALSE(isOpen("Update_MemTypes"));
  EXPECT_EQ(types(), (std::vector<std::string>{"Senior 20.00 3"}));
  EXPECT_EQ(browse()["?LOC:RECORDCOUNT"].screen(), "  1");
  // An exempt type's fee is red, also on the selected row.
  const ui::Cell& fee = browse().list("?BROWSE:1").rows().at(0).cells.at(1);
  EXPECT_EQ(fee.colours.text, 255);
  EXPECT_EQ(fee.colours.selectedText, 255);
}

TEST_F(MemberTypesTest, ANewTypeStartsGstInclusive) {
  openBrowse();
  insert();
  driver_.set("?TYP:MEMBERTYPE", "Junior");
  driver_.press("?OK");
  // Neither the fee nor the treatment was touched: the fee is saved as 0.00 and the treatment as
  // 1.
  EXPECT_EQ(types(), (std::vector<std::string>{"Junior 0.00 1"}));
}

TEST_F(MemberTypesTest, WithoutGstTheBreakdownIsHidden) {
  // Replaces the 1 from SetUp before either window opens; TearDown resets it whatever the test
  // chose.
  defaults().GST = 3;
  openBrowse();
  insert();
  for (const char* id : {"?GSTSTRG", "?LOC:GST", "?SUBTOTSTRG", "?LOC:NET", "?GLO:GST"})
    EXPECT_TRUE(form()[id].hidden()) << id;
}

// A fee the picture cannot read, or a negative one (the fee takes no sign),
// is refused with a word and kept as typed; OK saves nothing until the fee
// is one the secretary typed.
TEST_F(MemberTypesTest, AFeeThePictureCannotReadIsRefusedWithAWord) {
  openBrowse();
  insert();
  driver_.set("?TYP:MEMBERTYPE", "Family");
  for (const char* slip : {"abc", "-25"}) {
    // The refusal comes when the value is entered, and set() reports it by returning false.
    EXPECT_FALSE(driver_.set("?TYP:SUBSCRIPTIONFEE", slip));
    EXPECT_EQ(box(), "Invalid entry...: Subscription (dues) must be a number such as 25 or 25.50");
    EXPECT_EQ(form()["?TYP:SUBSCRIPTIONFEE"].screen(), slip);
    // OK checks again, because the refused text is still in the field; without that second check
    // the form could save a fee nobody typed.
    driver_.press("?OK");
    EXPECT_EQ(box(), "Invalid entry...: Subscription (dues) must be a number such as 25 or 25.50");
    EXPECT_TRUE(types().empty());
  }
  driver_.set("?TYP:SUBSCRIPTIONFEE", "12.50");
  driver_.press("?OK");
  EXPECT_EQ(types(), (std::vector<std::string>{"Family 12.50 1"}));
}

TEST_F(MemberTypesTest, ANameWithAnApostropheIsBlankedOthersAreAdvice) {
  openBrowse();
  insert();
  driver_.set("?TYP:MEMBERTYPE", "Men's");
  driver_.press("?OK");
  // The message shows the name with its trailing blanks, so they belong to the expected text.
  EXPECT_EQ(box(),
            "Disallowed character...: Please remove the APOSTROPHE in:  Men's          ||Type will be "
            "deleted, please re-enter without an apostrophe.||Please also avoid using characters such as "
            "@#!:&;}]?<>~$ etc.");
  EXPECT_EQ(form()["?TYP:MEMBERTYPE"].screen(), "");
  EXPECT_EQ(form().focus(), "?TYP:MEMBERTYPE");
  driver_.set("?TYP:MEMBERTYPE", "  Bowls & Golf@");
  driver_.press("?OK");
  // The leading blanks are dropped on saving, while & and @ stay: the advice in the message is not
  // enforced.
  EXPECT_EQ(types(), (std::vector<std::string>{"Bowls & Golf@ 0.00 1"}));
}

TEST_F(MemberTypesTest, ANameDifferingOnlyInCaseIsADuplicate) {
  addType("Senior", "20.00");
  openBrowse();
  insert();
  driver_.set("?TYP:MEMBERTYPE", "SENIOR");
  driver_.press("?OK");
  // Uses the base class's box(), which leaves the box waiting, because only a part of its text is
  // compared here and the answer is given separately.
  auto b = DesktopTest::box();
  ASSERT_TRUE(b);
  EXPECT_NE(b->text.find("Type of Membership"), std::string::npos) << b->text;
  answer("OK");
  EXPECT_TRUE(isOpen("Update_MemTypes"));
  EXPECT_EQ(types(), (std::vector<std::string>{"Senior 20.00 1"}));
}

TEST_F(MemberTypesTest, AChangeKeepsTheNameAndAnUnchangedSaveWritesNothing) {
  addType("Senior", "20.00");
  openBrowse();
  browse();
  driver_.press("?CHANGE:2");
  ASSERT_TRUE(isOpen("Update_MemTypes"));
  form();
  EXPECT_EQ(form().title(), "Change Subscription $");
  EXPECT_FALSE(form()["?TYP:MEMBERTYPE"].enabled());
  // With nothing altered, OK just closes the form, and the same record can then be opened for a
  // second change.
  driver_.press("?OK");
  EXPECT_FALSE(isOpen("Update_MemTypes"));
  browse();
  driver_.press("?CHANGE:2");
  form();
  driver_.set("?TYP:SUBSCRIPTIONFEE", "25");
  driver_.key("?TYP:SUBSCRIPTIONFEE", ui::Key::CtrlApostrophe);  // the ditto key: the last saved fee
  // The 25 was typed but not saved, so the ditto key brings back 20.00 and not 25.
  EXPECT_EQ(trimmed("?TYP:SUBSCRIPTIONFEE"), "20.00");
  driver_.set("?TYP:SUBSCRIPTIONFEE", "30");
  driver_.press("?OK");
  EXPECT_EQ(types(), (std::vector<std::string>{"Senior 30.00 1"}));
  // Only the first six characters are compared, the length of the name; the rest of the row is
  // left out.
  EXPECT_EQ(shown("BrowseMembershipTypes", "?BROWSE:1").at(0).substr(0, 6), "Senior");
}

TEST_F(MemberTypesTest, AFailedWriteOfAChangeLeavesTheTypeAsItWasAndOffersToTryAgain) {
  addType("Senior", "20.00");
  openBrowse();
  browse();
  driver_.press("?CHANGE:2");
  form();
  driver_.set("?TYP:SUBSCRIPTIONFEE", "30");
  // The fault strikes one write, and only to mtypes.tps, so the second attempt can succeed.
  db::failNext(db::FaultOp::Put, db::IsLocked, "mtypes.tps");
  driver_.press("?OK");
  EXPECT_EQ(box().substr(0, 23), "Update Operation Error:");
  // Read between the two boxes: the first has been answered, the retry has not yet been offered an
  // answer, and the file must still hold the old fee.
  EXPECT_EQ(types(), (std::vector<std::string>{"Senior 20.00 1"})) << "nothing half-saved";
  // Yes repeats the save, which now meets no fault and closes the form with 30.00 stored.
  EXPECT_EQ(box("&Yes").substr(0, 20), "Record Update Error:");  // warning 16: try again
  EXPECT_FALSE(isOpen("Update_MemTypes"));
  EXPECT_EQ(types(), (std::vector<std::string>{"Senior 30.00 1"}));
}

TEST_F(MemberTypesTest, ANameHandedOverByTheMemberFormCannotBeEdited) {
  run([&] {
    fiber::Thread& t = fiber::currentThread();
    auto& TYP = use<MTypes>(t);
    FileUses uses(TYP);
    db::clear(TYP);
    // The name is handed over in the record buffer, and the request says insert. A name already
    // present on an insert is what locks the field.
    TYP.MemberType = "Social";
    t.CallRequest = InsertRecord;
    fiber::call("Update_MemTypes", t);
  });
  ASSERT_TRUE(isOpen("Update_MemTypes"));
  EXPECT_FALSE(form()["?TYP:MEMBERTYPE"].enabled());
  EXPECT_EQ(form()["?TYP:MEMBERTYPE"].screen(), "Social");
  // The typing goes to the fee first: digits typed at once are the fee.
  EXPECT_EQ(form().focus(), "?TYP:SUBSCRIPTIONFEE");
  ASSERT_TRUE(driver_.typeKeys("120"));
  // Enter is sent without naming a control, and it saves the form.
  driver_.key("", ui::Key::Enter);
  EXPECT_EQ(types(), (std::vector<std::string>{"Social 120.00 1"}));
}

TEST_F(MemberTypesTest, LevelsAboveTwoAreRefusedAndASecondStartOpensNoSecondBrowse) {
  addType("Senior", "20.00");
  GLO.AccessLevel = 3;
  openBrowse();
  for (const char* b : {"?INSERT:2", "?CHANGE:2", "?DELETE:2"}) {
    // The driver is pointed at the browse again on each round, after a box has been answered.
    browse();
    driver_.press(b);
    EXPECT_EQ(box(), "Security: Option not authorized at your security level") << b;
  }
  driver_.start("BrowseMembershipTypes");
  // One window in all: the second start leaves the browse already running as it is.
  EXPECT_EQ(driver_.windows().size(), 1u);
  // A thread number other than 0 marks the browse as running; it goes back to 0 on closing, as
  // checked below.
  EXPECT_NE(GLO.BrowseMemberTypesThread, 0);
  browse();
  driver_.press("?CLOSE");
  EXPECT_EQ(GLO.BrowseMemberTypesThread, 0);
}

}  // namespace
}  // namespace qv::memberstest
