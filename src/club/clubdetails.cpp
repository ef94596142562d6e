// The club's own details: BrowseClubDetails shows the one record of
// ClubData with its addresses as they print, and UpdateClubDetails adds it
// (only to an empty file), changes it or deletes it. The form also holds
// the club's name, which the frame and every report show.
#include <string>

#include "club/club.h"
#include "common/authorised.h"
#include "common/browse.h"
#include "common/entrychecks.h"
#include "common/fileuses.h"
#include "common/formrows.h"
#include "common/globals.h"
#include "common/recordform.h"
#include "common/warnings.h"
#include "data/club.h"
#include "data/use.h"
#include "runtime/base/text.h"
#include "runtime/db/file.h"
#include "runtime/fiber/thread.h"
#include "runtime/ui/dialogs.h"
#include "runtime/ui/window.h"

namespace qv {

namespace {

// Needed to insert, change or delete the details.
constexpr double kMaintainLevel = 2.0;

// The two addresses as the browse shows them under the club's name: a
// blank second line is closed up by the town's line.
struct AddressLines {
  // The third line is wider because the postal one joins the town, a blank and the post code: with
  // the form's entry lengths that is 25 + 1 + 10 = 36 characters.
  base::FixedText<35> POSTLINE1, POSTLINE2, DELLINE1, DELLINE2;
  base::FixedText<40> POSTLINE3, DELLINE3;
};

// With an empty second line and "Napier 4110" in the third, the town moves up to the second and
// the third becomes blank. The copy has to come before the clearing, or the town would be lost. A
// filled second line leaves both as they are.
void closeUp(base::FixedText<35>& second, base::FixedText<40>& third) {
  if (!second.empty()) return;
  second = third.str();
  third = "";
}

// Works on copies, so closing up a gap does not alter the record. The lines are filled before
// closeUp runs, since it moves what the third one holds. The post code goes with the postal town;
// the delivery town stands alone.
void fillLines(AddressLines& loc, const ClubData& CLB) {
  loc.POSTLINE1 = CLB.POSTALADD1.str();
  loc.POSTLINE2 = CLB.POSTALADD2.str();
  loc.POSTLINE3 = CLB.POSTTOWN.str() + " " + CLB.ZIPCODE.str();
  loc.DELLINE1 = CLB.DELIVERYADD1.str();
  loc.DELLINE2 = CLB.DELIVERYADD2.str();
  loc.DELLINE3 = CLB.DELTOWN.str();
  closeUp(loc.POSTLINE2, loc.POSTLINE3);
  closeUp(loc.DELLINE2, loc.DELLINE3);
}

// One address block: its heading, the club's name and the three lines,
// then the state code.
void addressBlock(ui::Window& w, int x, const char* heading, const char* which, base::FixedText<35>& line1,
                  base::FixedText<35>& line2, base::FixedText<40>& line3, ClubData& CLB) {
  // Keeps the ids of the two blocks apart: "POST" gives ?LOC:POSTLINE1 and ?CLB:STATECODE:POST.
  // Club name and state code are the same variables in both blocks. The strings are bound to the
  // references passed in, so the lines must outlive the window.
  const std::string id(which);
  w.prompt("?" + id + "Address", heading).at(x, 74, 120, 10);
  w.string("?GLO:ClubName:" + id, GLO.ClubName, "@s40").at(x + 8, 86, 170, 10);
  w.string("?LOC:" + id + "LINE1", line1, "@s35").at(x + 8, 96, 170, 10);
  w.string("?LOC:" + id + "LINE2", line2, "@s35").at(x + 8, 106, 170, 10);
  w.string("?LOC:" + id + "LINE3", line3, "@s40").at(x + 8, 116, 170, 10);
  w.string("?CLB:STATECODE:" + id, CLB.STATECODE, "@s3").at(x + 8, 126, 30, 10);
}

ui::Window clubBrowseWindow(ClubData& CLB, AddressLines& loc) {
  ui::Window w("BrowseClubDetails", "Club Details", ui::WindowKind::MdiChild);
  w.role(ui::WindowRole::Browse);
  w.layout(ui::Layout::Placed);
  w.resizable(true);
  w.icon("DAZOZ3.ICO");
  w.helpTopic("Club details", "Not found");
  w.string("?GLO:ClubName", GLO.ClubName, "@s40").font("", 12, ui::Bold).at(8, 4, 380, 14);
  // The ten columns are filled by position from browse.row, delivery address before postal. Two
  // are headed Town, so the order of the cells is what tells them apart.
  w.list("?Browse:1",
         "56R(2)|M~Record Number~C(0)@N1@80L(2)|M~Delivery Add 1~@s30@80L(2)|M~Delivery Add 2~@s30@"
         "100L(2)|M~Town~@s25@80L(2)|M~Postal Add 1~@s30@80L(2)|M~Postal Add 2~@s30@80L(2)|M~Town~@s25@"
         "64L(2)|M~Phone~@s15@60R(2)|M~Fax~C(0)@s15@180R(2)|M~email~C(0)@s45@")
      .horizontalScroll(true)
      .statusText("Browsing Records")
      .at(8, 22, 380, 46);
  addressBlock(w, 8, "Postal address:", "POST", loc.POSTLINE1, loc.POSTLINE2, loc.POSTLINE3, CLB);
  addressBlock(w, 200, "Delivery address:", "DEL", loc.DELLINE1, loc.DELLINE2, loc.DELLINE3, CLB);
  // The address blocks end at 136, so the rows start just below them at 144.
  FieldRows rows(w, {.labelX = 8, .labelWidth = 50, .fieldX = 60, .top = 144, .step = 12});
  rows.label("?CLB:PHONE:Prompt", "Phone:");
  rows.field(w.string("?CLB:PHONE", CLB.PHONE, "@s15"), 80);
  rows.beside(w.prompt("?CLB:FAX:Prompt", "Fax:"), 200, 40);
  rows.beside(w.string("?CLB:FAX", CLB.FAX, "@s15"), 244, 80);
  rows.label("?CLB:EMAIL:Prompt", "e-mail:");
  rows.field(w.string("?CLB:EMAIL", CLB.EMAIL, "@s45"), 200);
  rows.label("?CLB:GST:Prompt", "GST/ABN No.");
  rows.field(w.string("?CLB:GST", CLB.GST, "@s15"), 80);
  ButtonRow buttons(w, 8, 188);
  buttons.add("?Insert", "&Insert");
  buttons.add("?Change", "Ch&ange");
  buttons.add("?Delete", "&Delete");
  buttons.gap(150);
  buttons.add("?Close", "Cl&ose");
  helpButton(w, 372, 188);
  return w;
}

// The club's one record: a second set of details is refused, not added.
bool insertRefused(ui::Window& w, db::File<ClubData>& CLB) {
  // An empty file passes without a message or any change to the window. Otherwise the user is told
  // why, Insert is disabled and the focus moves to Change, the action that remains possible.
  if (db::records(CLB) == 0) return false;
  ui::message("Can only have a single set of club details.||Existing details can be changed anytime.",
              "Insert invalid...", ui::Icon::Exclamation);
  w["?Insert"].disable();
  w.select("?Change");
  return true;
}

}  // namespace

void BrowseClubDetails(fiber::Thread& t) {
  auto& CLB = use<ClubData>(t);
  FileUses uses(CLB);
  AddressLines loc;
  ui::Window w = clubBrowseWindow(CLB, loc);
  Browse<ClubData> browse(t, w, "?Browse:1", CLB);
  browse.formProcedure = "UpdateClubDetails";
  browse.fileLabel = "ClubData";
  // Must keep the order of the list's columns in clubBrowseWindow.
  browse.row = [&](ui::Row& r) {
    r.cell(CLB.RecordNumber).cell(CLB.DELIVERYADD1).cell(CLB.DELIVERYADD2).cell(CLB.DELTOWN);
    r.cell(CLB.POSTALADD1).cell(CLB.POSTALADD2).cell(CLB.POSTTOWN).cell(CLB.PHONE).cell(CLB.FAX).cell(CLB.EMAIL);
  };
  // Delete is tested like Insert and Change: a user who may not change the
  // club's details may not remove them either.
  browse.allowed = [&](BrowseAction a) {
    // The count is tested before the user's level, so with a record on file Insert is refused for
    // that reason whoever asks. On an empty file it goes on to the level test below.
    if (a == BrowseAction::Insert && insertRefused(w, CLB)) return false;
    return a == BrowseAction::View || !RefusedAtLevel(kMaintainLevel);
  };
  browse.offered = [](BrowseAction a) { return a != BrowseAction::View; };
  // The address blocks show the copies in loc, not the record's own fields, so these must be
  // rebuilt before the window is redrawn.
  browse.selected = [&] {
    fillLines(loc, CLB);
    w.display();
  };
  browse.afterForm = [&](BrowseAction, int) { w.select("?Browse:1"); };
  browse.setOrder({.key = &ClubData::KeyRecordNumber, .thumb = ThumbStops::Numbers});
  // Insert shows only on an empty file; once hidden it stays so for this
  // window.
  w["?Insert"].hide(db::records(CLB) != 0);
  if (!w.open()) return;
  w.minSize(w.placement().width, w.placement().height);
  browse.start();
  while (auto e = w.accept()) {
    // Catches the focus reaching Insert, before the button is pressed. When it is refused, the
    // event is not passed on to the browse. The same test in browse.allowed covers an insert asked
    // for in another way.
    if (e.selected("?Insert") && insertRefused(w, CLB)) continue;
    if (browse.take(e)) continue;
    if (e.closing()) w.close();
  }
}

namespace {

// Fixed text shown through a string control, which expects a binding. The getter holds its own
// copy of the text, so the caller's need not last, and the setter does nothing. The control is
// returned for the caller to place.
ui::Control& note(ui::Within& tab, std::string id, std::string_view text) {
  ui::Binding fixed([t = std::string(text)] { return ui::Value(t); }, [](const ui::Value&) {});
  return tab.string(std::move(id), std::move(fixed));
}

void clubFormFields(ui::Window& w, ClubData& CLB) {
  auto tab = w.in("?General");
  FieldRows rows(tab, {.labelX = 12, .labelWidth = 72, .fieldX = 88, .top = 26, .step = 14});
  rows.label("?CLB:RecordNumber:Prompt", "Record limited to  1");
  rows.field(tab.entry("?CLB:RecordNumber", CLB.RecordNumber, "@N1"), 12);
  rows.label("?CLB:CLUBNAME:Prompt", "Club &Name:");
  rows.field(tab.entry("?CLB:CLUBNAME", CLB.CLUBNAME, "@s60"), 200);
  rows.label("?CLB:POSTALADD1:Prompt", "Postal Address:");
  rows.field(tab.entry("?CLB:POSTALADD1", CLB.POSTALADD1, "@s30"), 130);
  // A label starts a new row. The second address line has none, so a gap of one step, 14, moves
  // down for it; the two delivery lines further on do the same.
  rows.gap(14);
  rows.field(tab.entry("?CLB:POSTALADD2", CLB.POSTALADD2, "@s30"), 130);
  rows.beside(tab.button("?ArrowDN", "").icon("ArrowDN.ico").tip("Move to City/Town field"), 222, 16);
  rows.label("?CLB:POSTTOWN:Prompt", "City/Town:");
  rows.field(tab.entry("?CLB:POSTTOWN", CLB.POSTTOWN, "@s25"), 110);
  rows.label("?CLB:ZIPCODE:Prompt", "Post/Zip Co&de:");
  rows.field(tab.entry("?CLB:ZIPCODE", CLB.ZIPCODE, "@s10"), 50).statusText("ZIP Code");
  rows.label("?CLB:DELIVERYADD1:Prompt", "Delivery Address:");
  // The club's name again, as the heading of the delivery address. It cannot be typed over here
  // and shows the first 40 characters of an entry that takes 60. The form's event hook redraws it
  // when the name is accepted.
  rows.field(tab.string("?CLB:CLUBNAME:2", CLB.CLUBNAME, "@s40"), 200);
  rows.gap(14);
  rows.field(tab.entry("?CLB:DELIVERYADD1", CLB.DELIVERYADD1, "@s30"), 130);
  rows.gap(14);
  rows.field(tab.entry("?CLB:DELIVERYADD2", CLB.DELIVERYADD2, "@s30"), 130);
  rows.label("?CLB:DELTOWN:Prompt", "City/Town:");
  rows.field(tab.entry("?CLB:DELTOWN", CLB.DELTOWN, "@s25"), 110);
  rows.label("?CLB:STATECODE:Prompt", "&State Code:");
  rows.field(tab.entry("?CLB:STATECODE", CLB.STATECODE, "@s3"), 24);
  rows.label("?CLB:PHONE:Prompt", "&Phone:");
  rows.field(tab.entry("?CLB:PHONE", CLB.PHONE, "@s15"), 70);
  rows.beside(tab.prompt("?CLB:FAX:Prompt", "&Fax:"), 168, 24);
  rows.beside(tab.entry("?CLB:FAX", CLB.FAX, "@s15"), 194, 70);
  rows.label("?CLB:EMAIL:Prompt", "&e-mail:");
  rows.field(tab.entry("?CLB:EMAIL", CLB.EMAIL, "@s45"), 190);
  rows.label("?CLB:GST:Prompt", "GST/ABN No.");
  rows.field(tab.entry("?CLB:GST", CLB.GST, "@s15"), 70);
  rows.beside(note(tab, "?LeaveBlank", "(Leave blank if not required)"), 164, 120);
  // Counted from the last row, so the notes follow when rows are added. The GST row is at 208,
  // which puts the three notes at 224, 234 and 244; the last ends at 254, inside the sheet's lower
  // edge at 266.
  const int y = rows.y() + 16;
  note(tab, "?CorrectFormat", "Please enter your GST/ABN No. in the correct format...").at(12, y, 272, 10);
  note(tab, "?TaxInvoices", "If you want to print Tax Invoices your GST/ABN number is required...")
      .at(12, y + 10, 272, 10);
  note(tab, "?Examples", "Examples:  NZ ###-###-###   or Aus   ##-###-###-###").at(12, y + 20, 272, 10);
}

// The controls are bound to CLB's fields, so what is typed goes to the record buffer that the
// form's hooks read.
ui::Window clubFormWindow(ClubData& CLB) {
  ui::Window w("UpdateClubDetails", "Update Club details", ui::WindowKind::MdiChild);
  w.role(ui::WindowRole::Form);
  w.layout(ui::Layout::Placed);
  w.resizable(true);
  w.helpTopic("Club details");
  w.sheet("?Sheet1").at(4, 4, 300, 262);
  w.tab("?Sheet1", "?General", "General");
  clubFormFields(w, CLB);
  ButtonRow buttons(w, 168, 272);
  buttons.add("?OK", "&OK").statusText("Save").makeDefault();
  buttons.add("?Cancel", "&Cancel").statusText("Abort");
  helpButton(w, 262, 272);
  return w;
}

// The question OK's focus asks of a GST/ABN number: the number at its full
// width between fixed runs of blanks.
std::string gstQuestion(const ClubData& CLB) {
  // Padding the number to 15 characters keeps the line the same length however short the number
  // is, so its place in the message does not shift.
  return "Is your GST/ABN number and format correct? ||" + std::string(20, ' ') +
         Padded(CLB.GST.str(), 15) + "||" + std::string(17, ' ') + "Please double check!";
}

}  // namespace

void UpdateClubDetails(fiber::Thread& t) {
  auto& CLB = use<ClubData>(t);
  FileUses uses(CLB);
  RecordForm<ClubData> form(t);
  ui::Window w = clubFormWindow(CLB);
  form.insertCaption = "Add club details.";
  form.changeCaption = "Change club details.";
  form.firstField = "?CLB:RecordNumber";
  // The one number the event hook below accepts, so a new record needs no typing in this field.
  form.prime = [&] { CLB.RecordNumber = 1; };
  form.duplicateKey = [](std::string_view) { return std::string("CLB:KeyRecordNumber"); };
  form.dittoBoundFields({"?CLB:CLUBNAME"});
  form.opened = [&] {
    w.minSize(w.placement().width, w.placement().height);
    w.select("?CLB:RecordNumber");
  };
  form.event = [&](const ui::Event& e) {
    // The entry's picture lets through any single digit, so the value is checked here. Both bounds
    // in the warning are 1. The focus goes back to the field, and true ends the handling of the
    // event.
    if (e.accepted("?CLB:RecordNumber") && CLB.RecordNumber.value() != base::Decimal(1)) {
      ShowFileWarning(10, "CLB:RecordNumber", "1 and 1");
      w.select("?CLB:RecordNumber");
      return true;
    }
    // For a town typed in the second address line: with "Napier" there, City/Town becomes "Napier"
    // and the second line is emptied. It replaces what City/Town held before. The copy must come
    // before the clearing, and both fields are redrawn because they were changed in code.
    if (e.accepted("?ArrowDN")) {
      CLB.POSTTOWN = CLB.POSTALADD2.str();
      CLB.POSTALADD2 = "";
      w.display("?CLB:POSTALADD2");
      w.display("?CLB:POSTTOWN");
      return true;
    }
    // Offers the postal town when the focus first reaches an empty delivery town. A town already
    // entered is left alone. The function goes on to return false, so the field still receives the
    // focus as usual.
    if (e.selected("?CLB:DELTOWN") && CLB.DELTOWN.empty()) {
      CLB.DELTOWN = CLB.POSTTOWN.str();
      w.display("?CLB:DELTOWN");
    } else if (e.accepted("?CLB:CLUBNAME")) {
      w.display("?CLB:CLUBNAME:2");
    } else if (e.accepted("?CLB:EMAIL")) {
      // The address is stored in lower case, and the redraw shows the user the changed text at
      // once.
      CLB.EMAIL = base::lower(CLB.EMAIL.str());
      w.display("?CLB:EMAIL");
    }
    return false;
  };
  // Checks made when the focus reaches OK, before it is pressed. An empty GST/ABN number is
  // allowed and raises no question. With a number, an answer other than Yes, button 1, leads back
  // to that field and returns, so the town is not questioned in the same pass.
  form.okSelected = [&] {
    if (!CLB.GST.empty() &&
        ui::message(gstQuestion(CLB), "Very important...", ui::Icon::Question, "&Yes|&No", 1) != 1) {
      w.select("?CLB:GST");
      return;
    }
    // The town is required in the message's sense only: the user is told and the focus moves to
    // the field.
    if (CLB.POSTTOWN.empty()) {
      ui::message("The City/Town field is empty.||Please correct.", "Problem...", ui::Icon::Exclamation);
      w.select("?CLB:POSTTOWN");
    }
  };
  // Done after saving, so a cancelled edit leaves the shown name alone. The browse's heading and
  // both its address blocks are bound to GLO.ClubName and take the new name when they are redrawn.
  form.saved = [&] { GLO.ClubName = CLB.CLUBNAME.str(); };
  form.run(w);
}

}  // namespace qv
