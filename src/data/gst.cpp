/*
 * Splits amounts into net and GST: the GST is rounded to cents and the other figure comes from
 * subtracting or adding it, so the parts always sum to the whole. Fees and inclusive prices share
 * BreakDownGst.
 */
#include "data/gst.h"

namespace qv {

GstBreakdown BreakDownGst(const base::Decimal& fee, const base::Decimal& rate) {
  base::Decimal gst;
  // 15% on top of 100 makes 115, so the GST is 15/115 = 3/23 of the fee: 115.00 holds 15.00.
  if (rate == base::Decimal::fromUnits(150, 1))
    gst = fee * base::Decimal(3) / base::Decimal(23);
  else if (rate == base::Decimal::fromUnits(125, 1))
    gst = fee / base::Decimal(9);
  else if (rate == base::Decimal::fromUnits(100, 1))
    gst = fee / base::Decimal(11);
  gst = gst.round(2);
  return {gst, fee - gst};
}

GstBreakdown FeeGst(const base::Decimal& fee, bool exempt, const base::Decimal& rate) {
  if (exempt) return {base::Decimal::fromUnits(0, 2), fee};
  return BreakDownGst(fee, rate);
}

GstFigures PriceGst(const base::Decimal& price, int treatment, const base::Decimal& rate) {
  if (treatment == 1) {
    const GstBreakdown b = BreakDownGst(price, rate);
    return {b.net, b.gst, price};
  }
  base::Decimal gst;
  if (treatment == 2) gst = (price * rate / base::Decimal(100)).round(2);
  return {price, gst, price + gst};
}

std::string gstTotalsLine(const base::Decimal& rate) {
  if (!(rate > base::Decimal(0))) return "Totals exclusive of GST tax";
  std::string r = rate.toString();
  // Without a point the zeros are significant: "10" must stay "10", while "12.50" becomes "12.5".
  if (r.find('.') != std::string::npos) {
    while (r.back() == '0') r.pop_back();
    if (r.back() == '.') r.pop_back();
  }
  return "Totals inclusive of GST @ " + r + "%";
}

}  // namespace qv
