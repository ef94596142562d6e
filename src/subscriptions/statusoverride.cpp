// The status override: Win_WarnToActiveStatus, a check list that guards it,
// and ProcessInactiveToActive, which makes every inactive member active
// regardless of payments. For special use only; the rollover's own status
// pass goes the other way.
//
// The pass changes nothing but the status, on the record as it has just
// read it, and writes it under watch: a member another station edited
// meanwhile keeps that edit and is reported instead of counted. A tick's
// writes commit together.
#include "common/audit.h"
#include "common/checklist.h"
#include "common/fileuses.h"
#include "common/formrows.h"
#include "common/passrun.h"
#include "data/members.h"
#include "data/use.h"
#include "runtime/fiber/scheduler.h"
#include "runtime/fiber/thread.h"
#include "runtime/ui/dialogs.h"
#include "runtime/ui/window.h"
#include "subscriptions/bulkpasses.h"

namespace qv {

using fiber::Thread;

namespace {

constexpr const char* kMakeActive = "?MakeALLMembersACTIVE";
constexpr std::size_t kPassStack = 50000;
constexpr int kRed = 255;

ui::Window activeWarningWindow(CheckList& checks) {
  ui::Window w("Win_WarnToActiveStatus", "Make ALL Members ACTIVE ?", ui::WindowKind::Window);
  w.role(ui::WindowRole::Form);
  w.layout(ui::Layout::Placed);
  w.helpTopic("Status override");
  w.sheet("?CurrentTab").at(4, 4, 292, 150);
  w.tab("?CurrentTab", "?DataEntry", "Data Entry");
  ui::Within tab = w.in("?DataEntry");
  tab.prompt("?String1", "Please confirm...").font("", 0, ui::Bold).at(12, 22, 180, 10);
  tab.prompt("?String2", "This function will make ALL Members:").at(12, 36, 140, 10);
  tab.prompt("?String3", "ACTIVE").font(ui::Font{.colour = kRed, .weight = ui::kBoldWeight}).at(154, 36, 60, 10);
  tab.prompt("?String4", "This process overrides the normal functions of the program !").at(12, 50, 270, 10);
  tab.prompt("?String5", "Check list: Please tick each box below to enable the change ...").at(12, 68, 270, 10);
  checks.box(tab, "?DoyouhaveacurrentdataBackup", "Do you have a current data &Backup ?    ").at(22, 84, 220, 11);
  checks.box(tab, "?HaveallrequiredReportsbeenprinted", "Have all required &Reports been printed ?    ").at(22, 98, 220, 11);
  checks.box(tab, "?AreyousureyouwanttomakeALLMembersActive", "Are you sure you want to make &ALL Members Active ?    ").at(22, 112, 220, 11);
  checks.light(tab, 256, 88, 20, 30);
  w.button(kMakeActive, "&Make ALL Members  ACTIVE ?").procedure("ProcessInactiveToActive").at(4, 160, 130, 16);
  w.button("?Cancel", "&Cancel").at(196, 160, 54, 16);
  helpButton(w, 254, 161).statusText("REM to call about Status ");
  return w;
}

}  // namespace

void Win_WarnToActiveStatus(Thread& t) {
  auto& MBR = use<Members2>(t);
  FileUses uses(MBR);
  CheckList checks(kMakeActive);
  ui::Window w = activeWarningWindow(checks);
  checks.update(w);
  if (!w.open()) return;
  while (auto e = w.accept()) {
    if (e.accepted(kMakeActive)) {
      fiber::start("ProcessInactiveToActive", kPassStack);
      w.close();
    } else if (e.accepted("?Cancel")) {
      w.close();
    }
    checks.update(w);
  }
}

void ProcessInactiveToActive(Thread& t) {
  auto& MBR = use<Members2>(t);
  PassRun pass(t, "ProcessInactiveToActive", MBR);
  pass.title = "Please wait...";
  pass.userText = "Processing Inactive to Active ...";
  pass.cancel = CancelButton::Hidden;
  pass.transaction = {&MBR};
  pass.order = {.key = &Members2::PRIMARYKEY};
  pass.record = [&] {
    if (MBR.Active != 0) return PassStep::skip();
    MBR.Active = 1;
    return PassStep::save();
  };
  // Said while the progress window still shows "Process Completed".
  pass.closing = [&](PassCounts::End) {
    pass.window().waitCursor(false);
    ui::message("All Members have been made Active.", "Process complete...", ui::Icon::Information);
    WriteAuditRecord("All Members made ACTIVE");
  };
  pass.run();
}

}  // namespace qv
