// Win_BirthMonthSelection, the month window; Rpt_Birthdays_Month and
// Rpt_Birthdays_FullYear, the members' birthdays of one month or of the
// whole year, with their age or only the day of the month.
#include <string>

#include "common/codes.h"
#include "common/globals.h"
#include "common/reportframe.h"
#include "common/reportrun.h"
#include "data/use.h"
#include "reports/members/composers.h"
#include "reports/members/layoutparts.h"
#include "reports/members/memberreports.h"
#include "runtime/base/date.h"
#include "runtime/db/view.h"
#include "runtime/ui/dialogs.h"
#include "runtime/ui/window.h"

namespace qv {

using namespace memberreports;

namespace {

// ---- the month window ----------------------------------------------------------

constexpr const char* kMonthWindow = "Win_BirthMonthSelection";
constexpr const char* kMonth = "?GLO:BirthdayMonth";

// The option is bound to GLO.BirthdayMonth itself, so a choice lands there directly and pickMonth
// has nothing to copy back.
ui::Window monthWindow() {
  ui::Window w(kMonthWindow, "Select Month", ui::WindowKind::Window);
  w.role(ui::WindowRole::Form);
  w.icon("DAZOZ3.ICO");
  w.helpTopic(kMonthWindow);
  w.option(kMonth, GLO.BirthdayMonth).at(6, 4, 148, 82);
  struct Choice {
    const char *id, *text;
  };
  // Must stay in calendar order, because the stored value is the index plus one. August has index
  // 7: its value is "8", and it stands at x = 14 + 70 = 84, y = 12 + 12 = 24, second in the right
  // column.
  constexpr Choice kMonths[] = {{"?January", " &January"}, {"?February", " &February"}, {"?March", " &March"},
                                {"?April", " Apr&il"},     {"?May", " M&ay"},           {"?June", " Jun&e"},
                                {"?July", " J&uly"},       {"?August", " Augu&st"},     {"?September", " Septem&ber"},
                                {"?October", " &October"}, {"?November", " No&vember"}, {"?December", " &December"}};
  // Two columns of six, January to June at the left.
  for (int i = 0; i < 12; ++i)
    w.radio(kMonth, kMonths[i].id, kMonths[i].text, std::to_string(i + 1))
        .at(14 + 70 * (i / 6), 12 + 12 * (i % 6), 64, 10);
  w.button("?Continue", "&Continue...").makeDefault().at(6, 92, 148, 14);
  return w;
}

// The window itself: proposes the current month unless the run kind says to
// keep the one set (the monthly run's "after" report), and leaves the
// choice in GLO.BirthdayMonth however it is closed.
void pickMonth() {
  // Set before the window opens, so that the bound option shows this month as the one chosen.
  if (GLO.SelectRunKind != SelectRun::SubscriptionBalances)
    GLO.BirthdayMonth = static_cast<std::uint8_t>(base::monthOf(base::Clock::today()));
  ui::Window w = monthWindow();
  if (w.open()) w.select(kMonth);
  while (auto e = w.accept()) {
    if (e.accepted("?Continue")) w.close();
  }
}

// ---- the birthday reports ------------------------------------------------------

constexpr const char* kLayoutQuestion = "YES to list:  [Name]  [Age]  [Date Born]||NO to list:   [Name]  [Day Born].";

// Values the report prints that are not fields of the member file. The layout is bound to them,
// and the callbacks in runBirthdays refill them. AGE serves both modes: the age, or the day of the
// month when ageMode is false.
struct BirthdayLocals {
  bool ageMode = true;
  base::FixedText<5> HDR1;
  base::FixedText<20> HDR2;
  base::FixedText<50> CLIPMEMBER;
  base::FixedText<10> AGE;
  base::FixedText<10> MTHNAME;
};

enum class Span { Month, FullYear };

// The span is a template argument so that birthdayLayout<span> can be passed to runMembersReport
// as a plain function, with no extra parameter.
template <Span span>
report::ReportLayout birthdayLayout(const BirthdayLocals& loc, ReportRun& run, Members2& MBR) {
  report::ReportLayout l;
  const bool month = span == Span::Month;
  PageFrame f(l, run, {}, month ? "Birthdays Mth" : "Birthdays All");
  Band& head = listHeader(f, month ? "Birthdays for" : "Birthdays for all months", {{0, "Name"}});
  if (month) head.add(textField({1250, 250, 1800, 320}, bound(loc.MTHNAME), "@s10").withFont(kTitleFont));
  // These two headings are bound, not fixed, because their text depends on the user's answer in
  // run.opened; the same layout then serves both modes.
  boundHeading(head, 3600, bound(loc.HDR2), "@s20");
  boundHeading(head, 4800, bound(loc.HDR1), "@s5");
  Band& foot = f.footer(550);
  foot.add(
      report::fixedText({0, 100, 4000, 200}, "Excludes members with no Date of Birth entered.").withFont(kFooterFont));
  f.pageNumber(foot, {f.width() - 1300, 100, 1300, 200});
  foot.add(report::fixedText({0, 320, 4000, 200}, "Sorted by: Members Date and Day of Birth").withFont(kFooterFont));
  Band& d = listDetail(f, l, 300);
  d.font = report::Font{.size = 12};
  d.add(textField({0, 0, 3500, 280}, bound(loc.CLIPMEMBER), "@s50"));
  d.add(textField({3600, 0, 1100, 280}, bound(loc.AGE), "@s10"));
  d.add(textField({4800, 0, 1300, 280}, bound(MBR.DOB), "@D017B"));
  // The full-year list needs the month on its rows; the one-month report shows the same variable
  // once, in its title.
  if (!month) d.add(textField({6150, 0, 1100, 280}, bound(loc.MTHNAME), "@s10"));
  return l;
}

// The setup lambda stores run.opened and run.record for later. They keep references to run, loc
// and MBR, so these must live until the report has ended.
template <Span span>
void runBirthdays(Thread& t) {
  constexpr bool month = span == Span::Month;
  runMembersReport<BirthdayLocals>(
      t, month ? "Rpt_Birthdays_Month" : "Rpt_Birthdays_FullYear", "Creating a Birthday report ...",
      birthdayLayout<span>, [&](ReportRun& run, BirthdayLocals& loc, auto& MBR) {
        run.recordsPerTick = 1000;
        run.progressBase = ProgressBase::FixedBytes;
        run.fixedBase = 500;
        run.summaryBand.clear();
        if (month) loc.MTHNAME = monthText(GLO.BirthdayMonth);
        run.nothingToPrint = " No Birthdays for " + monthText(month ? GLO.BirthdayMonth : 0) +
                             "|| Have the members got a D.O.B entered?";
        run.nothingIcon = ui::Icon::Information;
        // The filter is text that names its fields and globals, so the compiler will not catch a
        // renamed one. A DOB of 0 means no date entered, which the full-year test leaves out.
        run.order.filter = month ? "MONTH(MBR:DOB) = GLO:BirthdayMonth" : "MBR:DOB > 0";
        run.reads = db::fieldsOf(MBR, MBR.DOB, MBR.FirstName, MBR.LastName);
        // Which layout decides the order, so it is asked before the view is set.
        run.opened = [&] {
          // Compared with No instead of Yes, so an answer other than No gives the age layout.
          loc.ageMode =
              ui::message(kLayoutQuestion, "Report options...", ui::Icon::Question, ui::Yes | ui::No, ui::No) != ui::No;
          run.order.key = loc.ageMode ? &Members2::BIRTHDAYKEY : &Members2::DAYOFBIRTHKEY;
          // Left blank in day mode, where the date column below it is blanked too.
          loc.HDR1 = loc.ageMode ? "D.O.B" : "";
          loc.HDR2 = loc.ageMode ? "Age" : "Day of Month";
        };
        // The month and day are taken from DOB before it is cleared. For a birth date of 14 March,
        // day mode puts "14" in AGE and then empties the date; age mode leaves DOB alone and
        // prints it beside the age.
        run.record = [&] {
          if (!month) loc.MTHNAME = monthText(base::monthOf(MBR.DOB));
          loc.CLIPMEMBER = birthdayName(MBR);
          if (loc.ageMode) {
            loc.AGE = ageColumn(MBR.DOB, run.RPTDATE);
          } else {
            loc.AGE = std::to_string(base::dayOf(MBR.DOB));
            MBR.DOB = 0;  // in the buffer only: the date column prints blank
          }
        };
      });
}

}  // namespace

// Only the NameBadges kind goes on to print, and the kind must be tested before the report, which
// resets it. The response is RequestCancelled either way; the choice itself is left in
// GLO.BirthdayMonth.
void Win_BirthMonthSelection(Thread& t) {
  pickMonth();
  if (GLO.SelectRunKind == SelectRun::NameBadges) Rpt_Birthdays_Month(t);
  t.CallResponse = RequestCancelled;
}

// The same window without the report, whatever the run kind; the caller finds the month in
// GLO.BirthdayMonth, not in the response.
void chooseMonthOnly(Thread& t) {
  pickMonth();
  t.CallResponse = RequestCancelled;
}

// Expects GLO.BirthdayMonth to be set already. The resets must follow the run, since its filter
// reads that global while records are selected; they keep this month and run kind from carrying
// over to the next use.
void Rpt_Birthdays_Month(Thread& t) {
  runBirthdays<Span::Month>(t);
  GLO.BirthdayMonth = static_cast<std::uint8_t>(base::monthOf(base::Clock::today()));
  GLO.SelectRunKind = SelectRun::Labels;
}

// Neither reads the chosen month nor resets it or the run kind.
void Rpt_Birthdays_FullYear(Thread& t) { runBirthdays<Span::FullYear>(t); }

}  // namespace qv
