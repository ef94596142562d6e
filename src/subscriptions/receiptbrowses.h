// What the receipt browses by payment method show beside their lists.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "runtime/base/decimal.h"
#include "runtime/db/view.h"

namespace qv {

// The payment methods counted apart, as the receipt forms write them.
const std::vector<std::string>& receiptMethods();

// The figures a tab shows from the totals over its own range (every
// receipt, or one method's): none on the cancelled tab ("n/a"). Counts are
// whole 32-bit numbers; sums exact.
struct MethodFigures {
  bool shown = true;
  std::int32_t count = 0;
  base::Decimal sum = base::Decimal::fromUnits(0, 2);
};
MethodFigures figuresFor(const char* method, const db::View::Tally& shown);

}  // namespace qv
