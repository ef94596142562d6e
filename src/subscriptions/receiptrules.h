// The rules of taking a receipt, apart from any window: the fee that
// applies, what a new receipt starts at, the balance and its credit, what
// OK does to the member's status, and the texts the printed receipts build
// from the member and the club. Pure functions, so they are tested alone.
#pragma once
#include <string>
#include <string_view>

#include "runtime/base/decimal.h"

namespace qv {

struct Members2;

// The member's own fee when there is one, else the fee of the member's type.
base::Decimal subscriptionFee(const base::Decimal& override, const base::Decimal& typeFee);

// Neither the type nor the member has a fee (both below 0.01): no receipt
// can be taken.
bool noFeeToTake(const base::Decimal& override, const base::Decimal& typeFee);

// What a new receipt's amount starts at: the type's fee, unless the member
// has a fee of their own or has already paid part of it (then 0: the amount
// is typed).
base::Decimal primedAmount(const base::Decimal& override, const base::Decimal& paidPrior, const base::Decimal& typeFee);

// What the member had paid before this receipt: for a new one what the
// member browse counted; a receipt being changed is in that count already,
// as it stood when the form opened, so it comes out.
base::Decimal paidBefore(const base::Decimal& paidSoFar, bool changing, const base::Decimal& amountAsOpened);

// The fee less what is paid with this receipt; below 0 it is a credit.
struct Balance {
  base::Decimal amount;
  bool credit = false;
};
Balance subscriptionBalance(const base::Decimal& fee, const base::Decimal& paidBefore, const base::Decimal& amount);

// What OK does to the member: a settled balance makes the member active; an
// open balance of an inactive member asks "Part payment?"; an open balance
// of an active member leaves the member alone.
enum class StatusStep { MakeActive, AskPartPayment, LeaveAlone };
StatusStep statusStepOnOk(const base::Decimal& balance, bool active);

// The text of the "Part payment?" question, the balance as a plain number.
std::string partPaymentQuestion(const base::Decimal& balance);

// A decimal with no trailing zeros ("12.5", "10", "-3.25").
std::string plainNumber(const base::Decimal& d);

// An amount below 0.01 cannot be a receipt.
bool amountRefused(const base::Decimal& amount);

// The picture of a receipt form's amount field. An amount wider than it
// shows as '#' and could never be read back from the field, so the forms
// take nothing above largestAmount() (999,999.99).
inline constexpr const char* kAmountPicture = "@n10.2-";
base::Decimal largestAmount();
bool amountTooLarge(const base::Decimal& amount);

// The name and address a receipt keeps of its member, taken each time its
// form opens.
struct ReceiptAddress {
  std::string memberName;   // "Last, First"
  std::string addressName;  // "Mr J. Smith" (a blank title leaves a leading blank)
  std::string add1, add2;
  std::string cityTown;  // "Town 1234"
};
ReceiptAddress receiptAddress(const Members2& m);

// The three "Received from ..." lines of a receipt form: street, second
// line, town with state and post code; the town moves up when there is no
// second line.
struct ShownAddress {
  std::string line1, line2, line3;
};
ShownAddress receivedFromLines(const Members2& m);

// The printed receipt's name line: title, first and last name (no title:
// no leading blank) and its address lines: street, second line, town and
// post code, the town moving up when there is no second line.
std::string printedName(const Members2& m);
ShownAddress printedAddress(const Members2& m);

// The footer of the printed subscription receipt: "GST No. " and the
// club's number for New Zealand (1) and Australia (2), blank otherwise.
std::string subscriptionGstLine(int gstCountry, std::string_view clubGst);

// The sundry receipt's GST number: eight or nine digits in the groups
// "<##-###-###" (the first digit blank when zero), anything else as typed;
// both taken from the first 12 characters.
std::string sundryGstNumber(std::string_view clubGst);

}  // namespace qv
