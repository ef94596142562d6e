// Rpt_MailingList: who a letter run wrote to. One line per member of the
// run's selection, excluded members included with their flags, headed by
// the template the run printed.
#include <string>

#include "common/callargument.h"
#include "common/globals.h"
#include "common/reportframe.h"
#include "common/reportrun.h"
#include "common/runselection.h"
#include "data/letters.h"
#include "data/memberlines.h"
#include "data/members.h"
#include "data/use.h"
#include "letters/letterlists.h"
#include "runtime/db/view.h"
#include "runtime/fiber/thread.h"
#include "runtime/report/layout.h"

namespace qv {

namespace {

using namespace report;

constexpr int kLine = 200;

// Holds the values that are worked out rather than stored. run.record refills it for each member
// and the detail band's fields are bound to it, so it has to live as long as the run.
struct MailingListLine {
  std::string CLIPPEDNAME;
  std::uint8_t EMAILYN = 0;
  std::string COMMENT;
};

// The column heads over the detail line's places.
void columnHeads(Band& head, int y) {
  const Font bold{.size = 8, .bold = true};
  head.add(fixedText({6250, y - 200, 1000, 180}, "Excluded from ").withFont(bold));
  head.add(fixedText({6250, y - 20, 1000, 180}, "Letters/Labels").withFont(bold));
  // The x values repeat those of the detail band, so a column has to be moved in both places. The
  // second head covers three fields: the number at 2500 and the boxes at 3000 and 3300.
  const std::pair<int, const char*> heads[] = {
      {0, "Name"}, {2500, "M\\No\\Status\\Email"}, {3750, "Type"}, {4700, "Joined"}, {5350, "Comment"}};
  for (auto [x, text] : heads) head.add(fixedText({x, y + 160, 1300, 180}, text).withFont(bold));
}

ReportLayout mailingListLayout(const ReportRun& run, const MailingListLine& line, const Members2& MBR,
                               const Letters& LTR) {
  ReportLayout l;
  PageFrame frame(l, run, {}, "Mailing list");
  const int width = frame.width();
  Band& head = frame.header(1350);
  frame.created(head);
  frame.clubName(head, {0, 250, width, kLine});
  head.add(fixedText({0, 520, 1500, 280}, "Mailing list for:").withFont({.size = 12, .bold = true}));
  head.add(textField({1550, 520, 4000, 280}, bound(LTR.LetterType), "@s30")
               .withFont({.size = 12, .bold = true})
               .shrinks());
  // With y at 940 the two-line exclusion head starts at 740, and the column heads end at 1100 +
  // 180 = 1280, just above the rule at 1320.
  columnHeads(head, 940);
  frame.rule(head, 1320);

  Band& foot = frame.footer(550);
  const Font grey{.size = 8, .color = rgb(128, 128, 128)};
  // Both sort messages come from GLO and not from the run's selection, so code that changes the
  // selection has to keep them in step.
  foot.add(fixedText({0, 100, 1100, kLine}, "Matched sort by:").withFont(grey));
  foot.add(textField({1150, 100, 3000, kLine}, bound(GLO.REPORTSORTMSG1), "@s35").withFont(grey));
  foot.add(fixedText({0, 320, 1100, kLine}, "Sort status:").withFont(grey));
  foot.add(textField({1150, 320, 3000, kLine}, bound(GLO.REPORTSORTMSG2), "@s30").withFont(grey));
  frame.pageNumber(foot, {width - 1300, 100, 1300, kLine});
  frame.body(1850);

  Band& d = l.addBand("detail", BandKind::Detail, {0, 0, 0, 240});
  d.font = Font{.size = 8};
  // A long name or type goes on over a second line rather than into the
  // next column.
  d.add(memoField({0, 0, 2450, kLine}, bound(line.CLIPPEDNAME)));
  d.add(textField({2500, 0, 450, kLine}, bound(MBR.MemberNumber), kMemberNumberPicture));
  d.add(checkBox({3000, 20, 160, 160}, bound(MBR.Active)));
  d.add(checkBox({3300, 20, 160, 160}, bound(line.EMAILYN)));
  d.add(textField({3750, 0, 900, kLine}, bound(MBR.MemberType), "@s15").wraps());
  d.add(textField({4700, 0, 650, kLine}, bound(MBR.DateJoin), "@D17B"));
  d.add(textField({5350, 0, 1550, kLine}, bound(line.COMMENT), "@s25"));
  d.add(checkBox({6550, 20, 160, 160}, bound(MBR.EXCLUFROMLETTERS)));
  d.add(checkBox({6850, 20, 160, 160}, bound(MBR.EXCLUFROMMAILINGLABELS)));
  return l;
}

}  // namespace

// Gives "Bloggs, Joe Mr"; the comma and the spaces stay even when a part is empty.
std::string mailingListName(const Members2& MBR) {
  return MBR.LastName.str() + ", " + MBR.FirstName.str() + " " + MBR.SALUTATION.str();
}

// Only the letters flag counts here: a member excluded from labels alone gets no comment, just the
// ticked box. Both texts are 24 characters long, within the column's "@s25" picture.
std::string mailingListComment(const Members2& MBR, bool includeExcluded) {
  if (MBR.EXCLUFROMLETTERS != 1) return {};
  return includeExcluded ? "*** Included-Override on" : "*** Excluded ***       >";
}

void Rpt_MailingList(fiber::Thread& t) {
  const bool askSelection = TakeArgument(t) != 0;
  // After a letter run the list follows the selection that run printed
  // for, as it holds it on this thread.
  const RunSelection* held = heldRunSelection(t);
  // A held selection is used only when Select & Sort is not asked for. It is copied, so a later
  // change to the source does not reach this variable.
  RunSelection selection = held && !askSelection ? *held : RunSelection::shared();
  auto& LTR = use<Letters>(t);
  auto& MBR = use<Members2>(t);
  RangeTest range(selection);
  MailingListLine line;

  ReportRun run(t, "Rpt_MailingList", MBR);
  run.files = {&LTR, &MBR};
  run.selectAndSort = askSelection;
  run.recordsPerTick = 1000;
  run.progressBase = ProgressBase::Bytes;
  run.summaryBand.clear();
  run.questions = [&] {
    // The shared selection may have changed since it was copied above. The new value goes into the
    // same variable because the callbacks capture it by reference.
    if (askSelection) selection = RunSelection::shared();
    return true;
  };
  run.view = [&](db::View& v) { return MemberOrderAndFilter(v, selection); };
  // Tests the member number only; the exclusion flags are left to run.record, which marks the
  // member instead of dropping the line.
  run.include = [&] { return range.passes(MBR.MemberNumber); };
  run.record = [&] {
    line.CLIPPEDNAME = mailingListName(MBR);
    // Any non-empty address ticks the box; its form is not checked.
    line.EMAILYN = MBR.EmailAddress.empty() ? 0 : 1;
    line.COMMENT = mailingListComment(MBR, selection.ignoreExcludedFromLetters == 1);
  };
  run.layout = [&] { return mailingListLayout(run, line, MBR, LTR); };
  run.run();
}

}  // namespace qv
