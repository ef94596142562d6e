// Shared pieces of the report tests: a Qt application for fonts and
// painting, golden files, and a folder for the files a test writes.
#pragma once
#include <string>

#include "support/golden.h"

namespace qv::report::test {

// Reports are compared with tests/runtime/report/golden/<name>.txt.
using qv::test::expectGolden;
using qv::test::lineDiff;
// A fresh empty folder for files a test writes.
std::string tempFolder();

}  // namespace qv::report::test
