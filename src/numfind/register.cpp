// The utility's procedures by name, and the program for the script driver.
#include "numfind/numfind.h"
#include "runtime/fiber/scheduler.h"
#include "runtime/ui/script.h"

namespace qv::numfind {

// Binds procedure names to functions, so that other code starts them by string, as the wizard does
// with fiber::start("ProcessNumberRange", kStack). The compiler does not compare these strings
// with those at the call sites, so a rename must be made in both, and the registration has to come
// before the first such call.
void registerNumfind() {
  fiber::registerProcedure("About", About);
  fiber::registerProcedure("MakeConfirmation", MakeConfirmation);
  fiber::registerProcedure("Win_Make", Win_Make);
  fiber::registerProcedure("ProcessNumberRange", ProcessNumberRange);
  fiber::registerProcedure("SetConfirmStartEnd", SetConfirmStartEnd);
  fiber::registerProcedure("ProcessBuildRegister", ProcessBuildRegister);
  // A registered procedure takes the thread alone, so a lambda supplies the variant as the second
  // argument.
  fiber::registerProcedure(kBrowseBoth, [](fiber::Thread& t) { BrowseUsedUnused(t, Variant::Both); });
  fiber::registerProcedure(kBrowseFree, [](fiber::Thread& t) { BrowseUsedUnused(t, Variant::Free); });
  fiber::registerProcedure(kBrowseUsed, [](fiber::Thread& t) { BrowseUsedUnused(t, Variant::Used); });
  fiber::registerProcedure("RptSelection", RptSelection);
  fiber::registerProcedure("Rpt_RegisterLarge", Rpt_RegisterLarge);
  fiber::registerProcedure("Rpt_RegisterLargeFree", Rpt_RegisterLargeFree);
  fiber::registerProcedure("Rpt_RegisterSmall", Rpt_RegisterSmall);
  fiber::registerProcedure("Rpt_RegisterSmallFree", Rpt_RegisterSmallFree);
  ui::registerProgram("Numfind", numfindProgram);
}

}  // namespace qv::numfind
