// The member browse's window: its controls and where they go for the size
// the user gives it.
#include <algorithm>
#include <string>

#include "members/browsemembers_window.h"

namespace qv::memberbrowse {

namespace {
// Builds the member browse's window and gives its controls their rectangles. browseMembersWindow
// creates the sheet, list, panel and buttons, ties them to the records and Panel it is handed,
// then calls layOutBrowse for the opening size. layOutBrowse works from the width and height alone
// and keeps nothing between calls, so it can run again for each new size. The two meet only
// through control ids, so an id placed in one must be spelt as it was created in the other. kMoney
// is the one format shared by the fee, both paid totals and the balance.
const char* const kMoney = "@n15.2-";
}  // namespace

// ---- the layout ----------------------------------------------------------------------

// Places every control for a window of width by height dialog units: the
// sheet's tabs across the top; on the sheet the member list on the left
// with the status buttons and the count under it, the selected member's
// panel on the right; the commands in a row along the bottom.
void layOutBrowse(ui::Window& w, int width, int height) {
  // A size of zero or less means none is known yet and takes the opening size; other sizes are
  // pulled into range, so a width of 600 is laid out as 550. The limits repeat those given to
  // minSize and maxSize and must change together with them.
  width = std::clamp(width > 0 ? width : kBrowseWidth, 445, 550);
  height = std::clamp(height > 0 ? height : kBrowseHeight, 285, 445);
  // The layout hangs from the bottom edge: at height 330 the buttons start at 311 and the sheet
  // ends at 307, leaving 4 units between them.
  const int buttonsY = height - 19, sheetBottom = buttonsY - 4;
  // The panel takes 42 per cent of the width in whole units: 540 gives 226. At 445 the share is
  // only 186, so the floor of 190 applies and the list gives up the difference.
  const int panelW = std::clamp(width * 42 / 100, 190, 232);
  const int px = width - 8 - panelW;  // the panel's left edge
  // The list starts at 8, so taking 14 from the panel's edge leaves a gap of 6: at width 540 the
  // panel starts at 306 and the list ends at 300.
  const int listW = px - 14;
  const int top = 22;  // under the row of tabs
  // These 30 units hold the arrows, the radio buttons and the count under the list.
  const int listBottom = sheetBottom - 30;
  w[id::Sheet].at(4, 4, width - 8, sheetBottom - 4);

  w[id::List].at(8, top, listW, listBottom - top);
  // The status arrows stand over their radio buttons.
  const int arrowsY = listBottom + 2, optionY = listBottom + 9;
  // The active and retain arrows share one spot, so a caller that shows one has to hide the other.
  w[id::ActiveArrow].at(16, arrowsY, 8, 7);
  w[id::RetainArrow].at(16, arrowsY, 8, 7);
  w[id::InactiveArrow].at(62, arrowsY, 8, 7);
  w[id::Status].at(8, optionY, 150, 17);
  w[id::Active].at(12, optionY + 4, 44, 11);
  w[id::Inactive].at(58, optionY + 4, 48, 11);
  w["?Both"].at(108, optionY + 4, 44, 11);
  // Measured from the list's width, so the count ends 2 units inside the list's right edge at any
  // size.
  w[id::Count].at(listW - 30, optionY + 5, 36, 10);

  // The panel: lines of 10 units, a prompt column of 40.
  const int pw = panelW, right = px + pw;
  // Buttons 16 wide leave 1 unit to the panel's edge. The text beside them stops 20 units short of
  // that edge, so it stays clear of the column.
  const int icons = right - 17;  // a column of picture buttons at the right
  const int value = px + 40, line = 10;
  // y runs down the panel and each row is placed from its current value, so moving a row or
  // changing a step shifts all that follows, down to the notes.
  int y = top + 2;
  w["?FORMATBOTHNAME"].at(px, y, pw - 20, 10);
  w[id::Cross].at(icons, y - 1, 16, 13);
  y += 12;
  w["?ADDRESS1"].at(px, y, pw - 20, 9);
  w[id::Photo].at(icons, y + 1, 16, 13);
  y += 9;
  w["?ADDRESS2"].at(px, y, pw - 20, 9);
  y += 9;
  w["?ADDRESS3"].at(px, y, pw - 50, 9);
  // The address line gives up 50 units instead of 20 to make room for this code, which ends where
  // the picture column's margin begins.
  w["?MBR:STREETCODE"].at(right - 48, y, 28, 9);
  w[id::Copy].at(icons, y - 6, 16, 13);
  y += line + 3;
  w["?Joined:"].at(px, y, 38, 9);
  w["?MBR:DateJoin"].at(value, y, 44, 9);
  w[id::ReminderPrompt].at(px + 88, y, 36, 9);
  w["?MBR:SpareDate1"].at(px + 124, y, 44, 9);
  // Both reminder arrows lie on the same rectangle, as alternatives for one place.
  w[id::ReminderGreen].at(px + 168, y, 9, 8);
  w[id::ReminderRed].at(px + 168, y, 9, 8);
  w[id::Categories].at(icons, y - 3, 16, 13);
  y += line;
  w[id::DobPrompt].at(px, y, 38, 9);
  w[id::Dob].at(value, y, 44, 9);
  w[id::HandicapPrompt].at(px + 88, y, 36, 9);
  w[id::HandicapNumber].at(px + 124, y, 22, 9);
  w[id::HandicapString].at(px + 146, y, 30, 9);
  // The date takes what is left of the row: 50 units in a panel of 226, 14 in one of 190. The
  // floor keeps the width positive if the columns before it grow.
  w[id::HandicapDate].at(px + 176, y, std::max(right - px - 176, 4), 9);
  y += line;
  w["?Memo:"].at(px, y, 38, 9);
  w["?MBR:SpareStrg3"].at(value, y, pw - 40, 9);
  y += line;
  w["?Categories:"].at(px, y, 38, 9);
  w["?LOC:CATEGORIESSTRING"].at(value, y, pw - 40, 9);
  y += line;
  w["?Term:"].at(px, y, 38, 9);
  w["?LOC:DATESTRING"].at(value, y, pw - 40, 9);
  y += line;
  w["?MBR:EmailAddress"].at(px, y, pw, 9);
  // The region covers exactly the address text, giving it the hand cursor. Move or resize the two
  // together.
  w[id::Email].at(px, y, pw, 9);
  y += line + 1;

  // What is left above the money goes to the notes and the phones.
  const int money = sheetBottom - 52;
  // At height 330 the money starts at 255 and y is 128, so room is 123: the notes get 55 and the
  // phones 66, ending 3 units above the money. Extra height therefore goes to these two, while the
  // fixed rows keep their size.
  const int room = std::max(money - y - 4, 30);
  const int notesH = room * 45 / 100;
  w["?MBR:Notes"].at(px, y, pw - 36, notesH);
  w[id::Notes2].at(right - 34, y, 34, 13);
  y += notesH + 3;
  // Uses the y already moved past the notes, so the phones absorb the rounding of the 45 per cent.
  w[id::Phones].at(px, y, pw, std::max(money - y - 3, 16));

  // The fee, what was paid and the balance; the receipts under them.
  y = money;
  const int amount = px + 44, half = px + pw / 2 + 6;
  w["?Subscription"].at(px, y, 44, 9);
  w["?TYP:SUBSCRIPTIONFEE"].at(amount, y, 48, 9);
  w[id::Overridden].at(half, y, 46, 9);
  w[id::Invoice].at(right - 34, y - 2, 34, 13);
  y += line;
  w["?Paid"].at(px, y, 44, 9);
  w["?TOTALSUBSPAID"].at(amount, y, 48, 9);
  w["?LOC:BALANCESTRG"].at(half, y, 32, 9);
  w["?SUBSBALANCE"].at(half + 32, y, 48, 9);
  w[id::SubAC].at(right - 34, y + 1, 34, 13);
  y += line;
  w["?Sundry"].at(px, y, 44, 9);
  w["?TOTALOTHERPAID"].at(amount, y, 48, 9);
  y += line + 4;
  // Each button is half the panel less 2 units, which leaves a gap of 4 between them.
  w[id::SubsReceipt].at(px, y, pw / 2 - 2, 15);
  w[id::SundryReceipt].at(px + pw / 2 + 2, y, pw / 2 - 2, 15);
  // Out of sight: they only feed the totals.
  w[id::SubsList].at(0, 0, 2, 2);
  w[id::SundryList].at(0, 0, 2, 2);

  // The commands along the bottom.
  int x = 4;
  // Each call places one button and moves x past it by its width and 3 units, so the order of the
  // calls is the order on screen. x is captured by reference; a copy would put them all at the
  // left edge.
  auto button = [&](const char* control, int bw) {
    w[control].at(x, buttonsY, bw, 15);
    x += bw + 3;
  };
  button(id::Insert, 40);
  button(id::Change, 40);
  button(id::Delete, 40);
  button(id::View, 18);
  // Widens the gap that sets the record commands apart from the rest.
  x += 6;
  button(id::Print, 36);
  button(id::Tag, 30);
  button(id::HL, 26);
  // Help and Close are measured from the right edge, outside the running x. The row from the left
  // ends at 258 and Help starts at 380 in the narrowest window, so a new button has to fit between
  // them.
  w[id::Help].at(width - 4 - 40 - 3 - 18, buttonsY, 18, 15);
  w[id::Close].at(width - 4 - 40, buttonsY, 40, 15);
}

ui::Window browseMembersWindow(Members2& MBR, MTypes& TYP, Panel& p) {
  ui::Window w("BrowseMembers", std::string(kTabs[0].title), ui::WindowKind::MdiChild);
  w.resizable(true);
  w.minSize(445, 285);
  w.maxSize(550, 445);
  w.icon("qvale4.ico");
  w.font("Tahoma");
  w.menu(id::ReceiptsMenu, "    &Receipts");
  w.item(id::ReceiptsMenu, id::SubsMenu, "&Subscription receipts for selected member.");
  w.item(id::ReceiptsMenu, id::SundryMenu, "Sundry &receipts for selected member.");

  // A provisional rectangle, like the list's below; layOutBrowse replaces both before the window
  // is returned.
  w.sheet(id::Sheet).at(4, 4, 250, 270);
  for (std::size_t i = 0; i < kTabs.size(); ++i) {
    ui::Control& tab = w.tab(id::Sheet, kTabs[i].id, kTabs[i].caption).statusText(kTabs[i].status);
    // The first three tabs are known by their position in kTabs, so reordering the table would
    // give them the wrong tips. The others reuse their status text.
    if (i == 0) tab.tip("Sort by name.\r\nKey first letter of Last name to Search");
    else if (i == 1) tab.tip("Sort by member number");
    else if (i == 2) tab.tip("Grouped by member type");
    else tab.tip(kTabs[i].status);
  }
  ui::List& list = w.list(id::List, "10C|I@n1@80L(2)|M*@s25@60L(2)M*@s20@22L(2)M*@s5@20L(2)|M*@s4@24C|M*@n04w@"
                                    "60L(2)|M*@s15@");
  list.tip("Browsing Members");
  list.vcr(true);
  list.icon(1, "~TagC6.ico");
  list.at(8, 22, 240, 220);

  w.option(id::Status, p.BrowseFilter)
      .statusText("Set in Program Defaults > Report Specification.")
      .tip("Select Members Status\r\n");
  w.radio(id::Status, id::Active, " Acti&ve", "Active").statusText("View Active only");
  w.radio(id::Status, id::Inactive, " Inactiv&e", "Inactive").statusText("View Inactive only");
  // The value behind this choice is All, not the caption's Both; code testing the filter must
  // compare with All.
  w.radio(id::Status, "?Both", " &Both", "All").statusText("View Active and Inactive");
  w.image(id::ActiveArrow, "ArrowDN.ico");
  w.image(id::RetainArrow, "ArrowDNR.ico");
  w.image(id::InactiveArrow, "ArrowDN.ico");
  w.string(id::Count, p.TOTALMEMBERS, "@n5");

  // The panel.
  w.string("?FORMATBOTHNAME", p.FORMATBOTHNAME, "@s45");
  w.string("?ADDRESS1", p.ADDRESS1, "@s30");
  w.string("?ADDRESS2", p.ADDRESS2, "@s30");
  w.string("?ADDRESS3", p.ADDRESS3, "@s40");
  w.string("?MBR:STREETCODE", MBR.STREETCODE, "@n_6B");
  w.prompt("?Joined:", "Joined:");
  w.string("?MBR:DateJoin", MBR.DateJoin, "@D17B");
  w.prompt(id::ReminderPrompt, "Reminder:");
  w.string("?MBR:SpareDate1", MBR.SpareDate1, "@D17B");
  w.image(id::ReminderGreen, "ArrowGreen.ico");
  w.image(id::ReminderRed, "ArrowRed.ico");
  w.prompt(id::DobPrompt, "DOB");
  w.string(id::Dob, MBR.DOB, "@D17B");
  w.prompt("?Memo:", "Memo:");
  w.string("?MBR:SpareStrg3", MBR.SpareStrg3, "@s50");
  w.prompt("?Categories:", "Categories:");
  w.string("?LOC:CATEGORIESSTRING", p.CATEGORIESSTRING, "@s30");
  w.prompt("?Term:", "Term:");
  w.string("?LOC:DATESTRING", p.DATESTRING, "@s25");
  w.prompt(id::HandicapPrompt, "Handicap:");
  w.string(id::HandicapNumber, MBR.HandicapNumber, "@n_6B");
  w.string(id::HandicapString, MBR.HandicapString, "@s10");
  w.string(id::HandicapDate, MBR.HandicapDate, "@D17B");
  w.string("?MBR:EmailAddress", MBR.EmailAddress, "@s60");
  w.region(id::Email).cursor("~hand.cur");
  // The getter reads the notes afresh from MBR, which it holds by reference, so the record must
  // outlive the window. The setter discards what it is given, so the notes cannot be changed from
  // here.
  w.text("?MBR:Notes", ui::Binding([&MBR] { return ui::Value(MBR.Notes.str()); }, [](const ui::Value&) {}))
      .readOnly(true);
  w.button(id::Cross, "").icon("NoLetLab.ico").tip("Excluded from letters and/or labels");
  w.prompt("?Subscription", "Subscription");
  w.string("?TYP:SUBSCRIPTIONFEE", TYP.SUBSCRIPTIONFEE, kMoney);
  w.prompt(id::Overridden, "Overridden >");
  w.prompt("?Paid", "Paid");
  w.string("?TOTALSUBSPAID", p.TOTALSUBSPAID, kMoney);
  w.string("?LOC:BALANCESTRG", p.BALANCESTRG, "@s8");
  w.string("?SUBSBALANCE", p.SUBSBALANCE, kMoney);
  w.prompt("?Sundry", "Sundry");
  w.string("?TOTALOTHERPAID", p.TOTALOTHERPAID, kMoney);
  w.list(id::Phones, "40L(2)|@s10@80L(2)|@s20@40L(2)@s10@").pageRows(4);
  w.list(id::SubsList, "4L@n15.2@").tip("Hidden transaction list to calculate balance due").at(0, 0, 2, 2);
  w.list(id::SundryList, "4L@n15.2@").tip("Hidden transaction list to calculate balance due").at(0, 0, 2, 2);

  // The commands.
  w.button(id::Insert, "&Insert").tip("Add Member");
  w.button(id::Change, "Ch&ange").statusText("Edit Member").tip("Change Selected Members details");
  w.button(id::Delete, "&Delete").statusText("Delete Highlighted Member ?").tip("Delete Selected Member");
  w.button(id::View, "").icon("magnify.ico").statusText("View Record (view only mode)").tip("Update View Only Mode");
  w.button(id::SubsReceipt, "Process &Subscription receipt").tip("Subscription Receipt (dues) - F10");
  w.button(id::SundryReceipt, "Process S&undry receipt").tip("Sundry Receipt (non subscription) - F9");
  w.button(id::Print, "&Print").statusText("Print the Selected Members details.").tip("Single Member Report");
  w.button(id::Invoice, "Invoice").tip("Print a GST Tax invoice for member.\r\n (For mass printing see Reports)");
  w.button(id::SubAC, "Sub A/C").tip("Print subscription advice for member.\r\n  (For mass printing see Reports)");
  w.button(id::Photo, "").icon("photo2.GIF").tip("View Photo - F5");
  w.button(id::Notes2, "Notes 2").tip("View the Selected Members Notes.");
  w.button(id::Categories, "").icon("magnify.ico").tip("View Categories - F11");
  w.button(id::Copy, "").icon("copy.ico").tip("Copy to Windows Clipboard - F4");
  w.button(id::HL, "&HL");
  w.button(id::Tag, "Ta&g");
  w.button(id::Help, "").icon("help.ico");
  w.button(id::Close, "Cl&ose").tip("Close Browse");
  w.helpTopic("Browse members");
  // Runs after the controls exist, since it finds them by id, and with the same size as the
  // placement below, so the window opens already fitted.
  layOutBrowse(w, kBrowseWidth, kBrowseHeight);
  w.placement(ui::Placement{0, 0, kBrowseWidth, kBrowseHeight});
  return w;
}

}  // namespace qv::memberbrowse
