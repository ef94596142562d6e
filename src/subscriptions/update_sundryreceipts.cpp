// The sundry receipt form Update_SundryReceipts: one sundry payment of a
// member taken as a numbered receipt (request insert) or corrected (request
// change). The item paid for is picked from the sundry revenue items, which
// also propose the amount.
//
// A new receipt is numbered and added when the form opens, with a blank
// item and a zero amount until OK; Cancel removes it again. The checks run
// before every save, also one whose OK press was not preceded by OK's
// focus.
#include <string>

#include "common/codes.h"
#include "common/fileuses.h"
#include "common/globals.h"
#include "common/recordform.h"
#include "common/statusclock.h"
#include "data/members.h"
#include "data/receipts.h"
#include "data/reference.h"
#include "data/use.h"
#include "runtime/base/launch.h"
#include "runtime/base/text.h"
#include "runtime/fiber/scheduler.h"
#include "runtime/fiber/thread.h"
#include "runtime/ui/dialogs.h"
#include "runtime/ui/window.h"
#include "subscriptions/receiptform.h"
#include "subscriptions/register.h"

namespace qv {

namespace {

constexpr const char* kHelp = "Sundry receipt transaction";
constexpr const char* kItems = "BrowseRevenueTypes";
constexpr const char* kPick = "?ClicktoSelecttheSundryItem";

ReceiptControls controls(SundryRC& REC2) {
  return {"?REC2:RCnumber", "?REC2:MemNumber", "?REC2:MemName", "?REC2:DateProcessed", "?REC2:CashOrCheque",
          REC2.RCnumber,    REC2.MemNumber,    REC2.MemName,    REC2.DateProcessed,    REC2.CashOrCheque};
}

ui::Window sundryFormWindow(const ReceiptControls& c, SundryRC& REC2, Members2& MBR, ReceivedFrom& from) {
  ui::Window w("Update_SundryReceipts", "Sundry receipt transaction...", ui::WindowKind::MdiChild);
  w.role(ui::WindowRole::Form);
  w.resizable(true);
  declareReceiptTop(w, c, MBR, "Type:", from);
  w.button(kPick, "Click to &Select the Sundry Item").tip("Item and default $ value").at(8, 82, 120, 14);
  w.prompt("?Item", "Item:").at(8, 101, 40, 10);
  w.entry("?REC2:Description2", REC2.Description2, "@s25").readOnly(true).at(40, 100, 110, 11);
  w.prompt("?Amount", "$ Amount:").at(8, 116, 40, 10);
  w.entry("?REC2:AMOUNT2", REC2.AMOUNT2, kAmountPicture)
      .fieldName("Amount")
      .tip("Transaction Amount")
      .at(40, 115, 50, 11);
  declareReceiptDate(w, c, 8, 130);
  // Read down the left column, then the payment method beside it, then the
  // buttons; the amount has the first focus.
  declareReceiptMethods(w, c, 24);
  declareReceiptOkCancel(w);
  declareReceiptTail(w, from, kHelp);
  w.minSize(300, 176);  // the opening size
  return w;
}

}  // namespace

void Update_SundryReceipts(fiber::Thread& t) {
  auto& REC2 = use<SundryRC>(t);
  auto& MBR = use<Members2>(t);
  auto& TYP = use<MTypes>(t);
  auto& PTYP = use<PTypes>(t);
  ReceiptFormOutcome outcome(t);
  RecordForm<SundryRC> form(t);
  form.askBeforeCancel = true;  // unsaved changes are asked about (warning 23)
  if (isCancelledReceipt(REC2.Description2)) {
    refuseCancelledReceipt();
    return;
  }
  FileUses uses(TYP, MBR, PTYP, REC2);
  ReceivedFrom from;
  const ReceiptControls c = controls(REC2);
  ui::Window w = sundryFormWindow(c, REC2, MBR, from);
  form.insertCaption = "Sundry Receipt Transaction";
  form.changeCaption = "Change Transaction";
  form.dittoKey = ui::Key::CtrlGrave;
  form.ditto("?REC2:AMOUNT2", &SundryRC::AMOUNT2);
  form.ditto("?REC2:DateProcessed", &SundryRC::DateProcessed);
  form.ditto("?REC2:Description2", &SundryRC::Description2);
  form.ditto("?REC2:CashOrCheque", &SundryRC::CashOrCheque);
  form.duplicateKey = [](std::string_view key) {
    return std::string(key.find("TRANS") != std::string_view::npos || key.find("Trans") != std::string_view::npos
                           ? "REC2:Foreign:TransSUNKey"
                           : "REC2:ReceiptNumber2Key");
  };
  form.prime = [&] {
    REC2.DateProcessed = base::Clock::today();
    REC2.TimePaid2 = base::Clock::now();
    REC2.CashOrCheque = "Cheque";
    REC2.SPAREBYTE1 = 0;
    REC2.MemNumber = MBR.MemberNumber;
  };
  form.number = [&] {
    takeReceiptTime(REC2, SundryRC::FOREIGN_TRANSSUNKEY, &SundryRC::TimePaid2);
    std::int32_t number = 0;
    if (!nextReceiptNumber(REC2, SundryRC::RECEIPTNUMBER2KEY, &SundryRC::RCnumber, "SundryRC", number)) return false;
    REC2.RCnumber = number;
    return true;
  };

  // The checks, in order; each that fails says so and moves the focus,
  // which drops the press. False when the receipt may not be saved.
  auto checks = [&] {
    bool ok = true;
    if (REC2.MemNumber == 0) {
      ui::message("A receipt transaction must have a Member Number.||Cancel transaction and try again.",
                  "Can not proceed...", ui::Icon::Exclamation);
      w.select("?Cancel");
      ok = false;
    }
    if (REC2.DateProcessed > base::Clock::today() && !futureDateConfirmed()) {
      w.select("?REC2:DateProcessed");
      ok = false;
    }
    if (!receiptMemberMatches(MBR)) {
      form.cancel();
      return false;
    }
    if (REC2.Description2.empty()) {
      base::beep();
      ui::message("Please use the 'Select Sundry Item' button.", "No Sundry Item Selected?", ui::Icon::Exclamation);
      w.select(kPick);
      return false;
    }
    if (!amountTaken(REC2.AMOUNT2.value())) {
      w.select("?REC2:AMOUNT2");
      ok = false;
    }
    if (REC2.DateProcessed == 0) {
      ui::message("Please enter a transaction date.", "Date required...", ui::Icon::Exclamation);
      w.select("?REC2:DateProcessed");
      ok = false;
    }
    return ok;
  };
  form.opened = [&] {
    // The name and address as the member's record has them now, also for
    // a change.
    from.fill(MBR, REC2.MemName, REC2.ADDRESSNAME, REC2.ADD1, REC2.ADD2, REC2.CITYTOWN);
    w.display();
    StartStatusClock(w);
  };
  SaveChecks saveChecks(form, checks);
  form.event = [&](const ui::Event& e) {
    saveChecks.seen(e);
    // An amount the receipt cannot take is refused as the field is left.
    if (e.accepted("?REC2:AMOUNT2")) {
      amountAccepted(w, "?REC2:AMOUNT2", REC2.AMOUNT2.value());
      return true;
    }
    if (!e.accepted(kPick)) return takeReceiptFormEvent(w, e, c, REC2.DateProcessed);
    if (!fiber::available(kItems)) return true;
    t.CallRequest = SelectRecord;
    fiber::call(kItems, t);
    if (t.CallResponse == RequestCompleted) {
      REC2.Description2 = PTYP.DESCRIPTION.str();
      REC2.AMOUNT2 = PTYP.ITEMAMOUNT.value();
    }
    t.CallRequest = NoRequest;
    t.CallResponse = NoResponse;
    w.display();
    w.select("?REC2:AMOUNT2");
    return true;
  };
  form.run(w);
}

}  // namespace qv
