// The letter to one member: the account-format letter with its remittance
// slip for the member the member browse has in hand, from a template the
// user picks and in the salutation the user chooses. Neither Select & Sort
// nor the letter runs' ranges, exclusions or custom font apply to it.
#include <string>

#include "common/clubrecord.h"
#include "common/codes.h"
#include "common/globals.h"
#include "common/reportrun.h"
#include "data/control.h"
#include "data/letters.h"
#include "data/members.h"
#include "data/use.h"
#include "letters/letterruns.h"
#include "runtime/base/text.h"
#include "runtime/db/errors.h"
#include "runtime/fiber/thread.h"
#include "runtime/ui/dialogs.h"

namespace qv {

namespace {

// The slip's return address; without a club record the letter still
// prints, with the address blank.
ClubReturnAddress singleLetterClub(fiber::Thread& t) {
  auto& CLB = use<ClubData>(t);
  switch (ReadClubRecord(CLB)) {
    case ClubRead::None:
      ui::message("Your club details do not exist!||Select 'Maintenance' > 'Club Details' to insert your clubs "
                  "address etc.",
                  "Warning...", ui::Icon::Exclamation);
      return {};
    case ClubRead::Failed: ui::message(db::lastError().text); break;
    case ClubRead::Read: break;
  }
  return clubReturnAddress(CLB);
}

}  // namespace

void Rpt_LettersACFormatSINGLE(fiber::Thread& t) {
  auto& MBR = use<Members2>(t);
  auto& LTR = use<Letters>(t);
  // The member the browse had in hand, read again by number.
  std::int32_t saveNumber = MBR.MemberNumber;  // Report:Save::MBR:MemberNumber
  LetterPage page;
  page.date = GLO.LETTERSINVDATE >= 1 ? GLO.LETTERSINVDATE : base::Clock::today();
  page.sequence = 1;  // the one letter of its run
  page.club = singleLetterClub(t);
  LetterFormat format = LetterFormat::None;

  ReportRun run(t, "Rpt_LettersACFormatSINGLE", MBR);
  run.title = "Please wait ...";
  run.files = {&LTR, &MBR};
  run.progressBase = ProgressBase::Fixed;
  run.fixedBase = 500;
  run.nothingToPrint.clear();  // a member deleted meanwhile prints nothing, silently
  run.summaryBand.clear();
  run.printerCaption.clear();  // no printer dialog after the preview
  run.names.bind("Report:Save::MBR:MemberNumber", expr::Ref::of(&saveNumber));
  run.order = {.key = &Members2::MEMBERNUMBERKEY, .filter = "MBR:MemberNumber = Report:Save::MBR:MemberNumber"};
  run.beforeSelection = [&] { return pickLetterTemplate(t, ui::Icon::Question) == TemplatePick::Picked; };
  run.questions = [&] {
    format = askLetterFormat();
    return format != LetterFormat::None;
  };
  run.firstTaken = [&] { return GLO.PRINTDEVICEYN != 1 || ui::printerDialog("Choose Print Device", t.printer); };
  run.record = [&] {
    page.lines = singleLetterLines(MBR, format, defaults().SALUTATIONONOFF == 1, GLO.FORCEIGNOREALTNAME == 1);
  };
  run.layout = [&] {
    report::ReportLayout l = letterLayout(LetterPageKind::Single, page, MBR, LTR);
    // The print job goes by the member's name and number: "Jones_123".
    l.title = base::firstChars(std::string(base::clip(MBR.LastName.str())) + "_" + std::to_string(MBR.MemberNumber), 25);
    return l;
  };
  run.run();
  GLO.PRINTDEVICEYN = 0;
}

}  // namespace qv
