#include "qvale4.h"

#include <string>

#include "common/globals.h"
#include "club/register.h"
#include "common/placement.h"
#include "frame/background.h"
#include "frame/frame.h"
#include "frame/security.h"
#include "frame/selectsort.h"
#include "letters/register.h"
#include "members/register.h"
#include "reports/members/register.h"
#include "reports/receipts/receiptlistings.h"
#include "runtime/fiber/scheduler.h"
#include "subscriptions/register.h"
#include "runtime/ui/desktop.h"

namespace qv {

namespace {

constexpr int kFocusColour = 13238014;  // light yellow

// The process's start: globals at their initial values, then the frame on
// this first thread until it closes.
void startQVale4(fiber::Thread& t) {
  resetGlobals();
  auto& desktop = ui::Desktop::current();
  desktop.focusHighlight = {kFocusColour, true};
  InstallWindowPlacement(desktop, std::string(kPlacementIniFile));
  InstallWindowBackgrounds(desktop);
  fiber::call("Main", t);
}

}  // namespace

void registerQVale4() {
  registerFrame();
  registerSecurity();
  registerSelectsort();
  registerMembers();
  registerSubscriptions();
  registerMemberReports();
  registerReceiptReports();
  registerLetters();
  registerClub();
  fiber::registerProcedure("QVale4", startQVale4);
}

}  // namespace qv
