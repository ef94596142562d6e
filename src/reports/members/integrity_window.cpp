// Win_Integrity: the ticks of the data integrity check. Print starts the
// integrity report, or the list of members without phones when that box is
// ticked, on a thread of its own; the ticks travel in the shared flags.
#include <cstddef>

#include "common/codes.h"
#include "common/formrows.h"
#include "common/globals.h"
#include "data/control.h"
#include "data/use.h"
#include "reports/members/integritychecks.h"
#include "reports/members/listings.h"
#include "runtime/fiber/scheduler.h"
#include "runtime/fiber/thread.h"
#include "runtime/ui/dialogs.h"
#include "runtime/ui/window.h"

namespace qv {

using namespace memberreports;

namespace {

constexpr const char* kWindow = "Win_Integrity";
constexpr const char* kNoPhone = "?GLO:INTEGNOPHONE";
constexpr const char* kGroup = "?SeparateSingleUseOnly";
constexpr std::size_t kReportStack = 25000;

IntegrityFlags& ticks() { return GLO; }

ui::Window integrityWindow() {
  ui::Window w(kWindow, "Data Integrity Report", ui::WindowKind::Modal);
  w.role(ui::WindowRole::Form);
  w.icon("DAZOZ3.ICO");
  w.helpTopic("Search members");
  w.group("?Panel1").at(6, 4, 236, 190);
  int y = 10;
  for (IntegrityFlag flag : integrityWindowOrder()) {
    const IntegrityCheck& c = integrityCheck(flag);
    w.check(c.id, c.box, GLO.*flag).at(14, y, 220, 10);
    y += 12;
  }
  w[integrityCheck(&IntegrityFlags::INTEGHC).id].disable();
  w.group(kGroup, " Separate single use only ").at(6, 198, 236, 38);
  w.check(kNoPhone, " No contact Phone numbers", GLO.INTEGNOPHONE).parent(kGroup).at(14, 209, 220, 10);
  w.prompt("?Allotheroptionsexcludedifticked", "All other options excluded if ticked")
      .parent(kGroup)
      .at(26, 221, 200, 10);
  w.button("?CheckAll", "Check All").at(250, 10, 60, 14);
  w.button("?Reset", "Reset").at(250, 28, 60, 14);
  w.prompt("?Checkonlytheoptionstoincluderecommended", "Check only the option(s) to include (recommended)")
      .at(250, 52, 100, 20);
  w.prompt("?orusetheCheckAllbuttontoincludeall", "... or use the [ Check All ] button to include all.")
      .at(250, 76, 100, 20);
  w.button("?Highlight", "Highlight").at(250, 104, 60, 14);
  w.button("?PrintReport", "&Print Report").tip("Accept operation").at(250, 196, 60, 14);
  w.button("?Close", "&Close").tip("Cancel Operation").at(250, 214, 60, 14);
  helpButton(w, 316, 214).tip("See Help Window");
  return w;
}

bool isCheckBox(const std::string& id) {
  for (IntegrityFlag flag : integrityWindowOrder())
    if (id == integrityCheck(flag).id) return true;
  return false;
}

// "Check All": every check but the handicaps', which only a club that
// records handicaps can tick, and never the phone list.
void checkAll(ui::Window& w) {
  for (IntegrityFlag flag : integrityWindowOrder()) GLO.*flag = 1;
  const bool handicaps = defaults().HANDICAPONOFF == 1;
  GLO.INTEGHC = handicaps ? 1 : 0;
  GLO.INTEGNOPHONE = 0;
  if (handicaps) w[integrityCheck(&IntegrityFlags::INTEGHC).id].enable();
}

void nothingTicked() {
  ui::message("Please select (tick) which items you wish to include.", "Nothing to print...", ui::Icon::Information,
              ui::Ok);
}

}  // namespace

void Win_Integrity(fiber::Thread& t) {
  ticks() = {};
  ui::Window w = integrityWindow();
  if (w.open()) {
    if (defaults().HANDICAPONOFF == 1) w[integrityCheck(&IntegrityFlags::INTEGHC).id].enable();
    w.display();
  }
  while (auto e = w.accept()) {
    if (e.kind == ui::EventKind::Accepted && isCheckBox(e.control)) {
      if (w[e.control].checked()) GLO.INTEGNOPHONE = 0;
      w.display();
    } else if (e.accepted(kNoPhone)) {
      if (GLO.INTEGNOPHONE == 1) {
        ticks() = {};
        GLO.INTEGNOPHONE = 1;
      }
      w.display();
    } else if (e.accepted("?CheckAll")) {
      checkAll(w);
      w.display();
    } else if (e.accepted("?Reset")) {
      ticks() = {};
      w.display();
    } else if (e.selected("?PrintReport")) {
      // Refused as it takes the focus: the focus goes back to the boxes,
      // so the click that brought it is dropped.
      if (!anyIntegrityTick(ticks())) {
        nothingTicked();
        w.select(integrityCheck(integrityWindowOrder().front()).id);
      }
    } else if (e.accepted("?PrintReport")) {
      if (!anyIntegrityTick(ticks())) {
        nothingTicked();
        continue;
      }
      fiber::start(GLO.INTEGNOPHONE == 1 ? "Rpt_IntegrityNoPhone" : "Rpt_IntegrityCheck", kReportStack);
      w.close();
    } else if (e.accepted("?Close")) {
      ticks() = {};
      w.close();
    }
  }
  t.CallResponse = RequestCancelled;
}

}  // namespace qv
