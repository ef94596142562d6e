// The globals of the subscription windows: which of the one-per-process
// receipt browses runs. Part of the one Globals object (common/globals.h).
#pragma once
#include <cstdint>

#include "runtime/base/text.h"

namespace qv {

struct SubscriptionGlobals {
  // The whole thread number of the running browse of that kind, 0 when none.
  std::int32_t BrowseSubscriptionRCThread = 0;
  std::int32_t BrowseSundryRCThread = 0;
  // The fee choice of the last tax invoice run: 1 a member's override
  // replaces the type's fee.
  std::uint8_t InvoiceUseOverride = 0;
  // The mass member-type update's choice, set by its method window: the
  // method as a digit ("1" one type FROM to TO, "2" tagged members, "3" all),
  // the FROM type and the TO type. The pass takes its own copy when it starts.
  base::FixedText<5> MASSUPDATEMETHOD;
  base::FixedText<15> TESTEXISTMEMBERTYPE;
  base::FixedText<15> MASSTYPEUPDATE;
};

}  // namespace qv
