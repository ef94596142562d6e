// ProcessZeroOverrides: sets every member's subscription fee override back
// to zero, so that every member pays the fee of the member's type again.
// One of the optional rollover actions; it asks twice before it starts.
//
// The pass changes nothing but the override, and only of the members that
// have one: a stretch of members a statement, so a member another station
// edited meanwhile is changed as that station left it. A tick's stretches
// commit together; only overrides whose change reached the file are
// counted.
#include <string>

#include "common/authorised.h"
#include "common/backupquestion.h"
#include "common/passrun.h"
#include "data/members.h"
#include "data/use.h"
#include "runtime/fiber/thread.h"
#include "runtime/ui/dialogs.h"
#include "subscriptions/bulkpasses.h"

namespace qv {

using fiber::Thread;

namespace {

enum Tally { Removed = 0 };

bool goAhead() {
  if (!HaveCurrentBackup("Remove (zero) all subscription overrides")) return false;
  if (ui::message("This process will zero (remove) all subscription $ overrides in Update Members.||These members "
                  "subscription fees will then be that as defined for their |Member Type under Maintenance.",
                  "Please confirm...", ui::Icon::Question, "&Remove|&Cancel", 2) != 1)
    return false;
  ui::message("Once started please do not interrupt until complete.", "About to process...", ui::Icon::Information);
  return true;
}

}  // namespace

void ProcessZeroOverrides(Thread& t) {
  // A view-only user can make no changes.
  if (RefusedAtLevel(2.0)) return;
  if (!goAhead()) return;
  auto& MBR = use<Members2>(t);
  PassRun pass(t, "ProcessZeroOverrides", MBR);
  pass.title = "Please wait...";
  pass.userText = "Zero all subscription overrides";
  pass.cancel = CancelButton::Absent;
  pass.transaction = {&MBR};
  pass.audit = "All Sub O/Rides removed";
  // A member without an override is left as it is: writing it back would
  // change nothing of it but refuse another station's watched save of it.
  pass.change = {.set = "SubOverride = 0", .where = "SubOverride <> 0"};
  pass.changeTally = Removed;
  pass.end = [&](const PassCounts& c) {
    if (c.end == PassCounts::End::NotStarted) return;
    if (!c.complete())
      return SayPassNotComplete(c, std::to_string(c.tallies[Removed]) + " Subscription overrides were made zero.");
    ui::message(std::to_string(c.tallies[Removed]) +
                    " Subscription overrides have been made zero (removed).||These members subscription "
                    "fees will now be that as assigned |to their Member Type under Maintenance.",
                "Process complete...", ui::Icon::Information);
  };
  pass.run();
}

}  // namespace qv
