// Wizard step 3: the register, one record for every candidate number of the
// confirmed range, "Free" or the name and state of the member holding it
// in the copy of the member file.
#include <filesystem>

#include "common/globals.h"
#include "common/passrun.h"
#include "data/memberlines.h"
#include "data/members.h"
#include "data/use.h"
#include "numfind/files.h"
#include "numfind/numfind.h"
#include "runtime/base/date.h"
#include "runtime/base/text.h"
#include "runtime/db/file.h"
#include "runtime/db/lookup.h"
#include "runtime/fiber/scheduler.h"
#include "runtime/fiber/thread.h"
#include "runtime/ui/window.h"

namespace qv::numfind {

using fiber::Thread;

namespace {

void declareControls(ui::Window& w, db::File<DUMMY>& DUM, db::File<UNUSED>& UNU, std::int32_t& REMAINING) {
  w.prompt("?StatusPrompt", "Status:");
  w.prompt("?CheckingPrompt", "Checking:");
  w.string("?DUM:MEMBERNUMBER", DUM.MEMBERNUMBER, "@n-14");
  w.string("?UNU:ClipName", UNU.ClipName, "@s50");
  w.group("?RangeGroup", " Range ");
  w.prompt("?StartPrompt", "Start at:").parent("?RangeGroup");
  w.string("?GLO:START", GLO.START, "@N7").parent("?RangeGroup");
  w.prompt("?EndPrompt", "End at:").parent("?RangeGroup");
  w.string("?GLO:END", GLO.END, "@N7").parent("?RangeGroup");
  w.prompt("?RemainingPrompt", "Remaining:").parent("?RangeGroup");
  w.string("?LOC:REMAINING", REMAINING, "@N6").parent("?RangeGroup");
  w.prompt("?TimePrompt", "Time elapsed:");
  w.string("?GLO:TIMEELASPED", GLO.TIMEELASPED, "@T4");
  w.prompt("?AvoidTouching", "Please avoid touching keyboard or mouse until complete.");
  w.button("?PleaseWait", "Please Wait...");
}

}  // namespace

void ProcessBuildRegister(Thread& t) {
  const base::Time started = base::Clock::now();
  auto& DUM = use<DUMMY>(t);
  auto& MBRX = use<TEMPMEM>(t);
  auto& UNU = use<UNUSED>(t);
  std::int32_t REMAINING = 0;

  PassRun pass(t, "ProcessBuildRegister", DUM);
  pass.title = "Processing Records";
  pass.cancelTip = "Aborts then Closes Utility";
  pass.files = {&DUM, &MBRX, &UNU};
  // The register is built from nothing and kept only when it reaches the
  // end of the range: it goes to the disk once, when complete.
  pass.scratch = &UNU;
  auto complete = [](const PassCounts& c) { return c.end == PassCounts::End::Stopped && c.failed == 0; };
  pass.keepScratch = complete;
  pass.watchWrites = false;
  declareControls(pass.window(), DUM, UNU, REMAINING);
  pass.order = {.key = &DUMMY::KEYMEMBERNUMBER};
  // The member copy is read once, for the fields the register takes,
  // rather than searched for every candidate.
  db::OrderedLookup holders(MBRX, Members2::MEMBERNUMBERKEY, {"LastName", "FirstName", "SALUTATION", "Active"});
  // The day is read once a tick: a tick takes a moment.
  base::Date today = base::Clock::today();
  pass.record = [&] {
    if (DUM.MEMBERNUMBER < GLO.START) return PassStep::skip();
    MBRX.MemberNumber = DUM.MEMBERNUMBER;
    const int found = holders.get();
    if (found != 0 && found != db::RecordNotFound) StopWithErrorText();
    db::clear(UNU);
    UNU.MemberNumber = DUM.MEMBERNUMBER;
    UNU.FILECREATED = today;
    if (found == 0) {
      UNU.ClipName = lastFirstName(MBRX) + " " + MBRX.SALUTATION.str();
      // Only 1 is an active member; nothing else carries over from the last one.
      UNU.ACTIVEYN = MBRX.Active == 1 ? 1 : 0;
    } else {
      UNU.ClipName = "Free";
      UNU.ACTIVEYN = 0;
    }
    REMAINING = GLO.END - DUM.MEMBERNUMBER;
    PassStep step = PassStep::save();
    return DUM.MEMBERNUMBER == GLO.END ? step.andStop() : step;
  };
  pass.ticked = [&] {
    today = base::Clock::today();
    GLO.TIMEELASPED = base::Clock::now() - started;
    pass.window().display();
  };
  pass.write = [&] { return db::add(UNU); };
  pass.writeFailed = [](int) { StopWithErrorText(); };
  pass.cancelPressed = [] { GLO.RegisterDone = 0; };
  pass.end = [&](const PassCounts& c) {
    if (complete(c)) {
      GLO.RegisterDone = 1;
      ChildWindowClosed();
    } else {
      GLO.RegisterDone = 0;
    }
  };
  pass.run();
  // A register is kept only when it reached the end of the range.
  if (GLO.RegisterDone == 0 && db::exists(kRegisterFile) && db::remove(kRegisterFile) != 0) StopWithErrorText();
  if (GLO.WinMakeThread) fiber::post(GLO.WinMakeThread, ui::posted::GainFocus);
}

}  // namespace qv::numfind
