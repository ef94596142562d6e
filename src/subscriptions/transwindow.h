// What the member's two transaction windows (subscription and sundry
// receipts) share: the member check when they open, the refusal to delete a
// receipt, and the reports and forms they call by name.
#pragma once
#include <string_view>

namespace qv {

struct Members2;

// The thread's member is the one the member browse selected; when not, one
// of the two "ERROR" messages: false, and the window closes unopened.
bool transactionMemberMatches(const Members2& MBR);

// Receipts are cancelled, never deleted: "Access denied..." with `text`.
void refuseReceiptDelete(std::string_view text);

// The highest level that adds, changes or cancels a receipt.
inline constexpr double kReceiptLevel = 2.0;

}  // namespace qv
