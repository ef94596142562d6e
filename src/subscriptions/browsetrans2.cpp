// BrowseTrans2, "Transactions for member. (Sundry receipts)": the sundry
// receipts of the member highlighted in the member browse, with their
// total, from which receipts are added, changed, cancelled and printed.
// Unlike the subscription window it stays open after a receipt was taken.
#include <string>

#include "common/browse.h"
#include "common/calculator.h"
#include "common/fileuses.h"
#include "common/formrows.h"
#include "common/globals.h"
#include "common/statusclock.h"
#include "data/memberlines.h"
#include "data/members.h"
#include "data/receipts.h"
#include "data/reference.h"
#include "data/use.h"
#include "runtime/base/text.h"
#include "runtime/fiber/scheduler.h"
#include "runtime/fiber/thread.h"
#include "runtime/ui/window.h"
#include "subscriptions/register.h"
#include "subscriptions/transwindow.h"

namespace qv {

namespace {

// Looked up by this name at run time: each call is preceded by fiber::available, so without the
// report printing is passed over and the window carries on.
constexpr const char* kPrint = "Rpt_MembersSundryReceipts";

const ReceiptListTexts kTexts{"SundryRC",
                            "AMOUNT2",
                            "?TOTALFORMEMBER",
                            "Update_CancelSundryRC",
                            "Sundry receipt transaction",
                            "No Sundry Revenue items on file.| |Insert under 'Maintenance' then 'Sundry Revenue Items'",
                            "Processed receipts can not be deleted.| |The receipt may be cancelled or the details "
                            "changed."};

// The window is built over these fields before they are filled, so they are declared ahead of it
// and must outlive it.
struct Trans2Locals {
  std::string CLIPNAME2;
  base::Decimal TOTALFORMEMBER;
};

ui::Window trans2Window(Members2& MBR, Trans2Locals& loc) {
  ui::Window w("BrowseTrans2", "Transactions for member. (Sundry receipts)", ui::WindowKind::MdiChild);
  w.role(ui::WindowRole::Browse);
  w.resizable(true);
  w.string("?CLIPNAME2", loc.CLIPNAME2, "@s40").font("", 10, ui::Bold).at(8, 6, 200, 12);
  w.prompt("?MemberNo", "Member No.").at(268, 7, 44, 10);
  w.string("?MBR:MemberNumber", MBR.MemberNumber, kMemberNumberPicture).font("", 0, ui::Bold).at(314, 7, 30, 10);
  // The seven columns stand in the order in which receiptRow fills them; a column added or moved
  // here needs the same change there.
  w.list("?Browse:1",
         "44L(2)|M~Date~@d17b@30L(2)|M~Time~@t1@24R(2)|M~RC~@n04@24R(2)|M~Mem~@n04@"
         "110L(2)|M~Description~@s25@40L(2)|M~Method~@s8@54D(12)|M*~Amount~R(2)@n12.2-@")
      .at(4, 22, 352, 140);
  w.prompt("?Totalformember", "Total for member:").at(200, 168, 70, 10);
  w.string("?TOTALFORMEMBER", loc.TOTALFORMEMBER, "@n14.2-").at(274, 168, 70, 10);
  // The returned x is where the next button goes. Each later offset adds the widths before it plus
  // a gap of 4: Print is 44 wide, so Calculator starts at x + 48, and its 40 put Help at x + 92.
  const int x = declareReceiptCommands(w, 4, 184);
  w.button("?Print", "&Print")
      .tip("Print Transaction list for this member")
      .statusText("Print Transactions")
      .at(x, 184, 44, 14);
  w.button("?Calculator", "").icon("calculator.ico").tip("Calculator").at(x + 48, 184, 40, 14);
  helpButton(w, x + 92, 184);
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
  // On a mismatch the procedure ends here, before the window opens and before the name and id are
  // taken from the member buffer.
  if (!transactionMemberMatches(MBR)) return;
  loc.CLIPNAME2 = MBR.LastName.str() + ", " + MBR.FirstName.str();
  ReceiptList list(t, w, browse, REC2, PTYP, kTexts, loc.TOTALFORMEMBER);
  list.memberId = MBR.MemberID;
  // The range refers to list.memberId itself, not to a copy, so the id is set first and list has
  // to live as long as the browse reads its order.
  list.order = {.key = &SundryRC::FOREIGN_TRANSSUNKEY,
                .rangeEquals = {expr::Ref::of(&list.memberId)},
                .thumb = ThumbStops::Numbers,
                .locator = false};
  browse.formProcedure = "Update_SundryReceipts";
  browse.selectButton = "";
  browse.row = [&](ui::Row& r) {
    // The nullptr stands where the subscription window passes the member type, since this list has
    // no such column.
    receiptRow(r, REC2.DateProcessed, REC2.TimePaid2, REC2.RCnumber, REC2.MemNumber, nullptr, REC2.Description2.str(),
               REC2.CashOrCheque.str(), REC2.AMOUNT2.value());
  };
  browse.beforeForm = [&](BrowseAction a) {
    // A new receipt takes the id the range compares with; with another id it would not appear in
    // this list.
    if (a == BrowseAction::Insert) REC2.Members2ID = list.memberId;
  };
  // The receipt just saved is the highlighted one, in the buffer.
  browse.afterForm = [&](BrowseAction, int) {
    if (GLO.ReceiptSaved == 1 && GLO.AutoPrintReceipt == 1 && fiber::available(kPrint)) fiber::call(kPrint, t);
    // The total is read again whatever the form answered, as the unnamed response shows, and
    // whether or not anything printed.
    list.showTotal();
  };
  browse.setOrder(list.order);
  if (!w.open()) return;
  browse.start();
  StartStatusClock(w);
  list.showTotal();
  // The window may already have been closed by the steps above, so the focus is set only while it
  // is open.
  if (w.isOpen()) w.select("?Browse:1");
  while (auto e = w.accept()) {
    // Tested before list.take, and the continue keeps this event from reaching it.
    if (e.accepted("?Calculator")) {
      StartCalculator();
      list.reset(MBR.MemberID, true);
      continue;
    }
    if (list.take(e, MBR.MemberID)) continue;
    // Passes the id the member buffer holds now, not the one kept at opening. There is no
    // continue, so the event still runs through the test below.
    if (e.kind == ui::EventKind::GainFocus || e.kind == ui::EventKind::Sized) list.reset(MBR.MemberID, true);
    if (e.accepted("?Print")) {
      if (fiber::available(kPrint)) fiber::call(kPrint, t);
      browse.refresh();
    }
  }
}

}  // namespace qv
