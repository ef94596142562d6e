// Win_WarnDelSubs and Win_WarnDelSundry: steps 2 and 4 of the periodical
// rollover. Each confirms with its check list, keeps a safety copy of the
// whole receipt file and deletes the file, so that the next opening makes it
// empty for the new period, and records the purge in the audit log. The two
// are one design, differing in their file, texts and what follows.
//
// The file is held unused by every thread and station from before the
// safety copy until it is deleted: a receipt added between the two would be
// in neither. When the file is in use, or the copy or the delete fails,
// nothing is deleted (or the copy is kept), the error shows in the "Stop"
// box, and the purge ends there: no done message, audit record or next step.
#include <array>
#include <functional>
#include <string>

#include "common/audit.h"
#include "common/checklist.h"
#include "common/fileuses.h"
#include "common/globals.h"
#include "common/statsrun.h"
#include "data/receipts.h"
#include "data/use.h"
#include "runtime/db/file.h"
#include "runtime/fiber/scheduler.h"
#include "runtime/ui/dialogs.h"
#include "subscriptions/rollover.h"

namespace qv {

using fiber::Thread;
using ui::Icon;

namespace {

struct Check {
  const char* id;
  const char* text;
};

struct PurgeKind {
  const char* procedure;
  const char* title;
  const char* copyName;  // the safety copy
  std::array<Check, 3> lines;  // what the window says, after "Please confirm..."
  std::array<Check, 3> boxes;
  Check button;
  const char* helpTopic;
  const char* emptyText;
  const char* done;
  const char* action;  // the audit record's text
};

constexpr PurgeKind kSubscriptions{
    "Win_WarnDelSubs",
    "Periodical Subscription Rollover - Step 2 of 4",
    "OldSubRC.tps",
    {{{"?AllcurrentSUBSCRIPTIONreceipttransactionswillbedeleted",
       "All current SUBSCRIPTION receipt transactions will be deleted."},
      {"?Purpose", "Purpose: To clear all the current subscription transactions for the start"},
      {"?ofanewSubscriptionPeriod", "of a new Subscription Period."}}},
    {{{"?HasalistofALLSubscriptionReceiptsbeenprinted", "Has a list of ALL &Subscription Receipts been printed ? "},
      {"?HasalistofALLInactivemembersbeenprinted", "Has a list of &ALL Inactive members been printed ? "},
      {"?DoyouhaveacurrentdataBackup", "Do you have a current data &Backup ? "}}},
    {"?PURGESUBSCRIPTIONRECEIPTS", "&PURGE SUBSCRIPTION RECEIPTS"},
    "Subscription rollover",
    "There are no subscription receipts to purge.||If you are doing an annual rollover and there are still "
    "'Active' |members on file then 'Step 3' will still need to be done to reset |these members to 'Inactive' for "
    "the new subscription period.",
    "All Subscription receipts have been purged.",
    "Subscription Receipts Purged",
};

constexpr PurgeKind kSundry{
    "Win_WarnDelSundry",
    "Periodical Rollover - Step 4 of 4",
    "OldSunRC.tps",
    {{{"?AllcurrentSUNDRYreceipttransactionswillbedeleted", "All current SUNDRY receipt transactions will be deleted."},
      {"?Purpose", "Purpose: To clear all current transactions for a new financial period."},
      {"", ""}}},
    {{{"?HasalistofAllSundryReceiptsbeenprinted", "Has a list of All &Sundry Receipts been printed?"},
      {"?HavetheprintedReportsbeenchecked", "Have the printed &Reports been checked?"},
      {"?DoyouhaveacurrentdataBackup", " Do you have a current data &Backup?"}}},
    {"?PURGESUNDRYRECEIPTS", "&PURGE SUNDRY  RECEIPTS"},
    "Purge sundry receipts",
    "There are no 'Sundry Receipts' to purge.",
    "All Sundry receipts have been purged.",
    "Sundry Receipts Purged",
};

constexpr const char* kVerifyTail =
    " 'Statistics' to verify ZERO totals.||If the rollover process is complete 'Active' members |and both the "
    "'Receipt' totals will be ZERO. If they |are not it will mean that a step has been missed |and that step will "
    "need to be repeated.";

std::string verifyText(const char* start) { return std::string(start) + kVerifyTail; }

// The file-empty answer; true when the file holds no receipt.
bool nothingToPurge(const PurgeKind& k, db::FileHandle& file) {
  if (db::records(file) != 0) return false;
  ui::message(k.emptyText, "File empty...", Icon::Information);
  if (&k == &kSundry) ui::message(verifyText("Please view"), "Verify rollover completion...", Icon::Information);
  return true;
}

// The purge itself; true when the file has gone.
bool purge(const PurgeKind& k, db::FileHandle& file, FileUses& uses) {
  uses.release();  // this thread's own open would keep the file in use
  if (db::copyAndRemove(file.name(), k.copyName) != 0) {
    ShowStopBox(LastFileErrorText());
    return false;
  }
  ui::message(k.done, "Process complete...", Icon::Information);
  // The receipts are gone whatever becomes of the record: a failure of it
  // alone is reported in the "Stop" box and the rollover goes on.
  WriteAuditRecord(k.action);
  return true;
}

// The window and its check list; true after a completed purge. `closing`
// runs while the window still shows, whichever way it closes.
bool confirmAndPurge(const PurgeKind& k, db::FileHandle& file, FileUses& uses,
                     const std::function<void(bool purged)>& closing = {}) {
  ConfirmationWindow c(k.procedure, k.title, {k.button.id, k.button.text, "bin1cls.ico"}, k.helpTopic);
  c.picture("?WasteBin", "bin1cls.ico");
  for (const Check& l : k.lines)
    if (*l.id) c.line(l.id, l.text);
  c.checkListHeading();
  for (const Check& b : k.boxes) c.box(b.id, b.text);
  if (!c.w.open()) return false;
  c.apply();
  bool purged = false;
  auto close = [&] {
    uses.release();
    if (closing) closing(purged);
    c.w.close();
  };
  while (auto e = c.w.accept()) {
    if (e.accepted(k.button.id)) {
      purged = purge(k, file, uses);
      close();
    } else if (e.accepted("?Cancel")) {
      close();
    } else {
      c.apply();
    }
  }
  return purged;
}

}  // namespace

void Win_WarnDelSubs(Thread& t) {
  auto& REC = use<SubsRC>(t);
  bool purged = false;
  {
    FileUses uses(REC);
    if (nothingToPurge(kSubscriptions, REC)) return;
    purged = confirmAndPurge(kSubscriptions, REC, uses);
  }
  if (purged) fiber::call("Win_RolloverLoadingStep3", t);
}

void Win_WarnDelSundry(Thread& t) {
  auto& REC2 = use<SundryRC>(t);
  FileUses uses(REC2);
  if (nothingToPurge(kSundry, REC2)) return;
  confirmAndPurge(kSundry, REC2, uses, [](bool purged) {
    if (purged) ui::message(verifyText("We will now view"), "Verify rollover completion...", Icon::Information);
    // The statistics end in their window, where the active members and both
    // receipt totals should now read zero.
    if (purged && StartStatisticsRun(nullptr, StatsOutput::Window) == StatsStart::NotStarted)
      ui::message("Could not Start Thread", "Error", Icon::Stop);
  });
}

}  // namespace qv
