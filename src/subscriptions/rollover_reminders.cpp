// Rpt_RolloverReminders: step 1 of the periodical rollover, the one printed
// page of instructions and tick boxes that the secretary works through.
// The texts are fixed and take no data.
#include <vector>

#include "common/reportframe.h"
#include "common/reportrun.h"
#include "data/control.h"
#include "data/use.h"
#include "runtime/report/layout.h"
#include "subscriptions/rollover.h"

namespace qv {

namespace {

using namespace report;

// Heading differs from Bold only by its underline; fontOf() turns the three into fonts.
enum class Style { Plain, Bold, Heading };

// One printed line: its text at the left; beside it, a tick box in the
// column of the numbered steps or a note in the column of the last
// section's notes.
struct Line {
  // The table in lines() fills these members by position, so their order here is part of the
  // table. An entry that needs only a later member must spell out the ones before it, as the
  // headings do with two nullptr before kSection.
  const char* text;
  Style style = Style::Plain;
  // The layout narrows the text for a box first and looks at a note only when there is no box.
  // Give a line one or the other: with both, its text would run to 6800, across the note at 3300.
  const char* box = nullptr;
  const char* note = nullptr;
  int gapBefore = 0;  // thousandths of an inch more before the line
};

// A line of 8 points is about 111 thousandths high, so 165 leaves a little air. The text boxes are
// 200 high and reach 35 into the next line's place, which does no harm while each holds a single
// row of print.
constexpr int kStep = 165;        // from one line to the next
constexpr int kSection = 110;     // more before each heading
constexpr int kBoxX = 6900;       // the tick boxes of the numbered steps
constexpr int kNoteX = 3300;      // the notes of the last section
constexpr const char* kBox = "[   ]";

// The page's wording in print order, built on the first call and shared by later ones. Each entry
// is one printed line: string pieces inside an entry join up, while a sentence too long for the
// page is split by hand into two entries. The step numbers are plain text, so inserting a step
// means renumbering the rest, and also the "5. & 6. below" that the note on monthly clubs refers
// to.
const std::vector<Line>& lines() {
  static const std::vector<Line> l = {
      {"This serves both as a check list and reminder of tasks to do. More detailed information can be found in "
       "the help file."},
      {"Actual requirements may vary between clubs and organizations but this report will provide a basis to work "
       "from."},
      {"When to do the rollover:", Style::Heading, nullptr, nullptr, kSection},
      {"Anytime AFTER the completion of all transactions and processing for the current subscription period and "
       "BEFORE any"},
      {"transactions or processing for the new period. (ie. Could be done well before or even after the actual close "
       "off date)"},
      {"What the rollover process does:", Style::Heading, nullptr, nullptr, kSection},
      {"It purges all receipts and resets members to 'Inactive' in readiness for a new subscription year. (or other "
       "period)"},
      {"BEFORE the Rollover:", Style::Heading, nullptr, nullptr, kSection},
      {"Ensure that all transactions and processing has been completed for the current subscription period.   [    ]",
       Style::Bold},
      {"Print and Check Reports: [   ]", Style::Bold},
      {"Print a list of all Subscription Receipts.         [   ]      (important as these receipts are purged)"},
      {"Optionally create a CSV file (ie. Subs(year).  [   ] See: File > Export Data > Export Subscription Receipts "
       "to CSV file."},
      {"Print a list of all Sundry Receipts.                 [   ]   (important as these receipts are normally also "
       "purged at the same time)"},
      {"Print a list of  'Inactive' members only.           [   ]   (useful if some or all of these members are to be "
       "deleted)"},
      {"Scroll though all the reports and print any others which you feel could be useful. For example you may wish "
       "to print other"},
      {"variations of the receipt reports such as 'From/To' dates to match GST periods and Gernal Statistics etc."},
      {"Create data backup [  ]", Style::Bold},
      {"Please ensure you have a current data backup before proceeding with the rollover."},
      {"Change Inactive members to a new Member Type.  (optional but a very useful tool)", Style::Bold},
      {"Inactive members (those that did not renew their subscriptions) could be changed to a different 'Member "
       "Type'."},
      {"To do this firstly define a new type under 'Maintenance > Member Types > Browse Member Types'. Some examples "
       "of type"},
      {"could be 'Passed Member', 'Unpaid (year)', 'To Delete' or whatever then next go to 'Maintenance > Member "
       "Types' and"},
      {"select 'Mass update of Member Types' and use the option 'All Inactive member types to another Member Type'"},
      {"Important note for clubs that DO NOT do Annual Subscription renewals  (ie. renewable Monthly).", Style::Bold,
       nullptr, nullptr, kSection},
      {"This only applies to clubs that send out subscription advice on a Monthly Basis (ie. subs renewable on a "
       "members join date)."},
      {"You would most likely want to skip Step 3. of the rollover ( 5. & 6. below ) as you would not normally want "
       "to make ALL"},
      {" members Inactive if making members Inactive on a monthly basis for Monthly subscription renewals."},
      {"Doing the actual ROLLOVER:", Style::Heading, nullptr, nullptr, kSection},
      {"1. Do you have a current data backup?", Style::Plain, kBox},
      {"2. Select 'Maintenance > Periodical Rollover' then 'Step 2. - Purge All Subscription Receipts'", Style::Plain,
       kBox},
      {"3. Tick the confirmation boxes to enable the 'Purge Subscription Receipts' button.", Style::Plain, kBox},
      {"4. Press this button to purge the subscription receipts, on completion 'Step 3' will automatically load.",
       Style::Plain, kBox},
      {"5. Tick the confirmation boxes to enable the 'Make ALL members Non-Active's' button.", Style::Plain, kBox},
      {"6. Press this button to make all active members inactive.", Style::Plain, kBox},
      {"7. Enter the new Close Off date under 'File > Program Setup > Program Defaults'", Style::Plain, kBox},
      {"8. Select 'Maintenance > Periodical Rollover' then Step 4. 'Purge All Sundry Receipts'. Tick the ",
       Style::Plain, kBox},
      {"    check boxes to confirm then purge all the Sundry receipts."},
      {"9. On completion run the general Statistics option to verify.  (View or Print)", Style::Plain, kBox},
      {"    (To check that active members and receipt totals are all zero)"},
      {"AFTER the Rollover: (and BEFORE any processing for the new period)", Style::Heading, nullptr, nullptr,
       kSection},
      {"This is the best time for general housekeeping as the program will not enforce any restrictions because "
       "members are"},
      {"inactive and there are no receipts, therefore do any deletions etc. BEFORE doing any processing for the new "
       "period."},
      {"Revise or Remove Subscription Overrides [   ]", Style::Bold, nullptr,
       "(to remove see menu's Periodical Rollover > Other...)"},
      {"Change members to a new Member Type [  ]", Style::Bold, nullptr, "(only if applicable?)"},
      {"Change Member Numbers [   ]", Style::Bold, nullptr, "(optional - only if required)"},
      {"Delete Members [   ]", Style::Bold, nullptr, "(optional - only if required - Delete from Browse Members)"},
      {"You can not rename an existing Member Type but you can move members of one type to another.", Style::Plain,
       nullptr, nullptr, kStep / 2},
      {"For details select 'Maintenance > Member Types > Mass Update of Member Types' then the 'Help' button."},
  };
  return l;
}

// Bold is decided by "not Plain", so a style added to the enum prints bold unless this test is
// changed too.
Font fontOf(Style s) {
  Font f{.size = 8};
  f.bold = s != Style::Plain;
  f.underline = s == Style::Heading;
  return f;
}

// Builds the page from the top down: the frame, then a single detail band holding the title, the
// time stamp and the lines, with y as the running position inside that band. With the present
// table y ends at 9082: 420 to start, 48 lines of 165, six gaps of 110 and one of 82. The band is
// about 10390 high on A4, which leaves room for some seven more lines.
ReportLayout remindersLayout(ReportRun& run) {
  ReportLayout l;
  // The page's own margins; no club heading or page number: the page is
  // the instructions alone.
  constexpr FrameStyle kPage{.left = 450, .top = 400, .width = kA4Width - 900};
  PageFrame frame(l, run, kPage, "Rollover Instructions");
  const int width = frame.width();
  // The detail band below is made 100 less high than this body, so that the whole of it fits on
  // one page.
  frame.body(400, kA4Height - 1200);
  Band& d = l.addBand("detail", BandKind::Detail, {0, 0, 0, kA4Height - 1300});
  d.add(fixedText({0, 0, 5400, 260}, "Subscription/Financial Period Rollover   (this is step 1 of  4)")
            .withFont({.size = 12, .bold = true}));
  const Font stamp{.size = 8};
  // The stamp is measured back from the right edge: 900 for the caption, 800 for the date and 700
  // for the time make up the 2400, so the three parts touch and the last ends at the margin.
  // Widening one means moving those to its left.
  d.add(fixedText({width - 2400, 40, 900, 200}, "Report created:").withFont(stamp));
  d.add(textField({width - 1500, 40, 800, 200}, bound(run.RPTDATE), "@D17B").withFont(stamp));
  d.add(textField({width - 700, 40, 700, 200}, bound(run.RPTTIME), "@T7").withFont(stamp));
  // Clears the title, whose box is 260 high, before the first line.
  int y = 420;
  for (const Line& line : lines()) {
    y += line.gapBefore;
    // The text stops 100 short of whatever stands beside it: 6800 wide before a tick box, 3200
    // before a note, otherwise the full width.
    const int textWidth = line.box ? kBoxX - 100 : line.note ? kNoteX - 100 : width;
    d.add(fixedText({0, y, textWidth, 200}, line.text).withFont(fontOf(line.style)));
    // The box and the note stay in the plain font even when their line is bold, as in the
    // housekeeping section, where bold tasks carry plain remarks.
    if (line.box) d.add(fixedText({kBoxX, y, 500, 200}, line.box).withFont(fontOf(Style::Plain)));
    if (line.note) d.add(fixedText({kNoteX, y, width - kNoteX, 200}, line.note).withFont(fontOf(Style::Plain)));
    // The advance is the same however long the text is. An entry that wrapped onto a second row
    // would therefore print into the line below it, which is why long sentences are split in the
    // table.
    y += kStep;
  }
  return l;
}

}  // namespace

// Sets up the run completely before run.run(), which does the printing. The layout callback refers
// to the local run object and is stored inside it, so it cannot outlive what it refers to.
void Rpt_RolloverReminders(fiber::Thread& t) {
  // A page of fixed texts: the run reads no file, the defaults record only
  // stands in as its file.
  ReportRun run(t, "Rpt_RolloverReminders", defaults());
  run.single = true;
  // The layout adds a detail band and no summary band, so the run is left without a name for one.
  run.summaryBand.clear();
  run.nothingToPrint.clear();
  run.layout = [&] { return remindersLayout(run); };
  run.run();
}

}  // namespace qv
