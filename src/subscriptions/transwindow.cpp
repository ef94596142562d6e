/*
 * Keeps a receipt list and its total in step with the member in hand, and refuses commands when
 * the source file is empty or the user's level does not allow them. A window passes its events to
 * take, which resets the list on a change of member before the browse sees the event; the browse
 * asks back through allowed before it acts. Cancelling goes round the browse: cancelSelected calls
 * the window's cancellation form and then reads the list again. The total is written straight into
 * the window's own variable.
 */
#include "subscriptions/transwindow.h"

#include "common/authorised.h"
#include "common/calculator.h"
#include "common/codes.h"
#include "common/globals.h"
#include "common/statusclock.h"
#include "common/warnings.h"
#include "data/members.h"
#include "runtime/db/file.h"
#include "runtime/fiber/scheduler.h"
#include "runtime/fiber/thread.h"
#include "runtime/ui/dialogs.h"
#include "runtime/ui/window.h"

namespace qv {

namespace {
constexpr int kRed = 255;
}

// The ID is compared only when the numbers agree, so one message at most is shown. Closing is left
// to the caller, which has to act on false.
bool transactionMemberMatches(const Members2& MBR) {
  const char* text = nullptr;
  if (MBR.MemberNumber != GLO.SelMemberNumber)
    text =
        "Member number for transaction does NOT match selected member!||Please note what you were doing and report "
        "this error to Ketterby.||The transaction will be aborted.";
  else if (MBR.MemberID != GLO.SelMemberID)
    text =
        "Member ID for transaction does NOT match ID for selected member!||Please note what you were doing and "
        "report this error to Ketterby.||The transaction will be aborted.";
  if (!text) return true;
  ui::message(text, "ERROR", ui::Icon::Stop);
  return false;
}

// The cells go in by position, so their order must match the list's columns. Without a type the
// later cells move up one: description is then the fifth cell instead of the sixth.
void receiptRow(ui::Row& r, base::Date date, base::Time time, std::int32_t number, std::int32_t member,
                const std::string* type, const std::string& description, const std::string& method,
                const base::Decimal& amount) {
  ui::Colours colours;
  // Set for the plain and the highlighted row alike, so a zero amount stays red under the
  // selection bar. Only the amount cell is given these colours.
  if (amount.isZero()) colours.text = colours.selectedText = kRed;
  r.cell(std::int64_t(date)).cell(std::int64_t(time)).cell(std::int64_t(number)).cell(std::int64_t(member));
  if (type) r.cell(*type);
  r.cell(description).cell(method).cell(amount, colours);
}

int declareReceiptCommands(ui::Window& w, int x, int y) {
  w.button(kAddReceipt, "&Add Receipt Transaction").tip("Add a Transaction").at(x, y, 100, 14);
  // Reached by the list's keys and pop-up menu only.
  w.button("?Change", "Change").hide().at(x, y, 40, 14);
  w.button("?Delete", "Delete").hide().at(x + 44, y, 40, 14);
  w.button("?Select", "Select").hide().at(x + 88, y, 40, 14);
  w.button("?CancelReceipt", "Cancel &Receipt").tip("Cancel Selected Transaction").at(x + 104, y, 64, 14);
  // Cancel Receipt starts at x + 104 and is 64 wide; 4 more leave the same gap as after Add.
  return x + 172;
}

// Everything but the texts is kept by reference and must outlive the list. The browse also keeps a
// callback holding this object's address, so a ReceiptList must not be copied or moved once built.
ReceiptList::ReceiptList(fiber::Thread& t, ui::Window& w, BrowseCore& browse, db::FileHandle& receipts,
                         db::FileHandle& source, const ReceiptListTexts& texts, base::Decimal& total)
    : t_(t), w_(w), browse_(browse), receipts_(receipts), source_(source), texts_(texts), total_(total) {
  browse_.insertButton = kAddReceipt;
  browse_.fileLabel = texts_.fileLabel;
  browse_.popupItems = {{"&Add Receipt Transaction", BrowseAction::Insert},
                        {"Change", BrowseAction::Change},
                        {"Delete", BrowseAction::Delete},
                        {"-", BrowseAction::Select},
                        {"Select", BrowseAction::Select}};
  browse_.allowed = [this](BrowseAction a) { return allowed(a); };
  w_.helpTopic(texts_.help);
}

void ReceiptList::showTotal() {
  // Added up in a local first, so a failed read leaves the window's total as it was.
  base::Decimal sum;
  w_.waitCursor(true);
  int rc = browse_.total(texts_.amountField, sum);
  w_.waitCursor(false);
  if (rc != 0) {
    browse_.sayReadFailed(rc, texts_.fileLabel);
    w_.close();
    return;
  }
  total_ = sum;
  w_.display(texts_.totalId);
}

void ReceiptList::reset(std::int32_t member, bool aroundSelected) {
  // Set before setOrder, because the order is ranged on memberId. The total waits until the window
  // is open, since showTotal displays a control and may close the window.
  memberId = member;
  browse_.setOrder(order, aroundSelected);
  if (w_.isOpen()) showTotal();
}

// A receipt needs a member type (or a revenue item): looked at on every
// event of the add button.
bool ReceiptList::sourceExists() {
  if (db::records(source_) > 0) return true;
  ui::message(texts_.noSourceText, "No records...", ui::Icon::Exclamation);
  w_.close();
  return false;
}

bool ReceiptList::allowed(BrowseAction a) {
  switch (a) {
    case BrowseAction::Insert:
      // The source is checked first; with no records there the level is not tested at all.
      return sourceExists() && !RefusedAtLevel(kReceiptLevel);
    case BrowseAction::Change:
      return !RefusedAtLevel(kReceiptLevel);
    case BrowseAction::Delete:
      // Receipts are cancelled, never deleted.
      ui::message(texts_.deleteText, "Access denied...", ui::Icon::Exclamation);
      w_.close();
      return false;
    default:
      return true;
  }
}

void ReceiptList::cancelSelected(std::int32_t member) {
  // Cleared at each press, so cancelled() speaks of the latest one only.
  cancelled_ = false;
  // Nothing highlighted: nothing to cancel. The level is tested on every
  // press.
  if (browse_.empty() || RefusedAtLevel(kReceiptLevel)) return;
  // The receipt as stored now, watched: the cancellation's write sees
  // another station's change.
  db::watch(receipts_);
  // If the receipt can't be read again or the form isn't available, no form is called, but the
  // list is still reset below and shows what is stored now.
  if (db::reget(receipts_, browse_.selectedPosition()) == 0 && fiber::available(texts_.cancelForm)) {
    t_.CallRequest = ChangeRecord;
    fiber::call(texts_.cancelForm, t_);
    // Both are cleared so that the form's request and answer are not taken for those of the window
    // itself.
    t_.CallRequest = NoRequest;
    t_.CallResponse = NoResponse;
    cancelled_ = true;
  }
  reset(member, true);
}

// True stops further handling of the event. A timer tick updates the clock and still goes on to
// the browse.
bool ReceiptList::take(const ui::Event& e, std::int32_t member) {
  if (e.kind == ui::EventKind::Timer) ShowStatusClock(w_);
  if (e.control == kAddReceipt && e.kind == ui::EventKind::Selected && !sourceExists()) return true;
  if (member != memberId && !e.closing()) reset(member, false);
  if (browse_.take(e)) return true;
  if (e.kind != ui::EventKind::Accepted) return false;
  if (e.control == "?CancelReceipt")
    cancelSelected(member);
  else if (e.control == "?Calculator")
    StartCalculator();
  else
    return false;
  return true;
}

}  // namespace qv
