// A text file shown as a list of lines: loading it behind the "Reading
// File" progress window, searching the lines (the "Searching Text..."
// window, whole words, case, direction, the question at each end) and
// printing them in a fixed-pitch face. The agreement text viewer and the
// CSV file viewer both stand on these.
#pragma once
#include <string>
#include <string_view>
#include <vector>

namespace qv::fiber {
class Thread;
}
namespace qv::ui {
class List;
class Window;
}  // namespace qv::ui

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

// Reads the file into lines (each cut at cutAt characters, 0: kept whole)
// behind the progress window, at least 20000 bytes a tick; false when the
// file could not be opened (warning 26) or holds nothing (warning 28).
// Cancel asks first (warning 27): the lines read so far stay. With `held`
// (a descriptor of the file the caller holds open) that file is read, and
// `file` only names it.
bool LoadTextLines(fiber::Thread& t, const std::string& file, std::vector<std::string>& lines,
                   std::size_t cutAt = 255, int held = -1);

// The list's rows as the lines, the first selected.
void FillTextList(ui::List& list, const std::vector<std::string>& lines);

// Every line in a fixed-pitch face, straight to the printer; with
// wrapLong a line wider than the page goes on over the rows below it
// (otherwise the page cuts it). `window` names the pages as a report's
// procedure names its own.
void PrintTextLines(fiber::Thread& t, const std::string& window, const std::vector<std::string>& lines,
                    bool wrapLong = false);

// The search window: what to find and how; false when cancelled. The text
// is blank each time; the other settings are kept in s.
bool AskSearch(SearchSettings& s);

// Searches from the list's selected line, asking at either end whether to
// start again (warning 29) for as long as the answer is Yes; a match
// selects its line.
void SearchTextLines(ui::Window& w, ui::List& list, const std::vector<std::string>& lines, const SearchSettings& s);

}  // namespace qv
