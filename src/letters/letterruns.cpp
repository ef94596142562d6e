// The letter runs: one letter for each member of a Select & Sort selection
// from a template the user picks, in normal or account format, for plain
// or window envelopes. The four menu procedures run the one run below with
// their page and the steps their envelope and format add: the club's
// return address for the slip, the return line of a window envelope.
#include <optional>
#include <string>

#include "common/callargument.h"
#include "common/clubrecord.h"
#include "common/codes.h"
#include "common/globals.h"
#include "common/reportrun.h"
#include "common/runselection.h"
#include "data/control.h"
#include "data/letters.h"
#include "data/members.h"
#include "data/use.h"
#include "letters/letterruns.h"
#include "letters/templates.h"
#include "runtime/db/errors.h"
#include "runtime/db/view.h"
#include "runtime/fiber/scheduler.h"
#include "runtime/fiber/thread.h"
#include "runtime/report/engine.h"
#include "runtime/ui/dialogs.h"

namespace qv {

namespace {

struct LetterRunKind {
  const char* procedure;
  LetterPageKind page;
  bool slip;    // account format: the club's return address first
  bool window;  // window envelope: the return line next
};

// The slip's return address, read before the run asks anything else;
// false when the club has no details record (said so: the run ends).
bool readSlipClub(fiber::Thread& t, ClubReturnAddress& club) {
  auto& CLB = use<ClubData>(t);
  switch (ReadClubRecord(CLB)) {
    case ClubRead::None:
      ui::message("Select 'Maintenance' > 'Club Details' to insert your clubs address etc.", "No club details...",
                  ui::Icon::Information);
      return false;
    case ClubRead::Failed: ui::message(db::lastError().text); break;  // on with a blank address
    case ClubRead::Read: break;
  }
  club = clubReturnAddress(CLB);
  return true;
}

bool yes(std::string_view question, std::string_view caption) {
  return ui::message(question, caption, ui::Icon::Exclamation, ui::Yes | ui::No, ui::Yes) == ui::Yes;
}

// The end of a run that got as far as its template: the flags the run
// raised go down, the members greeted by first name for want of a title
// are counted, and a run with a template offers the matching mailing list
// and labels, which follow the selection this run held. A run ended by
// the program closing down says and offers nothing.
void closeLetterRun(fiber::Thread& t, std::int32_t untitled, bool offers) {
  const int response = t.CallResponse;
  GLO.ShowOverrideOptions = 0;
  GLO.PRINTDEVICEYN = 0;
  if (!t.closingDown()) {
    if (untitled > 0)
      ui::message(std::to_string(untitled) +
                      " members do not have a title.||The format used for these members was| changed to: 'Dear "
                      "FirstName'.",
                  "Please note...", ui::Icon::Information);
    if (offers && yes("Print a matching MAILING LIST?", "Mailing Record"))
      CallWithArgument("Rpt_MailingList", t, 0);
    if (offers && yes("Print a matching set of MAILING LABELS?", "LABELS")) CallWithArgument("Rpt_LabelsMailing", t, 0);
  }
  t.CallResponse = response;
}

void runLetters(fiber::Thread& t, const LetterRunKind& kind) {
  auto& MBR = use<Members2>(t);
  auto& LTR = use<Letters>(t);
  LetterPage page;
  page.date = GLO.LETTERSINVDATE > 0 ? GLO.LETTERSINVDATE : base::Clock::today();
  GLO.AllowRangeOptions = 1;
  if (kind.slip && !readSlipClub(t, page.club)) return;
  if (kind.window) {
    fiber::call("Win_LetterSender", t);
    if (GLO.RunFlag == 0) return;
  }

  bool closing = false;  // the way out goes through the closing step
  bool picked = false;
  LetterFormat format = LetterFormat::None;
  // The selection the letters print for, held on this thread so that the
  // mailing list and labels offered at the end follow it whatever another
  // thread's Select & Sort does meanwhile.
  std::optional<RunSelectionHold> hold;
  RunSelection selection;
  RangeTest range(selection);
  std::int32_t untitled = 0;
  bool excluded = false;

  ReportRun run(t, kind.procedure, MBR);
  run.title = "Addressing Letters - Please wait ...";
  run.files = {&LTR, &MBR};
  run.selectAndSort = true;
  run.recordsPerTick = 1000;
  run.progressBase = ProgressBase::Bytes;
  // Nothing to print is said of a selection that gave no member, not of a
  // run the user cancelled before its first letter.
  run.nothingPrinted = [&] {
    if (run.counts().end != PassCounts::End::Cancelled)
      ui::message(run.nothingToPrint, run.nothingCaption, ui::Icon::Information);
  };
  run.summaryBand.clear();
  run.printerCaption.clear();  // printed on the printer chosen first, or the default one
  run.beforeSelection = [&] {
    switch (pickLetterTemplate(t, ui::Icon::Exclamation)) {
      case TemplatePick::InUse: return false;
      case TemplatePick::NotPicked:
        closing = true;
        return false;
      case TemplatePick::Picked: break;
    }
    picked = true;
    GLO.ShowOverrideOptions = 1;
    return true;
  };
  run.questions = [&] {
    format = askLetterFormat();
    if (format == LetterFormat::None) return false;
    hold.emplace(t);
    selection = *heldRunSelection(t);
    return true;
  };
  run.opened = [&] { closing = true; };
  run.view = [&](db::View& v) {
    // A letter prints the member's name, address, number and type only.
    v.readFields(db::fieldsOf(MBR, MBR.MemberNumber, MBR.MemberType, MBR.SALUTATION, MBR.FirstName, MBR.LastName,
                              MBR.AltAddressName, MBR.ADDRESS, MBR.ADDRESS2, MBR.CITY, MBR.ZIPCODE,
                              MBR.EXCLUFROMLETTERS));
    return MemberOrderAndFilter(v, selection);
  };
  run.include = [&] { return range.passes(MBR.MemberNumber); };
  run.firstTaken = [&] {
    if (GLO.PRINTDEVICEYN == 1 && !ui::printerDialog("Choose Print Device", t.printer)) {
      closing = false;
      return false;
    }
    if (GLO.CUSTOMFONT == 1) chooseLetterFont(run.report()->layout());
    return true;
  };
  const bool titlesOn = defaults().SALUTATIONONOFF == 1;
  run.record = [&] {
    page.sequence = static_cast<std::int32_t>(range.delivered());
    page.lines = letterRunLines(MBR, format, titlesOn, selection.ignoreAltName == 1);
    if (page.lines.untitled) ++untitled;
    excluded = MBR.EXCLUFROMLETTERS == 1 && selection.ignoreExcludedFromLetters != 1;
  };
  // An excluded member takes its number in the run but prints no page.
  run.printDetail = [&](report::Report& r) {
    if (!excluded) r.print("detail");
  };
  run.layout = [&] { return letterLayout(kind.page, page, MBR, LTR); };
  run.run();
  if (!closing) return;
  if (!picked) t.CallResponse = RequestCancelled;
  // A selection whose filter failed has nothing to match.
  const bool offers = picked && run.counts().end != PassCounts::End::ViewError;
  closeLetterRun(t, untitled, offers);
}

}  // namespace

TemplatePick pickLetterTemplate(fiber::Thread& t, ui::Icon inUseIcon) {
  t.CallRequest = SelectRecord;
  fiber::call("BrowseLetters", t);
  if (t.CallResponse == RequestInUse) {
    ui::message(" Please close the Letters Browse Window then re-select the | option you require.",
                "Letters file in use.", inUseIcon);
    return TemplatePick::InUse;
  }
  return GLO.PrintRunAborted == 1 ? TemplatePick::NotPicked : TemplatePick::Picked;
}

void Rpt_LettersNormal(fiber::Thread& t) {
  runLetters(t, {"Rpt_LettersNormal", LetterPageKind::Normal, false, false});
}

void Rpt_LettersNormalWindowEnv(fiber::Thread& t) {
  runLetters(t, {"Rpt_LettersNormalWindowEnv", LetterPageKind::NormalWindow, false, true});
}

void Rpt_LettersACFormat(fiber::Thread& t) {
  runLetters(t, {"Rpt_LettersACFormat", LetterPageKind::Account, true, false});
}

void Rpt_LettersACFormatWindowEnv(fiber::Thread& t) {
  runLetters(t, {"Rpt_LettersACFormatWindowEnv", LetterPageKind::AccountWindow, true, true});
}

}  // namespace qv
