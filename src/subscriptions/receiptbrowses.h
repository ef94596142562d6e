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

// The figures a tab shows from a totals pass: the overall ones on a tab
// without a method, that method's on a method tab, none on the cancelled
// tab ("n/a"). Counts are whole 32-bit numbers; sums exact.
struct MethodFigures {
  bool shown = true;
  std::int32_t count = 0;
  base::Decimal sum = base::Decimal::fromUnits(0, 2);
};
MethodFigures figuresFor(const char* method, const db::View::Tally& all, const std::vector<db::View::Tally>& each);

}  // namespace qv
