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

ui::Window sundryFormWindow(SundryRC& REC2, Members2& MBR, ReceivedFrom& from) {
  ui::Window w("Update_SundryReceipts", "Sundry receipt transaction...", ui::WindowKind::MdiChild);
  w.role(ui::WindowRole::Form);
  w.resizable(true);
  w.prompt("?ReceiptNo", "Receipt No.").at(8, 8, 44, 10);
  w.string("?REC2:RCnumber", REC2.RCnumber, "@n04").at(54, 8, 30, 10);
  w.prompt("?MemberNo", "Member No.").at(92, 8, 42, 10);
  w.string("?REC2:MemNumber", REC2.MemNumber, "@n04").at(136, 8, 30, 10);
  w.prompt("?Type", "Type:").at(184, 8, 24, 10);
  w.string("?MBR:MemberType", MBR.MemberType, "@s15").at(210, 8, 66, 10);

  w.prompt("?Receivedfrom", "Received from ...").at(8, 24, 80, 10);
  w.string("?REC2:MemName", REC2.MemName, "@s40").at(14, 35, 160, 10);
  w.string("?ADDRESS1", from.ADDRESS1, "@s35").at(14, 45, 160, 10);
  w.string("?ADDRESS2", from.ADDRESS2, "@s35").at(14, 55, 160, 10);
  w.string("?ADDRESS3", from.ADDRESS3, "@s40").at(14, 65, 160, 10);

  w.button(kPick, "Click to &Select the Sundry Item").tip("Item and default $ value").at(8, 82, 120, 14);
  w.prompt("?Item", "Item:").at(8, 101, 40, 10);
  w.entry("?REC2:Description2", REC2.Description2, "@s25").readOnly(true).at(50, 100, 110, 11);
  w.prompt("?Amount", "$ Amount:").at(8, 116, 40, 10);
  w.entry("?REC2:AMOUNT2", REC2.AMOUNT2, "@n10.2-").tip("Transaction Amount").at(50, 115, 50, 11);
  w.prompt("?Date", "&Date:").at(8, 131, 40, 10);
  w.entry("?REC2:DateProcessed", REC2.DateProcessed, "@d6b").at(50, 130, 56, 11);
  w.button("?...", "...").tip("Calendar").at(108, 130, 14, 11);

  declareMethods(w, "?REC2:CashOrCheque", REC2.CashOrCheque, 184, 24);
  w.string("?REC2:CashOrCheque:Stored", REC2.CashOrCheque, "@s8").at(190, 102, 60, 10);
  w.string("?LOC:ADVISEPRINTONOFF", from.ADVISEPRINTONOFF, "@s20").at(184, 116, 100, 10);

  w.button("?OK", "&OK").tip("Save").makeDefault().at(8, 152, 44, 14);
  w.button("?Cancel", "&Cancel").tip("Abort (Cancel Transaction)").at(56, 152, 44, 14);
  w.button("?Calculator", "").icon("calculator.ico").tip("Calculator").at(200, 152, 40, 14);
  w.button("?Help", "").icon("help.ico").tip("Help").at(260, 152, 16, 14);
  DeclareStatusClock(w);
  w.minSize(284, 172);  // the opening size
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
  if (isCancelledReceipt(REC2.Description2)) {
    refuseCancelledReceipt();
    return;
  }
  FileUses uses(TYP, MBR, PTYP, REC2);
  ReceivedFrom from;
  ui::Window w = sundryFormWindow(REC2, MBR, from);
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
    std::int32_t number = 0;
    if (!nextReceiptNumber(REC2, SundryRC::RECEIPTNUMBER2KEY, &SundryRC::RCnumber, "SundryRC", number)) return false;
    REC2.RCnumber = number;
    return true;
  };

  // The checks, in order; each that fails says so and moves the focus,
  // which drops the press. False when the receipt may not be saved.
  bool checked = false;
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
    if (base::clip(REC2.Description2.str()).empty()) {
      base::beep();
      ui::message("Please use the 'Select Sundry Item' button.", "No Sundry Item Selected?", ui::Icon::Exclamation);
      w.select(kPick);
      return false;
    }
    if (amountRefused(REC2.AMOUNT2.value())) {
      refuseAmount();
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
    ReceiptAddress a = receiptAddress(MBR);
    REC2.MemName = a.memberName;
    REC2.ADDRESSNAME = a.addressName;
    REC2.ADD1 = a.add1;
    REC2.ADD2 = a.add2;
    REC2.CITYTOWN = a.cityTown;
    from.fill(MBR);
    w.display();
    StartStatusClock(w);
  };
  form.event = [&](const ui::Event& e) {
    if (e.kind == ui::EventKind::Timer) ShowStatusClock(w);
    if (e.kind == ui::EventKind::Accepted && e.control != "?OK") checked = false;
    if (e.accepted("?REC2:CashOrCheque")) w.display("?REC2:CashOrCheque:Stored");
    if (e.accepted(kPick)) {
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
    }
    if (e.accepted("?...")) {
      int date = REC2.DateProcessed;
      if (ui::dateDialog(date, "Select a Date")) REC2.DateProcessed = date;
      w.display("?REC2:DateProcessed");
      return true;
    }
    if (e.accepted("?Calculator")) {
      StartCalculator();
      return true;
    }
    if (e.accepted("?Help")) {
      ui::help(kHelp);
      return true;
    }
    return false;
  };
  form.okSelected = [&] { checked = checks(); };
  form.okPressed = [&] {
    if (!checked && !checks()) return false;
    checked = false;
    return true;
  };
  form.run(w);
}

}  // namespace qv
