/*
 * Works out a member's fee and words the summary lines of the reports. The functions keep no state
 * and depend on their arguments alone; a zero override counts as no override.
 */
#include "subscriptions/subscriptionfees.h"

namespace qv {

ValuationFees valuationFees(const base::Decimal& typeFee, const base::Decimal& override) {
  ValuationFees f;
  f.typeFee = typeFee.round(2);
  f.overrideFee = override.isZero() ? f.typeFee : override.round(2);
  // Taken from the rounded fees, so the three printed figures agree: 50.00 with an override of
  // 60.00 gives 10.00, and no override gives zero.
  f.variance = f.overrideFee - f.typeFee;
  return f;
}

std::string overrideCountLine(std::int64_t overrides, std::int64_t members) {
  return std::to_string(overrides) + " members have a subscription override out of " + std::to_string(members);
}

base::Decimal currentSubscriptionFee(bool typeFound, const base::Decimal& typeFee, const base::Decimal& override) {
  if (!typeFound) return base::Decimal::fromUnits(0, 2);
  return (override.isZero() ? typeFee : override).round(2);
}

BalanceLegends balanceLegends(const BalanceTally& t) {
  BalanceLegends l;
  if (t.cancelledSeen) l.cancelled = "+ indicates one or more cancelled receipts";
  if (t.overrideSeen) l.overridden = "* indicates subscription overridden by $ shown";
  // Without credits both lines stay empty.
  if (t.credits >= 1) {
    l.credits1 = "IMPORTANT: There are " + std::to_string(t.credits) +
                 " credit balances?    **** Please Check these ****";
    l.credits2 = "(Incorrect balances can be adjusted with a Subscription Override applied in Update Members)";
  }
  return l;
}

}  // namespace qv
