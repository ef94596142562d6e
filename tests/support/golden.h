// Golden files: a test's output compared with the text kept beside the test.
//
// expectGolden("name", text) compares with golden/name.txt in the folder of
// the test program's sources. With the environment variable
// QV_UPDATE_GOLDENS=1 the file is written instead, so a deliberate change
// is taken by running the tests once that way and reviewing the diff.
#pragma once
#include <filesystem>
#include <string>

namespace qv::test {

// Compares `text` with the file at `golden` (or writes it, see above).
void expectGoldenFile(const std::filesystem::path& golden, const std::string& text);

// A line diff of two texts, "-" for expected and "+" for actual lines, with
// two lines of context.
std::string lineDiff(const std::string& expected, const std::string& actual);

#ifdef QV_TEST_DIR
// golden/<name>.txt beside the calling test program's sources.
inline void expectGolden(const std::string& name, const std::string& text) {
  expectGoldenFile(std::filesystem::path(QV_TEST_DIR) / "golden" / (name + ".txt"), text);
}
#endif

}  // namespace qv::test
