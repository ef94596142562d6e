#include "subscriptions/transwindow.h"

#include "common/globals.h"
#include "data/members.h"
#include "runtime/ui/dialogs.h"

namespace qv {

bool transactionMemberMatches(const Members2& MBR) {
  const char* text = nullptr;
  if (MBR.MemberNumber != GLO.SelMemberNumber)
    text =
        "Member number for transaction does NOT match selected member!||Please note what you were doing and report "
        "this error to Ketterby.||The transaction will be aborted.";
  else if (MBR.MemberID != GLO.SelMemberID)
    text =
        "Member ID for transaction does NOT match ID for selected member!||Please note what you were doing and "
        "report this error to Ketterby.||The transaction will be aborted.";
  if (!text) return true;
  ui::message(text, "ERROR", ui::Icon::Stop);
  return false;
}

void refuseReceiptDelete(std::string_view text) { ui::message(text, "Access denied...", ui::Icon::Exclamation); }

}  // namespace qv
