// The data dictionary's tests stand on the shared data folder (support/datafolder.h).
#pragma once
#include "support/datafolder.h"

namespace qv::datatest {
using test::createOpen;
using test::DataFolder;
}  // namespace qv::datatest
