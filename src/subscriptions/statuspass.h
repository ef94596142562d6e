// The member status passes (make active members inactive, the monthly run,
// make all active) walk the whole member file in the same way: by internal
// id, 25 a tick, or a stretch of members a statement where the rule is said
// in SQL, behind a progress window that cannot be interrupted, a tick's
// writes committed together. A pass sets up its PassRun here and adds its
// rule and ending.
#pragma once
#include <string>

#include "common/passrun.h"
#include "data/members.h"
#include "runtime/db/file.h"

namespace qv {

// `line`: the text under the progress bar.
void SetUpStatusPass(PassRun& pass, db::File<Members2>& MBR, std::string line);


}  // namespace qv
