// The selected member, handed by the member browse to what it calls. Part
// of the one Globals object (common/globals.h).
#pragma once
#include <cstdint>
#include <string>

#include "runtime/base/date.h"
#include "runtime/base/decimal.h"
#include "runtime/base/text.h"

namespace qv {

struct SelectedMemberGlobals {
  base::Dec<11, 2> TYPEFEE;        // the member's effective fee
  base::Dec<15, 2> TOTALSUBSPAID;  // the member's subscription receipts
  std::uint8_t ProposedActive = 0;
  std::uint8_t ReceiptSaved = 0;       // a receipt window saved one; the caller clears it
  std::uint8_t TagIfPaidAnyRC = 0;     // the member has receipts above zero
  std::uint8_t MemberHasReceipts = 0;  // the same, read by the member form
  std::uint8_t PRINTDEVICEYN = 0;
  base::FixedText<50> MULTIUSESTRG;   // the photo window's name line
  std::uint8_t HandicapEditMode = 0;  // 1: the member form opens to change a handicap
};

}  // namespace qv
