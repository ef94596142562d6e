// The text viewer's search of one line.
#pragma once
#include <string>
#include <string_view>

namespace qv {

struct SearchSettings {
  std::string text;
  bool wholeWord = false;
  bool matchCase = false;
  bool down = true;
};

// True when the line holds the search text (as a whole word when asked):
// every occurrence in the line is tried, so a later whole word counts after
// an earlier one inside a longer word.
bool LineMatches(std::string_view line, const SearchSettings& s);

}  // namespace qv
