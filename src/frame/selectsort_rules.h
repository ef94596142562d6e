// The rules of the select and sort dialog that need no window: which sort
// choices there are and what each writes, the window title of each run
// kind, the filter and the two description lines a selection gives.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "common/globals_selectsort.h"
#include "frame/preferences_rules.h"

namespace qv {

// One "Sort by" choice: its radio's text, the member key name it writes
// and the sort line the reports print for it.
struct SortChoice {
  std::string_view text;
  std::string_view key;
  std::string_view line;
  std::string_view status;  // the radio's status-bar text
  bool special;             // tagged, highlighted or a category: a subset chosen by the report
};
const std::vector<SortChoice>& sortChoices();

inline constexpr std::string_view kNameKey = "MBR:NameKey";
inline constexpr std::string_view kMemberKey = "MBR:MemberKey";

// The key the dialog opens with: a blank key, or a category, tag or
// highlight key left by the last run, becomes the name key; anything else
// stays as it is.
std::string openingKey(std::string_view key);
// Whether the key is a tagged, highlighted or category choice.
bool isSpecialKey(std::string_view key);
// The sort line of a key ("Member Name."), or "Unable to determine sort used.".
std::string sortLine(std::string_view key);

// The window title for a run kind.
std::string selectTitle(SelectRun runKind);

// The filter of a selection: the status choice, the month joined (0: any)
// and the member-types condition ("" or "(MBR:MemberType='A' OR ..."
// without its closing bracket).
std::string selectionFilter(std::string_view status, int month, std::string_view typesCondition);

// The status line for the reports' headings.
std::string statusLine(std::string_view status, bool byMonth);
// The status line when a member-number range was chosen.
std::string rangeLine(std::int32_t from, std::int32_t to);

}  // namespace qv
