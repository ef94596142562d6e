// The globals of the subscription windows: which of the one-per-process
// receipt browses runs. Part of the one Globals object (common/globals.h).
#pragma once
#include <cstdint>

namespace qv {

struct SubscriptionGlobals {
  // The whole thread number of the running browse of that kind, 0 when none.
  std::int32_t BrowseSubscriptionRCThread = 0;
  std::int32_t BrowseSundryRCThread = 0;
  // The fee choice of the last tax invoice run: 1 a member's override
  // replaces the type's fee.
  std::uint8_t InvoiceUseOverride = 0;
};

}  // namespace qv
