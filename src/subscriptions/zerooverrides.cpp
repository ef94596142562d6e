// ProcessZeroOverrides: sets every member's subscription fee override back
// to zero, so that every member pays the fee of the member's type again.
// One of the optional rollover actions; it asks twice before it starts.
//
// The pass changes nothing but the override, on the record as it has just
// read it, and writes it under watch: a member another station edited
// meanwhile keeps that edit (and its override) and is reported instead of
// counted. A tick's writes commit together; only overrides whose write
// reached the file are counted.
#include <string>

#include "common/authorised.h"
#include "common/backupquestion.h"
#include "common/passrun.h"
#include "data/members.h"
#include "data/use.h"
#include "runtime/db/view.h"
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
  pass.order = {.key = &Members2::PRIMARYKEY};
  pass.reads = db::fieldsOf(MBR, MBR.SubOverride);
  pass.audit = "All Sub O/Rides removed";
  // Every member is written back, with an override or without.
  pass.record = [&] {
    if (MBR.SubOverride == 0) return PassStep::save();
    MBR.SubOverride = 0;
    return PassStep::save(Removed);
  };
  pass.end = [&](const PassCounts& c) {
    ui::message(std::to_string(c.tallies[Removed]) +
                    " Subscription overrides have been made zero (removed).||These members subscription "
                    "fees will now be that as assigned |to their Member Type under Maintenance.",
                "Process complete...", ui::Icon::Information);
  };
  pass.run();
}

}  // namespace qv
