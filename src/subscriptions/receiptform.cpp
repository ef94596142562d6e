#include "subscriptions/receiptform.h"

#include "common/codes.h"
#include "common/globals.h"
#include "data/members.h"
#include "runtime/base/launch.h"
#include "runtime/base/text.h"
#include "runtime/fiber/thread.h"
#include "runtime/ui/dialogs.h"
#include "runtime/ui/window.h"

namespace qv {

ReceiptFormOutcome::~ReceiptFormOutcome() {
  GLO.ReceiptSaved = t_.CallResponse == RequestCompleted ? 1 : 0;
  GLO.TOTALSUBSPAID = 0;
}

bool receiptMemberMatches(const Members2& MBR) {
  if (MBR.MemberNumber == GLO.SelMemberNumber && MBR.MemberID == GLO.SelMemberID) return true;
  base::beep();
  ui::message(
      "Receipt member details DO NOT match that of selected member!||Please note what you were doing and report "
      "this error to Ketterby.||This transaction will be aborted!",
      "Program has trapped an ERROR", ui::Icon::Stop);
  return false;
}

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

bool futureDateConfirmed() {
  return ui::message("Date entered is a future date.||           Is this correct?", "Query...", ui::Icon::Question,
                     "&Yes|&No", 2) == 1;
}

void declareMethods(ui::Window& w, const std::string& id, const ui::Binding& method, int x, int y) {
  static const struct {
    const char *id, *text, *value;
  } kMethods[] = {{"?Cash", " C&ash", "Cash"},
                  {"?Cheque", " Chequ&e", "Cheque"},
                  {"?eftpos", " e&ftpos", "eftpos"},
                  {"?CreditCard", " Credi&t Card", "Cr/Card"},
                  {"?DirectPayment", " D&irect Payment", "DP"},
                  {"?Other", " Othe&r", "Other"}};
  w.option(id, method, "Payment method").at(x, y, 84, 76);
  int row = y + 10;
  for (const auto& m : kMethods) {
    w.radio(id, m.id, m.text, m.value).at(x + 6, row, 74, 10);
    row += 10;
  }
}

std::string autoPrintNote() { return GLO.AutoPrintReceipt == 1 ? "Auto print is On" : "Auto print is Off"; }

void ReceivedFrom::fill(const Members2& m) {
  ShownAddress a = receivedFromLines(m);
  ADDRESS1 = a.line1;
  ADDRESS2 = a.line2;
  ADDRESS3 = a.line3;
  ADVISEPRINTONOFF = autoPrintNote();
}

}  // namespace qv
