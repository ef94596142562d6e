// The club's statistics: four passes over the member types, the members and
// both receipt files gather the figures (common/globals_stats.h), and the
// last one hands them to the statistics window or the statistics report,
// which show them and clear them as they close. Beside them, the valuation
// of the subscription fees of a selection and the member status check.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

#include "common/globals_stats.h"
#include "runtime/base/decimal.h"

namespace qv::fiber {
class Thread;
}

namespace qv {

// The passes, in the order they run; each starts the next on a thread of
// its own, the last opens the window or the report.
void StatCountTypes(fiber::Thread& t);
void StatCountMembers(fiber::Thread& t);
void StatSubsTotals(fiber::Thread& t);
void StatSundryTotals(fiber::Thread& t);

void Win_Statistics(fiber::Thread& t);
void Rpt_Statistics_General(fiber::Thread& t);
void Rpt_Statistics_ValuationOfSubscriptionsSelection(fiber::Thread& t);
void Rpt_Statistics_TestValidation(fiber::Thread& t);

void registerStatistics();

// ---- the receipt books' figures ------------------------------------------------

enum class ReceiptBook { Subscriptions, Sundry };

// One payment method's amount and count in either book.
struct MethodFigures {
  std::string_view code;  // as the receipt stores it
  const char* label;    // on the window
  const char* printed;  // on the report
  base::Dec<11, 2> StatisticsFigures::*subsAmount;
  std::int32_t StatisticsFigures::*subsCount;
  base::Dec<11, 2> StatisticsFigures::*sundryAmount;
  std::int32_t StatisticsFigures::*sundryCount;

  const base::Dec<11, 2>& amount(const StatisticsFigures& f, ReceiptBook b) const {
    return f.*(b == ReceiptBook::Subscriptions ? subsAmount : sundryAmount);
  }
  std::int32_t count(const StatisticsFigures& f, ReceiptBook b) const {
    return f.*(b == ReceiptBook::Subscriptions ? subsCount : sundryCount);
  }
};
// The six methods that carry an amount, in the order they are shown.
extern const MethodFigures kMethods[6];
// The picture of a book's amounts, in the window as in the report: wide
// enough to group every amount a method or the total holds.
inline constexpr const char* kBookAmountPicture = "@N15.2-";
inline constexpr std::string_view kCancelledMethod = "n/a";

// A book's totals and cancelled count.
std::int32_t cancelledCount(const StatisticsFigures& f, ReceiptBook b);
std::int32_t totalCount(const StatisticsFigures& f, ReceiptBook b);
const base::Dec<11, 2>& totalAmount(const StatisticsFigures& f, ReceiptBook b);

// Adds one receipt to its book's figures; false when its method (trailing
// blanks cut, compared with case) is none of the seven codes.
bool tallyReceipt(StatisticsFigures& f, ReceiptBook b, std::string_view method, const base::Decimal& amount);
// The two balance checks of a book: the method amounts add up to the
// total, the method and cancelled counts to the receipt count.
bool amountsBalance(const StatisticsFigures& f, ReceiptBook b);
bool countsBalance(const StatisticsFigures& f, ReceiptBook b);

// Every figure and check back to zero.
void clearStatisticsFigures();

// ---- what the window and the report work out from the figures ---------------------

// Active members as a whole percentage of the members: rounded to one
// decimal, then to a whole number; 0 without members.
std::int64_t activePercent(std::int32_t active, std::int32_t both);
// Subscription receipts as a whole percentage of the valuation, the
// fraction dropped; 0 when the valuation is 0.
std::int64_t receiptsPercent(const base::Decimal& receipts, const base::Decimal& valuation);

struct StatisticsSentences {
  std::string PERCENTMSG, PERCENTMSG2, OVERRIDEMSG;
  std::int32_t HASCAT = 0;
};
StatisticsSentences statisticsSentences(const StatisticsFigures& f);

inline constexpr const char* kIncompleteText = "Figures incomplete - a statistics pass did not finish.";

// ---- the valuation's GST note ------------------------------------------------------

// "Totals inclusive of GST @ 12.5%", or "Totals exclusive of GST tax" at 0.
std::string gstNote(const base::Decimal& rate);

// ---- the status check's reasons --------------------------------------------------

// The reason for a line of the status check, the first rule that holds.
std::string statusReason(std::int32_t receiptNumber, const base::Decimal& amount, std::uint8_t active,
                         std::uint8_t retain);

}  // namespace qv
