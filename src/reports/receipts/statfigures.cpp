// The statistics figures: the payment methods of both receipt books, how a
// receipt is tallied and checked, and the sentences the window and the
// report make of the figures.
#include <string>

#include "common/globals.h"
#include "reports/receipts/statistics.h"
#include "runtime/base/text.h"

namespace qv {

using F = StatisticsFigures;

// Each row ties a payment code to the four figures it feeds, and the tally and both balance checks
// walk this one table through its member pointers. tallyReceipt first adds a receipt to its book's
// total and count, then to its method or to the cancelled count. amountsBalance and countsBalance
// add the parts up again and compare them with those totals, so they mean something only once a
// book has been read. The percentages and sentences just read the gathered figures, while the last
// two functions word single values.
const MethodFigures kMethods[6] = {
    {"Cash", "Cash", "Cash", &F::STATRCSUBCASH, &F::STATNOCASHRC, &F::STATSUNDRYCASHRC, &F::STATSUNDRYCASHNORC},
    {"Cheque", "Cheque", "Cheque", &F::STATRCSUBCHEQUE, &F::STATNOCHEQUERC, &F::STATSUNDRYCHEQUERC,
     &F::STATSUNDRYCHEQUENORC},
    {"eftpos", "eftpos", "eftpos", &F::STATRCSUBEFTPOS, &F::STATNOEFTPOSRC, &F::STATSUNDRYEFTPOSRC,
     &F::STATSUNDRYEFTPOSNORC},
    {"Cr/Card", "Credit Card", "Credit Card", &F::STATRCSUBCRCARD, &F::STATNOCRCARDRC, &F::STATSUNDRYCRCARDRC,
     &F::STATSUNDRYCRCARDNORC},
    {"DP", "Direct Payment", "Direct Pay", &F::STATRCSUBDCR, &F::STATNODCRC, &F::STATSUNDRYDCRC, &F::STATSUNDRYDCNORC},
    {"Other", "Other", "Other", &F::STATRCSUBOTHER, &F::STATNOOTHERRC, &F::STATSUNDRYOTHERRC, &F::STATSUNDRYOTHERNORC},
};

namespace {
bool subs(ReceiptBook b) { return b == ReceiptBook::Subscriptions; }
std::int32_t& cancelled(F& f, ReceiptBook b) { return subs(b) ? f.STATNOCANCELLEDSUB : f.STATNOCANCELLEDSUNDRY; }
std::int32_t& total(F& f, ReceiptBook b) { return subs(b) ? f.STATTOTALNORC : f.STATTOTALNOSUNDRYRC; }
base::Dec<11, 2>& totalSum(F& f, ReceiptBook b) { return subs(b) ? f.STATRCSUBTOTALRC : f.STATSUNDRYTOTALRC; }
}  // namespace

// The cast drops const only to share the selector with tallyReceipt, which writes through it; here
// the value is just read.
std::int32_t cancelledCount(const F& f, ReceiptBook b) { return cancelled(const_cast<F&>(f), b); }
std::int32_t totalCount(const F& f, ReceiptBook b) { return total(const_cast<F&>(f), b); }
const base::Dec<11, 2>& totalAmount(const F& f, ReceiptBook b) { return totalSum(const_cast<F&>(f), b); }

bool tallyReceipt(F& f, ReceiptBook b, std::string_view method, const base::Decimal& amount) {
  method = base::clip(method);
  // Total and count go up before the method is looked at, so a receipt with an unknown code still
  // enters them and shows up as a difference in the balance checks.
  totalSum(f, b) += amount;
  ++total(f, b);
  // The codes differ from each other: the first that matches is the only one.
  for (const MethodFigures& m : kMethods) {
    if (method != m.code) continue;
    f.*(subs(b) ? m.subsAmount : m.sundryAmount) += amount;
    ++(f.*(subs(b) ? m.subsCount : m.sundryCount));
    return true;
  }
  // A cancelled receipt has its own count but no method amount, so any amount it carries is in the
  // total alone.
  if (method != kCancelledMethod) return false;
  ++cancelled(f, b);
  return true;
}

bool amountsBalance(const F& f, ReceiptBook b) {
  base::Decimal sum;
  // The comparison is exact: methods adding up to 150.00 against a total of 170.00 fail, and so
  // would a difference of one cent.
  for (const MethodFigures& m : kMethods) sum += m.amount(f, b).value();
  return sum == totalAmount(f, b).value();
}

bool countsBalance(const F& f, ReceiptBook b) {
  // The sum is 64 bits wide so that adding seven 32-bit counts cannot overflow.
  std::int64_t sum = cancelledCount(f, b);
  for (const MethodFigures& m : kMethods) sum += m.count(f, b);
  return sum == totalCount(f, b);
}

// The cast limits the assignment to the figures within GLO; the other globals keep their values.
void clearStatisticsFigures() { static_cast<F&>(GLO) = F{}; }

std::int64_t activePercent(std::int32_t active, std::int32_t both) {
  if (both == 0) return 0;
  // Rounding twice can lift a result: 2273 of 5000 is 45.46, which becomes 45.5 and then 46, where
  // rounding once would give 45.
  return (base::Decimal(active) * base::Decimal(100) / base::Decimal(both)).round(1).round(0).toInteger();
}

std::int64_t receiptsPercent(const base::Decimal& receipts, const base::Decimal& valuation) {
  if (valuation.isZero()) return 0;
  return (receipts * base::Decimal(100) / valuation).toInteger();
}

StatisticsSentences statisticsSentences(const F& f) {
  StatisticsSentences s;
  s.PERCENTMSG =
      "Active membership is " + std::to_string(activePercent(f.STATACTIVE, f.STATBOTH)) + "% of the total membership.";
  s.PERCENTMSG2 = "Subscription receipts are " +
                  std::to_string(receiptsPercent(f.STATRCSUBTOTALRC.value(), f.SUBSVALUATION.value())) +
                  "% of the subscription valuation.";
  s.OVERRIDEMSG = f.StatsOverrideCount > 0 ? "Subscription valuation includes " + std::to_string(f.StatsOverrideCount) +
                                                 " subscription overrides."
                                           : "There are no Subscription Overrides.";
  s.HASCAT = f.STATBOTH - f.HASNOCATS;
  return s;
}

std::string gstNote(const base::Decimal& rate) {
  if (!(rate > base::Decimal(0))) return "Totals exclusive of GST tax";
  std::string n = rate.toString();
  // Zeros are cut only when there is a decimal point, so 12.50 becomes 12.5 and 10.00 becomes 10,
  // while a plain 10 keeps its zero.
  if (n.find('.') != std::string::npos) {
    while (n.back() == '0') n.pop_back();
    if (n.back() == '.') n.pop_back();
  }
  return "Totals inclusive of GST @ " + n + "%";
}

std::string statusReason(std::int32_t receiptNumber, const base::Decimal& amount, std::uint8_t active,
                         std::uint8_t retain) {
  // This rule must stay ahead of the next one, which also holds for an active member without a
  // receipt and would hide the retain case.
  if (receiptNumber < 1 && active == 1 && retain == 1) return "OK-No receipt but 'Active' is set to retain.";
  if (receiptNumber < 1 && active == 1) return "Member Active but no receipt processed.";
  if (amount > base::Decimal(0) && active == 0) return "Member Inactive but receipt processed.";
  if (receiptNumber >= 1 && amount.isZero()) return "Member has a cancelled receipt.";
  return "Reason not established but should be checked";
}

}  // namespace qv
