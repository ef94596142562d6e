// The procedures of the club's own records that the frame starts by name,
// and the families' register functions (register.cpp).
#pragma once
#include <string>

#include "data/club.h"
#include "data/members.h"
#include "runtime/base/date.h"

namespace qv::fiber {
class Thread;
}

namespace qv {

void registerHandicaps();
void registerEvents();
void registerContacts();
void registerAssets();
void registerClubDetails();

// The members' golf handicaps: the list with six orders, changed through
// the member form in its handicap mode.
void BrowseHandicaps(fiber::Thread& t);
// The four printed lists of validated handicaps.
void Rpt_HC_ByScoreNumber(fiber::Thread& t);
void Rpt_HC_ByScoreText(fiber::Thread& t);
void Rpt_HC_ByName(fiber::Thread& t);
void Rpt_HC_ByDate(fiber::Thread& t);
// The handicaps to revise, by score or by a range of handicap dates, each
// after its own choice window.
void Win_HC_ReviseByScore(fiber::Thread& t);
void Win_HC_ReviseByDate(fiber::Thread& t);
void Rpt_HC_ReviseByScore(fiber::Thread& t);
void Rpt_HC_ReviseByDateRange(fiber::Thread& t);

// The club's events: the list with its three orders and the form.
void BrowseEvents(fiber::Thread& t);
void UpdateEvents(fiber::Thread& t);
void Rpt_EventsShort(fiber::Thread& t);
void Rpt_EventsLong(fiber::Thread& t);

// The club's contacts who are not members: the list on six tabs, the form
// and the two printed lists.
void BrowseContacts(fiber::Thread& t);
void UpdateContacts(fiber::Thread& t);
void Rpt_AllContacts(fiber::Thread& t);
void Rpt_AFrequentContacts(fiber::Thread& t);
// What the contacts browse copies to the clipboard: the date, a blank line,
// the name and the postal address, every field at its full width, each line
// ended by CR LF.
std::string contactCopyText(const Contacts& CON, base::Date today);

// The asset register: the list with its three orders, the form, the list
// with its totals and the sheet of one asset.
void BrowseAssetRegister(fiber::Thread& t);
void UpdateAssetRegister(fiber::Thread& t);
void Rpt_AssetList(fiber::Thread& t);
void Rpt_AssetItem(fiber::Thread& t);

// The club's own details: its one record and the form.
void BrowseClubDetails(fiber::Thread& t);
void UpdateClubDetails(fiber::Thread& t);

// The handicap lists' name line: "Last, First Middle Title", at most 50
// characters.
std::string clipFirstNames(const Members2& m);
// "Active", "Inactive", or blank for any other status.
std::string showStatus(const Members2& m);
// The revision by score's heading: the number, and " or " and the text when
// there is one.
std::string handicapSelection(std::int32_t number, const std::string& text);
// The text chosen in the revision window as the filter compares it: trimmed
// on both sides, upper case.
std::string handicapText(std::string_view typed);

}  // namespace qv
