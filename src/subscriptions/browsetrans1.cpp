// BrowseTrans1, "Transactions for member. (Subscription receipts)": the
// subscription receipts of the member highlighted in the member browse,
// with their total. The window serves one transaction: once the receipt
// form returns, whatever it answered, the window closes and the member
// browse shows the new balance. Cancelling and printing keep it open.
#include <string>

#include "common/authorised.h"
#include "common/browse.h"
#include "common/codes.h"
#include "common/fileuses.h"
#include "common/globals.h"
#include "common/statusclock.h"
#include "common/warnings.h"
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
#include "subscriptions/register.h"
#include "subscriptions/transwindow.h"

namespace qv {

namespace {

constexpr int kRed = 255;
constexpr const char* kForm = "Update_SubscriptionReceipts";
constexpr const char* kCancelForm = "Update_CancelSubscriptionRC";
constexpr const char* kPrint = "Rpt_MembersSubReceipts";
constexpr const char* kStatement = "Rpt_TaxStatement";
constexpr const char* kHelp = "Subscription transaction";
constexpr const char* kAdd = "?AddReceiptTransaction";

struct Trans1Locals {
  std::string CLIPNAME;
  base::Dec<11, 2> MEMBERPAYMENTS;
};

ui::Window trans1Window(Members2& MBR, Trans1Locals& loc) {
  ui::Window w("BrowseTrans1", "Transactions for member. (Subscription receipts)", ui::WindowKind::Modal);
  w.role(ui::WindowRole::Browse);
  w.resizable(true);
  w.string("?CLIPNAME", loc.CLIPNAME, "@s40").font("", 10, ui::Bold).at(8, 6, 200, 12);
  w.prompt("?MemberNo", "Member No.").at(300, 7, 44, 10);
  w.string("?MBR:MemberNumber", MBR.MemberNumber, "@n04").font("", 0, ui::Bold).at(346, 7, 30, 10);
  w.sheet("?CurrentTab").at(4, 20, 392, 166);
  w.tab("?CurrentTab", "?Details", "Details ...");
  w.tab("?CurrentTab", "?Date", "Date ").hide();
  w.tab("?CurrentTab", "?Method", "Method").hide();
  w.list("?Browse:1",
         "44L(2)|M~Date~@d6b@30L(2)|M~Time~@t1@24R(2)|M~RC~@n04@24R(2)|M~Mem~@n04@64L(2)|M~Type~@s15@"
         "100L(2)|M~Description~@s25@38L(2)|M~Method~@s8@50R(2)|M*~Amount~@n12.2-@")
      .parent("?Details")
      .at(10, 36, 380, 126);
  w.prompt("?Totalformember", "Total for member:").parent("?Details").at(240, 168, 70, 10);
  w.string("?MEMBERPAYMENTS", loc.MEMBERPAYMENTS, "@n14.2-").parent("?Details").at(314, 168, 70, 10);
  w.button(kAdd, "&Add Receipt Transaction").tip("Add a Transaction").at(4, 192, 100, 14);
  w.button("?Change", "Change").hide().at(4, 192, 40, 14);
  w.button("?CancelReceipt", "Cancel &Receipt").tip("Cancel Selected Transaction").at(108, 192, 64, 14);
  w.button("?Delete", "Delete").hide().at(48, 192, 40, 14);
  w.button("?Select", "Select").hide().at(92, 192, 40, 14);
  w.button("?PrintReceipts", "&Print Receipts").tip("Print transation list for this member").at(176, 192, 60, 14);
  w.button("?PrintStatement", "Print &Statement").at(240, 192, 62, 14);
  w.button("?Calculator", "").icon("calculator.ico").tip("Calculator").at(306, 192, 40, 14);
  w.button("?Help", "").icon("help.ico").tip("Help").at(350, 192, 16, 14);
  w.button("?Close", "Cl&ose").at(370, 192, 26, 14);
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
    loc.CLIPNAME = std::string(base::clip(MBR.LastName.str())) + ", " + MBR.FirstName.str();
    std::int32_t memberId = MBR.MemberID;  // the member of the last reset
    const BrowseOrder order{.key = &SubsRC::Foreign_TransSUBKey,
                            .rangeEquals = {expr::Ref::of(&memberId)},
                            .locator = false};
    browse.formProcedure = kForm;
    browse.insertButton = kAdd;
    browse.fileLabel = "SubsRC";
    browse.popupItems = {{"&Add Receipt Transaction", BrowseAction::Insert},
                         {"Change", BrowseAction::Change},
                         {"Delete", BrowseAction::Delete},
                         {"-", BrowseAction::Select},
                         {"Select", BrowseAction::Select}};
    browse.row = [&](ui::Row& r) {
      ui::Colours amount;
      if (REC.Amount.value().isZero()) amount.text = amount.selectedText = kRed;
      r.cell(std::int64_t(REC.DatePaid))
          .cell(std::int64_t(REC.TimePaid))
          .cell(std::int64_t(REC.ReceiptNumber))
          .cell(std::int64_t(REC.MemberNumber))
          .cell(REC.MemberType.str())
          .cell(REC.DESCRIPTION.str())
          .cell(REC.CashCheque.str())
          .cell(REC.Amount.value(), amount);
    };
    auto showTotal = [&] {
      base::Decimal sum;
      if (browse.total("Amount", sum) != 0) {
        ShowFileWarning(35, "SubsRC");
        w.close();
        return;
      }
      loc.MEMBERPAYMENTS = sum;
      w.display("?MEMBERPAYMENTS");
    };
    // The list from the member's first receipt, for the member the thread
    // holds now.
    auto reset = [&] {
      memberId = MBR.MemberID;
      browse.setOrder(order);
      if (w.isOpen()) showTotal();
    };
    // Types must exist before a receipt can be taken: looked at on every
    // event of the add button.
    auto typesExist = [&] {
      if (db::records(TYP) > 0) return true;
      ui::message("No Member Types on file.| |Insert using Maintenance", "No records...", ui::Icon::Exclamation);
      w.close();
      return false;
    };
    browse.allowed = [&](BrowseAction a) {
      switch (a) {
        case BrowseAction::Insert: return typesExist() && !RefusedAtLevel(kReceiptLevel);
        case BrowseAction::Change: return !RefusedAtLevel(kReceiptLevel);
        case BrowseAction::Delete:
          refuseReceiptDelete("Processed receipts can not be deleted.|Receipts may only be cancelled or the details "
                              "changed.");
          w.close();
          return false;
        default: return true;
      }
    };
    browse.beforeForm = [&](BrowseAction a) {
      if (a == BrowseAction::Insert) REC.MemberID = memberId;
    };
    browse.afterForm = [&](BrowseAction, int formResponse) {
      response = formResponse;
      if (GLO.ReceiptSaved == 1 && GLO.AutoPrintReceipt == 1 && fiber::available(kPrint)) fiber::call(kPrint, t);
      w.close();
    };
    browse.setOrder(order);
    w.title("Transactions for member. (Subscription receipts)");
    if (!w.open()) return;
    w["?PrintStatement"].hide(GLO.GST.value().isZero());
    w["?PrintStatement"].enable(fiber::available(kStatement));
    w["?Select"].hide();
    browse.start();
    w["?Select"].hide();
    StartStatusClock(w);
    showTotal();
    // A member with no receipt yet: straight to adding one, once.
    if (w.isOpen() && browse.empty() && t.CallResponse == NoResponse) browse.act(BrowseAction::Insert);
    if (w.isOpen()) w.select(kAdd);
    while (auto e = w.accept()) {
      if (e.kind == ui::EventKind::Timer) ShowStatusClock(w);
      if (e.control == kAdd && e.kind == ui::EventKind::Selected && !typesExist()) continue;
      if (MBR.MemberID != memberId && !e.closing()) reset();
      if (browse.take(e)) continue;
      if (e.kind == ui::EventKind::GainFocus || e.kind == ui::EventKind::Sized || e.kind == ui::EventKind::TabChanging)
        browse.refresh();
      if (e.kind != ui::EventKind::Accepted) continue;
      if (e.control == "?CancelReceipt") {
        if (browse.empty() || RefusedAtLevel(kReceiptLevel)) continue;
        // The receipt as stored now, watched: the cancellation's write sees
        // another station's change.
        db::watch(REC);
        if (db::reget(REC, browse.selectedPosition()) != 0) {
          reset();
          continue;
        }
        t.CallRequest = ChangeRecord;
        fiber::call(kCancelForm, t);
        t.CallRequest = NoRequest;
        t.CallResponse = NoResponse;
        reset();
        // What the member browse handed over counted the receipt as it was:
        // a receipt taken next in this window starts from the payments now.
        GLO.TOTALSUBSPAID = loc.MEMBERPAYMENTS.value();
      } else if (e.control == "?PrintReceipts") {
        if (fiber::available(kPrint)) fiber::call(kPrint, t);
        browse.refresh();
      } else if (e.control == "?PrintStatement") {
        if (!fiber::available(kStatement)) continue;
        fiber::call(kStatement, t);
        browse.refresh();
        std::string_view address = base::clip(MBR.EmailAddress.str());
        base::setClipboardText(address.empty() ? std::string_view("Member has no email address!") : address);
      } else if (e.control == "?Calculator") {
        StartCalculator();
      } else if (e.control == "?Help") {
        ui::help(kHelp);
      } else if (e.control == "?Close") {
        GLO.TYPEFEE = 0;
        w.close();
      }
    }
  }
  t.CallResponse = response;
}

}  // namespace qv
