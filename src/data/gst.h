// The GST a fee or price includes.
#pragma once
#include <cstdint>
#include <string>

#include "runtime/base/decimal.h"

namespace qv {

// The GST a fee includes at `rate` percent (15.0: 3/23 of it, 12.5: 1/9,
// 10.0: 1/11, any other rate none), held to cents; the net is the fee less
// that GST.
struct GstBreakdown {
  base::Decimal gst, net;
};
GstBreakdown BreakDownGst(const base::Decimal& fee, const base::Decimal& rate);

// The GST treatment of a record that carries no GST at all (1 is inclusive,
// 2 exclusive).
constexpr std::uint8_t kGstExempt = 3;

// The GST an invoice or statement shows in a member type's fee, or in what
// is still due of it: none when the type is exempt from GST, otherwise the
// GST the amount includes (BreakDownGst), for inclusive and exclusive types
// alike.
GstBreakdown FeeGst(const base::Decimal& fee, bool exempt, const base::Decimal& rate);

// A price of a record that keeps its GST treatment (1 inclusive, 2
// exclusive, 3 exempt) at `rate` percent: its net, its GST and the total
// with GST, each to cents. Inclusive: the GST the price holds (as a fee's);
// exclusive: the rate's share of the price on top; exempt (or no
// treatment): no GST.
struct GstFigures {
  base::Decimal net, gst, total;
};
GstFigures PriceGst(const base::Decimal& price, int treatment, const base::Decimal& rate);

// The line under a report's money totals that says how GST stands in them:
// "Totals inclusive of GST @ 12.5%" (the rate without trailing zeros) when
// the rate is above 0, else "Totals exclusive of GST tax".
std::string gstTotalsLine(const base::Decimal& rate);

}  // namespace qv
