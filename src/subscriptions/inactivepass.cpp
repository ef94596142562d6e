// Step 3 of the periodical rollover: Win_WarnToInactiveStatus confirms with
// its check list and starts ProcessActiveToInactive, which keeps a safety
// copy of the member file, makes every active member inactive except those
// set to keep their status, reports what it did, records it in the audit
// log and leads on to the new close-off date and to step 4.
#include <cstdint>
#include <string>

#include "common/checklist.h"
#include "common/fileuses.h"
#include "common/safetycopy.h"
#include "data/use.h"
#include "runtime/db/view.h"
#include "runtime/fiber/scheduler.h"
#include "runtime/ui/dialogs.h"
#include "subscriptions/rollover.h"
#include "subscriptions/statuspass.h"

namespace qv {

using fiber::Thread;
using ui::Icon;

namespace {

constexpr std::size_t kPassStack = 50000;
constexpr const char* kButton = "?MakeMembersNonActive";

// The members made inactive, and what the pass counts besides over every
// member of the file, active or not.
enum Tally { MadeInactive = 0, Overrides = 1, Retained = 2 };

std::string n(std::int64_t v) { return std::to_string(v); }

void resultMessages(const PassCounts& c) {
  const std::int64_t madeInactive = c.tallies[MadeInactive];
  // A run stopped, refused or rolled back counts what was committed and
  // says it did not complete.
  if (!c.complete()) return SayPassNotComplete(c, n(madeInactive) + "  Active members were made Inactive.");
  if (c.tallies[Overrides] > 0)
    ui::message(n(c.tallies[Overrides]) +
                    " members have a subscription fee override in Update Members.||Do these Overridden Subscription "
                    "fees need revising?||To list these members select: Reports > Members with a subscription "
                    "Override.||To remove all see: Maintenance > Periodical Roller > Other...",
                "Please note...", Icon::Question);
  if (c.tallies[Retained] > 0)
    ui::message(n(c.tallies[Retained]) + "  members have been set to retain and have remained Active.||" + n(madeInactive) +
                    "  Active members have been made Inactive.",
                "Process complete...", Icon::Information);
  else
    ui::message(n(madeInactive) + "  Active members have been made Inactive.", "Process complete...",
                Icon::Information);
}

// After the progress window has gone: the close-off date, then step 4.
void followOn(Thread& t) {
  if (ui::message("Normally at this point the period 'Close Off Date' is updated.||Do you wish to change the 'Close "
                  "Off' date now ?",
                  "New Subscription Period...", Icon::Question, "&Yes|&No") == 1)
    fiber::call("Win_Preferences", t);
  if (ui::message("  Sundry Receipts are normally purged at this time also.|  Do you wish to do this now or later?",
                  "Step 4 (Purge Sundry receipts)", Icon::Question, "&Do Now|&Do Later") == 1)
    fiber::call("Win_RolloverLoadingStep4", t);
}

}  // namespace

void Win_WarnToInactiveStatus(Thread& t) {
  FileUses uses(use<Members2>(t));
  ConfirmationWindow c("Win_WarnToInactiveStatus", "Periodical Subscription Rollover - Step 3 of 4",
                       {kButton, "&Make Members  Non Active", ""}, "Subscription rollover");
  c.line("?Thisfunctionwillmakemembers", "This function will make members:");
  c.line("?INACTIVE", "INACTIVE", 160, true).font("", 10, ui::Bold);
  c.line("?Purpose", "Purpose:");
  c.line("?Toresetthememberstatus", "To reset the member status for the start of a new subscription period.", 50, true);
  c.checkListHeading();
  c.box("?HasPart1oftheRolloverbeenCompleted", "Has &Part 1 of the Rollover been Completed ?    ");
  c.box("?Allreportsbeenprinted", "&All reports been printed ? (ie. a nonactive member list)  ");
  c.box("?Allreportsbeenchecked", "All rep&orts been checked ?   ");
  c.gap(8);
  c.line("?Memberssettoretain", "Members set to retain Active on Update Members will be excluded.");
  if (!c.w.open()) return;
  c.apply();
  while (auto e = c.w.accept()) {
    if (e.accepted(kButton)) {
      fiber::start("ProcessActiveToInactive", kPassStack);
      c.w.close();
    } else if (e.accepted("?Cancel")) {
      ui::message("If you need to print a report or whatever first that's fine |but remember to complete 'Step 3' "
                  "later.||For annual subscription renewals this must be done |before any processing for the new "
                  "period.||Skip Step 3 only if you do Monthly subscription renewals.",
                  "Please note...", Icon::Information);
      c.w.close();
    } else {
      c.apply();
    }
  }
}

void ProcessActiveToInactive(Thread& t) {
  auto& MBR = use<Members2>(t);
  // Nothing is changed without the copy to go back to.
  SafetyCopy copy(MBR, "OldMem.tps");
  if (!copy.take()) return;
  PassRun pass(t, "ProcessActiveToInactive", MBR);
  SetUpStatusPass(pass, MBR, "Processing  Active to Inactive ...");
  pass.audit = "All Members made INACTIVE";
  pass.safetyCopy = &copy;
  // Members set to keep their status stay active; every member with a fee
  // override, and every one kept active, is counted.
  pass.change = {.set = "Active = 0",
                 .where = "Active = 1 AND SPAREBYTE1 <> 1",
                 .counted = {"SubOverride <> 0", "SPAREBYTE1 = 1"}};
  pass.changeTally = MadeInactive;
  pass.countedTallies = {Overrides, Retained};
  pass.closing = [&](PassCounts::End) { resultMessages(pass.counts()); };
  pass.run();
  if (pass.counts().end == PassCounts::End::Cancelled || pass.counts().end == PassCounts::End::NotStarted) return;
  followOn(t);
}

}  // namespace qv
