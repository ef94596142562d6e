// The kit's tests stand on the shared desktop fixture (support/desktop.h).
#pragma once
#include "support/desktop.h"

namespace qv::commontest {
using test::Box;
using test::DataFolderTest;
using test::DesktopTest;
using test::Halted;
}  // namespace qv::commontest
