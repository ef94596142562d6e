/*
 * Supplies what the receipt forms share, from refusing bad input to declaring common controls and
 * handling their events. A ReceiptControls gives each form's own control ids and fields, so the
 * same declare functions and takeReceiptFormEvent serve any form that fills one in. ReceivedFrom
 * takes its texts from receiptrules, which also sets the limits for the amount checks. State
 * reaches the caller through GLO, written as ReceiptFormOutcome is destroyed. SaveChecks hooks
 * into the form's OK button and remembers whether the checks have already passed.
 */
#include "subscriptions/receiptform.h"

#include "common/calculator.h"
#include "common/codes.h"
#include "common/formrows.h"
#include "common/globals.h"
#include "common/statusclock.h"
#include "data/members.h"
#include "runtime/base/launch.h"
#include "runtime/base/text.h"
#include "runtime/fiber/thread.h"
#include "runtime/ui/dialogs.h"
#include "runtime/ui/window.h"

namespace qv {

// Any response other than RequestCompleted counts as not saved. t_ is a reference, so the thread
// has to outlive this object.
ReceiptFormOutcome::~ReceiptFormOutcome() {
  GLO.ReceiptSaved = t_.CallResponse == RequestCompleted ? 1 : 0;
  GLO.TOTALSUBSPAID = 0;
}

// Number and ID must both agree. The function only reports, so the caller has to abandon the
// transaction on false.
bool receiptMemberMatches(const Members2& MBR) {
  if (MBR.MemberNumber == GLO.SelMemberNumber && MBR.MemberID == GLO.SelMemberID) return true;
  base::beep();
  ui::message(
      "Receipt member details DO NOT match that of selected member!||Please note what you were doing and report "
      "this error to Ketterby.||This transaction will be aborted!",
      "Program has trapped an ERROR", ui::Icon::Stop);
  return false;
}

// The comparison is exact, case included: "cancelled" or "Cancelled twice" does not count as
// cancelled.
bool isCancelledReceipt(std::string_view description) { return base::clip(description) == "Cancelled"; }

void refuseCancelledReceipt() {
  ui::message(" This receipt has been cancelled,| cancelled receipts can not be edited.", "Access denied...",
              ui::Icon::Exclamation);
}

void refuseAmount() {
  base::beep();
  ui::message("Receipt amount is zero or negative!||Either correct or select Cancel to abort.", "Invalid receipt...",
              ui::Icon::Exclamation);
}

// Takes 0.01 up to and including largestAmount(); 0.00 and 1,000,000.00 are both refused, each
// with its own message.
bool amountTaken(const base::Decimal& amount) {
  if (amountRefused(amount)) {
    refuseAmount();
    return false;
  }
  if (!amountTooLarge(amount)) return true;
  base::beep();
  // The limit follows kAmountPicture through largestAmount(), but the picture here is written out
  // separately and must stay wide enough to show it.
  ui::message("Receipt amount is too large!||The largest amount a receipt takes is " +
                  ui::format(ui::Value(largestAmount()), "@n10.2") + ".||Either correct or select Cancel to abort.",
              "Invalid receipt...", ui::Icon::Exclamation);
  return false;
}

bool amountAccepted(ui::Window& w, const std::string& field, const base::Decimal& amount) {
  if (amountTaken(amount)) return true;
  if (ui::Control* c = w.find(field)) c->retype();
  w.select(field);
  return false;
}

// Only the first button, Yes, gives true; any other answer leaves the date unconfirmed.
bool futureDateConfirmed() {
  return ui::message("Date entered is a future date.||           Is this correct?", "Query...", ui::Icon::Question,
                     "&Yes|&No", 2) == 1;
}

namespace {

std::string autoPrintNote() { return GLO.AutoPrintReceipt == 1 ? "Auto print is On" : "Auto print is Off"; }

}  // namespace

void declareReceiptTop(ui::Window& w, const ReceiptControls& c, Members2& MBR, std::string_view typeCaption,
                       ReceivedFrom& from) {
  w.prompt("?ReceiptNo", "Receipt No.").at(8, 8, 44, 10);
  w.string(c.number, c.numberField, "@n04").at(54, 8, 30, 10);
  w.prompt("?MemberNo", "Member No.").at(92, 8, 42, 10);
  w.string(c.member, c.memberField, "@n04").at(136, 8, 30, 10);
  w.prompt("?MemberType", typeCaption).at(184, 8, 48, 10);
  w.string("?MBR:MemberType", MBR.MemberType, "@s15").at(234, 8, 66, 10);
  w.prompt("?Receivedfrom", "Received from ...").at(8, 24, 80, 10);
  w.string(c.name, c.nameField, "@s40").at(14, 35, 160, 10);
  w.string("?ADDRESS1", from.ADDRESS1, "@s35").at(14, 45, 160, 10);
  w.string("?ADDRESS2", from.ADDRESS2, "@s35").at(14, 55, 160, 10);
  w.string("?ADDRESS3", from.ADDRESS3, "@s40").at(14, 65, 160, 10);
}

void declareReceiptDate(ui::Window& w, const ReceiptControls& c, int x, int y) {
  w.prompt("?Date", "&Date:").at(x, y + 1, 30, 10);
  w.entry(c.date, c.dateField, "@d6b").at(x + 32, y, 56, 11);
  // takeReceiptFormEvent opens the calendar on this id, so the two must change together.
  w.button("?...", "...").tip("Calendar").at(x + 90, y, 14, 11);
}

// The payment method: the option bound to the receipt's method, with its
// six radios.
void declareReceiptMethods(ui::Window& w, const ReceiptControls& c, int y) {
  // The value is what the receipt stores, not the caption: Direct Payment is kept as "DP".
  // Changing a value would leave receipts already stored with the old one matching no radio.
  static const struct {
    const char *id, *text, *value;
  } kMethods[] = {{"?Cash", " C&ash", "Cash"},
                  {"?Cheque", " Chequ&e", "Cheque"},
                  {"?eftpos", " e&ftpos", "eftpos"},
                  {"?CreditCard", " Credi&t Card", "Cr/Card"},
                  {"?DirectPayment", " D&irect Payment", "DP"},
                  {"?Other", " Othe&r", "Other"}};
  const int x = 184;
  w.option(c.method, c.methodField, "Payment method").at(x, y, 84, 76);
  // Rows run from y + 10 to y + 60 and end at y + 70, inside the 76-high box. A seventh would end
  // at y + 80, past the box and over the stored text at y + 78.
  int row = y + 10;
  for (const auto& m : kMethods) {
    w.radio(c.method, m.id, m.text, m.value).at(x + 6, row, 74, 10);
    row += 10;
  }
  w.string(std::string(c.method) + ":Stored", c.methodField, "@s8").at(x + 6, y + 78, 60, 10);
}

void declareReceiptOkCancel(ui::Window& w) {
  w.button("?OK", "&OK").tip("Save").makeDefault().at(130, 155, 44, 14);
  w.button("?Cancel", "&Cancel").tip("Abort (Cancel Transaction)").at(178, 155, 44, 14);
}

void declareReceiptTail(ui::Window& w, ReceivedFrom& from, std::string_view help) {
  w.helpTopic(help);
  w.string("?LOC:ADVISEPRINTONOFF", from.ADVISEPRINTONOFF, "@s20").at(184, 140, 100, 10);
  w.button("?Calculator", "").icon("calculator.ico").tip("Calculator").at(232, 155, 44, 14);
  helpButton(w, 280, 155);
  DeclareStatusClock(w);
}

bool takeReceiptFormEvent(ui::Window& w, const ui::Event& e, const ReceiptControls& c, base::Date& date) {
  // The clock and the stored method text are refreshed without using the event up, so the form can
  // still act on it; only the calendar and the calculator return true.
  if (e.kind == ui::EventKind::Timer) ShowStatusClock(w);
  if (e.accepted(c.method)) w.display(std::string(c.method) + ":Stored");
  if (e.accepted("?...")) {
    // The dialog works on a copy, so the date changes only when the dialog returns true.
    int picked = date;
    if (ui::dateDialog(picked, "Select a Date")) date = picked;
    w.display(c.date);
  } else if (e.accepted("?Calculator")) {
    StartCalculator();
  } else {
    return false;
  }
  return true;
}

// Each call overwrites the receipt's own fields with the member's present details. Those fields
// and the shown lines differ: with no second address line, ADDRESS2 shows the town while add2
// stays blank, and only the shown town line carries the state.
void ReceivedFrom::fill(const Members2& m, base::FixedText<40>& name, base::FixedText<45>& addressName,
                        base::FixedText<35>& add1, base::FixedText<35>& add2, base::FixedText<35>& cityTown) {
  ReceiptAddress r = receiptAddress(m);
  name = r.memberName;
  addressName = r.addressName;
  add1 = r.add1;
  add2 = r.add2;
  cityTown = r.cityTown;
  ShownAddress a = receivedFromLines(m);
  ADDRESS1 = a.line1;
  ADDRESS2 = a.line2;
  ADDRESS3 = a.line3;
  ADVISEPRINTONOFF = autoPrintNote();
}

// Both hooks capture this, so the object must stay in place for as long as the form may call them.
SaveChecks::SaveChecks(RecordFormCore& form, std::function<bool()> checks, std::function<bool()> pressed)
    : checks_(std::move(checks)), pressed_(std::move(pressed)) {
  form.okSelected = [this] { passed_ = checks_(); };
  form.okPressed = [this] {
    // A pass earned when OK took the focus is used here, so the user is not asked the same
    // questions twice. A failed or missing pass runs the checks again.
    if (!passed_ && !checks_()) return false;
    // Cleared before pressed_ runs, so if that refuses, the next press cannot rely on the old
    // pass.
    passed_ = false;
    return !pressed_ || pressed_();
  };
}

void SaveChecks::seen(const ui::Event& e) {
  // OK's own acceptance is exempt, or the press itself would throw away the pass it is about to
  // use.
  if (e.kind == ui::EventKind::Accepted && e.control != "?OK") passed_ = false;
}

}  // namespace qv
