// The four printed lists of validated handicaps: by score, by text score,
// by name and by handicap date.
#include <string>

#include "club/club.h"
#include "club/handicapreport.h"
#include "data/members.h"
#include "data/use.h"
#include "runtime/db/view.h"
#include "runtime/fiber/thread.h"
#include "runtime/ui/dialogs.h"

namespace qv {

namespace {

using C = HandicapColumn;

// Shared by the lists by score, by name and by date. The list by text score writes the same test
// into its own filter, because it joins a second condition to it.
constexpr const char* kValidated = "MBR:HCap_Active=1";
const std::string kValidationReminder =
    "Please check that the handicap has been validated under Update Members.||Zero (0) handicaps require a handicap "
    "date.";

// Validated members with number 0 and no date have no entry in the key by
// score: the list says how many it could not print. Counted from the file
// itself, as no key holds every member (the name key leaves out blank
// names).
void noteExcludedZeros(fiber::Thread& t) {
  // A view of its own just for this count; the report's order and filter are set separately, in
  // RunHandicapReport.
  db::View v(use<Members2>(t));
  v.fileOrder();
  std::int64_t excluded = 0;
  // A date of zero or less counts as no date. When the filter or the open fails, the count stays 0
  // and no message appears; the view is closed either way. Three validated members with number 0
  // and no date give "3 members will be excluded ...".
  if (v.filter("MBR:HCap_Active=1 AND MBR:HandicapNumber=0 AND MBR:HandicapDate<=0") == 0 && v.open() == 0)
    excluded = v.count();
  v.close();
  if (excluded > 0)
    ui::message(std::to_string(excluded) +
                    " members will be excluded due to no date!||Members with a zero (0) handicap must have a "
                    "handicap date.",
                "Please note...", ui::Icon::Exclamation, ui::Ok);
}

}  // namespace

// Passes no names, since the filter reads only the member's own fields, and is the one list here
// with a step before the pages: the key drops undated zeros without a word, so the user is told
// how many are missing.
void Rpt_HC_ByScoreNumber(fiber::Thread& t) {
  HandicapReport r{.procedure = "Rpt_HC_ByScoreNumber",
                   .jobName = "HCap Score",
                   .heading = "Members handicap's by score",
                   .columns = {C::Number, C::Text, C::Date, C::Name, C::MemberNo, C::Status, C::Joined},
                   .order = {.key = &Members2::HANDICAPNUMBERKEY, .filter = kValidated},
                   .sortStatus = "Sort Status: By handicap score.",
                   .footNote = "(any zero (0) handicap's with no handicap date are excluded)",
                   .nothingToPrint = kValidationReminder};
  RunHandicapReport(t, r, nullptr, [&t] { noteExcludedZeros(t); });
}

// The clipped text must be greater than the empty string, so a member whose text score is only
// blanks is left out even when validated.
void Rpt_HC_ByScoreText(fiber::Thread& t) {
  HandicapReport r{
      .procedure = "Rpt_HC_ByScoreText",
      .jobName = "HCap",
      .heading = "Members handicap's by text score",
      .columns = {C::Text, C::Number, C::Date, C::Name, C::MemberNo, C::Status, C::Joined},
      .order = {.key = &Members2::HANDICAPSTRINGKEY, .filter = "MBR:HCap_Active=1 AND CLIP(MBR:HandicapString) >''"},
      .sortStatus = "Sort Status: By text score  (includes only members with a handicap text score).",
      .nothingToPrint = "No records match the selected handicap."};
  RunHandicapReport(t, r);
}

void Rpt_HC_ByName(fiber::Thread& t) {
  HandicapReport r{.procedure = "Rpt_HC_ByName",
                   .jobName = "HCap by Name",
                   .heading = "Members handicap's by name",
                   .columns = {C::Number, C::Text, C::Date, C::Name, C::MemberNo, C::Status, C::Joined},
                   .order = {.key = &Members2::NameKey, .filter = kValidated},
                   .sortStatus = "Sort Status: By Member Name.",
                   .nothingToPrint = kValidationReminder};
  RunHandicapReport(t, r);
}

// The filter does not test the date. Leaving out undated members, as the foot note promises, rests
// on HANDICAPDATEKEY, so a change of key would need a date test added to the filter.
void Rpt_HC_ByDate(fiber::Thread& t) {
  HandicapReport r{.procedure = "Rpt_HC_ByDate",
                   .jobName = "HCap",
                   .heading = "Members handicap's by date",
                   .columns = {C::Date, C::Number, C::Text, C::Name, C::MemberNo, C::Status, C::Joined},
                   .order = {.key = &Members2::HANDICAPDATEKEY, .filter = kValidated},
                   .sortStatus = "Sort Status: Handicap score by date.",
                   .footNote = "(Excludes members with no handicap date)",
                   .nothingToPrint = kValidationReminder};
  RunHandicapReport(t, r);
}

}  // namespace qv
