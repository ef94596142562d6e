// Wizard step 2: the lowest and highest member number in use in the live
// member file, then the form where the user confirms or widens the range.
#include "common/globals.h"
#include "common/halt.h"
#include "common/passrun.h"
#include "data/members.h"
#include "data/use.h"
#include "numfind/numfind.h"
#include "runtime/db/file.h"
#include "runtime/db/view.h"
#include "runtime/fiber/scheduler.h"
#include "runtime/fiber/thread.h"
#include "runtime/ui/dialogs.h"
#include "runtime/ui/window.h"

namespace qv::numfind {

using fiber::Thread;
using ui::Icon;

namespace {

// The wizard learns of the step's end when it comes forward again.
void backToWizard() {
  if (GLO.WinMakeThread) fiber::post(GLO.WinMakeThread, ui::posted::GainFocus);
}

ui::Window rangeWindow() {
  ui::Window w("SetConfirmStartEnd", "Register Range...", ui::WindowKind::Window);
  w.icon("Tools.ico");
  w.resizable(true);
  w.prompt("?Text1", "The utility has read your membership file and determined");
  w.prompt("?Text2", "the lowest and highest member numbers currently in use.");
  w.prompt("?Text3", "Any numbers before or after are free. (Range 1 to 9999)");
  w.prompt("?Text4", "You can expand the range below.");
  w.prompt("?StartPrompt", "Start at Member number:");
  w.spin("?GLO:START", GLO.START, "@n-14", 1, 9999, 1);
  w.prompt("?EndPrompt", "End at Member number:");
  w.spin("?GLO:END", GLO.END, "@n-14", 1, 9999, 1);
  w.button("?Continue", "&Continue...").makeDefault();  // Enter confirms the range
  w.button("?Cancel", "&Cancel");
  w.button("?Help", "&Help");
  int y = 6;
  for (const char* id : {"?Text1", "?Text2", "?Text3", "?Text4"}) w[id].at(8, (y += 10) - 10, 224, 10);
  w["?StartPrompt"].at(8, 56, 96, 10);
  w["?GLO:START"].at(106, 54, 50, 12);
  w["?EndPrompt"].at(8, 72, 96, 10);
  w["?GLO:END"].at(106, 70, 50, 12);
  w["?Continue"].at(74, 92, 50, 15);
  w["?Cancel"].at(128, 92, 50, 15);
  w["?Help"].at(182, 92, 50, 15);
  w.helpTopic("SetConfirmStartEnd");
  return w;
}

bool rangeRefused(ui::Window& w) {
  if (GLO.END > GLO.START) return false;
  ui::message("End value can not be less than or equal the Start value.", "Range Error", Icon::Cross);
  w.select("?GLO:START");
  return true;
}

}  // namespace

void ProcessNumberRange(Thread& t) {
  GLO.START = GLO.END = 0;
  auto& MBR = use<Members2>(t);
  PassRun pass(t, "ProcessNumberRange", MBR);
  pass.title = "Processing Records";
  pass.userText = "Please wait...";
  pass.cancelTip = "Aborts then Closes Utility";
  pass.order = {.key = &Members2::MEMBERNUMBERKEY};
  // The register's range is of real member numbers: a member numbered 0
  // (outside data, an old restored file) is no number in use, so the range
  // starts at the first numbered member.
  pass.afterRead = [&] {
    if (MBR.MemberNumber == 0) return;
    if (GLO.START == 0) GLO.START = MBR.MemberNumber;
    GLO.END = MBR.MemberNumber;
  };
  pass.cancelPressed = [&] {
    pass.window()["?PROGRESS:CANCEL"].disable();
    ui::message("Process terminated - CLOSING program.||To repeat the program must be restarted.",
                "Cancel selected...", Icon::Exclamation);
    Halt("Closing down.");
  };
  pass.run();
  GLO.RangeDone = 2;
  fiber::call("SetConfirmStartEnd", t);
  backToWizard();
}

void SetConfirmStartEnd(Thread&) {
  ui::Window w = rangeWindow();
  if (!w.open()) return;
  while (auto e = w.accept()) {
    if (e.selected("?Continue")) {
      rangeRefused(w);
    } else if (e.accepted("?Continue")) {
      if (!rangeRefused(w)) w.close();
    } else if (e.accepted("?Cancel")) {
      GLO.RangeDone = 0;
      w.close();
    } else if (e.closing()) {
      // A range that cannot be built is not left behind as confirmed.
      if (GLO.END <= GLO.START) GLO.RangeDone = 0;
      w.close();
    }
  }
}

}  // namespace qv::numfind
