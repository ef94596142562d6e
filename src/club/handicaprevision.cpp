// The handicaps to revise: by a score (number, text or both) or by a range
// of handicap dates, each report after its own choice window. A run copies
// the chosen values when it starts and its filter reads that copy, so a
// second revision started meanwhile never changes what the first selects.
#include <string>

#include "club/club.h"
#include "club/handicapreport.h"
#include "common/formrows.h"
#include "common/globals.h"
#include "runtime/base/date.h"
#include "runtime/base/text.h"
#include "runtime/fiber/scheduler.h"
#include "runtime/fiber/thread.h"
#include "runtime/ui/dialogs.h"
#include "runtime/ui/window.h"

namespace qv {

namespace {

using C = HandicapColumn;

// These ids must match the controls made in scoreWindow, as the window shows or hides each group
// by looking them up. The check boxes are in neither group, so they stay visible.
constexpr const char* kNumberGroup[] = {"?NumberPrompt", "?GLO:HandicapNumber", "?(number)", "?NegativeNote"};
constexpr const char* kTextGroup[] = {"?TextPrompt", "?GLO:HandicapString", "?(text)", "?TextNote"};

// The check boxes write straight into the caller's `sel1` and `sel2`, which must outlive the
// window. The two entries edit the globals themselves, and that is how the choice reaches the
// report.
ui::Window scoreWindow(std::uint8_t& sel1, std::uint8_t& sel2) {
  ui::Window w("Win_HC_ReviseByScore", "Revise Handicap Score...", ui::WindowKind::Modal);
  w.layout(ui::Layout::Placed);
  w.helpTopic("Membership reports");
  w.prompt("?SelectPrompt", "Select a score range to print. (number, text or both)").at(8, 6, 220, 10);
  w.check("?LOC:SEL1", " Handicap &Number", sel1).at(8, 20, 100, 10);
  w.prompt("?NumberPrompt", "Handicap score:").at(20, 34, 56, 10);
  w.entry("?GLO:HandicapNumber", GLO.HandicapNumber, "@N(5)")
      .tip("Can also be zero or negative - Use the minus key (ie. -#)")
      .at(78, 33, 40, 11);
  w.prompt("?(number)", "(number)").at(122, 34, 40, 10);
  w.prompt("?NegativeNote", "For a negative score use the minus key ( ie. -2 )").at(20, 46, 200, 10);
  w.check("?LOC:SEL2", " Handicap &Text", sel2).at(8, 62, 100, 10);
  w.prompt("?TextPrompt", "Handicap score:").at(20, 76, 56, 10);
  w.entry("?GLO:HandicapString", GLO.HandicapString, "@s10").at(78, 75, 50, 11);
  w.prompt("?(text)", "(text)").at(132, 76, 30, 10);
  w.prompt("?TextNote", "Only members matching this text will be in the report.").at(20, 88, 210, 10);
  ButtonRow buttons(w, 8, 104);
  buttons.add("?Print", "&Print").makeDefault();
  buttons.add("?Cancel", "&Cancel");
  helpButton(w, 214, 104);
  return w;
}

// Both entries edit GLO.FromDate and GLO.ToDate directly, so the caller has to set them before the
// window opens and the report can read them after it closes.
ui::Window dateWindow() {
  ui::Window w("Win_HC_ReviseByDate", "Print by a date range....", ui::WindowKind::Modal);
  w.layout(ui::Layout::Placed);
  w.helpTopic("Membership reports");
  FieldRows rows(w, {.labelX = 8, .labelWidth = 62, .fieldX = 72, .top = 8});
  rows.label("?GLO:FromDate:Prompt", "Print &FROM Date:");
  rows.field(w.entry("?GLO:FromDate", GLO.FromDate, "@D017B"), 50);
  rows.beside(w.button("?CalFrom", "...").tip("Calendar"), 124, 14);
  rows.label("?GLO:ToDate:Prompt", "Print &TO Date:");
  rows.field(w.entry("?GLO:ToDate", GLO.ToDate, "@D017B"), 50);
  rows.beside(w.button("?CalTo", "...").tip("Calendar"), 124, 14);
  ButtonRow buttons(w, 8, 44);
  buttons.add("?Print", "&Print").makeDefault();
  buttons.add("?Cancel", "&Cancel");
  helpButton(w, 126, 44);
  return w;
}

// "&Print" is about to take the focus: the first check that fails says so
// and sends the focus back to the from-date.
bool datesRefused() {
  const char* text = nullptr;
  const char* caption = "Date...";
  if (GLO.ToDate < GLO.FromDate) {
    text = "Start date greater than End date ?";
    caption = "Error...";
  } else if (GLO.FromDate < 1 || GLO.ToDate <= 0) {
    text = "Can not be blank.";
  }
  if (!text) return false;
  ui::message(text, caption, ui::Icon::Exclamation, ui::Ok);
  return true;
}

// Calls the report's choice window; false when it was cancelled (the flag
// is cleared again).
bool chosen(fiber::Thread& t, const char* window) {
  // The window is called by its registered name, so the string must match the one in
  // registerHandicaps. It answers through GLO.RunFlag, where 1 means Cancel was pressed.
  fiber::call(window, t);
  if (GLO.RunFlag != 1) return true;
  // Left at 1, the flag would make the next report look cancelled as well.
  GLO.RunFlag = 0;
  return false;
}

// The revision reports' columns: the validated box and one to tick by hand.
HandicapReport revisionReport(const char* procedure, const char* jobName) {
  return {.procedure = procedure,
          .jobName = jobName,
          .heading = "Handicap's to revise.",
          .columns = {C::Number, C::Text, C::Date, C::Name, C::MemberNo, C::Validated, C::MarkBox},
          .progressTitle = "Revise Handicap report ..."};
}

// The number as plain digits, then " or " and the text when there is one.
std::string scoreSelectionLine(std::int32_t number, const std::string& text) {
  return "Only members with a handicap score of: " + handicapSelection(number, text);
}

}  // namespace

// The number is always shown, even 0, and a text of blanks adds nothing: 12 with "AB" gives "12 or
// AB", while 0 with an empty text gives "0".
std::string handicapSelection(std::int32_t number, const std::string& text) {
  std::string s = std::to_string(number);
  if (!base::clip(text).empty()) s += " or " + text;
  return s;
}

// Trims both ends, then turns to capitals: "  ab " becomes "AB". The revision filter treats the
// member's text in the same way, so typed case and leading blanks do not matter.
std::string handicapText(std::string_view typed) { return base::upper(base::clip(base::leftTrim(typed))); }

// The two check boxes are local and only steer what is shown and checked here; the report sees
// just the number and the text in the globals.
void Win_HC_ReviseByScore(fiber::Thread&) {
  std::uint8_t sel1 = 0, sel2 = 0;
  ui::Window w = scoreWindow(sel1, sel2);
  auto showGroups = [&] {
    for (const char* id : kNumberGroup) w[id].hide(sel1 == 0);
    for (const char* id : kTextGroup) w[id].hide(sel2 == 0);
    w["?Print"].enable(sel1 != 0 || sel2 != 0);
  };
  if (!w.open()) return;
  showGroups();
  // Both boxes start clear, so showGroups has just disabled Print; this makes it available again
  // until a box is changed.
  w["?Print"].enable();
  while (auto e = w.accept()) {
    if (e.accepted("?LOC:SEL1") || e.accepted("?LOC:SEL2")) {
      showGroups();
    } else if (e.accepted("?GLO:HandicapString")) {
      GLO.HandicapString = handicapText(GLO.HandicapString.str());
      w.display("?GLO:HandicapString");
    } else if (e.selected("?Print")) {
      if (sel2 != 0 && GLO.HandicapString.empty()) {
        ui::message("No handicap text entered ?", "Field blank", ui::Icon::Exclamation, ui::Ok);
        w.select("?GLO:HandicapString");
      }
    } else if (e.accepted("?Print")) {
      w.close();
    } else if (e.accepted("?Cancel")) {
      GLO.RunFlag = 1;
      w.close();
    } else if (e.closing()) {
      w.close();
    }
  }
}

void Win_HC_ReviseByDate(fiber::Thread&) {
  // Both dates start as today, a range that already passes datesRefused.
  GLO.FromDate = GLO.ToDate = base::Clock::today();
  ui::Window w = dateWindow();
  if (!w.open()) return;
  auto calendar = [&](const char* field, base::Date& date) {
    // The dialog works on a copy, so leaving it without a choice keeps the date as it was. The
    // entry is redrawn only after a new date has been stored.
    int chosen = date;
    if (!ui::dateDialog(chosen, "Select a Date")) return;
    date = chosen;
    w.display(field);
  };
  while (auto e = w.accept()) {
    if (e.accepted("?CalFrom")) {
      calendar("?GLO:FromDate", GLO.FromDate);
    } else if (e.accepted("?CalTo")) {
      calendar("?GLO:ToDate", GLO.ToDate);
    } else if (e.selected("?Print")) {
      if (datesRefused()) w.select("?GLO:FromDate");
    } else if (e.accepted("?Print")) {
      w.close();
    } else if (e.accepted("?Cancel")) {
      GLO.RunFlag = 1;
      w.close();
    } else if (e.closing()) {
      w.close();
    }
  }
}

void Rpt_HC_ReviseByScore(fiber::Thread& t) {
  if (!chosen(t, "Win_HC_ReviseByScore")) return;
  // Taken after the window has closed and before anything is bound. The filter and the heading
  // line both use these copies, so they agree with each other.
  std::int32_t number = GLO.HandicapNumber;
  std::string text(GLO.HandicapString.str());
  std::string selection = scoreSelectionLine(number, text);
  expr::Bindings names;
  // The filter keeps the GLO: names but reads the local variables bound here, which must therefore
  // stay in scope until RunHandicapReport returns.
  names.bind("GLO:HandicapNumber", expr::Ref::of(&number));
  names.bind("GLO:HandicapString", expr::Ref::of(&text));
  HandicapReport r = revisionReport("Rpt_HC_ReviseByScore", "Revise HCap");
  // The length test stops a blank chosen text from matching every member without a text score. It
  // also means a one-character text, with length 1, is not matched by text. Both sides are trimmed
  // and put in capitals, so a member's " ab" equals a chosen "AB".
  r.order = {.key = &Members2::NameKey,
             .filter =
                 "MBR:HandicapNumber=GLO:HandicapNumber OR LEN(CLIP(MBR:HandicapString)) > 1 AND "
                 "CLIP(UPPER(LEFT(MBR:HandicapString)))  = CLIP(UPPER(LEFT(GLO:HandicapString)))"};
  r.sortStatus = "Sort Status: By name for the selected range.";
  r.nothingToPrint = " No matching score.";
  // Called while the header is being built, with `y` given by handicapLayout. It holds `selection`
  // by reference, so that string must outlive the run.
  r.selection = [&](report::Band& head, int y) {
    head.add(report::textField({0, y, 7000, 200}, report::bound(selection), "@s75"));
  };
  RunHandicapReport(t, r, &names);
  // Clears the choice after the run, so the next score window opens with number 0 and an empty
  // text.
  GLO.HandicapNumber = 0;
  GLO.HandicapString.clear();
}

void Rpt_HC_ReviseByDateRange(fiber::Thread& t) {
  if (!chosen(t, "Win_HC_ReviseByDate")) return;
  std::int32_t from = GLO.FromDate, to = GLO.ToDate;
  expr::Bindings names;
  names.bind("GLO:FromDate", expr::Ref::of(&from));
  names.bind("GLO:ToDate", expr::Ref::of(&to));
  // In name order, as the foot says; only members with a handicap date, as
  // the date key would have read them.
  HandicapReport r = revisionReport("Rpt_HC_ReviseByDateRange", "HCap to Revise");
  // Both ends are included: with from and to on the same day, members dated that day are selected.
  // The test for a date above 0 keeps undated members out whatever the range.
  r.order = {.key = &Members2::NameKey,
             .filter = "MBR:HandicapDate > 0 AND MBR:HandicapDate >= GLO:FromDate AND MBR:HandicapDate <= GLO:ToDate"};
  r.sortStatus = "Sort Status:   Members by name for the selected date range.";
  r.footNote = "(Excludes members with no handicap date)";
  r.nothingToPrint = " No matching date range found.|| Was the correct date range keyed?";
  r.selection = [&](report::Band& head, int y) {
    const report::Font f{.size = 9};
    head.add(report::fixedText({0, y, 2300, 200}, "Using a selected date range of:").withFont(f));
    // The dates shown are the copies the filter uses, so the heading always states the range that
    // was really selected.
    head.add(report::textField({2350, y, 1000, 200}, report::bound(from), "@D017B").withFont(f));
    head.add(report::fixedText({3400, y, 300, 200}, "to").withFont(f));
    head.add(report::textField({3750, y, 1000, 200}, report::bound(to), "@D017B").withFont(f));
  };
  RunHandicapReport(t, r, &names);
  GLO.FromDate = GLO.ToDate = 0;
}

}  // namespace qv
