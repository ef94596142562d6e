// The member's two transaction windows: the member checks, the level table,
// the refusals that close them, the automatic add, the total with its red
// zero amounts, the statement's clipboard text and the auto print.
#include <gtest/gtest.h>

#include "receipts_fixture.h"
#include "runtime/base/launch.h"

namespace qv::receiptstest {
namespace {

// Each name serves twice: as the procedure that is called and as the key under which its open
// window is found.
constexpr const char* kTrans1 = "BrowseTrans1";
constexpr const char* kTrans2 = "BrowseTrans2";

// The notes outlive a single test because the vector is a function-local static, so SetUp has to
// empty it.
std::vector<std::string>& calls() {
  static std::vector<std::string> c;
  return c;
}
// A report double: notes the member number of the receipt it was handed.
template <class R>
void NoteReport(fiber::Thread& t) {
  // The receipt is read from the record buffer of the thread that calls the report, so the note
  // proves which record the window had left there.
  auto& rec = use<R>(t);
  // The two record types spell the member number differently. With if constexpr only the matching
  // branch is instantiated, so neither type needs the other's field.
  if constexpr (std::is_same_v<R, SubsRC>)
    calls().push_back("subs " + std::to_string(rec.MemberNumber));
  else
    calls().push_back("sundry " + std::to_string(rec.MemNumber));
}

// Starts each test with member 40 of type "Full", whose fee is 50, one sundry item at 50 and a GST
// rate of 15. The printed reports are replaced by doubles, so a test reads calls() to see what was
// printed and for whom.
class TransWindowsTest : public ReceiptsTest {
 protected:
  void SetUp() override {
    ReceiptsTest::SetUp();
    calls().clear();
    base::resetHeadlessDesktop();
    fiber::registerProcedure("Rpt_MembersSubReceipts", NoteReport<SubsRC>);
    fiber::registerProcedure("Rpt_MembersSundryReceipts", NoteReport<SundryRC>);
    // The statement shares the subscription double, so it leaves the same "subs" note as a receipt
    // print.
    fiber::registerProcedure("Rpt_TaxStatement", NoteReport<SubsRC>);
    // A rate other than zero keeps the statement button visible; the test that hides the button
    // sets it to 0.
    GLO.GST = 15;
    addType("Full", "50");
    addMember(1, 40, 1);
    add<PTypes>([](PTypes& r) {
      r.DESCRIPTION = "Dinner";
      r.ITEMAMOUNT = 50;
    });
  }
  void TearDown() override {
    fiber::unregisterProcedure("Rpt_TaxStatement");
    ReceiptsTest::TearDown();
  }
  // Refused at the user's level: the "Security" box, answered.
  void expectRefusal() { expectBox("Security", "Option not authorized at your security level", "OK"); }
};

// The total is 20 + 0 + 12.5 = 32.50, so the cancelled receipt stays in the list as a row but adds
// nothing.
TEST_F(TransWindowsTest, ListTotalAndRedZeroAmounts) {
  addSub(1, 40, 1, "20");
  addSub(1, 40, 2, "0", "Cancelled");
  addSub(1, 40, 3, "12.5");
  call(kTrans1, 1);
  ui::List& list = win(kTrans1).list("?Browse:1");
  ASSERT_EQ(list.count(), 3);
  EXPECT_EQ(shown(kTrans1, "?MEMBERPAYMENTS"), "32.50");
  // rows() counts from 0, so index 1 is the cancelled receipt. Only its amount, in the last cell,
  // is compared with red; the paid row before it keeps the default colour.
  EXPECT_EQ(list.rows()[1].cells.back().colours.text, 255);
  EXPECT_EQ(list.rows()[0].cells.back().colours.text, ui::Colours{}.text);
  EXPECT_EQ(field(kTrans1, "?CLIPNAME"), "Adams, Ann");
}

// Both lists show a receipt's date as the receipt browses do: the system
// short date, day and month with two digits. Help opens the window's topic.
TEST_F(TransWindowsTest, BothListsShowTheSystemShortDate) {
  addSub(1, 40, 23, "20");
  addSundry(1, 40, 23, "5");
  const std::pair<const char*, const char*> windows[] = {{kTrans1, "Subscription transaction"},
                                                         {kTrans2, "Sundry receipt transaction"}};
  for (const auto& [procedure, topic] : windows) {
    SCOPED_TRACE(procedure);
    call(procedure, 1);
    // Unlike rows(), shown() counts rows and columns from 1.
    EXPECT_EQ(win(procedure).list("?Browse:1").shown(1, 1), "08/03/2027");
    EXPECT_EQ(win(procedure).helpTopic(), topic);
    ASSERT_TRUE(driver_.press("?Help"));
    expectBox("Help topic", "Not Found", "OK");
    ASSERT_TRUE(driver_.press("?Close"));
    EXPECT_FALSE(isOpen(procedure));
  }
}

// The selected ID is right but the selected number is 39 where member 1 holds 40, so a difference
// in the number alone is enough to refuse.
TEST_F(TransWindowsTest, AMemberOtherThanTheSelectedOneIsRefused) {
  GLO.SelMemberNumber = 0;
  run([&] {
    fiber::Thread& t = thread();
    auto& MBR = use<Members2>(t);
    FileUses uses(MBR);
    MBR.MemberID = 1;
    ASSERT_EQ(db::get(MBR, Members2::PRIMARYKEY), 0);
    GLO.SelMemberID = 1;
    GLO.SelMemberNumber = 39;
    fiber::call(kTrans2, t);
    // Reached only after the procedure returns, which is once the box below has been answered;
    // until then the body waits inside the call.
    response = t.CallResponse;
  });
  expectBox("ERROR",
            "Member number for transaction does NOT match selected member!||Please note what you were doing and report "
            "this error to Ketterby.||The transaction will be aborted.",
            "OK");
  EXPECT_FALSE(isOpen(kTrans2));
  EXPECT_EQ(response, RequestCancelled);
}

// Level 3 may list and print, but neither add, change nor cancel a receipt.
TEST_F(TransWindowsTest, LevelTable) {
  addSub(1, 40, 1, "20");
  addSundry(1, 40, 1, "10");
  GLO.AccessLevel = 3;
  for (const char* window : {kTrans1, kTrans2}) {
    SCOPED_TRACE(window);
    call(window, 1);
    win(window);
    driver_.press("?AddReceiptTransaction");
    expectRefusal();
    // Ctrl+Enter on the list asks to change the highlighted receipt.
    driver_.key("?Browse:1", ui::Key::CtrlEnter);
    expectRefusal();
    driver_.press("?CancelReceipt");
    expectRefusal();
    driver_.press("?CancelReceipt");  // on every press, not only on the focus
    expectRefusal();
    EXPECT_FALSE(isOpen("Update_SubscriptionReceipts"));
    EXPECT_FALSE(isOpen("Update_CancelSubscriptionRC"));
    EXPECT_FALSE(isOpen("Update_CancelSundryRC"));
    // This compares pointers, not text. It works because the loop takes its values from the same
    // two constants.
    driver_.press(window == kTrans1 ? "?PrintReceipts" : "?Print");
    EXPECT_FALSE(box());
    win(window);
    driver_.press("?Close");
    EXPECT_FALSE(isOpen(window));
  }
  // One note per window, in loop order: the refused actions printed nothing and each print button
  // worked once.
  EXPECT_EQ(calls(), (std::vector<std::string>{"subs 40", "sundry 40"}));
}

// The refusal ends the whole window, not just the key press, and the receipt stays on file.
TEST_F(TransWindowsTest, DeleteIsRefusedAndCloses) {
  addSub(1, 40, 1, "20");
  call(kTrans1, 1);
  win(kTrans1);
  driver_.key("?Browse:1", ui::Key::Delete);
  expectBox("Access denied...",
            "Processed receipts can not be deleted.|Receipts may only be cancelled or the details changed.", "OK");
  EXPECT_FALSE(isOpen(kTrans1));
  EXPECT_EQ(stored<SubsRC>().size(), 1u);
}

TEST_F(TransWindowsTest, NoMemberTypesClosesTheWindow) {
  // With a receipt on file the automatic add of an empty list plays no part here.
  addSub(1, 40, 1, "20");
  run([&] {
    auto& TYP = use<MTypes>(thread());
    FileUses uses(TYP);
    // Goes back to the start of the file; the loop then erases each record it reads until next
    // returns a nonzero code.
    db::set(TYP);
    while (db::next(TYP) == 0) db::erase(TYP);
  });
  call(kTrans1, 1);
  expectBox("No records...", "No Member Types on file.| |Insert using Maintenance", "OK");
  EXPECT_FALSE(isOpen(kTrans1));
}

TEST_F(TransWindowsTest, NoItemsClosesTheSundryWindowAtTheAddButton) {
  run([&] {
    auto& PTYP = use<PTypes>(thread());
    FileUses uses(PTYP);
    db::set(PTYP);
    while (db::next(PTYP) == 0) db::erase(PTYP);
  });
  call(kTrans2, 1);
  ASSERT_TRUE(isOpen(kTrans2));  // an empty sundry list waits for Add
  win(kTrans2);
  // Focus alone brings up the check, before the button is pressed.
  driver_.focus("?AddReceiptTransaction");
  expectBox("No records...",
            "No Sundry Revenue items on file.| |Insert under 'Maintenance' then 'Sundry Revenue Items'", "OK");
  EXPECT_FALSE(isOpen(kTrans2));
}

// With no receipts the subscription window opens its add form by itself. Giving up that form,
// which asks for a Yes, also closes the list behind it and reports a cancelled request.
TEST_F(TransWindowsTest, AFirstEmptyListAddsAtOnceAndClosesWithTheForm) {
  call(kTrans1, 1);
  ASSERT_TRUE(isOpen("Update_SubscriptionReceipts"));
  win("Update_SubscriptionReceipts");
  driver_.press("?Cancel");
  answer("Yes");
  EXPECT_FALSE(isOpen(kTrans1));
  EXPECT_EQ(response, RequestCancelled);
  EXPECT_TRUE(stored<SubsRC>().empty());
}

TEST_F(TransWindowsTest, ASavedReceiptPrintsWhenAutoPrintIsOn) {
  addSub(1, 40, 1, "20");
  GLO.AutoPrintReceipt = 1;
  call(kTrans1, 1);
  win(kTrans1);
  driver_.press("?AddReceiptTransaction");
  win("Update_SubscriptionReceipts");
  driver_.set("?REC:Amount", "30");
  driver_.press("?OK");
  // Saving the added receipt closes the subscription window too, unlike the sundry window, which
  // stays open for the next one.
  EXPECT_FALSE(isOpen(kTrans1));
  EXPECT_EQ(response, RequestCompleted);
  EXPECT_EQ(calls(), (std::vector<std::string>{"subs 40"}));
  // An abandoned receipt prints nothing.
  calls().clear();
  base::Clock::set(base::Clock::today(), base::Clock::now() + 6000);
  call(kTrans1, 1);
  win(kTrans1);
  driver_.press("?AddReceiptTransaction");
  win("Update_SubscriptionReceipts");
  driver_.press("?Cancel");
  answer("Yes");
  EXPECT_FALSE(isOpen(kTrans1));
  EXPECT_TRUE(calls().empty());
}

TEST_F(TransWindowsTest, TheSundryWindowStaysAndPrintsAfterEachSave) {
  GLO.AutoPrintReceipt = 1;
  call(kTrans2, 1);
  win(kTrans2);
  driver_.press("?CancelReceipt");  // nothing highlighted: nothing happens
  EXPECT_FALSE(box());
  driver_.key("?Browse:1", ui::Key::Insert);
  EXPECT_EQ(win("Update_SundryReceipts").helpTopic(), "Sundry receipt transaction");
  // No amount is typed: the button brings in the item "Dinner" at 50, which gives the total of
  // 50.00 below.
  driver_.press("?ClicktoSelecttheSundryItem");
  driver_.press("?OK");
  ASSERT_TRUE(isOpen(kTrans2));
  EXPECT_EQ(calls(), (std::vector<std::string>{"sundry 40"}));
  EXPECT_EQ(shown(kTrans2, "?TOTALFORMEMBER"), "50.00");
  EXPECT_EQ(win(kTrans2).list("?Browse:1").selected(), 1);
}

TEST_F(TransWindowsTest, StatementHiddenWithoutGstAndTheClipboardAfterIt) {
  addSub(1, 40, 1, "20");
  call(kTrans1, 1);
  win(kTrans1);
  EXPECT_FALSE(win(kTrans1)["?PrintStatement"].hidden());
  driver_.press("?PrintStatement");
  // The report behind the button is a double that only leaves a note, so this text comes from the
  // window itself. The fixture's member has no e-mail address.
  EXPECT_EQ(base::clipboardText(), "Member has no email address!");
  // A fee is planted here so that the zero after closing shows the window resets it.
  GLO.TYPEFEE = 50;
  driver_.press("?Close");
  EXPECT_EQ(GLO.TYPEFEE.value(), base::Decimal(0));
  // The rate is changed between two calls, and the window opened next hides the button.
  GLO.GST = 0;
  call(kTrans1, 1);
  EXPECT_TRUE(win(kTrans1)["?PrintStatement"].hidden());
}

}  // namespace
}  // namespace qv::receiptstest

namespace qv::receiptstest {
namespace {

// Cancelling the receipt of 20 leaves 15 paid, and the next receipt's balance is the fee less
// that: 50 - 15 = 35. The cancelled amount must be gone from both the list's total and the form's.
TEST_F(TransWindowsTest, ACancellationCountsInTheNextReceiptsBalance) {
  addSub(1, 40, 1, "20");
  addSub(1, 40, 2, "15");
  call(kTrans1, 1);
  win(kTrans1);
  driver_.press("?CancelReceipt");  // the first row: 20.00
  EXPECT_EQ(win("Update_CancelSubscriptionRC").helpTopic(), "Cancel a subscription receipt");
  driver_.press("?Yescancel");
  EXPECT_EQ(win("Update_MemberStatus").helpTopic(), "Subscription transaction");
  // The member status form follows the cancellation. Leaving it without saving does not bring the
  // cancelled receipt back.
  driver_.press("?Cancel");
  answer("Yes");
  win(kTrans1);
  EXPECT_EQ(shown(kTrans1, "?MEMBERPAYMENTS"), "15.00");
  driver_.press("?AddReceiptTransaction");
  EXPECT_EQ(win("Update_SubscriptionReceipts").helpTopic(), "Subscription transaction");
  EXPECT_EQ(shown("Update_SubscriptionReceipts", "?GLO:TOTALSUBSPAID"), "15.00");
  EXPECT_EQ(shown("Update_SubscriptionReceipts", "?LOC:BALANCE"), "35.00");
}

}  // namespace
}  // namespace qv::receiptstest

namespace qv::receiptstest {
namespace {

// The list's pop-up: Select only for a caller that picks, Change and Delete
// only with a receipt highlighted.
TEST_F(TransWindowsTest, PopupOffersWhatTheListAllows) {
  call(kTrans2, 1);
  win(kTrans2);
  driver_.key("?Browse:1", ui::Key::MouseRight);
  ASSERT_TRUE(box());
  // The pop-up arrives as a waiting box with its entries as buttons; a leading ~ marks an entry
  // that is not on offer. With an empty list only the add is available.
  EXPECT_EQ(box()->buttons, (std::vector<std::string>{"&Add Receipt Transaction", "~Change", "~Delete", "~Select"}));
  answer("");
  addSundry(1, 40, 1, "10");
  win(kTrans2);
  driver_.press("?Print");  // any event: the list is read again
  win(kTrans2);
  driver_.key("?Browse:1", ui::Key::MouseRight);
  ASSERT_TRUE(box());
  EXPECT_EQ(box()->buttons, (std::vector<std::string>{"&Add Receipt Transaction", "Change", "Delete", "~Select"}));
}

}  // namespace
}  // namespace qv::receiptstest
