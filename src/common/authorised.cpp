/*
 * Compares the user's level with a limit and shows the security message on refusal: at limit 2.0,
 * level 2.0 passes and 2.5 is refused.
 */
#include "common/authorised.h"

#include "common/globals.h"
#include "runtime/ui/dialogs.h"

namespace qv {

void ShowNotAuthorised() {
  ui::message("Option not authorized at your security level", "Security", ui::Icon::Exclamation);
}

bool RefusedAtLevel(double limit) {
  if (GLO.AccessLevel <= limit) return false;
  ShowNotAuthorised();
  return true;
}

bool MayMaintain() { return !RefusedAtLevel(2.0); }

}  // namespace qv
