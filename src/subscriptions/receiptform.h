// What the subscription and the sundry receipt forms share: the member
// checks, the numbering of a new receipt, the payment-method choice, the
// "Received from ..." lines and what every way out of a form leaves for
// its caller.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "common/opendatafile.h"
#include "common/recordform.h"
#include "common/warnings.h"
#include "runtime/base/date.h"
#include "runtime/base/text.h"
#include "runtime/db/errors.h"
#include "runtime/db/file.h"
#include "runtime/ui/value.h"
#include "subscriptions/receiptrules.h"

namespace qv::fiber {
class Thread;
}
namespace qv::ui {
class Window;
struct Event;
}  // namespace qv::ui

namespace qv {

struct Members2;

// On every way out of a receipt form: GLO:ReceiptSaved is 1 only when the
// form saved its receipt (its response is completed), 0 otherwise, so the
// caller neither counts nor prints an abandoned receipt; and
// GLO:TOTALSUBSPAID goes back to 0. Made before the form, so it reads the
// response the form leaves.
class ReceiptFormOutcome {
 public:
  explicit ReceiptFormOutcome(fiber::Thread& t) : t_(t) {}
  ~ReceiptFormOutcome();
  ReceiptFormOutcome(const ReceiptFormOutcome&) = delete;
  ReceiptFormOutcome& operator=(const ReceiptFormOutcome&) = delete;

 private:
  fiber::Thread& t_;
};

// The thread's member is still the one the member browse selected. When
// not: a beep and "Program has trapped an ERROR"; false.
bool receiptMemberMatches(const Members2& MBR);

// The receipt's description says it was cancelled.
bool isCancelledReceipt(std::string_view description);
// " This receipt has been cancelled,| cancelled receipts can not be edited."
void refuseCancelledReceipt();

// "Receipt amount is zero or negative!..." with a beep.
void refuseAmount();

// An amount the form cannot take: too small ("zero or negative") or too
// large (the message names the largest). False after the message and beep.
bool amountTaken(const base::Decimal& amount);
// The same for the amount just accepted in `field`: refused, the field
// shows the text as it was typed again and takes the focus back.
bool amountAccepted(ui::Window& w, const std::string& field, const base::Decimal& amount);

// "Date entered is a future date. Is this correct?": true for Yes.
bool futureDateConfirmed();

// The next receipt number: the highest in `key` (a one-field key) plus one,
// 1 for an empty file, read through an instance of its own so the form's
// buffer stays as it is. False after standard warning 35 with `label`.
template <class R>
bool nextReceiptNumber(const db::File<R>& file, const db::KeyDecl& key, std::int32_t R::*field, const char* label,
                       std::int32_t& out) {
  db::File<R> scratch;
  scratch.setName(file.name());
  int rc = db::open(scratch, db::ReadOnly | db::DenyNone);
  if (rc == db::NoError)
    rc = AskWithKeysWhole(scratch, [&] {
      const int set = db::set(scratch, key);
      return set == db::NoError ? db::previous(scratch) : set;
    });
  if (rc == db::NoError)
    out = scratch.*field + 1;
  else if (rc == db::NoRecord)
    out = 1, rc = db::NoError;
  const db::FileError error = db::lastError();
  if (scratch.isOpen()) db::close(scratch);
  if (rc == db::NoError) return true;
  db::fail(error.code, error.file, error.key, error.systemCode, error.systemText);
  SaveLastFileError();
  ShowFileWarning(35, label);
  return false;
}

// The time of a new receipt: now, or the first hundredth after it that no
// other receipt of the member holds on `key` (member, date, time). Taken
// afresh at every try of the add, so that two receipts of one member in the
// same hundredth (at two stations, or one straight after the other) do not
// clash on that key again at each try.
template <class R>
void takeReceiptTime(db::File<R>& file, const db::KeyDecl& key, base::Time R::*time) {
  file.*time = base::Clock::now();
  for (int step = 0; step < 100 && db::duplicate(file, key) == db::DuplicateKey; ++step) file.*time += 1;
}

// The "Received from ..." lines a form shows, and the auto-print note.
struct ReceivedFrom {
  std::string ADDRESS1, ADDRESS2, ADDRESS3;
  std::string ADVISEPRINTONOFF;
  // From the member as its record is now; the receipt's own name and
  // address fields take their snapshot too.
  void fill(const Members2& m, base::FixedText<40>& name, base::FixedText<45>& addressName, base::FixedText<35>& add1,
            base::FixedText<35>& add2, base::FixedText<35>& cityTown);
};

// The controls of a receipt form that both forms have, with the receipt's
// fields they show.
struct ReceiptControls {
  const char *number, *member, *name, *date, *method;
  ui::Binding numberField, memberField, nameField, dateField, methodField;
};

// The top of a receipt form: number, member number and type, then
// "Received from ..." with the name and the address lines.
void declareReceiptTop(ui::Window& w, const ReceiptControls& c, Members2& MBR, std::string_view typeCaption,
                       ReceivedFrom& from);
// The date with its calendar button at x, y.
void declareReceiptDate(ui::Window& w, const ReceiptControls& c, int x, int y);
// The payment method from methodY down: one Tab stop of six radios, and
// the stored method text under them.
void declareReceiptMethods(ui::Window& w, const ReceiptControls& c, int methodY);
// OK and Cancel at the bottom.
void declareReceiptOkCancel(ui::Window& w);
// The rest of the bottom: the auto-print note, the calculator, Help (with
// the window's help topic) and the status-bar clock.
void declareReceiptTail(ui::Window& w, ReceivedFrom& from, std::string_view help);

// The events both forms handle alike: the clock, the stored method text,
// the calendar, the calculator and Help. True when one was used up.
bool takeReceiptFormEvent(ui::Window& w, const ui::Event& e, const ReceiptControls& c, base::Date& date);

// A form's checks run when OK receives the focus, and again before a save
// whose press OK's focus did not precede (or that followed an edit): no
// receipt is saved unchecked. `pressed` runs after them on the press.
class SaveChecks {
 public:
  SaveChecks(RecordFormCore& form, std::function<bool()> checks, std::function<bool()> pressed = {});
  // Any field accepted since: the checks run again on the press.
  void seen(const ui::Event& e);

 private:
  std::function<bool()> checks_, pressed_;
  bool passed_ = false;
};

}  // namespace qv
