// ProcessMonthlyInactive: for clubs whose subscriptions fall due on the
// anniversary of joining, makes inactive the active members who joined in
// the month chosen for the 'Before' report, optionally sparing those who
// joined this year, records the run in the audit log and offers the
// 'After' report for the same month.
//
// The month is the one the frame hands to this thread when it starts the
// run (RunMonth): the shared GLO.BirthdayMonth may be set again by another
// report on another thread meanwhile. It is given back to the global for
// the 'After' report.
#include <cstdint>
#include <string>

#include "common/authorised.h"
#include "common/globals.h"
#include "data/use.h"
#include "runtime/base/date.h"
#include "runtime/db/view.h"
#include "runtime/fiber/scheduler.h"
#include "runtime/fiber/thread.h"
#include "runtime/ui/dialogs.h"
#include "subscriptions/rollover.h"
#include "subscriptions/statuspass.h"

namespace qv {

using fiber::Thread;
using ui::Icon;

namespace {

std::string n(std::int64_t v) { return std::to_string(v); }

std::string resultText(bool keepThisYear, std::int64_t retained, std::int64_t madeInactive) {
  const std::string done = n(madeInactive) + "  Active members for the selected month have been made Inactive.";
  if (retained > 0) return n(retained) + "   members have been set to retain and have remained Active.||" + done;
  if (keepThisYear) return "Active status has been retained for any members who joined this year.||" + done;
  return n(madeInactive) + "   Active members for the selected month have been made Inactive.";
}

void endRun() {
  GLO.BirthdayMonth = 0;
  GLO.SelectRunKind = SelectRun::Labels;
}

}  // namespace

void ProcessMonthlyInactive(Thread& t) {
  // A view-only user can make no changes.
  if (RefusedAtLevel(2.0)) {
    endRun();
    return;
  }
  std::uint8_t month = t.local<RunMonth>().month;
  if (month == 0) month = GLO.BirthdayMonth;
  const int answer =
      ui::message("Select...|   [ YES ]  To retain the 'Active' status of members that joined this year.|             "
                  "   (This would be the usual option to use)|or...|   [ NO ]  To make ALL members 'Inactive' for the "
                  "month regardless.|",
                  "Please choose carefully...", Icon::Question, "&Yes|&No|&Cancel");
  if (answer != 1 && answer != 2) {
    GLO.BirthdayMonth = 0;
    return;
  }
  const bool keepThisYear = answer == 1;
  const int thisYear = base::yearOf(base::Clock::today());

  auto& MBR = use<Members2>(t);
  enum Tally { MadeInactive = 0, Retained = 1 };
  PassRun pass(t, "ProcessMonthlyInactive", MBR);
  SetUpStatusPass(pass, MBR, "Processing  Active to Inactive ...");
  pass.audit = "Mthly Members made INACTIVE";
  // The active members who joined in the month (no joining date: month 0,
  // which never matches), those set to keep their status aside (and
  // counted), and with "Yes" those who joined this year.
  const std::string inMonth = "qv_month(DateJoin) = ?1";
  pass.change = {.set = "Active = 0",
                 .where = inMonth + " AND SPAREBYTE1 = 0 AND Active = 1" +
                          (keepThisYear ? " AND qv_year(DateJoin) < ?2" : ""),
                 .values = {std::int64_t(month), std::int64_t(thisYear)},
                 .counted = {inMonth + " AND SPAREBYTE1 = 1"}};
  pass.changeTally = MadeInactive;
  pass.countedTallies = {Retained};
  pass.closing = [&](PassCounts::End) {
    if (!pass.counts().complete())
      SayPassNotComplete(pass.counts(), std::to_string(pass.counts().tallies[MadeInactive]) +
                                            "  Active members were made Inactive.");
    else
      ui::message(resultText(keepThisYear, pass.counts().tallies[Retained], pass.counts().tallies[MadeInactive]),
                  "Process complete...", Icon::Information);
    if (ui::message("It is recommended to print this report so you |have a 'Before' and 'After' (start point) "
                    "report.",
                    "Print 'After' report?", Icon::Question, "&Yes|&No") == 1) {
      GLO.BirthdayMonth = month;
      GLO.SelectRunKind = SelectRun::SubscriptionBalances;  // keeps the month chosen
      fiber::call("Rpt_MembersDateJoinedForSelMonth", t);
    }
    endRun();
  };
  pass.run();
  endRun();
}

}  // namespace qv
