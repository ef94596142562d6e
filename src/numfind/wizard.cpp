// The build of a new register: the confirmation that clears the old one,
// then the three steps in order (copy the member file, confirm the range of
// numbers, write the register).
#include <string>

#include "common/browse.h"
#include "common/globals.h"
#include "common/placement.h"
#include "data/members.h"
#include "numfind/files.h"
#include "numfind/numfind.h"
#include "runtime/db/file.h"
#include "runtime/fiber/scheduler.h"
#include "runtime/fiber/thread.h"
#include "runtime/ui/dialogs.h"
#include "runtime/ui/window.h"

namespace qv::numfind {

using fiber::Thread;
using ui::Icon;

namespace {

ui::Window confirmationWindow(std::uint8_t& CONFIRMYN) {
  ui::Window w("MakeConfirmation", "Please confirm...", ui::WindowKind::Modal);
  w.icon("Tools.ico");
  w.prompt("?Exists1", "A 'Member Number Register' file already exists...").hide();
  w.prompt("?Exists2", "-  To remove the old register and create a new one select [Continue].").hide();
  w.prompt("?Exists3", "-  To Print or View the old register select [Cancel].").hide();
  w.prompt("?Note1", "-  Avoid using the computer once the process has started.");
  w.prompt("?Note2", "-  To help speed up the process ensure no other programs are running.");
  w.prompt("?Note3", "-  Note that the process could take several minutes to complete.");
  w.check("?CONFIRMYN", "  I have read the above - Tick to enable [Continue] or [Cancel] to abort.", CONFIRMYN)
      .tip("Tick to continue.");
  w.button("?Continue", "C&ontinue...").disable();
  w.button("?Cancel", "&Cancel");
  w.button("?Help", "&Help");
  // The lines about an old register keep their place when hidden, so the
  // notes and the tick box stand where they always do.
  int y = 6;
  for (const char* id : {"?Exists1", "?Exists2", "?Exists3"}) w[id].at(8, (y += 10) - 10, 284, 10);
  y += 4;
  for (const char* id : {"?Note1", "?Note2", "?Note3"}) w[id].at(8, (y += 10) - 10, 284, 10);
  w["?CONFIRMYN"].at(8, y + 6, 284, 11);
  w["?Continue"].at(134, y + 24, 50, 15);
  w["?Cancel"].at(188, y + 24, 50, 15);
  w["?Help"].at(242, y + 24, 50, 15);
  w.helpTopic("MakeConfirmation");
  return w;
}

// Clears the way for a new build: the old register goes (or an empty one
// is made), and so does the old copy of the member file.
void clearOldFiles() {
  if (db::exists(kRegisterFile)) {
    if (db::remove(kRegisterFile) != 0) StopWithErrorText();
  } else {
    db::File<UNUSED> UNU;
    if (db::create(UNU) != 0) StopWithErrorText();
  }
  if (db::exists(kCopyFile) && db::remove(kCopyFile) != 0) StopWithErrorText();
}

ui::Window wizardWindow() {
  ui::Window w("Win_Make", "Please take these steps in sequence...", ui::WindowKind::Modal);
  w.icon("Tools.ico");
  w.button("?Step1", "1. Create a copy the current Member Numbers");
  w.image("?Tick1", "KBtick.ico").hide();
  w.button("?Step2", "2. Get the current Min/Max Member Number range").disable();
  w.image("?Tick2", "KBtick.ico").hide();
  w.button("?Step3", "3. Create a register of Free and Used Member Numbers").disable();
  w.image("?Tick3", "KBtick.ico").hide();
  w.prompt("?DoneText", "Done - You can now Print or View the Member Number Register.").hide();
  w.prompt("?TimeLabel", "Time elasped:").hide();
  w.string("?GLO:TIMEELASPED", GLO.TIMEELASPED, "@T4").hide();
  w.button("?Close", "Close");
  // The steps one under another, each with its tick beside it.
  for (int i = 0; i < 3; ++i) {
    const std::string n = std::to_string(i + 1);
    w["?Step" + n].at(8, 8 + 20 * i, 210, 15);
    w["?Tick" + n].at(224, 10 + 20 * i, 11, 10);
  }
  w["?DoneText"].at(8, 72, 234, 10);
  w["?TimeLabel"].at(8, 84, 50, 10);
  w["?GLO:TIMEELASPED"].at(60, 84, 60, 10);
  w["?Close"].at(192, 98, 50, 15);
  w.helpTopic("Win_Make");
  return w;
}

// The steps' state from the flags the passes leave; later rules win.
void refresh(ui::Window& w, bool step3Started) {
  if (GLO.CopyDone) {
    w["?Step1"].disable();
    w["?Step2"].enable();
    w["?Step3"].disable();
    w["?Tick1"].unhide();
  }
  if (GLO.RangeDone != 0) {
    w["?Step1"].disable();
    w["?Step2"].disable();
    w["?Step3"].enable();
    w["?Tick2"].unhide();
  }
  if (GLO.RegisterDone) {
    for (const char* id : {"?Step1", "?Step2", "?Step3"}) w[id].disable();
    w["?Tick3"].unhide();
  }
  if (step3Started) w["?Step3"].disable();
  if (GLO.CopyDone && GLO.RangeDone && GLO.RegisterDone) {
    for (const char* id : {"?DoneText", "?TimeLabel", "?GLO:TIMEELASPED"}) w[id].unhide();
  }
  w.display();
}

}  // namespace

void MakeConfirmation(Thread& t) {
  SingleInstance single(GLO.MakeConfirmationThread, t);
  if (!single.first()) return;
  std::uint8_t CONFIRMYN = 0;
  ui::Window w = confirmationWindow(CONFIRMYN);
  if (db::exists(kRegisterFile))
    for (const char* id : {"?Exists1", "?Exists2", "?Exists3"}) w[id].unhide();
  if (!w.open()) return;
  while (auto e = w.accept()) {
    if (e.accepted("?CONFIRMYN")) {
      w["?Continue"].enable(CONFIRMYN != 0);
    } else if (e.accepted("?Continue")) {
      clearOldFiles();
      fiber::call("Win_Make", t);
      w.close();
    } else if (e.accepted("?Cancel")) {
      ChildWindowClosed();
      w.close();
    } else if (e.closing()) {
      w.close();
    }
  }
}

void Win_Make(Thread& t) {
  GLO.CopyDone = GLO.RangeDone = GLO.RegisterDone = 0;
  bool step3Started = false;
  ui::Window w = wizardWindow();
  if (!w.open()) return;
  GLO.WinMakeThread = t.number();
  RestoreWindowPlacement(w, "Win_Make", iniPath());
  while (auto e = w.accept()) {
    if (e.accepted("?Step1")) {
      if (db::exists(kCopyFile) && db::remove(kCopyFile) != 0) StopWithErrorText();
      // A consistent copy: the member file may be in use at another station.
      if (db::copy(kMembersFile, kCopyFile) != 0) StopWithErrorText();
      ui::message("Your membership file has been copied.||You can now proceed with Step 2.", "Done...",
                  Icon::Information);
      GLO.CopyDone = 1;
      refresh(w, step3Started);
    } else if (e.accepted("?Step2")) {
      fiber::start("ProcessNumberRange", kStack);
      refresh(w, step3Started);
    } else if (e.accepted("?Step3")) {
      fiber::start("ProcessBuildRegister", kStack);
      step3Started = true;
      refresh(w, step3Started);
    } else if (e.is(ui::EventKind::GainFocus)) {
      refresh(w, step3Started);
    } else if (e.accepted("?Close")) {
      if (!GLO.CopyDone || !GLO.RangeDone || !GLO.RegisterDone)
        ui::message("Process aborted by user.||To complete you must restart by selecting |the [Create Register File] "
                    "button again.",
                    "Important!", Icon::Exclamation);
      w.close();
    } else if (e.closing()) {
      w.close();
    }
  }
  SaveWindowPlacement(w, "Win_Make", iniPath());
  GLO.WinMakeThread = 0;
}

}  // namespace qv::numfind
