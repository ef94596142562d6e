// Shared pieces of the report tests: a Qt application for fonts and
// painting, and golden-file comparison with a readable diff.
#pragma once
#include <string>

namespace qv::report::test {

// Compares text with tests/runtime/report/golden/<name>.txt. With the
// environment variable QV_UPDATE_GOLDENS=1 the file is written instead.
void expectGolden(const std::string& name, const std::string& text);
// A line diff of two texts, "-" for expected and "+" for actual lines, with
// two lines of context.
std::string lineDiff(const std::string& expected, const std::string& actual);
// A fresh empty folder for files a test writes.
std::string tempFolder();

}  // namespace qv::report::test
