// BrowseTrans2, "Transactions for member. (Sundry receipts)": the sundry
// receipts of the member highlighted in the member browse, with their
// total, from which receipts are added, changed, cancelled and printed.
// Unlike the subscription window it stays open after a receipt was taken.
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
constexpr const char* kForm = "Update_SundryReceipts";
constexpr const char* kCancelForm = "Update_CancelSundryRC";
constexpr const char* kPrint = "Rpt_MembersSundryReceipts";
constexpr const char* kHelp = "Sundry receipt transaction";
constexpr const char* kAdd = "?AddReceiptTransaction";

struct Trans2Locals {
  std::string CLIPNAME2;
  base::Dec<11, 2> TOTALFORMEMBER;
};

ui::Window trans2Window(Members2& MBR, Trans2Locals& loc) {
  ui::Window w("BrowseTrans2", "Transactions for member. (Sundry receipts)", ui::WindowKind::MdiChild);
  w.role(ui::WindowRole::Browse);
  w.resizable(true);
  w.string("?CLIPNAME2", loc.CLIPNAME2, "@s40").font("", 10, ui::Bold).at(8, 6, 200, 12);
  w.prompt("?MemberNo", "Member No.").at(268, 7, 44, 10);
  w.string("?MBR:MemberNumber", MBR.MemberNumber, "@n04").font("", 0, ui::Bold).at(314, 7, 30, 10);
  w.list("?Browse:1",
         "44L(2)|M~Date~@d6b@30L(2)|M~Time~@t1@24R(2)|M~RC~@n04@24R(2)|M~Mem~@n04@"
         "110L(2)|M~Description~@s25@40L(2)|M~Method~@s8@54D(12)|M*~Amount~R(2)@n12.2-@")
      .at(4, 22, 352, 140);
  w.prompt("?Totalformember", "Total for member:").at(200, 168, 70, 10);
  w.string("?TOTALFORMEMBER", loc.TOTALFORMEMBER, "@n14.2-").at(274, 168, 70, 10);
  w.button(kAdd, "&Add Receipt Transaction").tip("Add a Transaction").at(4, 184, 100, 14);
  w.button("?Change", "Change").hide().at(4, 184, 40, 14);
  w.button("?CancelReceipt", "Cancel &Receipt").tip("Cancel Selected Transaction").at(108, 184, 64, 14);
  w.button("?Delete", "Delete").hide().at(48, 184, 40, 14);
  w.button("?Select", "Select").hide().at(92, 184, 40, 14);
  w.button("?Print", "&Print").tip("Print Transaction list for this member").statusText("Print Transactions")
      .at(176, 184, 44, 14);
  w.button("?Calculator", "").icon("calculator.ico").tip("Calculator").at(224, 184, 40, 14);
  w.button("?Help", "").icon("help.ico").tip("Help").at(268, 184, 16, 14);
  w.button("?Close", "Cl&ose").at(316, 184, 40, 14);
  w.minSize(360, 214);  // the opening size
  DeclareStatusClock(w);
  return w;
}

}  // namespace

void BrowseTrans2(fiber::Thread& t) {
  auto& MBR = use<Members2>(t);
  auto& PTYP = use<PTypes>(t);
  auto& REC2 = use<SundryRC>(t);
  FileUses uses(MBR, PTYP, REC2);
  Trans2Locals loc;
  ui::Window w = trans2Window(MBR, loc);
  Browse<SundryRC> browse(t, w, "?Browse:1", REC2);
  if (!transactionMemberMatches(MBR)) return;
  loc.CLIPNAME2 = std::string(base::clip(MBR.LastName.str())) + ", " + MBR.FirstName.str();
  std::int32_t memberId = MBR.MemberID;  // the member of the last reset
  const BrowseOrder order{.key = &SundryRC::FOREIGN_TRANSSUNKEY,
                          .rangeEquals = {expr::Ref::of(&memberId)},
                          .thumb = ThumbStops::Numbers,
                          .locator = false};
  browse.formProcedure = kForm;
  browse.insertButton = kAdd;
  browse.selectButton = "";
  browse.fileLabel = "SundryRC";
  browse.popupItems = {{"&Add Receipt Transaction", BrowseAction::Insert},
                       {"Change", BrowseAction::Change},
                       {"Delete", BrowseAction::Delete},
                       {"-", BrowseAction::Select},
                       {"Select", BrowseAction::Select}};
  browse.row = [&](ui::Row& r) {
    ui::Colours amount;
    if (REC2.AMOUNT2.value().isZero()) amount.text = amount.selectedText = kRed;
    r.cell(std::int64_t(REC2.DateProcessed))
        .cell(std::int64_t(REC2.TimePaid2))
        .cell(std::int64_t(REC2.RCnumber))
        .cell(std::int64_t(REC2.MemNumber))
        .cell(REC2.Description2.str())
        .cell(REC2.CashOrCheque.str())
        .cell(REC2.AMOUNT2.value(), amount);
  };
  auto showTotal = [&] {
    base::Decimal sum;
    w.waitCursor(true);
    int rc = browse.total("AMOUNT2", sum);
    w.waitCursor(false);
    if (rc != 0) {
      ShowFileWarning(35, "SundryRC");
      w.close();
      return;
    }
    loc.TOTALFORMEMBER = sum;
    w.display("?TOTALFORMEMBER");
  };
  // The list read again for the member the thread holds now, around the
  // receipt that was highlighted.
  auto reset = [&] {
    memberId = MBR.MemberID;
    browse.setOrder(order, true);
    if (w.isOpen()) showTotal();
  };
  auto itemsExist = [&] {
    if (db::records(PTYP) > 0) return true;
    ui::message("No Sundry Revenue items on file.| |Insert under 'Maintenance' then 'Sundry Revenue Items'",
                "No records...", ui::Icon::Exclamation);
    w.close();
    return false;
  };
  browse.allowed = [&](BrowseAction a) {
    switch (a) {
      case BrowseAction::Insert: return itemsExist() && !RefusedAtLevel(kReceiptLevel);
      case BrowseAction::Change: return !RefusedAtLevel(kReceiptLevel);
      case BrowseAction::Delete:
        refuseReceiptDelete("Processed receipts can not be deleted.| |The receipt may be cancelled or the details "
                            "changed.");
        w.close();
        return false;
      default: return true;
    }
  };
  browse.beforeForm = [&](BrowseAction a) {
    if (a == BrowseAction::Insert) REC2.Members2ID = memberId;
  };
  browse.afterForm = [&](BrowseAction, int) {
    // The receipt just saved is the highlighted one in the buffer.
    if (GLO.ReceiptSaved == 1 && GLO.AutoPrintReceipt == 1 && fiber::available(kPrint)) fiber::call(kPrint, t);
    showTotal();
  };
  browse.setOrder(order);
  if (!w.open()) return;
  browse.start();
  StartStatusClock(w);
  showTotal();
  if (w.isOpen()) w.select("?Browse:1");
  while (auto e = w.accept()) {
    if (e.kind == ui::EventKind::Timer) ShowStatusClock(w);
    if (e.control == kAdd && e.kind == ui::EventKind::Selected && !itemsExist()) continue;
    if (MBR.MemberID != memberId && !e.closing()) reset();
    if (browse.take(e)) continue;
    if (e.kind == ui::EventKind::GainFocus || e.kind == ui::EventKind::Sized) reset();
    if (e.kind != ui::EventKind::Accepted) continue;
    if (e.control == "?CancelReceipt") {
      if (browse.empty() || RefusedAtLevel(kReceiptLevel)) continue;
      db::watch(REC2);
      if (db::reget(REC2, browse.selectedPosition()) == 0) {
        t.CallRequest = ChangeRecord;
        fiber::call(kCancelForm, t);
        t.CallRequest = NoRequest;
        t.CallResponse = NoResponse;
      }
      reset();
    } else if (e.control == "?Print") {
      if (fiber::available(kPrint)) fiber::call(kPrint, t);
      browse.refresh();
    } else if (e.control == "?Calculator") {
      StartCalculator();
      reset();
    } else if (e.control == "?Help") {
      ui::help(kHelp);
    } else if (e.control == "?Close") {
      w.close();
    }
  }
}

}  // namespace qv
