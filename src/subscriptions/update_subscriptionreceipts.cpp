// The subscription receipt form Update_SubscriptionReceipts: one receipt of
// a member taken (request insert) or corrected (request change). It works
// out the fee, what was paid before and what is still owed, numbers a new
// receipt, and makes the member active when the receipt settles the fee.
//
// A new receipt is added with its number when the form opens, so that two
// stations never take the same number, but with amount 0: until OK the
// file holds no payment that was not taken. The member's status is written
// in the receipt's own transaction: the file never holds a settling receipt
// with the member still inactive, nor the reverse.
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
#include "runtime/db/errors.h"
#include "runtime/fiber/thread.h"
#include "runtime/ui/dialogs.h"
#include "runtime/ui/window.h"
#include "subscriptions/receiptform.h"
#include "subscriptions/register.h"

namespace qv {

namespace {

constexpr const char* kHelp = "Subscription transaction";
constexpr int kRed = 255;

struct SubsLocals {
  base::Dec<7, 2> SUBSCRIPTIONFEE, PAIDPRIOR, BALANCE;
  ui::Binding amount;  // REC:Amount
  ReceivedFrom from;
};

ReceiptControls controls(SubsRC& REC) {
  return {"?REC:ReceiptNumber", "?REC:MemberNumber", "?REC:MemberName", "?REC:DatePaid", "?REC:CashCheque",
          REC.ReceiptNumber,    REC.MemberNumber,    REC.MemberName,    REC.DatePaid,    REC.CashCheque};
}

ui::Window subsFormWindow(const ReceiptControls& c, Members2& MBR, MTypes& TYP, SubsLocals& loc) {
  // Modal like the subscription window that calls it, so it shows above that.
  ui::Window w("Update_SubscriptionReceipts", "Subscription receipt transaction...", ui::WindowKind::Modal);
  w.role(ui::WindowRole::Form);
  // Tab walks the amount, OK and Cancel, the payment method, then the date
  // and the buttons beside and under it; the amount has the first focus.
  declareReceiptTop(w, c, MBR, "Member Type:", loc.from);
  w.prompt("?Received", "$ Received:").at(8, 109, 60, 10);
  w.entry("?REC:Amount", loc.amount, kAmountPicture)
      .fieldName("Amount")
      .tip("Transaction Amount")
      .at(70, 108, 50, 11);
  declareReceiptOkCancel(w);
  declareReceiptMethods(w, c, 50);
  w.prompt("?DefaultSubscription", "Default Subscription:").at(184, 24, 72, 10);
  w.string("?TYP:SUBSCRIPTIONFEE", TYP.SUBSCRIPTIONFEE, "@n10.2-").at(256, 24, 44, 10);
  w.prompt("?Credit", "Credit").at(124, 123, 30, 10).colours({.text = kRed});
  w.prompt("?Override", "Override").at(256, 35, 44, 10).colours({.text = kRed});
  w.prompt("?Subscription", "Subscription:").at(8, 84, 60, 10);
  w.string("?LOC:SUBSCRIPTIONFEE", loc.SUBSCRIPTIONFEE, "@n10.2-").at(70, 84, 50, 10);
  w.prompt("?Paidprior", "Paid prior:").at(8, 96, 60, 10);
  w.string("?GLO:TOTALSUBSPAID", loc.PAIDPRIOR, "@n10.2-").at(70, 96, 50, 10);
  w.prompt("?Balance", "Balance:").at(8, 123, 60, 10);
  w.string("?LOC:BALANCE", loc.BALANCE, "@n10.2-").at(70, 123, 50, 10);
  declareReceiptDate(w, c, 8, 139);
  w.prompt("?Areallthedetailscorrect?", "Are all the details correct ?").at(8, 158, 120, 10);
  declareReceiptTail(w, loc.from, kHelp);
  return w;
}

// The member made active, and nothing else of the member changed: the
// record is read again as stored now (so another station's edit stays)
// and written watched. Asks nothing: it may run inside the receipt's
// transaction.
int makeMemberActive(db::File<Members2>& MBR) {
  const db::Position at = db::position(MBR);
  db::watch(MBR);
  int rc = at.empty() ? int(db::RecordNotFound) : db::reget(MBR, at);
  if (rc == db::NoError) {
    MBR.Active = 1;
    rc = db::put(MBR);
  }
  return rc;
}

}  // namespace

void Update_SubscriptionReceipts(fiber::Thread& t) {
  auto& REC = use<SubsRC>(t);
  auto& MBR = use<Members2>(t);
  auto& TYP = use<MTypes>(t);
  ReceiptFormOutcome outcome(t);
  RecordForm<SubsRC> form(t);
  form.askBeforeCancel = true;  // unsaved changes are asked about (warning 23)
  if (isCancelledReceipt(REC.DESCRIPTION)) {
    refuseCancelledReceipt();
    return;
  }
  FileUses uses(TYP, MBR, REC);
  SubsLocals loc;
  const base::Decimal override = MBR.SubOverride.value(), typeFee = TYP.SUBSCRIPTIONFEE.value();
  loc.SUBSCRIPTIONFEE = subscriptionFee(override, typeFee);
  if (noFeeToTake(override, typeFee)) {
    ui::message("No default fee for " + TYP.MemberType.str() +
                    " or override fee for this member. ||Either add a default fee under 'Maintenance' for this type "
                    "|or an override fee for the member in Update Members.||If necessary the members Status can be "
                    "changed using|the 'Status Override' in Update Members.",
                "Can not process a receipt..", ui::Icon::Information);
    return;
  }
  const bool inserting = form.request() == InsertRecord;
  const base::Decimal paidSoFar = GLO.TOTALSUBSPAID.value();
  const base::Decimal primed = primedAmount(override, paidSoFar, typeFee);
  loc.PAIDPRIOR = paidBefore(paidSoFar, !inserting, REC.Amount.value());

  loc.amount = REC.Amount;
  const ReceiptControls c = controls(REC);
  ui::Window w = subsFormWindow(c, MBR, TYP, loc);
  form.insertCaption = "Subscription Receipt Transaction";
  form.changeCaption = "Change Transaction";
  form.dittoKey = ui::Key::CtrlGrave;
  form.ditto("?REC:ReceiptNumber", &SubsRC::ReceiptNumber);
  form.ditto("?REC:Amount", &SubsRC::Amount);
  form.ditto("?REC:CashCheque", &SubsRC::CashCheque);
  form.ditto("?REC:DatePaid", &SubsRC::DatePaid);
  form.ditto("?REC:MemberName", &SubsRC::MemberName);
  form.ditto("?REC:MemberNumber", &SubsRC::MemberNumber);
  form.duplicateKey = [](std::string_view key) {
    return std::string(key.find("Trans") != std::string_view::npos ? "REC:Foreign:TransSUBKey"
                                                                   : "REC:ReceiptNumberKey");
  };
  form.prime = [&] {
    REC.DatePaid = base::Clock::today();
    REC.TimePaid = base::Clock::now();
    REC.CashCheque = "Cheque";
    REC.SPAREBYTE1 = 0;
    REC.MemberNumber = MBR.MemberNumber;
    REC.MemberType = MBR.MemberType;
    REC.DESCRIPTION = "Subscription";
    REC.Amount = 0;  // the primed amount shows in the window only
  };
  form.number = [&] {
    takeReceiptTime(REC, SubsRC::Foreign_TransSUBKey, &SubsRC::TimePaid);
    std::int32_t number = 0;
    if (!nextReceiptNumber(REC, SubsRC::ReceiptNumberKey, &SubsRC::ReceiptNumber, "SubsRC", number)) return false;
    REC.ReceiptNumber = number;
    return true;
  };

  auto showBalance = [&] {
    Balance b = subscriptionBalance(loc.SUBSCRIPTIONFEE, loc.PAIDPRIOR, REC.Amount.value());
    loc.BALANCE = b.amount;
    w["?Credit"].hide(!b.credit);
    w.display();
  };
  auto amountOk = [&] {
    if (!amountAccepted(w, "?REC:Amount", REC.Amount.value())) return false;
    showBalance();
    return true;
  };
  // The checks when OK receives the focus, in order; each that fails says
  // so and moves the focus, which drops the press.
  auto checks = [&] {
    bool ok = true;
    if (REC.MemberNumber == 0) {
      ui::message("A receipt transaction must have a Member Number.", "Can not proceed...", ui::Icon::Exclamation);
      w.select("?Cancel");
      ok = false;
    }
    if (!receiptMemberMatches(MBR)) {
      form.cancel();
      return false;
    }
    if (!amountOk()) ok = false;
    if (REC.DatePaid > base::Clock::today() && !futureDateConfirmed()) {
      w.select("?REC:DatePaid");
      ok = false;
    }
    if (REC.DatePaid == 0) {
      ui::message("A receipt transaction must have a date.", "Incomplete...", ui::Icon::Exclamation);
      w.select("?REC:DatePaid");
      ok = false;
    }
    return ok;
  };
  bool makeActive = false;
  form.opened = [&] {
    if (inserting) {
      REC.Amount = primed;
      form.keepOpeningCopy();
    }
    // The name and address as the member's record has them now, also for
    // a change.
    loc.from.fill(MBR, REC.MemberName, REC.ADDRESSNAME, REC.ADD1, REC.ADD2, REC.CITYTOWN);
    w["?Override"].hide(override.isZero());
    w["?Credit"].hide();
    if (inserting) showBalance();
    w.display();
    StartStatusClock(w);
  };
  SaveChecks saveChecks(form, checks, [&] {
    makeActive = false;
    switch (statusStepOnOk(loc.BALANCE, MBR.Active == 1)) {
      case StatusStep::MakeActive:
        makeActive = true;
        break;
      case StatusStep::AskPartPayment:
        makeActive = ui::message(partPaymentQuestion(loc.BALANCE), "Part payment?", ui::Icon::Question,
                                 "&Inactive|&Active") == 2;
        break;
      case StatusStep::LeaveAlone:
        break;
    }
    return true;
  });
  form.event = [&](const ui::Event& e) {
    saveChecks.seen(e);
    if (e.accepted("?REC:Amount")) {
      amountOk();
      return true;
    }
    return takeReceiptFormEvent(w, e, c, REC.DatePaid);
  };
  // The status goes with the receipt; a change that found nothing to write
  // writes it alone.
  bool statusWritten = false;
  form.beforeSave = [&] {
    statusWritten = false;
    if (makeActive)
      saveAlong(t) = {{&MBR}, [&](std::string& failed) {
                        if (makeMemberActive(MBR) != db::NoError) {
                          failed = MBR.layout().label;
                          return false;
                        }
                        return statusWritten = true;
                      }};
    return true;
  };
  form.saved = [&] {
    if (makeActive && !statusWritten && makeMemberActive(MBR) != db::NoError)
      ui::message("Error with " + db::lastError().file, "", ui::Icon::Stop);
  };
  form.run(w);
}

}  // namespace qv
