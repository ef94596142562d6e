// The twin cancellation forms Update_CancelSubscriptionRC and
// Update_CancelSundryRC: a wrong receipt is never deleted; it stays under
// its number, date and member as "Cancelled", "n/a", 0, so that it counts
// nothing. The subscription twin then asks, through Update_MemberStatus,
// whether the member's status goes with it; only once the cancellation was
// written, so a receipt that could not be cancelled leaves the status as
// it was.
#include <string>

#include "common/codes.h"
#include "common/fileuses.h"
#include "common/formrows.h"
#include "common/globals.h"
#include "common/recordform.h"
#include "data/members.h"
#include "data/receipts.h"
#include "data/use.h"
#include "runtime/fiber/scheduler.h"
#include "runtime/fiber/thread.h"
#include "runtime/ui/dialogs.h"
#include "runtime/ui/window.h"
#include "subscriptions/receiptform.h"
#include "subscriptions/register.h"

namespace qv {

namespace {

constexpr const char* kStatusForm = "Update_MemberStatus";

// What tells the twins apart: the receipt's fields and the texts.
template <class R>
struct CancelTwin {
  const char* procedure;
  std::int32_t R::*number;
  base::Date R::*date;
  std::int32_t R::*member;
  base::FixedText<40> R::*name;
  base::FixedText<25> R::*description;
  base::FixedText<8> R::*method;
  base::Dec<11, 2> R::*amount;
  const char *datePrompt, *text, *help;
  bool statusQuestion;
  // Modal above the modal subscription window; a child beside the sundry one.
  ui::WindowKind kind;
  // The window's ids of number, date, member, name, description, method, amount.
  const char* ids[7];
};

const CancelTwin<SubsRC> kSubscription{"Update_CancelSubscriptionRC",
                                       &SubsRC::ReceiptNumber,
                                       &SubsRC::DatePaid,
                                       &SubsRC::MemberNumber,
                                       &SubsRC::MemberName,
                                       &SubsRC::DESCRIPTION,
                                       &SubsRC::CashCheque,
                                       &SubsRC::Amount,
                                       "Date Paid:",
                                       "Receipt can Cancelled but will be retained with a zero balance.",
                                       "Cancel a subscription receipt",
                                       true,
                                       ui::WindowKind::Modal,
                                       {"?REC:ReceiptNumber", "?REC:DatePaid", "?REC:MemberNumber", "?REC:MemberName",
                                        "?REC:DESCRIPTION", "?REC:CashCheque", "?REC:Amount"}};
const CancelTwin<SundryRC> kSundry{"Update_CancelSundryRC",
                                   &SundryRC::RCnumber,
                                   &SundryRC::DateProcessed,
                                   &SundryRC::MemNumber,
                                   &SundryRC::MemName,
                                   &SundryRC::Description2,
                                   &SundryRC::CashOrCheque,
                                   &SundryRC::AMOUNT2,
                                   "Date Processed:",
                                   "Receipt can be Cancelled but will be retained with a zero balance.",
                                   "Cancel a sundry receipt",
                                   false,
                                   ui::WindowKind::MdiChild,
                                   {"?REC2:RCnumber", "?REC2:DateProcessed", "?REC2:MemNumber", "?REC2:MemName",
                                    "?REC2:Description2", "?REC2:CashOrCheque", "?REC2:AMOUNT2"}};

template <class R>
ui::Window cancelWindow(R& rec, const CancelTwin<R>& twin) {
  ui::Window w(twin.procedure, "Cancel Receipt?", twin.kind);
  w.helpTopic(twin.help);
  w.role(ui::WindowRole::Form);
  w.prompt("?ReceiptText", twin.text).at(8, 6, 230, 10);
  const struct {
    const char* prompt;
    std::string id;
    ui::Binding value;
    const char* picture;
    int width;
  } rows[] = {{"Receipt Number:", twin.ids[0], rec.*twin.number, "@n04", 30},
              {twin.datePrompt, twin.ids[1], rec.*twin.date, "@d6b", 56},
              {"Member Number:", twin.ids[2], rec.*twin.member, "@n04", 30},
              {"Member Name:", twin.ids[3], rec.*twin.name, "@s40", 150},
              {"Description:", twin.ids[4], rec.*twin.description, "@s25", 110},
              {"Method:", twin.ids[5], rec.*twin.method, "@s8", 40},
              {"Amount: ", twin.ids[6], rec.*twin.amount, "@n10.2-", 50}};
  int y = 22;
  for (const auto& r : rows) {
    w.prompt(r.id + ":Prompt", r.prompt).at(8, y + 1, 70, 10);
    w.entry(r.id, r.value, r.picture).readOnly(true).at(80, y, r.width, 11);
    y += 13;
  }
  y += 6;
  w.button("?Noabort", "&No abort").tip("Abort").at(8, y, 50, 14);
  w.button("?Yescancel", "&Yes cancel").tip("Receipt will be Cancelled").makeDefault().at(62, y, 50, 14);
  helpButton(w, 214, y);
  return w;
}

template <class R>
void cancelReceipt(fiber::Thread& t, const CancelTwin<R>& twin) {
  auto& rec = use<R>(t);
  auto& MBR = use<Members2>(t);
  RecordForm<R> form(t);
  form.askBeforeCancel = true;  // unsaved changes are asked about (warning 23)
  if (isCancelledReceipt((rec.*twin.description).str())) {
    ui::message(" This receipt has already been cancelled.", "Invalid selection...", ui::Icon::Exclamation);
    return;
  }
  FileUses uses(MBR, rec);
  ui::Window w = cancelWindow<R>(rec, twin);
  form.okButton = "?Yescancel";
  form.cancelButton = "?Noabort";
  form.dittoKey = ui::Key::CtrlGrave;
  for (std::string_view c : twin.ids) form.ditto(std::string(c), c.substr(c.find(':') + 1));
  form.event = [&](const ui::Event& e) {
    if (twin.statusQuestion && e.control == "?Yescancel") GLO.ProposedActive = 0;
    return false;
  };
  form.okPressed = [&] {
    rec.*twin.description = "Cancelled";
    rec.*twin.method = "n/a";
    rec.*twin.amount = 0;
    w.display();
    return true;
  };
  form.saved = [&] {
    if (!twin.statusQuestion || !fiber::available(kStatusForm)) return;
    // The status form works on the member; the receipt stays in its buffer.
    t.CallRequest = ChangeRecord;
    fiber::call(kStatusForm, t);
    t.CallRequest = NoRequest;
  };
  form.run(w);
}

}  // namespace

void Update_CancelSubscriptionRC(fiber::Thread& t) { cancelReceipt(t, kSubscription); }
void Update_CancelSundryRC(fiber::Thread& t) { cancelReceipt(t, kSundry); }

}  // namespace qv
