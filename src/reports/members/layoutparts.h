// The parts the member reports' pages share: the header's first line, the
// title, the column headings, the rules and the sorted-by footer.
#pragma once
#include <initializer_list>
#include <string>
#include <utility>

#include "common/reportframe.h"
#include "common/reportrun.h"
#include "data/members.h"
#include "data/use.h"
#include "runtime/report/layout.h"

namespace qv::memberreports {

// The names every member report's layout is written in.
using fiber::Thread;
using report::Band;
using report::BandKind;
using report::bound;
using report::checkBox;
using report::textField;

// The name and category marks of the one-line lists.
struct ShortListLocals {
  base::FixedText<55> CLIPMEMBER;
  base::FixedText<30> CATEGORIESSTRING;
};

inline constexpr std::uint32_t kNavy = report::rgb(0, 0, 128);
inline constexpr std::uint32_t kGrey = report::rgb(128, 128, 128);
inline constexpr std::uint32_t kLightGrey = report::rgb(192, 192, 192);

// The list reports' title: 14 point navy, under "Report Created:".
inline const report::Font kTitleFont{.size = 14, .color = kNavy};
inline constexpr report::Rect kTitleAt{0, 250, 3000, 320};

// "Report Created:" with the date, time and club name, the title under it
// (none when empty: the report adds its own), the headings (text at x)
// under that and a rule: the header's depth.
int pageHeader(PageFrame& f, report::Band& head, const std::string& title,
               std::initializer_list<std::pair<int, const char*>> headings);
// Column headings (text at x, left to right) on the line at y, in the
// headings' bold; the last ends at `right`.
void headings(report::Band& head, int y, std::initializer_list<std::pair<int, const char*>> list, int right);
// A heading that the run fills in, beside the fixed ones.
void boundHeading(report::Band& head, int x, report::Source text, const char* picture);
// A footer with "Sorted by:" and "Sort Status:" from the user's Select &
// Sort choice and the page number; a report may add to it.
report::Band& selectionFooter(PageFrame& f);
// The footers' grey 8 point.
inline const report::Font kFooterFont{.size = 8, .color = kGrey};
// A footer with one fixed text and the page number.
void fixedFooter(PageFrame& f, const std::string& text);
// The member's status as a check box: a value other than 0 or 1 shows an
// empty box.
report::Source activeBox(const Members2& m);
// The category marks at `at`: with all twelve ticked they take a smaller
// size rather than a second line.
void categoriesColumn(report::Band& band, report::Rect at, report::Source marks, const char* picture = "@s30");
// A light rule across a detail band at y.
void underline(PageFrame& f, report::Band& band, int y);

// The list reports' page header 1000 deep, filled by pageHeader.
report::Band& listHeader(PageFrame& f, const std::string& title,
                         std::initializer_list<std::pair<int, const char*>> headings);
// The body under that header and its detail band, `height` deep, in 8 point;
// its texts wrap in their columns.
report::Band& listDetail(PageFrame& f, report::ReportLayout& l, int height);
// The members-listed line after the details, under a rule or without one.
void grandTotal(PageFrame& f, report::ReportLayout& l, ReportRun& run, bool withRule);

// What a member report's layout is built from: its locals, its run and the
// members' buffer.
template <class Locals>
using MembersLayout = report::ReportLayout (*)(const Locals&, ReportRun&, Members2&);

// How a member report's run went, for what a report does after it.
struct MembersRunOutcome {
  PassCounts counts;  // how the pass ended
  int handled = 0;    // members whose detail was handled
};

// Runs a member report on this thread's Members2: its locals, the run named
// `name` with its progress title and layout; `setup(run, loc, MBR)` fills in
// what is the report's own (order, files, record hook).
template <class Locals, class Setup>
MembersRunOutcome runMembersReport(fiber::Thread& t, const char* name, const char* title, MembersLayout<Locals> layout,
                                   Setup&& setup) {
  auto& MBR = use<Members2>(t);
  Locals loc;
  ReportRun run(t, name, MBR);
  run.title = title;
  run.layout = [&] { return layout(loc, run, MBR); };
  setup(run, loc, MBR);
  run.run();
  return {run.counts(), run.printed()};
}

}  // namespace qv::memberreports
