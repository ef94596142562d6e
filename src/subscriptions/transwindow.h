// What the member's two transaction windows (subscription and sundry
// receipts) share around their browse: the member check when they open,
// the list's rows and total, the refusals, the cancel command and the
// buttons and events that behave alike. Each window keeps its own window,
// its form and what happens after it.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "common/browse.h"
#include "runtime/base/date.h"
#include "runtime/base/decimal.h"

namespace qv::fiber {
class Thread;
}
namespace qv::ui {
class Window;
struct Event;
struct Row;
}  // namespace qv::ui

namespace qv {

struct Members2;

// The highest level that adds, changes or cancels a receipt.
inline constexpr double kReceiptLevel = 2.0;
inline constexpr const char* kAddReceipt = "?AddReceiptTransaction";

// The thread's member is the one the member browse selected; when not, one
// of the two "ERROR" messages: false, and the window closes unopened.
bool transactionMemberMatches(const Members2& MBR);

// One row of a receipt list; a zero amount (a cancelled receipt) is red.
// `type` is left out when null.
void receiptRow(ui::Row& r, base::Date date, base::Time time, std::int32_t number, std::int32_t member,
                const std::string* type, const std::string& description, const std::string& method,
                const base::Decimal& amount);

// The commands both windows show from x, y: Add, Cancel Receipt and the
// hidden Change, Delete and Select. Returns where the next button goes.
int declareReceiptCommands(ui::Window& w, int x, int y);

// What tells the two windows apart here.
struct ReceiptListTexts {
  const char* fileLabel;    // in warning 35
  const char* amountField;  // the field the total adds
  const char* totalId;      // the control that shows it
  const char* cancelForm;
  const char* help;
  const char *noSourceText, *deleteText;
};

class ReceiptList {
 public:
  // `source`: the file whose records a receipt needs (member types, revenue
  // items); `total` the window's total variable.
  ReceiptList(fiber::Thread& t, ui::Window& w, BrowseCore& browse, db::FileHandle& receipts, db::FileHandle& source,
              const ReceiptListTexts& texts, base::Decimal& total);

  std::int32_t memberId = 0;  // the member of the last reset: the list's range
  ViewOrder order;            // set by the window, ranged on memberId

  // The list read again for the member the thread holds (`member`), from
  // the start or around the highlighted receipt, and its total.
  void reset(std::int32_t member, bool aroundSelected);
  void showTotal();
  // The events both windows handle alike; true when one was used up.
  bool take(const ui::Event& e, std::int32_t member);
  // True after the cancel command called the cancellation.
  bool cancelled() const { return cancelled_; }

 private:
  bool sourceExists();
  bool allowed(BrowseAction a);
  void cancelSelected(std::int32_t member);

  fiber::Thread& t_;
  ui::Window& w_;
  BrowseCore& browse_;
  db::FileHandle& receipts_;
  db::FileHandle& source_;
  ReceiptListTexts texts_;
  base::Decimal& total_;
  bool cancelled_ = false;
};

}  // namespace qv
