// The member form's window: four tabs of the member's fields, its phone
// list, and the buttons below the sheet.
#include "common/globals.h"
#include "data/control.h"
#include "data/use.h"
#include "members/update_members.h"

namespace qv {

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
  w.dropList("?MBR:SALUTATION", MBR.SALUTATION, "Mr|Mrs|Ms|Miss|Dr|Sir|Hon|None").parent(p);
  w.prompt("?MBR:FirstName:Prompt", "&First Name:").parent(p);
  w.entry("?MBR:FirstName", MBR.FirstName, "@s20").parent(p).statusText("Members First Name - Required");
  w.prompt("?MBR:MIDDLENAME:Prompt", "Initials").parent(p);
  w.entry("?MBR:MIDDLENAME", MBR.MIDDLENAME, "@s5").parent(p);
  w.prompt("?MBR:AltAddressName:Prompt", "Alt. Address Name:").parent(p);
  w.entry("?MBR:AltAddressName", MBR.AltAddressName, "@s45").parent(p);
  w.string("?AltAddressNote", {}).text("Alternative address name for letters and labels in use.").parent(p);
  w.prompt("?MBR:ADDRESS:Prompt", "Address 1:").parent(p);
  w.entry("?MBR:ADDRESS", MBR.ADDRESS, "@s40").parent(p);
  w.prompt("?MBR:STREETCODE:Prompt", "St Code").parent(p);
  w.entry("?MBR:STREETCODE", MBR.STREETCODE, "@n6B").parent(p);
  w.prompt("?MBR:ADDRESS2:Prompt", "Address 2:").parent(p);
  w.entry("?MBR:ADDRESS2", MBR.ADDRESS2, "@s40").parent(p);
  w.button("?MoveDown", "").parent(p).statusText("Move down to Town/City field");
  w.prompt("?MBR:CITY:Prompt", "&Town/City/Country:").parent(p);
  w.entry("?MBR:CITY", MBR.CITY, "@s25").parent(p);
  w.prompt("?MBR:STATECODE:Prompt", "&State:").parent(p).hide();
  w.entry("?MBR:STATECODE", MBR.STATECODE, "@s3").parent(p).hide();
  w.prompt("?MBR:ZIPCODE:Prompt", "Post/Zip Code").parent(p);
  w.entry("?MBR:ZIPCODE", MBR.ZIPCODE, "@s10").parent(p);
  w.prompt("?MBR:MemberNumber:Prompt", "Member &No.").parent(p);
  w.entry("?MBR:MemberNumber", MBR.MemberNumber, "@n04B")
      .parent(p)
      .statusText("Use Default or Key Members Card Number.");
  w.prompt("?MBR:MemberType:Prompt", "Member &Type:").parent(p);
  w.combo("?MBR:MemberType", MBR.MemberType, "").parent(p);
  w.string("?TYP:SUBSCRIPTIONFEE", TYP.SUBSCRIPTIONFEE, "@n10.2-").parent(p);
  w.prompt("?MBR:SubOverride:Prompt", "$ Override:").parent(p);
  w.entry("?MBR:SubOverride", MBR.SubOverride, "@n10.2B").parent(p);
  w.string("?OverrideNote", {}).text("Member Type default subscription fee is overridden.").parent(p);
  w.image("?OverrideMarker", "marker.bmp").parent(p);
  w.prompt("?MBR:DateJoin:Prompt", "Date &Joined:").parent(p);
  w.entry("?MBR:DateJoin", MBR.DateJoin, kDatePicture).parent(p);
  w.button("?CalDateJoin", "...").parent(p);
  w.prompt("?MBR:OCCUPATION:Prompt", "Occ&upation:").parent(p);
  w.entry("?MBR:OCCUPATION", MBR.OCCUPATION, "@s20").parent(p);
  w.prompt("?MBR:SpareDate1:Prompt", "Remind me from:").parent(p);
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
  phones_.declare(w, "?PhoneGroup");

  w.check("?MBR:EXCLUFROMMAILINGLABELS", " Exclude from Labels", MBR.EXCLUFROMMAILINGLABELS).parent(p);
  w.group("?CategoryGroup", " Categories - Add under Maintenance ").parent(p);
  for (int i = 0; i < 12; ++i) {
    std::string caption = i < 9 ? "&" + std::to_string(i + 1) : i == 9 ? "&10" : std::to_string(i + 1);
    w.check(catId(i), caption, MBR.Cat[i]).parent("?CategoryGroup");
  }
  w.button("?Categories", "").parent(p).statusText("View the Catergories file.").procedure("BrowseCategories");
  w.prompt("?Status:Prompt", "Status:").parent(p);
  w.string("?StatusText", statusText_, "@s10").parent(p);
  w.check("?MBR:Active", "Override", MBR.Active).parent(p);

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
  w.region("?PhotoArea").parent(ph).at(10, 30, 120, 120);
  w.image("?PhotoImage", "").parent(ph).at(11, 31, 0, 0);
  w.prompt("?MBR:PHOTOIMAGEPATH:Prompt", "Path:").parent(ph);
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
  for (int i = 0; i < 7; ++i)
    w.string("?PhotoTip" + std::to_string(i + 1), {}).text(kInstructions[i]).parent(ph);

  w.button("?OK", "&OK").statusText("Save").makeDefault();
  w.button("?Cancel", "&Cancel").statusText("Abort");
  w.button("?Help", "Help");
  w.role(ui::WindowRole::Form);
}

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
  for (auto& [control, field] : kDitto) form_.ditto(control, field);
  for (int i = 0; i < 12; ++i) form_.ditto(catId(i), "Cat" + std::to_string(i + 1));
}

}  // namespace qv
