/*
 * Fills in the settings that the status passes share; the caller adds its rule and ending, then
 * calls pass.run() itself.
 */
#include "subscriptions/statuspass.h"

#include "common/audit.h"
#include "runtime/db/file.h"

namespace qv {

void SetUpStatusPass(PassRun& pass, db::File<Members2>& MBR, std::string line) {
  pass.title = "Please wait...";
  pass.userText = std::move(line);
  pass.cancel = CancelButton::Hidden;
  pass.transaction = {&MBR};
  pass.order = {.key = &Members2::PRIMARYKEY};
  pass.fileLabel = "Members2";
}

}  // namespace qv
