// The label runs: StartLabelPrintRun (the menu's starter), the name badges
// Rpt_LabelsNameBadge and the mailing labels Rpt_LabelsMailing. Both runs
// pick a label layout first, follow the member selection and print one
// label band per member on a sheet laid out by labelSheetLayout.
#include <algorithm>
#include <string>
#include <utility>

#include "common/callargument.h"
#include "common/codes.h"
#include "common/globals.h"
#include "common/reportrun.h"
#include "common/runselection.h"
#include "data/control.h"
#include "data/letters.h"
#include "data/members.h"
#include "data/use.h"
#include "letters/labelgeometry.h"
#include "letters/templates.h"
#include "runtime/db/view.h"
#include "runtime/fiber/scheduler.h"
#include "runtime/fiber/thread.h"
#include "runtime/report/engine.h"
#include "runtime/ui/dialogs.h"

namespace qv {

namespace {

using namespace report;

constexpr const char* kReminder =
    " Is the printer ready and the correct labels inserted?|| (For first time alignment testing use plain paper, "
    "place| over labels and hold up to light)";
constexpr int kBadgeLineX = 125, kBadgeLineWidth = 2458, kMailingLineX = 115, kLineHeight = 156;
// A label's lines stand at fixed steps and the next label stands under it,
// so a line too wide for its label takes a smaller size, down to this one,
// before it is cut at the label's edge.
constexpr double kSmallestLabelPrint = 6;

// Every way out of a label run leaves Select & Sort's range options as
// other runs expect them: off unless they ask.
class LabelRunGlobals {
 public:
  explicit LabelRunGlobals(bool overrides) : overrides_(overrides) { reset(); }
  ~LabelRunGlobals() { reset(); }
  LabelRunGlobals(const LabelRunGlobals&) = delete;
  LabelRunGlobals& operator=(const LabelRunGlobals&) = delete;

 private:
  void reset() const {
    GLO.AllowRangeOptions = 0;
    GLO.NoMemNumRange = 0;
    if (overrides_) GLO.ShowOverrideOptions = 0;
  }
  bool overrides_;
};

// The layout a run prints on, picked in BrowseLabels; false when none was
// picked or the one picked cannot be printed on (said so).
bool pickLabelLayout(fiber::Thread& t, LabelGeometry& g) {
  t.CallRequest = SelectRecord;
  fiber::call("BrowseLabels", t);
  if (t.CallResponse != RequestCompleted) return false;
  g = labelGeometry(use<Labels>(t));
  std::string fault = labelLayoutFault(g);
  if (fault.empty()) return true;
  ui::message(fault, "Label sizes...", ui::Icon::Exclamation);
  return false;
}

// What both runs share: the layout and member files, 1000 members a
// tick, no summary, and the layout picked before Select & Sort (a menu run
// offers the member-number range there).
void setUpLabelRun(ReportRun& run, db::FileHandle& LAB, bool fromMenu, LabelGeometry& g) {
  run.files = {&LAB, &run.primary()};
  run.recordsPerTick = 1000;
  run.selectAndSort = fromMenu;
  run.summaryBand.clear();
  run.beforeSelection = [&run, &g, fromMenu] {
    if (!pickLabelLayout(run.thread(), g)) return false;
    if (fromMenu) GLO.NoMemNumRange = 1;
    return true;
  };
}

bool printerReady(std::string_view buttons) {
  return ui::message(kReminder, "Reminder...", ui::Icon::Question, buttons, 2) == 1;
}

void noteUntitled(std::int32_t& untitled) {
  if (untitled > 0)
    ui::message(std::to_string(untitled) + " members do not have a title.", "Please note...", ui::Icon::Information);
  untitled = 0;
}

// ---- name badges ------------------------------------------------------------------------

struct BadgeChoices {
  BadgeName format = BadgeName::Title;
  bool countUntitled = false;  // the title format was chosen, not imposed
  bool typeLine = false, joinedLine = false;
};

bool askBadgeChoices(BadgeChoices& c) {
  constexpr const char* kText = "Please select the name format from the examples below.";
  constexpr const char* kCaption = "Name Badge Format...";
  switch (defaults().SALUTATIONONOFF) {
    case 1:
      switch (ui::message(kText, kCaption, ui::Icon::Question, "Mr &J. Jones|Jim J&ones|&Cancel", 2)) {
        case 1: c.format = BadgeName::Title, c.countUntitled = true; break;
        case 2: c.format = BadgeName::FirstName; break;
        default: return false;
      }
      break;
    case 0:
      switch (ui::message(kText, kCaption, ui::Icon::Question, "Jim J&ones|J. Jon&es|&Cancel", 1)) {
        case 1: c.format = BadgeName::FirstName; break;
        case 2: c.format = BadgeName::Initial; break;
        default: return false;
      }
      break;
    default: c.format = BadgeName::Title; break;
  }
  auto yes = [](const char* question) {
    return ui::message(question, "Please confirm...", ui::Icon::Question, ui::Yes | ui::No, ui::No) == ui::Yes;
  };
  c.typeLine = yes("Include 'Member Type and Member Number' on label?");
  c.joinedLine = yes("Include 'Year' member joined on label?");
  return printerReady("C&ontinue|&Cancel");
}

struct BadgeLines {
  std::string name, type, joined;
};

ReportLayout badgeLayout(const LabelGeometry& g, const BadgeLines& lines) {
  ReportLayout l = labelSheetLayout(g, "Address Labels", Font{.face = "Times New Roman", .size = 11});
  Band& b = *l.band("detail");
  // On a label narrower than the lines' width they end at its edge, not
  // on the next label.
  const int width = std::clamp(g.labelWidth - kBadgeLineX, 0, kBadgeLineWidth);
  const std::pair<const std::string*, const char*> texts[] = {
      {&lines.name, "@s40"}, {&lines.type, "@s25"}, {&lines.joined, "@s20"}};
  int line = 1;
  for (auto [text, picture] : texts) {
    b.add(textField({kBadgeLineX, badgeLineTop(line, g.fontSize), width, kLineHeight}, bound(*text), picture)
              .shrinksThenCuts(kSmallestLabelPrint));
    ++line;
  }
  return l;
}

// ---- mailing labels ---------------------------------------------------------------------

// The name format: 1 to 4 (see mailingNameLine), 0 when cancelled.
int askMailingFormat() {
  const std::string pad(20, ' ');
  if (defaults().SALUTATIONONOFF == 1) {
    std::string text = "Examples...|" + pad + "1.  Mr Jim Jones|" + pad + "2.  Mr J. Jones|" + pad + "3.  Jim Jones|" +
                       pad + "4.  J. Jones|";
    int answer = ui::message(text, "Select Name Format...", ui::Icon::Question, "&1.|&2.|&3.|&4.|&Cancel", 2);
    return answer >= 1 && answer <= 4 ? answer : 0;
  }
  std::string text = "Examples...|" + pad + "1.  Jim Jones|" + pad + "2.  J. Jones|";
  switch (ui::message(text, "Select Name Format...", ui::Icon::Question, "&1.|&2.|&Cancel", 2)) {
    case 1: return 3;
    case 2: return 4;
    default: return 0;
  }
}

struct MailingLines {
  std::string name, address, line3, line4;
};

ReportLayout mailingLayout(const LabelGeometry& g, const MailingLines& lines) {
  ReportLayout l = labelSheetLayout(g, "Member Address Labels", Font{.face = "Arial", .size = 10});
  Band& b = *l.band("detail");
  const int width = std::max(0, g.labelWidth - kMailingLineX);
  const std::pair<const std::string*, const char*> texts[] = {
      {&lines.name, "@s40"}, {&lines.address, "@s40"}, {&lines.line3, "@s50"}, {&lines.line4, "@s50"}};
  int line = 1;
  for (auto [text, picture] : texts) {
    b.add(textField({kMailingLineX, mailingLineTop(line, g.fontSize), width, kLineHeight}, bound(*text), picture)
              .shrinksThenCuts(kSmallestLabelPrint));
    ++line;
  }
  return l;
}

}  // namespace

void StartLabelPrintRun(fiber::Thread& t) {
  switch (GLO.SelectRunKind) {
    case SelectRun::Labels: CallWithArgument("Rpt_LabelsMailing", t, 1); break;
    case SelectRun::NameBadges: CallWithArgument("Rpt_LabelsNameBadge", t, 1); break;
    default: break;
  }
}

void Rpt_LabelsNameBadge(fiber::Thread& t) {
  const bool fromMenu = TakeArgument(t) != 0;
  auto& LAB = use<Labels>(t);
  auto& MBR = use<Members2>(t);
  LabelRunGlobals restore(false);
  RunSelection selection = RunSelection::shared();
  RangeTest range(selection);
  LabelGeometry g;
  BadgeChoices choices;
  BadgeLines lines;
  std::int32_t untitled = 0;

  ReportRun run(t, "Rpt_LabelsNameBadge", MBR);
  setUpLabelRun(run, LAB, fromMenu, g);
  run.questions = [&] {
    selection = RunSelection::shared();
    return askBadgeChoices(choices);
  };
  run.view = [&](db::View& v) { return MemberOrderAndFilter(v, selection); };
  run.include = [&] { return range.passes(MBR.MemberNumber); };
  run.record = [&] {
    bool noTitle = false;
    lines.name = badgeNameLine(MBR, choices.format, noTitle);
    if (noTitle && choices.countUntitled) ++untitled;
    lines.type = choices.typeLine ? badgeTypeLine(MBR) : std::string();
    lines.joined = choices.joinedLine ? badgeJoinedLine(MBR) : std::string();
  };
  run.layout = [&] { return badgeLayout(g, lines); };
  run.run();
  // A cancelled printer dialog ends the badges at once, without the note.
  if (!run.printerCancelled()) noteUntitled(untitled);
}

void Rpt_LabelsMailing(fiber::Thread& t) {
  const bool fromMenu = TakeArgument(t) != 0;
  // Matching labels follow the selection the letter or invoice run on this
  // thread printed for, as it stands on entry.
  const RunSelection* held = heldRunSelection(t);
  RunSelection selection = held ? *held : RunSelection::shared();
  auto& LAB = use<Labels>(t);
  auto& MBR = use<Members2>(t);
  LabelRunGlobals restore(true);
  RangeTest range(selection);
  LabelGeometry g;
  MailingLines lines;
  int format = 0;
  bool excluded = false;
  std::int32_t untitled = 0;

  ReportRun run(t, "Rpt_LabelsMailing", MBR);
  setUpLabelRun(run, LAB, fromMenu, g);
  run.progressBase = ProgressBase::Bytes;
  run.questions = [&] {
    if (fromMenu) selection = RunSelection::shared();
    format = askMailingFormat();
    return format != 0 && printerReady("&Print|&Cancel");
  };
  run.view = [&](db::View& v) {
    // A mailing label prints the member's name and address only.
    v.readFields(db::fieldsOf(MBR, MBR.MemberNumber, MBR.SALUTATION, MBR.FirstName, MBR.LastName, MBR.AltAddressName,
                              MBR.ADDRESS, MBR.ADDRESS2, MBR.CITY, MBR.ZIPCODE, MBR.EXCLUFROMMAILINGLABELS));
    return MemberOrderAndFilter(v, selection);
  };
  run.include = [&] { return range.passes(MBR.MemberNumber); };
  run.record = [&] {
    bool noTitle = false;
    lines.name = mailingNameLine(MBR, format, selection.ignoreAltName == 1, noTitle);
    if (noTitle) ++untitled;
    lines.address = MBR.ADDRESS.str();
    MailingAddress a = mailingAddress(MBR);
    lines.line3 = a.line3;
    lines.line4 = a.line4;
    excluded = MBR.EXCLUFROMMAILINGLABELS != 0 && selection.ignoreExcludedFromLabels != 1;
  };
  // An excluded member counts as printed: a selection of excluded members
  // only goes on to a preview of a sheet with no labels.
  run.printDetail = [&](Report& r) {
    if (!excluded) r.print("detail");
  };
  run.finished = [&] { run.report()->blankPage(); };
  run.layout = [&] { return mailingLayout(g, lines); };
  run.run();
  // Every way out of the mailing labels, a cancelled printer dialog too,
  // ends with the note.
  noteUntitled(untitled);
}

}  // namespace qv
