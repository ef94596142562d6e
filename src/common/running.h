// Every program of the system holds its data folder while it runs, so that
// the main program's start tells a run that was cut off (nobody holds the
// folder) from one still going on at another station.
#pragma once
#include <string_view>

#include "runtime/base/runhold.h"
#include "runtime/db/file.h"

namespace qv {

inline constexpr std::string_view kRunHoldFile = "running-lock";

// Made at a program's start, kept until it ends.
struct ProgramRunning : base::RunHold {
  ProgramRunning() : base::RunHold(db::findInFolder(kRunHoldFile)) {}
};

}  // namespace qv
