#include "common/textlines.h"

#include <algorithm>
#include <cstdint>

#include "common/printing.h"
#include "common/reportrun.h"
#include "common/steprun.h"
#include "common/warnings.h"
#include "runtime/base/infolder.h"
#include "runtime/base/text.h"
#include "runtime/base/textfile.h"
#include "runtime/fiber/thread.h"
#include "runtime/report/metrics.h"
#include "runtime/report/pages.h"
#include "runtime/ui/dialogs.h"
#include "runtime/ui/window.h"

namespace qv {

using fiber::Thread;
using ui::Window;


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
    bool endsWord = after >= end || hay[after] == ' ';
    if (startsWord && endsWord) return true;
  }
  return false;
}


namespace {

constexpr std::uint64_t kBytesPerTick = 20000;
constexpr int kWarningYes = 2;

}  // namespace

bool LoadTextLines(Thread& t, const std::string& file, std::vector<std::string>& lines, std::size_t cutAt,
                   int held) {
  base::TextReader in;
  if (base::FileError e = held >= 0 ? in.open(held) : in.open(file)) {
    // What stands at the name (a link, a pipe, a file past the cap of a
    // text) is said by name; nothing is read through it.
    if (base::isRefusal(e)) base::noteRefusal(e);
    ShowFileWarning(26, file);
    return false;
  }
  std::uint64_t size = in.size();
  if (size == 0) {
    in.close();
    ShowFileWarning(28, file);
    return false;
  }
  StepRun run(t, "Win_ReadingFile");
  run.title = "Reading File";
  run.base = static_cast<std::int64_t>(size);
  run.cancelPressed = [&] { return ShowFileWarning(27, file) == ui::Ok; };
  run.closeRequested = run.cancelPressed;
  run.step = [&] {
    std::uint64_t start = in.position();
    std::string line;
    bool more = true;
    while (in.position() - start < kBytesPerTick && (more = in.readLine(line)))
      lines.push_back(cutAt > 0 ? std::string(base::firstChars(line, cutAt)) : std::move(line));
    run.advance(static_cast<std::int64_t>(in.position() - start));
    return !more || in.position() >= size ? StepRun::Step::Done : StepRun::Step::More;
  };
  run.run();
  in.close();
  return true;
}

void FillTextList(ui::List& list, const std::vector<std::string>& lines) {
  list.clear();
  for (const auto& l : lines) list.add({l});
  if (!lines.empty()) list.select(1);
}

namespace {

// Every line in a fixed-pitch face on the pages, measured with `metrics`;
// with wrapLong a line wider than the page goes on over the rows below it.
report::PageQueue textPages(const std::vector<std::string>& lines, bool wrapLong, const report::FontMetrics& metrics) {
  report::PageQueue q;
  report::Font font;
  font.face = "Courier New";
  font.size = 10;
  const auto f = static_cast<std::uint16_t>(q.internFont(font));
  const auto band = static_cast<std::uint16_t>(q.internBand("line"));
  constexpr int kMargin = 500, kRow = 170;
  const int width = q.pageWidth() - 2 * kMargin;
  const int perPage = (q.pageHeight() - 2 * kMargin) / kRow;
  std::size_t perRow = std::string::npos;
  if (wrapLong) {
    const int tenChars = std::max(1, metrics.width(font, "MMMMMMMMMM"));
    perRow = static_cast<std::size_t>(std::max(1, width * 10 / tenChars));
  }
  report::Page page;
  page.number = 1;
  int row = 0;
  auto put = [&](std::string_view text) {
    if (row == perPage) {
      q.push(std::move(page));
      page = report::Page{};
      page.number = q.size() + 1;
      row = 0;
    }
    report::Op op;
    op.kind = report::OpKind::Text;
    op.font = f;
    op.band = band;
    op.x = kMargin;
    op.y = kMargin + row++ * kRow;
    op.w = width;
    op.h = kRow;
    op.a = static_cast<std::uint32_t>(page.strings.size());
    op.b = static_cast<std::uint32_t>(text.size());
    page.strings += text;
    page.ops.push_back(op);
  };
  for (const std::string& line : lines) {
    std::string_view rest = line;
    do {
      std::string_view part = base::firstChars(rest, perRow);
      put(part);
      rest.remove_prefix(part.size());
    } while (!rest.empty());
  }
  q.push(std::move(page));
  return q;
}

}  // namespace

// Straight to the printer; what was printed is checked as every report is.
void PrintTextLines(Thread& t, const std::string& window, const std::vector<std::string>& lines, bool wrapLong) {
  if (lines.empty()) return;
  if (PrintReportPages(t, textPages(lines, wrapLong, ReportFontMetrics())) != PrintOutcome::Printed) return;
  CheckReportLayout(window,
                    [&](const report::FontMetrics& metrics) { return textPages(lines, wrapLong, metrics); });
}

// The search window: what to find and how; false when cancelled.
bool AskSearch(SearchSettings& s) {
  std::string what;
  std::uint8_t whole = s.wholeWord, matchCase = s.matchCase;
  std::string direction = s.down ? "Down" : "Up";
  Window w("Win_SearchText", "Searching Text...", ui::WindowKind::Modal);
  // The text to find across the top, the two checks under it, the direction
  // beside the buttons.
  w.prompt("?FindWhat:Prompt", "Find What:").at(8, 9, 40, 10);
  w.entry("?FindWhat", what, "@s80").at(50, 8, 150, 12);
  w.check("?MatchWholeWordOnly", "Match &Whole Word Only", whole).at(50, 26, 120, 10);
  w.check("?MatchCase", "Match &Case", matchCase).at(50, 38, 120, 10);
  w.option("?Direction", direction, "Direction").at(8, 54, 100, 26);
  w.radio("?Direction", "?Up", "Up", "Up").at(16, 66, 36, 10);
  w.radio("?Direction", "?Down", "Down", "Down").at(58, 66, 44, 10);
  w.button("?Find", "Find").makeDefault().at(118, 62, 40, 14);
  w.button("?Cancel", "Cancel").at(160, 62, 40, 14);
  if (!w.open()) return false;
  bool found = false;
  while (auto e = w.accept()) {
    if (e.accepted("?Find")) {
      found = true;
      w.close();
    } else if (e.accepted("?Cancel")) {
      w.close();
    }
  }
  if (!found) return false;
  s.text = what;
  s.wholeWord = whole;
  s.matchCase = matchCase;
  s.down = direction != "Up";
  return true;
}

// Runs the search from the selected line, asking to wrap at either end.
void SearchTextLines(Window& w, ui::List& list, const std::vector<std::string>& lines, const SearchSettings& s) {
  if (lines.empty()) return;
  w.waitCursor(true);
  int n = static_cast<int>(lines.size());
  int at = std::max(1, list.selected());
  // Round and round until a line matches or the question at an end is
  // answered No.
  for (;;) {
    at += s.down ? 1 : -1;
    if (at > n || at < 1) {
      w.waitCursor(false);
      if (ShowFileWarning(29, s.down ? "Down" : "Up") != kWarningYes) return;
      w.waitCursor(true);
      at = s.down ? 1 : n;
    }
    if (LineMatches(lines[static_cast<std::size_t>(at - 1)], s)) {
      list.select(at);
      break;
    }
  }
  w.waitCursor(false);
}

}  // namespace qv
