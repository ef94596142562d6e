// Inside the member browse: its tabs, the ids of its controls, the panel's
// variables and the window with its layout (browsemembers_window.cpp); the
// browse's behaviour is in browsemembers.cpp.
#pragma once
#include <array>
#include <cstdint>
#include <string>

#include "data/members.h"
#include "data/reference.h"
#include "runtime/base/decimal.h"
#include "runtime/ui/window.h"

namespace qv::memberbrowse {

// Holds the fixed texts and names from which the browse's window is built, with the variables its
// panel displays. The window builder walks kTabs in order to make the sheet's tabs, and both it
// and the layout address controls through the names in id. Panel carries the values that are
// worked out for the selected member rather than read straight from a record. The order of kTabs
// matters, because the builder treats the first three rows by index and takes the opening title
// from row 0. The array's size is written out, so removing a row without lowering it would leave
// null pointers at the end.
struct TabText {
  // Names the tab's control and has to be unique in the window, which is why the plain Tag button
  // and the Tag+ and Tag- tabs differ by their last sign.
  const char* id;
  // The ampersand marks the access key, as in Cat &1; the leading spaces are part of the text
  // shown.
  const char* caption;
  // Does double duty: from the fourth tab on it is also the tab's tip.
  const char* status;
  // The window's title for this tab; the builder turns row 0's into a std::string, so that one
  // must never be null.
  const char* title;
};

// The tabs of the sheet; ids follow the captions' words.
inline constexpr std::array<TabText, 21> kTabs{{
    {"?Name", " Na&me", "Sorted Alphabetically", "Browse Members - By name"},
    {"?M/No", " M/&No", "Sorted by member number.", "Browse Members - By number"},
    {"?Type", " &Type", "Sorted by member type.", "Browse Members - Grouped by type"},
    {"?Cat1", "Cat &1", "Category 1 members.", "Browse Members - Category 1 members"},
    {"?2", "      &2", "Category 2 members.", "Browse Members - Category 2 members"},
    {"?3", "      &3", "Category 3 members.", "Browse Members - Category 3 members"},
    {"?4", "      &4", "Category 4 members.", "Browse Members - Category 4 members"},
    {"?5", "      &5", "Category 5 members.", "Browse Members - Category 5 members"},
    {"?6", "      &6", "Category 6 members.", "Browse Members - Category 6 members"},
    {"?7", "      &7", "Category 7 members.", "Browse Members - Category 7 members"},
    {"?8", "      &8", "Category 8 members.", "Browse Members - Category 8 members"},
    {"?9", "      &9", "Category 9 members.", "Browse Members - Category 9 members"},
    {"?10", "    10", "Category 10 members.", "Browse Members - Category 10 members"},
    {"?11", "    11", "Category 11 members.", "Browse Members - Category 11 members"},
    {"?12", "    12", "Category 12 members.", "Browse Members - Category 12 members"},
    {"?Joined", "&Joined", "By date joined (only members with a join date)",
     "Browse Members - By date joined (members with a join date only)"},
    {"?Alt.Ad", "Alt. Ad", "Members with an Alternative Address Name",
     "Browse Members - Alternative address members only"},
    {"?Tag+", "Tag +", "View tagged members only", "Browse Members - Tagged members only"},
    {"?Tag-", "Tag -", "View UN-tagged members only", "Browse Members - Un-tagged members only"},
    {"?HL+", "HL +", "Highlighted only.", "Browse Members - Highlighted members only"},
    {"?O/Ride", "O/Ride", "Those with sub override only.",
     "Browse Members - Members with a Subscription Override only"},
}};

namespace id {
// The parent that every tab is attached to, so the sheet is created before them.
inline constexpr const char* Sheet = "?CURRENTTAB";
inline constexpr const char* List = "?MEMBERSLIST";
// The option group that owns the radio buttons. Its third button, ?Both, has no constant and is
// written out wherever it is used.
inline constexpr const char* Status = "?BROWSEFILTER";
inline constexpr const char* Active = "?Active";
inline constexpr const char* Inactive = "?Inactive";
inline constexpr const char* Count = "?TOTALMEMBERS";
inline constexpr const char* Phones = "?PhonesList";
// This list and the sundry one are kept at 2 by 2 units in the corner; they exist for their rows,
// not to be seen.
inline constexpr const char* SubsList = "?SubsList";
inline constexpr const char* SundryList = "?SundryList";
inline constexpr const char* Insert = "?Insert";
inline constexpr const char* Change = "?Change";
inline constexpr const char* Delete = "?Delete";
inline constexpr const char* View = "?View";
inline constexpr const char* SubsReceipt = "?ProcessSubscriptionreceipt";
inline constexpr const char* SundryReceipt = "?ProcessSundryreceipt";
// Parent of the two menu items below, which are added under this name.
inline constexpr const char* ReceiptsMenu = "?Receipts";
// The closing full stop belongs to the id, here and in the sundry item.
inline constexpr const char* SubsMenu = "?Subscriptionreceiptsforselectedmember.";
inline constexpr const char* SundryMenu = "?Sundryreceiptsforselectedmember.";
inline constexpr const char* Print = "?Print";
inline constexpr const char* Invoice = "?Invoice";
inline constexpr const char* SubAC = "?SubA/C";
inline constexpr const char* Photo = "?Photo";
// The button beside the notes; the notes text itself is ?MBR:Notes.
inline constexpr const char* Notes2 = "?Notes2";
// The picture button. The prompt in the panel is ?Categories: with a colon, and that colon is all
// that separates the two.
inline constexpr const char* Categories = "?Categories";
inline constexpr const char* Copy = "?Copy";
// The clickable area over the address, separate from the text ?MBR:EmailAddress beneath it.
inline constexpr const char* Email = "?EmailRegion";
inline constexpr const char* Cross = "?ExcludedCross";
inline constexpr const char* HL = "?HL";
inline constexpr const char* Tag = "?Tag";
inline constexpr const char* Help = "?Help";
inline constexpr const char* Close = "?Close";
inline constexpr const char* ActiveArrow = "?ActiveArrow";
inline constexpr const char* RetainArrow = "?RetainArrow";
inline constexpr const char* InactiveArrow = "?InactiveArrow";
// The colon is part of the id, as in ?Handicap: further down.
inline constexpr const char* ReminderPrompt = "?Reminder:";
inline constexpr const char* ReminderGreen = "?ReminderGreen";
inline constexpr const char* ReminderRed = "?ReminderRed";
// The id has no space before the sign, though the caption shown has one.
inline constexpr const char* Overridden = "?Overridden>";
// The prompt only; the date itself is the next id, with the MBR: prefix.
inline constexpr const char* DobPrompt = "?DOB";
inline constexpr const char* Dob = "?MBR:DOB";
inline constexpr const char* HandicapPrompt = "?Handicap:";
inline constexpr const char* HandicapNumber = "?MBR:HandicapNumber";
inline constexpr const char* HandicapString = "?MBR:HandicapString";
inline constexpr const char* HandicapDate = "?MBR:HandicapDate";
}  // namespace id

// The procedures the commands lead to (each offered once it is registered).
// The selected member's panel as the window shows it.
struct Panel {
  // Starts with the value carried by the Active radio button, so that choice is set when the
  // window opens. The spelling must match one of the radio values: Active, Inactive or All.
  std::string BrowseFilter = "Active";
  std::int64_t TOTALMEMBERS = 0;  // every member counted, never cut
  // Ready-made display texts, empty until a member is shown. BALANCESTRG stands directly left of
  // SUBSBALANCE and serves as its caption, so the wording can vary with the balance.
  std::string FORMATBOTHNAME, ADDRESS1, ADDRESS2, ADDRESS3, CATEGORIESSTRING, DATESTRING, BALANCESTRG;
  // Kept as decimals, not formatted text; the window applies its money format when it shows them.
  base::Decimal TOTALSUBSPAID, TOTALOTHERPAID, SUBSBALANCE;
};

// The browse opens at this size (dialog units) until the user sizes it.
inline constexpr int kBrowseWidth = 540, kBrowseHeight = 330;

// Places every control for a window of width by height dialog units.
void layOutBrowse(ui::Window& w, int width, int height);
// Returns the finished window by value, laid out at the opening size. It keeps a reference to MBR
// for the notes, so declare the records and the Panel before the window and let them live longer.
ui::Window browseMembersWindow(Members2& MBR, MTypes& TYP, Panel& p);

}  // namespace qv::memberbrowse
