/*
 * Tests one line of text against the viewer's search settings, working on copies so the caller's
 * text keeps its case.
 */
#include "frame/viewersearch.h"

#include "runtime/base/text.h"

namespace qv {

bool LineMatches(std::string_view line, const SearchSettings& s) {
  std::string needle(base::clip(s.text));
  if (needle.empty()) return false;
  std::string hay(line);
  if (!s.matchCase) {
    needle = base::upper(needle);
    hay = base::upper(hay);
  }
  std::size_t end = base::clip(hay).size();  // trailing blanks do not count
  for (std::size_t at = hay.find(needle); at != std::string::npos; at = hay.find(needle, at + 1)) {
    if (!s.wholeWord) return true;
    bool startsWord = at == 0 || hay[at - 1] == ' ';
    std::size_t after = at + needle.size();
    // Only a blank or the line's end closes a word: "fee" matches "fee due" but not "fee, due".
    bool endsWord = after >= end || hay[after] == ' ';
    if (startsWord && endsWord) return true;
  }
  return false;
}

}  // namespace qv
