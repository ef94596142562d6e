/*
 * Builds and runs a handicap report from a HandicapReport description. RunHandicapReport sets up a
 * ReportRun on the thread's Members2 and gives it two callbacks: one builds the page layout, the
 * other works out the member's name and status for the line. The layout's cells are bound to the
 * member record and to those worked-out values, so the record callback has to refresh them for
 * each member. Column positions come from one width table, used for the headings and the cells
 * alike.
 */
#include "club/handicapreport.h"

#include <algorithm>

#include "club/club.h"
#include "common/reportframe.h"
#include "common/reportrun.h"
#include "data/memberlines.h"
#include "data/members.h"
#include "data/use.h"
#include "runtime/base/text.h"

namespace qv {

namespace {

using report::Band;
using report::bound;
using report::fixedText;
using report::textField;

constexpr std::uint32_t kNavy = report::rgb(0, 0, 128);
constexpr std::uint32_t kGrey = report::rgb(128, 128, 128);

// The two printed values that are not plain member fields. The layout's cells are bound to them,
// so the object has to live as long as the run.
struct HandicapLocals {
  base::FixedText<50> CLIPFIRSTNAMES;
  base::FixedText<10> SHOWSTATUS2;
};

struct ColumnPlace {
  int width;
  const char* heading;
};

// Widths add up from the left in the order a report lists its columns. For the list by name that
// is 600 + 1000 + 950 + 2650 + 550 + 750 + 750 = 7250. An empty heading prints none, and a value
// outside the enumeration takes no room.
ColumnPlace placeOf(HandicapColumn c) {
  switch (c) {
    case HandicapColumn::Number:
      return {600, "Handicap"};
    case HandicapColumn::Text:
      return {1000, ""};
    case HandicapColumn::Date:
      return {950, "Date"};
    case HandicapColumn::Name:
      return {2650, "Member"};
    case HandicapColumn::MemberNo:
      return {550, "No."};
    case HandicapColumn::Status:
      return {750, "Status"};
    case HandicapColumn::Joined:
      return {750, "Joined"};
    case HandicapColumn::Validated:
      return {850, "Validated"};
    case HandicapColumn::MarkBox:
      return {500, ""};
  }
  return {0, ""};
}

void addCell(Band& d, HandicapColumn c, report::Rect at, const Members2& MBR, const HandicapLocals& loc) {
  switch (c) {
    case HandicapColumn::Number:
      d.add(textField(at, bound(MBR.HandicapNumber), "@N(5)"));
      break;
    case HandicapColumn::Text:
      d.add(textField(at, bound(MBR.HandicapString), "@s10"));
      break;
    case HandicapColumn::Date:
      d.add(textField(at, bound(MBR.HandicapDate), "@D017B"));
      break;
    case HandicapColumn::Name:
      d.add(textField(at, bound(loc.CLIPFIRSTNAMES), "@s50"));
      break;
    case HandicapColumn::MemberNo:
      d.add(textField(at, bound(MBR.MemberNumber), kMemberNumberPicture));
      break;
    case HandicapColumn::Status:
      d.add(textField(at, bound(loc.SHOWSTATUS2), "@s10"));
      break;
    case HandicapColumn::Joined:
      d.add(textField(at, bound(MBR.DateJoin), "@D017B"));
      break;
    case HandicapColumn::Validated:
      // The box sits 250 in from the column's left edge, so it ignores the width and height handed
      // in.
      d.add(report::checkBox({at.x + 250, at.y, 160, 160}, bound(MBR.HCap_Active)));
      break;
    case HandicapColumn::MarkBox:
      d.add(fixedText(at, "[   ]"));
      break;
  }
}

report::ReportLayout handicapLayout(const HandicapReport& kind, const HandicapLocals& loc, ReportRun& run,
                                    const Members2& MBR) {
  report::ReportLayout l;
  PageFrame f(l, run, {}, kind.jobName);
  const int width = f.width();
  Band& head = f.header(1250);
  f.created(head);
  f.clubName(head, {3400, 0, width - 3400, 200});
  f.title(head, {0, 250, width, 320}, kind.heading, {.size = 14, .color = kNavy});
  // At 620 the selection line falls between the title, which ends at 250 + 320 = 570, and the
  // column headings at 900.
  if (kind.selection) kind.selection(head, 620);
  const report::Font bold{.size = 8, .bold = true};
  int x = 0;
  for (HandicapColumn c : kind.columns) {
    ColumnPlace p = placeOf(c);
    // A heading gets at least 900, so "Handicap" may run past its 600 wide column; the text score
    // beside it has no heading of its own.
    if (*p.heading) head.add(fixedText({x, 900, std::max(p.width, 900), 200}, p.heading).withFont(bold));
    x += p.width;
  }
  f.rule(head, 1150);
  // Bands are added after the header is complete: adding one moves the
  // others.
  Band& foot = f.footer(600);
  const report::Font grey{.size = 8, .color = kGrey};
  foot.add(fixedText({0, 100, 5500, 200}, kind.sortStatus).withFont(grey));
  // The note is tested by its first character, so it must be an empty string, not null, when a
  // report has none.
  if (*kind.footNote) foot.add(fixedText({0, 320, 5500, 200}, kind.footNote).withFont(grey));
  f.pageNumber(foot, {width - 1300, 100, 1300, 200});
  f.body(1750);
  Band& d = l.addBand("detail", report::BandKind::Detail, {0, 0, 0, 200});
  d.font = report::Font{.size = 8};
  // A long name or text score takes a smaller size, then goes on over
  // further lines.
  d.fit = report::Fit::Shrink;
  x = 0;
  // Has to add up the same widths in the same order as the heading loop, or cells and headings
  // drift apart. The 50 taken off each cell is the gap to the next: a name gets 2600 of its 2650.
  for (HandicapColumn c : kind.columns) {
    addCell(d, c, {x, 0, placeOf(c).width - 50, 180}, MBR, loc);
    x += placeOf(c).width;
  }
  // The members-listed line as wide as the page: four-digit counts keep
  // every digit.
  Band& total = l.addBand("DETAIL2", report::BandKind::Detail, {0, 0, 0, 400});
  total.add(report::lineControl({0, 50, width, 0}));
  total.add(textField({0, 150, width, 200}, bound(run.GRANDTOTALSTRING), "@s80"));
  return l;
}

}  // namespace

// Cut at 50 to fit both CLIPFIRSTNAMES and the "@s50" picture of the name cell.
std::string clipFirstNames(const Members2& m) { return cutName(fullNameLine(m), 50); }

// A value other than 0 or 1 prints as a blank status.
std::string showStatus(const Members2& m) {
  if (m.Active == 1) return "Active";
  if (m.Active == 0) return "Inactive";
  return "";
}

// The callbacks hold references to `kind`, `loc`, `run` and the member record, which works because
// the run is finished within this call.
void RunHandicapReport(fiber::Thread& t, const HandicapReport& kind, const expr::Bindings* names,
                       std::function<void()> beforePages) {
  auto& MBR = use<Members2>(t);
  HandicapLocals loc;
  ReportRun run(t, kind.procedure, MBR);
  run.title = kind.progressTitle;
  run.progressBase = ProgressBase::Fixed;
  run.fixedBase = 500;
  run.fileLabel = "Members2";
  run.membersListed = true;
  run.nothingToPrint = kind.nothingToPrint;
  run.order = kind.order;
  // The caller's names are added as a fallback; `names` and the variables it refers to must stay
  // alive until the run ends.
  if (names) run.names.fallBackTo(*names);
  run.layout = [&] { return handicapLayout(kind, loc, run, MBR); };
  run.record = [&] {
    loc.CLIPFIRSTNAMES = clipFirstNames(MBR);
    loc.SHOWSTATUS2 = showStatus(MBR);
  };
  run.beforePages = std::move(beforePages);
  run.run();
}

}  // namespace qv
