// What a member's subscription is worth and what the member owes: the
// rules of the valuation and the balances reports, apart from their pages.
#pragma once
#include <cstdint>
#include <string>

#include "runtime/base/decimal.h"

namespace qv {

// The valuation of one member: the type's fee (0 when the type is not on
// file), the fee with the member's override (the override when it is not
// 0) and the difference.
struct ValuationFees {
  base::Decimal typeFee = base::Decimal::fromUnits(0, 2);
  base::Decimal overrideFee = base::Decimal::fromUnits(0, 2);
  base::Decimal variance = base::Decimal::fromUnits(0, 2);
};
ValuationFees valuationFees(const base::Decimal& typeFee, const base::Decimal& override);

// "N members have a subscription override out of M".
std::string overrideCountLine(std::int64_t overrides, std::int64_t members);

// The current fee of the balances reports: the type's fee, or the override
// when there is one; a member whose type matches no type record owes 0,
// override or not.
base::Decimal currentSubscriptionFee(bool typeFound, const base::Decimal& typeFee, const base::Decimal& override);

// The run's figures of a balances report and the lines they give.
struct BalanceTally {
  std::int64_t listed = 0, credits = 0;
  bool cancelledSeen = false, overrideSeen = false;
};
struct BalanceLegends {
  std::string cancelled, overridden, credits1, credits2;
};
BalanceLegends balanceLegends(const BalanceTally& t);

}  // namespace qv
