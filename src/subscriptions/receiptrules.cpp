/*
 * Works out the money and text rules of receipts from its arguments alone, changing no shared
 * state. For a subscription, the fee and the earlier payments feed subscriptionBalance, whose
 * amount then decides the status step and the wording of the part-payment question. The address
 * builders read the member record, trim its fields and cut the joined lines where a width applies.
 * Both three-line layouts end in moveUp, so they close an empty second line the same way.
 */
#include "subscriptions/receiptrules.h"

#include "data/memberlines.h"
#include "data/members.h"
#include "runtime/base/picture.h"
#include "runtime/base/text.h"

namespace qv {

using base::Decimal;

namespace {

// One unit at two decimals, 0.01: the smallest amount that counts as a fee or a receipt.
const Decimal kCent = Decimal::fromUnits(1, 2);

std::string clipped(std::string_view s) { return std::string(base::clip(s)); }

// s cut or filled with blanks to exactly n characters.
std::string fit(std::string_view s, std::size_t n) {
  std::string out(base::firstChars(s, n));
  // Length is counted in characters, not bytes, so the padding also fits text with multi-byte
  // letters.
  std::size_t have = base::charCount(out);
  if (have < n) out.append(n - have, ' ');
  return out;
}

// The town line moves up into an empty second line.
ShownAddress moveUp(ShownAddress a) {
  if (a.line2.empty()) {
    a.line2 = a.line3;
    a.line3.clear();
  }
  return a;
}

}  // namespace

Decimal subscriptionFee(const Decimal& override, const Decimal& typeFee) {
  return override.isZero() ? typeFee : override;
}

bool noFeeToTake(const Decimal& override, const Decimal& typeFee) { return typeFee < kCent && override < kCent; }

Decimal primedAmount(const Decimal& override, const Decimal& paidPrior, const Decimal& typeFee) {
  return override.isZero() && paidPrior.isZero() ? typeFee : Decimal(0);
}

Decimal paidBefore(const Decimal& paidSoFar, bool changing, const Decimal& amountAsOpened) {
  // With 80 counted and this receipt opened at 30, the earlier payments are 50. Without the
  // subtraction the receipt would count twice in the balance.
  return changing ? paidSoFar - amountAsOpened : paidSoFar;
}

Balance subscriptionBalance(const Decimal& fee, const Decimal& paidBefore, const Decimal& amount) {
  Balance b;
  // A fee of 100 with 60 paid before and 50 now gives -10, a credit.
  b.amount = fee - (paidBefore + amount);
  b.credit = b.amount.isNegative();
  return b;
}

StatusStep statusStepOnOk(const Decimal& balance, bool active) {
  // Only exactly zero is settled. A credit of -10 counts as open, so an inactive member still
  // brings up the question.
  if (balance.isZero()) return StatusStep::MakeActive;
  return active ? StatusStep::LeaveAlone : StatusStep::AskPartPayment;
}

std::string plainNumber(const Decimal& d) {
  std::string s = d.toString();
  // Whole numbers leave here, or the loop below would strip "100" to "1". With a point, "10.00"
  // becomes "10." and then "10".
  if (s.find('.') == std::string::npos) return s;
  while (s.back() == '0') s.pop_back();
  if (s.back() == '.') s.pop_back();
  return s == "-0" ? "0" : s;
}

std::string partPaymentQuestion(const Decimal& balance) {
  return "Subscription Balance $ " + plainNumber(balance) +
         " ||This members subscription balance is not zero.||Make this member Inactive or Active?";
}

bool amountRefused(const Decimal& amount) { return amount < kCent; }

Decimal largestAmount() { return base::largestShown(base::Picture(kAmountPicture)); }

bool amountTooLarge(const Decimal& amount) { return amount > largestAmount(); }

ReceiptAddress receiptAddress(const Members2& m) {
  ReceiptAddress r;
  r.memberName = clipped(m.LastName.str()) + ", " + m.FirstName.str();
  r.addressName = clipped(m.SALUTATION.str()) + " " + nameInitial(m.FirstName.str()) + ". " + m.LastName.str();
  r.add1 = m.ADDRESS.str();
  r.add2 = m.ADDRESS2.str();
  r.cityTown = clipped(m.CITY.str()) + " " + m.ZIPCODE.str();
  return r;
}

ShownAddress receivedFromLines(const Members2& m) {
  ShownAddress a;
  a.line1 = clipped(m.ADDRESS.str());
  a.line2 = clipped(m.ADDRESS2.str());
  const bool noState = m.STATECODE.empty();
  // The state always fills three places: "WA" gives "Perth, WA  6000" with two blanks before the
  // post code. The blanks after the post code go in the next step.
  a.line3 = clipped(m.CITY.str()) + (noState ? " " : ", ") + fit(m.STATECODE.str(), 3) + " " + fit(m.ZIPCODE.str(), 10);
  a.line3 = clipped(base::firstChars(a.line3, 40));
  return moveUp(a);
}

std::string printedName(const Members2& m) {
  std::string name = clipped(m.FirstName.str()) + " " + clipped(m.LastName.str());
  const std::string title = clipped(m.SALUTATION.str());
  if (!title.empty()) name = title + " " + name;
  return clipped(base::firstChars(name, 40));
}

ShownAddress printedAddress(const Members2& m) {
  ShownAddress a;
  a.line1 = clipped(m.ADDRESS.str());
  a.line2 = clipped(m.ADDRESS2.str());
  a.line3 = clipped(base::firstChars(clipped(m.CITY.str()) + " " + m.ZIPCODE.str(), 35));
  return moveUp(a);
}

std::string subscriptionGstLine(int gstCountry, std::string_view clubGst) {
  if (gstCountry != 1 && gstCountry != 2) return {};
  // The label takes 8 of the 25 characters, leaving 17 for the number.
  return clipped(base::firstChars("GST No. " + clipped(clubGst), 25));
}

std::string sundryGstNumber(std::string_view clubGst) {
  // The cut comes before the digits are counted, so digits past the twelfth character never
  // matter.
  const std::string typed(base::firstChars(clubGst, 12));
  std::string digits;
  for (char c : typed)
    if (c >= '0' && c <= '9') digits += c;
  const bool onlyDigitsAndSeparators = typed.find_first_not_of("0123456789 -") == std::string::npos;
  if (!onlyDigitsAndSeparators || digits.size() < 8 || digits.size() > 9) return clipped(typed);
  // "12345678" becomes "012345678", is grouped as "012-345-678" and ends as " 12-345-678", keeping
  // the width of a nine-digit number.
  if (digits.size() == 8) digits.insert(0, 1, '0');
  std::string out = digits.substr(0, 3) + "-" + digits.substr(3, 3) + "-" + digits.substr(6, 3);
  if (out[0] == '0') out[0] = ' ';
  return out;
}

}  // namespace qv
