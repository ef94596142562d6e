/*
 * Compares whole texts byte for byte and works out a line diff only once they differ. The diff
 * builds a table of common lines, walks both texts into tagged rows and keeps the rows near a
 * change. A run that rewrites the file returns before comparing, so it reports no difference.
 */
#include "support/golden.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <vector>

namespace qv::test {
namespace {

// The newline is dropped, so "a" and "a\n" both give the one line "a".
std::vector<std::string> splitLines(const std::string& s) {
  std::vector<std::string> out;
  std::istringstream in(s);
  std::string line;
  while (std::getline(in, line)) out.push_back(line);
  return out;
}

}  // namespace

std::string lineDiff(const std::string& expected, const std::string& actual) {
  auto a = splitLines(expected), b = splitLines(actual);
  std::size_t n = a.size(), m = b.size();
  // Longest common subsequence table, from the ends.
  std::vector<std::vector<int>> lcs(n + 1, std::vector<int>(m + 1, 0));
  // Each cell counts the common lines from a[i] and b[j] on. It reads the cells after it, hence
  // the backward loops; the extra zero row and column stand for a text used up.
  for (std::size_t i = n; i-- > 0;)
    for (std::size_t j = m; j-- > 0;)
      lcs[i][j] = a[i] == b[j] ? lcs[i + 1][j + 1] + 1 : std::max(lcs[i + 1][j], lcs[i][j + 1]);
  struct Row {
    char tag;
    std::string text;
  };
  std::vector<Row> rows;
  std::size_t i = 0, j = 0;
  while (i < n || j < m) {
    if (i < n && j < m && a[i] == b[j]) {
      rows.push_back({' ', a[i++]});
      ++j;
    } else if (j < m && (i == n || lcs[i][j + 1] >= lcs[i + 1][j])) {
      // Ties come here first: expected "x" against actual "y" gives "+ y", then "- x".
      rows.push_back({'+', b[j++]});
    } else {
      rows.push_back({'-', a[i++]});
    }
  }
  std::string out;
  for (std::size_t k = 0; k < rows.size(); ++k) {
    bool near = false;
    // A change in row 5 keeps rows 3 to 7. The test on k stops the unsigned subtraction from
    // wrapping.
    for (std::size_t d = (k >= 2 ? k - 2 : 0); d < std::min(rows.size(), k + 3); ++d) near |= rows[d].tag != ' ';
    if (!near) continue;
    out += rows[k].tag;
    out += ' ';
    out += rows[k].text;
    out += '\n';
  }
  return out;
}

void expectGoldenFile(const std::filesystem::path& golden, const std::string& text) {
  const char* update = std::getenv("QV_UPDATE_GOLDENS");
  if (update && std::string(update) == "1") {
    std::filesystem::create_directories(golden.parent_path());
    std::ofstream(golden, std::ios::binary) << text;
    return;
  }
  std::ifstream in(golden, std::ios::binary);
  ASSERT_TRUE(in) << "no golden file " << golden << " (run with QV_UPDATE_GOLDENS=1 to write it)";
  std::stringstream ss;
  ss << in.rdbuf();
  if (ss.str() != text)
    ADD_FAILURE() << "output differs from " << golden << " (QV_UPDATE_GOLDENS=1 rewrites it):\n"
                  << lineDiff(ss.str(), text);
}

}  // namespace qv::test
