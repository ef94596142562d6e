// The globals the receipt reports and their selection windows hand to each
// other. Part of the one Globals object (common/globals.h).
#pragma once

#include "runtime/base/date.h"
#include "runtime/base/text.h"

namespace qv {

struct ReceiptReportGlobals {
  // The method the method window left for a by-method listing; the
  // listing's filter reads it at every record.
  base::FixedText<8> PaymentMethod;
  base::Date FromDate = 0;  // the date range of a receipt listing
  base::Date ToDate = 0;
};

}  // namespace qv
