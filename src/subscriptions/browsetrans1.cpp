// BrowseTrans1, "Transactions for member. (Subscription receipts)": the
// subscription receipts of the member highlighted in the member browse,
// with their total. The window serves one transaction: once the receipt
// form returns, whatever it answered, the window closes and the member
// browse shows the new balance. Cancelling and printing keep it open.
#include <string>

#include "common/browse.h"
#include "common/codes.h"
#include "common/fileuses.h"
#include "common/formrows.h"
#include "common/globals.h"
#include "common/statusclock.h"
#include "data/memberlines.h"
#include "data/members.h"
#include "data/receipts.h"
#include "data/reference.h"
#include "data/use.h"
#include "runtime/base/launch.h"
#include "runtime/base/text.h"
#include "runtime/fiber/scheduler.h"
#include "runtime/fiber/thread.h"
#include "runtime/ui/window.h"
#include "subscriptions/register.h"
#include "subscriptions/transwindow.h"

namespace qv {

namespace {

constexpr const char* kPrint = "Rpt_MembersSubReceipts";
constexpr const char* kStatement = "Rpt_TaxStatement";

const ReceiptListTexts kTexts{"SubsRC",
                            "Amount",
                            "?MEMBERPAYMENTS",
                            "Update_CancelSubscriptionRC",
                            "Subscription transaction",
                            "No Member Types on file.| |Insert using Maintenance",
                            "Processed receipts can not be deleted.|Receipts may only be cancelled or the details "
                            "changed."};

struct Trans1Locals {
  std::string CLIPNAME;
  base::Decimal MEMBERPAYMENTS;
};

ui::Window trans1Window(Members2& MBR, Trans1Locals& loc) {
  ui::Window w("BrowseTrans1", "Transactions for member. (Subscription receipts)", ui::WindowKind::Modal);
  w.role(ui::WindowRole::Browse);
  w.resizable(true);
  w.string("?CLIPNAME", loc.CLIPNAME, "@s40").font("", 10, ui::Bold).at(8, 6, 200, 12);
  w.prompt("?MemberNo", "Member No.").at(300, 7, 44, 10);
  w.string("?MBR:MemberNumber", MBR.MemberNumber, kMemberNumberPicture).font("", 0, ui::Bold).at(346, 7, 30, 10);
  // One tab shows; the other two are declared hidden and never do.
  w.sheet("?CurrentTab").at(4, 20, 392, 166);
  w.tab("?CurrentTab", "?Details", "Details ...");
  w.tab("?CurrentTab", "?Date", "Date ").hide();
  w.tab("?CurrentTab", "?Method", "Method").hide();
  w.list("?Browse:1",
         "44L(2)|M~Date~@d17b@30L(2)|M~Time~@t1@24R(2)|M~RC~@n04@24R(2)|M~Mem~@n04@64L(2)|M~Type~@s15@"
         "100L(2)|M~Description~@s25@38L(2)|M~Method~@s8@50R(2)|M*~Amount~@n12.2-@")
      .parent("?Details")
      .at(10, 36, 380, 126);
  w.prompt("?Totalformember", "Total for member:").parent("?Details").at(240, 168, 70, 10);
  w.string("?MEMBERPAYMENTS", loc.MEMBERPAYMENTS, "@n14.2-").parent("?Details").at(314, 168, 70, 10);
  const int x = declareReceiptCommands(w, 4, 192);
  w.button("?PrintReceipts", "&Print Receipts").tip("Print transation list for this member").at(x, 192, 60, 14);
  w.button("?PrintStatement", "Print &Statement").at(x + 64, 192, 62, 14);
  w.button("?Calculator", "").icon("calculator.ico").tip("Calculator").at(x + 130, 192, 40, 14);
  w.button("?Close", "Cl&ose").at(x + 194, 192, 26, 14);
  helpButton(w, x + 174, 192);
  w.minSize(400, 222);
  DeclareStatusClock(w);
  return w;
}

}  // namespace

void BrowseTrans1(fiber::Thread& t) {
  auto& TYP = use<MTypes>(t);
  auto& MBR = use<Members2>(t);
  auto& REC = use<SubsRC>(t);
  FileUses uses(TYP, MBR, REC);
  int response = RequestCancelled;  // the last receipt form's answer, none: cancelled
  {
    Trans1Locals loc;
    ui::Window w = trans1Window(MBR, loc);
    Browse<SubsRC> browse(t, w, "?Browse:1", REC);
    if (!transactionMemberMatches(MBR)) return;
    loc.CLIPNAME = MBR.LastName.str() + ", " + MBR.FirstName.str();
    ReceiptList list(t, w, browse, REC, TYP, kTexts, loc.MEMBERPAYMENTS);
    list.memberId = MBR.MemberID;
    list.order = {
        .key = &SubsRC::Foreign_TransSUBKey, .rangeEquals = {expr::Ref::of(&list.memberId)}, .locator = false};
    browse.formProcedure = "Update_SubscriptionReceipts";
    browse.closeButton = "";  // Close clears the type fee before the window goes
    browse.row = [&](ui::Row& r) {
      receiptRow(r, REC.DatePaid, REC.TimePaid, REC.ReceiptNumber, REC.MemberNumber, &REC.MemberType.str(),
                 REC.DESCRIPTION.str(), REC.CashCheque.str(), REC.Amount.value());
    };
    browse.beforeForm = [&](BrowseAction a) {
      if (a == BrowseAction::Insert) REC.MemberID = list.memberId;
    };
    // The form returned: the receipt it saved prints, and the window's one
    // transaction is over.
    browse.afterForm = [&](BrowseAction, int formResponse) {
      response = formResponse;
      if (GLO.ReceiptSaved == 1 && GLO.AutoPrintReceipt == 1 && fiber::available(kPrint)) fiber::call(kPrint, t);
      w.close();
    };
    browse.setOrder(list.order);
    if (!w.open()) return;
    w["?PrintStatement"].hide(GLO.GST.value().isZero());
    w["?PrintStatement"].enable(fiber::available(kStatement));
    browse.start();
    w["?Select"].hide();
    StartStatusClock(w);
    list.showTotal();
    // A member with no receipt yet: straight to adding one, once.
    if (w.isOpen() && browse.empty() && t.CallResponse == NoResponse) browse.act(BrowseAction::Insert);
    if (w.isOpen()) w.select(kAddReceipt);
    while (auto e = w.accept()) {
      if (list.take(e, MBR.MemberID)) {
        // What the member browse handed over counted the receipt as it was:
        // a receipt taken next in this window starts from the payments now.
        if (e.accepted("?CancelReceipt") && list.cancelled()) GLO.TOTALSUBSPAID = loc.MEMBERPAYMENTS;
        continue;
      }
      if (e.kind == ui::EventKind::GainFocus || e.kind == ui::EventKind::Sized || e.kind == ui::EventKind::TabChanging)
        browse.refresh();
      if (e.accepted("?PrintReceipts")) {
        if (fiber::available(kPrint)) fiber::call(kPrint, t);
        browse.refresh();
      } else if (e.accepted("?PrintStatement") && fiber::available(kStatement)) {
        fiber::call(kStatement, t);
        browse.refresh();
        std::string_view address = MBR.EmailAddress.str();
        base::setClipboardText(address.empty() ? std::string_view("Member has no email address!") : address);
      } else if (e.accepted("?Close")) {
        GLO.TYPEFEE = 0;
        w.close();
      }
    }
  }
  t.CallResponse = response;
}

}  // namespace qv
