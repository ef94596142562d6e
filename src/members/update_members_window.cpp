// The member form's window: four tabs of the member's fields, its phone
// list, and the buttons below the sheet.
#include <string>
#include <tuple>

#include "common/globals.h"
#include "data/control.h"
#include "data/use.h"
#include "members/update_members.h"

namespace qv {

namespace {

// The form in dialog units: a sheet with two columns on its first tab, the
// member's particulars on the left in rows of 13, the phones, flags and
// groups on the right; OK, Cancel and Help in a row under the sheet.
constexpr int kWidth = 478, kHeight = 300;
// Adding a row to the left column moves every row below it. Row 18 is the last that fits: it
// starts at 24 + 18 * 13 = 258 and its check box ends at 268, while the sheet ends at 276. A row
// 19 would start at 271 and run past that edge.
constexpr int kRow = 13, kTop = 24;             // under the row of tabs
constexpr int kPrompt = 10, kField = 80;        // the left column
// The right column ends at 278 + 190 = 468, inside the sheet's right edge at 474. The widest
// fields of the left column end at 80 + 190 = 270, so 8 units stay free between the columns.
constexpr int kRight = 278, kRightWidth = 190;  // the right column

int row(int n) { return kTop + n * kRow; }

// Sets positions only; declareWindow calls it after declaring the controls. The ids here are plain
// text and must match the declared ones letter for letter, since the compiler can't check them.
void placeDetails(ui::Window& w) {
  // Places a field and its prompt together. The prompt is found by adding ":Prompt" to the field's
  // id, so a control placed this way needs a prompt declared under that name. The prompt starts
  // one unit lower than the field and is 80 - 10 - 2 = 68 wide, which leaves a gap of 2 before the
  // field.
  auto line = [&w](int n, const char* id, int width, int height = 11) {
    std::string prompt = std::string(id) + ":Prompt";
    w[prompt].at(kPrompt, row(n) + 1, kField - kPrompt - 2, 10);
    w[id].at(kField, row(n), width, height);
  };
  line(0, "?MBR:LastName", 100);
  // A second field on a row is placed by hand, because line() knows only the left prompt and field
  // positions. Last Name ends at 80 + 100 = 180, the title's prompt starts at 190, and its list
  // ends at 212 + 58 = 270. Widening the first field of such a row means moving the second.
  w["?MBR:SALUTATION:Prompt"].at(190, row(0) + 1, 20, 10);
  w["?MBR:SALUTATION"].at(212, row(0), 58, 12);
  line(1, "?MBR:FirstName", 84);
  w["?MBR:MIDDLENAME:Prompt"].at(190, row(1) + 1, 28, 10);
  w["?MBR:MIDDLENAME"].at(222, row(1), 48, 11);
  line(2, "?MBR:AltAddressName", 190);
  // Takes row 3 for itself, without a prompt, which is why the address goes on at row 4.
  w["?AltAddressNote"].at(kField, row(3), 190, 10);
  line(4, "?MBR:ADDRESS", 140);
  w["?MBR:STREETCODE:Prompt"].at(224, row(4) + 1, 24, 10);
  w["?MBR:STREETCODE"].at(248, row(4), 22, 11);
  line(5, "?MBR:ADDRESS2", 140);
  w["?MoveDown"].at(222, row(5), 12, 11);
  line(6, "?MBR:CITY", 100);
  // The state controls are declared hidden but still get a place, so showing them needs no new
  // layout: City ends at 180 and the pair takes 190 to 236.
  w["?MBR:STATECODE:Prompt"].at(190, row(6) + 1, 24, 10);
  w["?MBR:STATECODE"].at(216, row(6), 20, 11);
  line(7, "?MBR:ZIPCODE", 48);
  line(8, "?MBR:MemberNumber", 30);
  line(9, "?MBR:MemberType", 80, 12);
  w["?TYP:SUBSCRIPTIONFEE"].at(166, row(9) + 1, 44, 10);
  line(10, "?MBR:SubOverride", 48);
  // Marker and note share row 11, directly under the override amount they speak of.
  w["?OverrideMarker"].at(kField, row(11), 10, 10);
  w["?OverrideNote"].at(kField + 14, row(11) + 1, 180, 10);
  line(12, "?MBR:DateJoin", 50);
  // A date entry is 50 wide, so its calendar button starts 52 to the right of the field's start, 2
  // units after the entry ends. The other dates on this tab keep the same offset.
  w["?CalDateJoin"].at(kField + 52, row(12), 14, 11);
  line(13, "?MBR:OCCUPATION", 84);
  line(14, "?MBR:SpareDate1", 50);
  w["?CalReminder"].at(kField + 52, row(14), 14, 11);
  w["?ClearReminder"].at(kField + 70, row(14), 36, 11);
  line(15, "?MBR:DOB", 50);
  w["?CalDOB"].at(kField + 52, row(15), 14, 11);
  line(16, "?MBR:EmailAddress", 150);
  w["?Verify"].at(kField + 154, row(16), 36, 11);
  line(17, "?MBR:SpareStrg3", 150);
  w["?ClearMemo"].at(kField + 154, row(17), 36, 11);
  w["?MBR:SPAREBYTE1"].at(kField, row(18), 150, 10);

  // The right column, top to bottom.
  const int x = kRight, in = kRight + 6;
  // The group runs from 22 to 106. The list inside it ends at 33 + 52 = 85 and the buttons at 89 +
  // 13 = 102, so a taller list needs a taller group and lower buttons.
  w["?PhoneGroup"].at(x, 22, kRightWidth, 84);
  w["?PhoneList"].at(in, 33, kRightWidth - 12, 52);
  w["?Insert"].at(in, 89, 44, 13);
  w["?Change"].at(in + 48, 89, 44, 13);
  w["?Delete"].at(in + 96, 89, 44, 13);
  w["?MBR:EXCLUFROMMAILINGLABELS"].at(in - 2, 110, 100, 10);
  w["?CategoryGroup"].at(x, 123, kRightWidth - 22, 38);
  // Two rows of six. For i = 7 the column is 1 and the row is 1, which puts ?MBR:Cat8 at x = 284 +
  // 27 = 311 and y = 134 + 12 = 146. The last column ends at 284 + 135 + 25 = 444, just inside the
  // group's edge at 446. The ids count from 1 and have to be the ones catId(i) gives in
  // declareWindow.
  for (int i = 0; i < 12; ++i) w["?MBR:Cat" + std::to_string(i + 1)].at(in + (i % 6) * 27, 134 + (i / 6) * 12, 25, 10);
  w["?Categories"].at(x + kRightWidth - 18, 130, 18, 15);
  w["?Status:Prompt"].at(in - 2, 166, 26, 10);
  w["?StatusText"].at(in + 26, 166, 40, 10);
  w["?MBR:Active"].at(in + 80, 165, 60, 10);
  w["?MBR:HL"].at(in - 2, 180, 100, 10);
  w["?MBR:EXCLUFROMLETTERS"].at(in - 2, 192, 100, 10);
  w["?MBR:TagMember"].at(in - 2, 204, 100, 10);
  // Last, so that the room it leaves when hidden is at the bottom.
  w["?HandicapGroup"].at(x, 217, kRightWidth, 46);
  // The three entries follow each other in steps of 12, not kRow, so that they fit the group: the
  // last ends at 251 + 11 = 262 and the group at 217 + 46 = 263.
  w["?MBR:HandicapNumber:Prompt"].at(in, 228, 50, 10);
  w["?MBR:HandicapNumber"].at(in + 52, 227, 36, 11);
  w["?MBR:HCap_Active"].at(in + 96, 228, 50, 10);
  w["?MBR:HandicapString:Prompt"].at(in, 240, 50, 10);
  w["?MBR:HandicapString"].at(in + 52, 239, 50, 11);
  w["?MBR:HandicapDate:Prompt"].at(in, 252, 50, 10);
  w["?MBR:HandicapDate"].at(in + 52, 251, 50, 11);
  w["?CalHandicapDate"].at(in + 104, 251, 14, 11);
}

// Controls of different tabs may share coordinates, because each belongs to its own tab. Both
// notes tabs therefore go through one loop with the same numbers: the text runs from 38 to 252 and
// the note under it from 256 to 266, above the sheet's end at 276.
void placeOtherTabs(ui::Window& w) {
  const int width = kWidth - 28;
  for (auto [name, text, note] : {std::tuple{"?NameLine1", "?MBR:Notes", "?Notes1Note"},
                                  std::tuple{"?NameLine2", "?MBR:HonoursAwards", "?Notes2Note"}}) {
    w[name].at(12, kTop, 300, 10);
    w[text].at(12, kTop + 14, width, 214);
    w[note].at(12, kTop + 232, width, 10);
  }
  // The photo on the left, what to do on the right, the path under both.
  w["?NameLine3"].at(12, kTop, 300, 10);
  w["?PhotoArea"].at(12, kTop + 14, 150, 170);
  // Starts one unit inside the corner of ?PhotoArea, so the two have to be moved together.
  w["?PhotoImage"].at(13, kTop + 15, 0, 0);
  for (int i = 0; i < 7; ++i) w["?PhotoTip" + std::to_string(i + 1)].at(176, kTop + 16 + i * 11, 280, 10);
  // The photo area ends at 24 + 14 + 170 = 208, so the path row starts 8 units below it, at 216.
  // The button, the entry and the notes are all measured from here; the third note ends at 216 +
  // 37 + 10 = 263.
  const int path = kTop + 192;
  w["?MBR:PHOTOIMAGEPATH:Prompt"].at(12, path + 1, 22, 10);
  w["?MBR:PHOTOIMAGEPATH"].at(36, path, 200, 11);
  w["?PhotoFile"].at(240, path, 16, 11);
  w["?Refresh"].at(262, path - 1, 50, 13);
  w["?PathNote1"].at(36, path + 15, 280, 10);
  w["?PathNote2"].at(36, path + 25, 280, 10);
  w["?PathNote3"].at(36, path + 37, 280, 10);
}

}  // namespace

// Ties a text control to one of the two memos through a pair of functions: one reads the memo's
// current text, the other stores what the control hands back. The functions refer to the form's
// MBR buffer and hold no copy, so the buffer must outlive the window that uses the binding. 0
// gives Notes and any other number gives HONOURSAWARDS.
ui::Binding MemberForm::memoBinding(int which) {
  auto& MBR = this->MBR;
  switch (which) {
    case 0:
      return ui::Binding([&MBR] { return ui::Value(MBR.Notes.str()); },
                         [&MBR](const ui::Value& v) { MBR.Notes = ui::toText(v); });
    default:
      return ui::Binding([&MBR] { return ui::Value(MBR.HONOURSAWARDS.str()); },
                         [&MBR](const ui::Value& v) { MBR.HONOURSAWARDS = ui::toText(v); });
  }
}

// Builds the window from the outside in: the sheet and its tabs, then the controls, which name
// their tab or group as parent, then the buttons, and the positions last. Entries are bound
// straight to the MBR buffer, so the form edits the record's fields themselves. A new field needs
// a declaration here, a position in one of the place functions and, if it is to work with ditto, a
// pair in registerDitto.
void MemberForm::declareWindow() {
  ui::Window& w = w_;
  w.resizable(true);
  w.helpTopic("Update Members");
  w.sheet("?Sheet1");
  w.tab("?Sheet1", "?TabDetails", "&Member details...");
  w.tab("?Sheet1", "?TabNotes1", "Member Notes On&e");
  w.tab("?Sheet1", "?TabNotes2", "Notes T&wo");
  w.tab("?Sheet1", "?TabPhoto", "&Photo");

  const char* p = "?TabDetails";
  w.prompt("?MBR:LastName:Prompt", "&Last Name:").parent(p);
  w.entry("?MBR:LastName", MBR.LastName, "@s25").parent(p).statusText("Members Last Name - Required.");
  w.prompt("?MBR:SALUTATION:Prompt", "Title").parent(p);
  // The bars separate the choices, so a title can't contain one. "None" is a choice like the
  // others, not an empty value.
  w.dropList("?MBR:SALUTATION", MBR.SALUTATION, "Mr|Mrs|Ms|Miss|Dr|Sir|Hon|None").parent(p);
  w.prompt("?MBR:FirstName:Prompt", "&First Name:").parent(p);
  w.entry("?MBR:FirstName", MBR.FirstName, "@s20").parent(p).statusText("Members First Name - Required");
  w.prompt("?MBR:MIDDLENAME:Prompt", "Initials").parent(p);
  w.entry("?MBR:MIDDLENAME", MBR.MIDDLENAME, "@s5").parent(p);
  w.prompt("?MBR:AltAddressName:Prompt", "Alt. Address Name:").parent(p);
  w.entry("?MBR:AltAddressName", MBR.AltAddressName, "@s45").parent(p);
  // The empty braces mean that no field stands behind the string; what it shows is the fixed text.
  // The other notes on the form are made the same way.
  w.string("?AltAddressNote", {}).text("Alternative address name for letters and labels in use.").parent(p);
  w.prompt("?MBR:ADDRESS:Prompt", "Address 1:").parent(p);
  w.entry("?MBR:ADDRESS", MBR.ADDRESS, "@s35").parent(p);
  w.prompt("?MBR:STREETCODE:Prompt", "St Code").parent(p);
  w.entry("?MBR:STREETCODE", MBR.STREETCODE, "@n6B").parent(p);
  w.prompt("?MBR:ADDRESS2:Prompt", "Address 2:").parent(p);
  w.entry("?MBR:ADDRESS2", MBR.ADDRESS2, "@s35").parent(p);
  w.button("?MoveDown", "").icon("arrowdn.ico").parent(p).statusText("Move down to Town/City field");
  w.prompt("?MBR:CITY:Prompt", "&Town/City/Country:").parent(p);
  w.entry("?MBR:CITY", MBR.CITY, "@s25").parent(p);
  // Prompt and entry are hidden one by one, so code that shows the state has to show both.
  w.prompt("?MBR:STATECODE:Prompt", "&State:").parent(p).hide();
  w.entry("?MBR:STATECODE", MBR.STATECODE, "@s3").parent(p).hide();
  w.prompt("?MBR:ZIPCODE:Prompt", "Post/Zip Code").parent(p);
  w.entry("?MBR:ZIPCODE", MBR.ZIPCODE, "@s10").parent(p);
  w.prompt("?MBR:MemberNumber:Prompt", "Member &No.").parent(p);
  w.entry("?MBR:MemberNumber", MBR.MemberNumber, "@n04B")
      .parent(p)
      .statusText("Use Default or Key Members Card Number.");
  w.prompt("?MBR:MemberType:Prompt", "Member &Type:").parent(p);
  // Starts without choices, unlike the fixed list of titles above, so the member types are not
  // settled here.
  w.combo("?MBR:MemberType", MBR.MemberType, "").parent(p);
  // Shows the fee in the TYP buffer, not a field of the member. It is right only while that buffer
  // holds the record of the member's current type.
  w.string("?TYP:SUBSCRIPTIONFEE", TYP.SUBSCRIPTIONFEE, "@n10.2-").parent(p);
  w.prompt("?MBR:SubOverride:Prompt", "$ Override:").parent(p);
  w.entry("?MBR:SubOverride", MBR.SubOverride, "@n10.2B").parent(p);
  // Nothing here ties this note and its marker to SubOverride: both are declared visible, whatever
  // the amount is. They make one message and should be shown or hidden together.
  w.string("?OverrideNote", {}).text("Member Type default subscription fee is overridden.").parent(p);
  w.image("?OverrideMarker", "marker.bmp").parent(p);
  w.prompt("?MBR:DateJoin:Prompt", "Date &Joined:").parent(p);
  w.entry("?MBR:DateJoin", MBR.DateJoin, kDatePicture).parent(p);
  w.button("?CalDateJoin", "...").parent(p);
  w.prompt("?MBR:OCCUPATION:Prompt", "Occ&upation:").parent(p);
  w.entry("?MBR:OCCUPATION", MBR.OCCUPATION, "@s20").parent(p);
  w.prompt("?MBR:SpareDate1:Prompt", "Remind me from:").parent(p);
  // The spare fields have a fixed use on this form: SpareDate1 is the reminder date, SpareStrg3
  // the memo and SPAREBYTE1 the flag that keeps the Active status at rollover. They can't be taken
  // for something else.
  w.entry("?MBR:SpareDate1", MBR.SpareDate1, kDatePicture).parent(p);
  w.button("?CalReminder", "...").parent(p).statusText("Select reminder date");
  w.button("?ClearReminder", "< Clear").parent(p).statusText("Click to remove the reminder date");
  w.prompt("?MBR:DOB:Prompt", "D.&O.B").parent(p);
  w.entry("?MBR:DOB", MBR.DOB, kDatePicture).parent(p);
  w.button("?CalDOB", "...").parent(p);
  w.prompt("?MBR:EmailAddress:Prompt", "e-mail:").parent(p);
  w.entry("?MBR:EmailAddress", MBR.EmailAddress, "@s60").parent(p);
  w.button("?Verify", "< Verify").parent(p).statusText("Click to verify email address");
  w.prompt("?MBR:SpareStrg3:Prompt", "Memo:").parent(p);
  w.entry("?MBR:SpareStrg3", MBR.SpareStrg3, "@s50").parent(p);
  w.button("?ClearMemo", "< Clear").parent(p).statusText("Click to delete Memo");
  w.check("?MBR:SPAREBYTE1", "Retain Active status at Rollover", MBR.SPAREBYTE1).parent(p);

  w.group("?PhoneGroup", "Phone").parent(p);
  // The group is declared first because the phone list gets it as its parent. placeDetails later
  // gives positions to ?PhoneList, ?Insert, ?Change and ?Delete, so those ids have to stay in step
  // with it.
  phones_.declare(w, "?PhoneGroup");

  w.check("?MBR:EXCLUFROMMAILINGLABELS", " Exclude from Labels", MBR.EXCLUFROMMAILINGLABELS).parent(p);
  w.group("?CategoryGroup", " Categories - Add under Maintenance ").parent(p);
  for (int i = 0; i < 12; ++i) {
    // The first nine captions mark their digit as the access key: i = 0 gives "&1" and i = 8 gives
    // "&9". i = 9 gives "&10", which marks the 1, and the last two are plain "11" and "12".
    std::string caption = i < 9 ? "&" + std::to_string(i + 1) : i == 9 ? "&10" : std::to_string(i + 1);
    w.check(catId(i), caption, MBR.Cat[i]).parent("?CategoryGroup");
  }
  // The procedure is named by text, so renaming BrowseCategories means changing it here too.
  w.button("?Categories", "").icon("magnify.ico").parent(p).statusText("View the Catergories file.").procedure("BrowseCategories");
  w.prompt("?Status:Prompt", "Status:").parent(p);
  // Bound to a member of the form, not to the record, so the text has to be worked out by the
  // form. The check box beside it is captioned "Override" but writes MBR.Active.
  w.string("?StatusText", statusText_, "@s10").parent(p);
  w.check("?MBR:Active", "Override", MBR.Active).parent(p);

  // The handicap controls have this group as parent, not the tab, so that they belong to it as one
  // block that can be hidden.
  w.group("?HandicapGroup").parent(p);
  w.prompt("?MBR:HandicapNumber:Prompt", "Handicap No.").parent("?HandicapGroup");
  w.entry("?MBR:HandicapNumber", MBR.HandicapNumber, "@n(6)").parent("?HandicapGroup");
  w.check("?MBR:HCap_Active", " Validate", MBR.HCap_Active).parent("?HandicapGroup");
  w.prompt("?MBR:HandicapString:Prompt", "Handicap text:").parent("?HandicapGroup");
  w.entry("?MBR:HandicapString", MBR.HandicapString, "@s10").parent("?HandicapGroup");
  w.prompt("?MBR:HandicapDate:Prompt", "Handicap date:").parent("?HandicapGroup");
  w.entry("?MBR:HandicapDate", MBR.HandicapDate, kDatePicture).parent("?HandicapGroup");
  w.button("?CalHandicapDate", "...").parent("?HandicapGroup");

  w.check("?MBR:HL", "Highlight Tag", MBR.HL).parent(p);
  w.check("?MBR:EXCLUFROMLETTERS", "Exclude from Letters", MBR.EXCLUFROMLETTERS).parent(p);
  w.check("?MBR:TagMember", "  Tag Mem&ber", MBR.TagMember).parent(p);

  // The three name lines on the other tabs are bound to the same nameLine_, so setting it once
  // serves all of them.
  w.string("?NameLine1", nameLine_, "@s50").parent("?TabNotes1");
  w.text("?MBR:Notes", memoBinding(0)).parent("?TabNotes1");
  w.string("?Notes1Note", {}).text("These notes are displayed on the Browse Members window.").parent("?TabNotes1");
  w.string("?NameLine2", nameLine_, "@s50").parent("?TabNotes2");
  w.text("?MBR:HonoursAwards", memoBinding(1)).parent("?TabNotes2");
  w.string("?Notes2Note", {})
      .text("Select the 'Notes 2' button from Browse Members window to view these notes.")
      .parent("?TabNotes2");

  const char* ph = "?TabPhoto";
  w.string("?NameLine3", nameLine_, "@s50").parent(ph);
  w.region("?PhotoArea").parent(ph);
  w.image("?PhotoImage", "").parent(ph);
  w.prompt("?MBR:PHOTOIMAGEPATH:Prompt", "Path:").parent(ph);
  // The picture's 50 characters are the limit that ?PathNote2 tells the user about; change the two
  // together.
  w.entry("?MBR:PHOTOIMAGEPATH", MBR.PHOTOIMAGEPATH, "@s50").parent(ph);
  w.string("?PathNote1", {}).text("Other locations could be used but the path must ").parent(ph);
  w.string("?PathNote2", {}).text("not exceed 50 characters.").parent(ph);
  w.string("?PathNote3", {}).text("A path can be shorted to:    .\\Images\\Example.jpg").parent(ph);
  w.button("?PhotoFile", "...").parent(ph).statusText("Browse for photo file in Images folder");
  w.button("?Refresh", "&Refresh").parent(ph).statusText("Re-display photo (refresh)");
  static const char* const kInstructions[] = {
      "Firstly place the members image file in the IMAGES",
      "folder found within this programs folder.",
      "Locate and save the Path to the members image file",
      "using the browse [...] button below.",
      "TIP: Name a members photo file to match their unique ",
      "Member Number. (ie. ####.JPG or ####.BMP etc.)",
      "For more details select the Help button below.",
  };
  // The 7 is the number of lines in kInstructions and is repeated in placeOtherTabs. Adding a line
  // means changing both loops.
  for (int i = 0; i < 7; ++i)
    w.string("?PhotoTip" + std::to_string(i + 1), {}).text(kInstructions[i]).parent(ph);

  // These three have no parent tab, so they stay in view whichever tab is chosen. Being the
  // default, OK also answers the Enter key.
  w.button("?OK", "&OK").statusText("Save").makeDefault();
  w.button("?Cancel", "&Cancel").statusText("Abort");
  w.button("?Help", "Help");
  w.role(ui::WindowRole::Form);

  // The sheet ends at 4 + 272 = 276 and the buttons start at 300 - 19 = 281, both worked out from
  // the window's size. Each button is 46 wide and they stand 50 apart, which leaves gaps of 4.
  w["?Sheet1"].at(4, 4, kWidth - 8, kHeight - 28);
  placeDetails(w);
  placeOtherTabs(w);
  w["?OK"].at(kWidth - 154, kHeight - 19, 46, 14);
  w["?Cancel"].at(kWidth - 104, kHeight - 19, 46, 14);
  w["?Help"].at(kWidth - 54, kHeight - 19, 46, 14);
}

// Pairs each control with the name of its field and hands the pairs to ditto(). Both are text, so
// a renamed field or control must be changed here by hand. The two memos, Notes and HONOURSAWARDS,
// are the editable fields left out.
void MemberForm::registerDitto() {
  static const std::pair<const char*, const char*> kDitto[] = {
      {"?MBR:LastName", "LastName"},         {"?MBR:SALUTATION", "SALUTATION"},
      {"?MBR:FirstName", "FirstName"},       {"?MBR:MIDDLENAME", "MIDDLENAME"},
      {"?MBR:AltAddressName", "AltAddressName"}, {"?MBR:ADDRESS", "ADDRESS"},
      {"?MBR:STREETCODE", "STREETCODE"},     {"?MBR:ADDRESS2", "ADDRESS2"},
      {"?MBR:CITY", "CITY"},                 {"?MBR:STATECODE", "STATECODE"},
      {"?MBR:ZIPCODE", "ZIPCODE"},           {"?MBR:MemberNumber", "MemberNumber"},
      {"?MBR:MemberType", "MemberType"},     {"?MBR:SubOverride", "SubOverride"},
      {"?MBR:DateJoin", "DateJoin"},         {"?MBR:OCCUPATION", "OCCUPATION"},
      {"?MBR:DOB", "DOB"},                   {"?MBR:EmailAddress", "EmailAddress"},
      {"?MBR:SpareStrg3", "SpareStrg3"},     {"?MBR:SPAREBYTE1", "SPAREBYTE1"},
      {"?MBR:SpareDate1", "SpareDate1"},     {"?MBR:EXCLUFROMMAILINGLABELS", "EXCLUFROMMAILINGLABELS"},
      {"?MBR:HandicapNumber", "HandicapNumber"}, {"?MBR:HCap_Active", "HCap_Active"},
      {"?MBR:HandicapString", "HandicapString"}, {"?MBR:HandicapDate", "HandicapDate"},
      {"?MBR:HL", "HL"},                     {"?MBR:EXCLUFROMLETTERS", "EXCLUFROMLETTERS"},
      {"?MBR:TagMember", "TagMember"},       {"?MBR:Active", "Active"},
      {"?MBR:PHOTOIMAGEPATH", "PHOTOIMAGEPATH"},
  };
  for (auto& [control, field] : kDitto) ditto(control, field);
  // The names count from 1 and the array from 0: i = 0 registers "Cat1", the box bound to
  // MBR.Cat[0].
  for (int i = 0; i < 12; ++i) ditto(catId(i), "Cat" + std::to_string(i + 1));
}

}  // namespace qv
