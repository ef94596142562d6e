// Win_SelectRptReceiptMethod: the payment method a by-method receipt
// listing prints. Whichever way it closes, the listing goes on with the
// method then chosen; "Cash" is chosen each time it opens.
#include "common/codes.h"
#include "common/globals.h"
#include "reports/receipts/receiptlistings.h"
#include "runtime/fiber/thread.h"
#include "runtime/ui/dialogs.h"
#include "runtime/ui/window.h"

namespace qv {

namespace {

using ui::Window;

constexpr const char* kTopic = "Win_SelectRptReceiptMethod";

Window methodWindow() {
  Window w(kTopic, "Receipts...", ui::WindowKind::Modal);
  w.icon("CLUBH1.ICO");
  w.helpTopic(kTopic);
  w.resizable(true);
  w.minSize(150, 146);
  w.prompt("?SelectPrompt", "Select the payment method").at(10, 6, 130, 10);
  w.option("?GLO:PaymentMethod", GLO.PaymentMethod).at(10, 18, 130, 80);
  // The codes the receipt forms store; the cancellation code is not offered.
  struct Choice {
    const char *id, *text, *code;
  };
  constexpr Choice kChoices[] = {{"?Cash", " Cash", "Cash"},
                                 {"?Cheque", " Cheque", "Cheque"},
                                 {"?eftpos", " eftpos", "eftpos"},
                                 {"?CreditCard", " Credit Card", "Cr/Card"},
                                 {"?DirectCredit", " Direct Credit", "DP"},
                                 {"?Other", " Other", "Other"}};
  int y = 24;
  for (const Choice& c : kChoices) {
    w.radio("?GLO:PaymentMethod", c.id, c.text, c.code).at(20, y, 110, 10);
    y += 12;
  }
  w["?Other"].tip("Processed as none of the above");
  w.button("?Continue", "    &Continue...").makeDefault().at(10, 104, 130, 14);
  w.button("?Cancel", "&Cancel").at(10, 124, 64, 14);
  w.button("?Help", "&Help").at(76, 124, 64, 14);
  return w;
}

}  // namespace

void Win_SelectRptReceiptMethod(fiber::Thread& t) {
  GLO.PaymentMethod = "Cash";
  Window w = methodWindow();
  if (w.open()) w.select("?GLO:PaymentMethod");
  while (auto e = w.accept()) {
    if (e.accepted("?Continue") || e.accepted("?Cancel")) w.close();
  }
  t.CallResponse = RequestCancelled;
}

}  // namespace qv
