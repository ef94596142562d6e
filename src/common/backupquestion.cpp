/*
 * Asks the user about a backup under the caller's caption; No is the default, and only Yes gives
 * true.
 */
#include "common/backupquestion.h"

#include "runtime/ui/dialogs.h"

namespace qv {

bool HaveCurrentBackup(std::string_view caption) {
  return ui::message(
             "Its recommended to have a 'Current' data backup before|making major changes to the data structure "
             "such as this.||            Do you have a 'Current' data backup?",
             caption, ui::Icon::Question, ui::Yes | ui::No, ui::No) == ui::Yes;
}

}  // namespace qv
