#include "data/gst.h"

namespace qv {

GstBreakdown BreakDownGst(const base::Decimal& fee, const base::Decimal& rate) {
  base::Decimal gst;
  if (rate == base::Decimal::fromUnits(150, 1))
    gst = fee * base::Decimal(3) / base::Decimal(23);
  else if (rate == base::Decimal::fromUnits(125, 1))
    gst = fee / base::Decimal(9);
  else if (rate == base::Decimal::fromUnits(100, 1))
    gst = fee / base::Decimal(11);
  gst = gst.round(2);
  return {gst, fee - gst};
}

}  // namespace qv
