// The status override: Win_WarnToActiveStatus, a check list that guards it,
// and ProcessInactiveToActive, which makes every inactive member active
// regardless of payments. For special use only; the rollover's own status
// pass goes the other way.
//
// The pass changes nothing but the status, a stretch of members a
// statement: a member another station edited meanwhile is changed as that
// station left it. A tick's stretches commit together.
#include "common/checklist.h"
#include "common/fileuses.h"
#include "common/passrun.h"
#include "data/members.h"
#include "data/use.h"
#include "runtime/db/view.h"
#include "runtime/fiber/scheduler.h"
#include "runtime/fiber/thread.h"
#include "runtime/ui/dialogs.h"
#include "runtime/ui/window.h"
#include "subscriptions/bulkpasses.h"
#include "subscriptions/statuspass.h"

namespace qv {

using fiber::Thread;

namespace {

constexpr const char* kMakeActive = "?MakeALLMembersACTIVE";
constexpr std::size_t kPassStack = 50000;

}  // namespace

void Win_WarnToActiveStatus(Thread& t) {
  auto& MBR = use<Members2>(t);
  FileUses uses(MBR);
  ConfirmationWindow c("Win_WarnToActiveStatus", "Make ALL Members ACTIVE ?",
                       {kMakeActive, "&Make ALL Members  ACTIVE ?", ""}, "Status override");
  c.line("?ThisfunctionwillmakeALLMembers", "This function will make ALL Members:");
  c.line("?ACTIVE", "ACTIVE", 160, true).font("", 10, ui::Bold);
  c.line("?Thisprocessoverrides", "This process overrides the normal functions of the program !");
  c.checkListHeading();
  c.box("?DoyouhaveacurrentdataBackup", "Do you have a current data &Backup ?    ");
  c.box("?HaveallrequiredReportsbeenprinted", "Have all required &Reports been printed ?    ");
  c.box("?AreyousureyouwanttomakeALLMembersActive", "Are you sure you want to make &ALL Members Active ?    ");
  c.w[kMakeActive].procedure("ProcessInactiveToActive");
  c.w["?Help"].statusText("REM to call about Status ");
  c.apply();
  if (!c.w.open()) return;
  while (auto e = c.w.accept()) {
    if (e.accepted(kMakeActive)) {
      fiber::start("ProcessInactiveToActive", kPassStack);
      c.w.close();
    } else if (e.accepted("?Cancel")) {
      c.w.close();
    }
    c.apply();
  }
}

void ProcessInactiveToActive(Thread& t) {
  auto& MBR = use<Members2>(t);
  PassRun pass(t, "ProcessInactiveToActive", MBR);
  SetUpStatusPass(pass, MBR, "Processing Inactive to Active ...");
  pass.audit = "All Members made ACTIVE";
  pass.change = {.set = "Active = 1", .where = "Active = 0"};
  pass.changeTally = 0;
  // Said while the progress window still shows "Process Completed"; a run
  // stopped or refused says what reached the file instead.
  pass.closing = [&](PassCounts::End) {
    pass.window().waitCursor(false);
    const PassCounts& c = pass.counts();
    if (c.complete())
      ui::message("All Members have been made Active.", "Process complete...", ui::Icon::Information);
    else
      SayPassNotComplete(c, std::to_string(c.tallies[0]) + "  Inactive members were made Active.");
  };
  pass.run();
}

}  // namespace qv
