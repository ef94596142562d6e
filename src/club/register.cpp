// The club subsystem's procedures in the program's registry, collected by
// registerQVale4(); each family's own function lets a test register it alone.
#include "club/register.h"

#include "club/club.h"
#include "runtime/fiber/scheduler.h"

namespace qv {

// Adds the five families of club procedures. A new family needs its call here as well as its own
// function, or its names stay unregistered when the program collects the club.
void registerClub() {
  registerHandicaps();
  registerEvents();
  registerContacts();
  registerAssets();
  registerClubDetails();
}

// The string is the name by which other code calls the procedure. The compiler checks the function
// but not the string, so a renamed procedure needs both changed, along with every caller that uses
// the name.
void registerHandicaps() {
  fiber::registerProcedure("BrowseHandicaps", BrowseHandicaps);
  fiber::registerProcedure("Rpt_HC_ByScoreNumber", Rpt_HC_ByScoreNumber);
  fiber::registerProcedure("Rpt_HC_ByScoreText", Rpt_HC_ByScoreText);
  fiber::registerProcedure("Rpt_HC_ByName", Rpt_HC_ByName);
  fiber::registerProcedure("Rpt_HC_ByDate", Rpt_HC_ByDate);
  // The revision reports reach these two choice windows only by name, through fiber::call, so both
  // must be registered before either report runs.
  fiber::registerProcedure("Win_HC_ReviseByScore", Win_HC_ReviseByScore);
  fiber::registerProcedure("Win_HC_ReviseByDate", Win_HC_ReviseByDate);
  fiber::registerProcedure("Rpt_HC_ReviseByScore", Rpt_HC_ReviseByScore);
  fiber::registerProcedure("Rpt_HC_ReviseByDateRange", Rpt_HC_ReviseByDateRange);
}

void registerEvents() {
  fiber::registerProcedure("BrowseEvents", BrowseEvents);
  fiber::registerProcedure("UpdateEvents", UpdateEvents);
  fiber::registerProcedure("Rpt_EventsShort", Rpt_EventsShort);
  fiber::registerProcedure("Rpt_EventsLong", Rpt_EventsLong);
}

void registerContacts() {
  fiber::registerProcedure("BrowseContacts", BrowseContacts);
  fiber::registerProcedure("UpdateContacts", UpdateContacts);
  fiber::registerProcedure("Rpt_AllContacts", Rpt_AllContacts);
  fiber::registerProcedure("Rpt_AFrequentContacts", Rpt_AFrequentContacts);
}

void registerAssets() {
  fiber::registerProcedure("BrowseAssetRegister", BrowseAssetRegister);
  fiber::registerProcedure("UpdateAssetRegister", UpdateAssetRegister);
  fiber::registerProcedure("Rpt_AssetList", Rpt_AssetList);
  fiber::registerProcedure("Rpt_AssetItem", Rpt_AssetItem);
}

// The club details have a browse and an update procedure but no report here.
void registerClubDetails() {
  fiber::registerProcedure("BrowseClubDetails", BrowseClubDetails);
  fiber::registerProcedure("UpdateClubDetails", UpdateClubDetails);
}

}  // namespace qv
