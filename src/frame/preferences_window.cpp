#include "frame/preferences_window.h"

#include "common/globals.h"
#include "data/control.h"

namespace qv {

using ui::Control;
using ui::Window;

std::string idOfText(std::string_view text) {
  std::string id = "?";
  for (char c : text)
    if (c != '&' && c != ' ') id += c;
  return id;
}

namespace {

// Texts that only inform; the same words twice get ":2", ":3" ... They
// show as text of their own, not as prompts, which would label the field
// that follows them.
Control& note(Window& w, std::string_view parent, std::string_view text) {
  std::string id = idOfText(text);
  for (int n = 2; w.find(id); ++n) id = idOfText(text) + ":" + std::to_string(n);
  ui::Binding fixed([t = std::string(text)] { return ui::Value(t); }, [](const ui::Value&) {});
  return w.string(id, std::move(fixed)).parent(parent);
}

Control& check(Window& w, std::string_view parent, std::string id, std::string_view text, ui::Binding b) {
  return w.check(std::move(id), text, std::move(b)).parent(parent);
}

void radio(Window& w, std::string_view option, std::string_view text, std::string_view value,
           std::string_view status = {}) {
  w.radio(std::string(option), idOfText(text), text, value).statusText(status);
}

void closeOffTab(Window& w, db::File<DEFAULTS>& CTRL, const std::string& tab) {
  note(w, tab, "The program can remind you of actions to take if it knows your close off date.");
  note(w, tab, "Enter the date for the end of this current financial period.");
  w.prompt("?CloseOffDatePrompt", "Close Off Dat&e:").parent(tab);
  w.entry("?CTRL:PERIODENDDATE", CTRL.PERIODENDDATE, "@D17").parent(tab).tip("Next close off date").at(0, 40);
  w.button("?Calendar", "...").parent(tab).tip("Calendar").at(0, 40, 14);
  w.option("?CTRL:GST", CTRL.GST, " GST (Goods and Services Tax) ").parent(tab);
  const char* taxInvoices = "Required if wanting to print for tax invoices";
  radio(w, "?CTRL:GST", " New Zealand @ 15.0%", "1", taxInvoices);
  radio(w, "?CTRL:GST", " Australia @ 10.0%", "2", taxInvoices);
  radio(w, "?CTRL:GST", " No GST (GST excempt or does not apply)", "3",
        "Select this if not in New Zealand or Australia.");
}

void dataEntryTab(Window& w, db::File<DEFAULTS>& CTRL, const std::string& tab) {
  note(w, tab, "When you add a new member the entry fields in 'Update Members' will be primed");
  note(w, tab, "with the defaults you enter here. These defaults can be changed at any anytime.");
  w.prompt("?DefaultTownCityPrompt", "De&fault Town/City:").parent(tab);
  w.entry("?CTRL:DEFAULTCITY", CTRL.DEFAULTCITY, "@s25").parent(tab).tip("Initial Town/City for new members.");
  w.prompt("?DefaultMemberTypePrompt", "Default Member &Type:").parent(tab);
  w.list(std::string(kDefaultTypeList), "60L(2)@s15@").parent(tab).tip("Initial type for new members");
  w.prompt("?DefaultStatePrompt", "Defa&ult State:").parent(tab);
  w.entry("?CTRL:DEFAULTSTATE", CTRL.DEFAULTSTATE, "@s3").parent(tab).tip("Leave blank if not applicable.");
  w.prompt("?DefaultPostZipCodePrompt", "Default &Post/Zip Code:").parent(tab);
  w.entry("?CTRL:DEFAULTZIP", CTRL.DEFAULTZIP, "@s10").parent(tab).tip("Leave blank if not applicable.");
  w.prompt("?NZGolfClubIDnumberPrompt", "NZ Golf Club ID number:").parent(tab);
  w.entry("?CTRL:GOLFNZNUMBER", CTRL.GOLFNZNUMBER, "@n4B").parent(tab).at(0, 120);
  note(w, tab, "(3 digit ID number for Golf Clubs only)").at(0, 120);
  note(w, tab, "Date for Letters, Invoices and Statements override (one off use only).");
  note(w, tab, "The default date is today's date. To use any other date enter it here.");
  w.prompt("?SessionDatePrompt", "Enter a date to use for this session only:").parent(tab);
  w.entry("?GLO:LETTERSINVDATE", GLO.LETTERSINVDATE, "@D17").parent(tab).at(0, 170);
  w.button("?Calendar:2", "...").parent(tab).tip("Select date from calendar").at(0, 170, 14);
  note(w, tab, "Leave blank to use today's date. This date will clear when program is closed.");
}

void userTab(Window& w, db::File<DEFAULTS>& CTRL, const std::string& tab) {
  note(w, tab, "User Preferences...");
  check(w, tab, "?CTRL:OPENATBROWSEYN", " &Always open at the Browse Members window when the program is first run.",
        CTRL.OPENATBROWSEYN)
      .statusText("Start program with the Browse Members window open.")
      .tip("Open at Browse Members when program starts.");
  note(w, tab, "The TAB key is the Windows standard and the ENTER key the DOS standard.");
  note(w, tab, "Tick if you prefer to use the ENTER key. (enables a DOS program feel)");
  check(w, tab, "?GLO:ENTERASTAB", " Use ENTER key as TA&B key.", GLO.ENTERASTAB);
  check(w, tab, "?GLO:TIPFLAG", " Turn ToolTips Off", GLO.TIPFLAG);
  note(w, tab, "Un-ticked recommended until you are completely familiar with the program.");
  w.group(std::string(kToolTipSample)).parent(tab).tip("This is a Tooltip");
  note(w, kToolTipSample, "Tool Tips are popup help messages like this.");
}

void extraFieldsTab(Window& w, db::File<DEFAULTS>& CTRL, const std::string& tab) {
  note(w, tab, "To display/enable the use of an option below tick the appropriate box.");
  check(w, tab, "?CTRL:STREETCODEONOFF", "  Enable Street/Area Code entry under Update Members", CTRL.STREETCODEONOFF);
  note(w, tab, "(This allows the grouping of members by street or area in some reports)");
  check(w, tab, "?CTRL:DOBOFF", " Display members Date of Birth (DOB) on Browse Members", CTRL.DOBOFF);
  check(w, tab, "?CTRL:SALUTATIONONOFF", " Enable &members title entry in Update Members.", CTRL.SALUTATIONONOFF)
      .tip("Invisible on Update window if not used.");
  note(w, tab, "(This allows title selection from a drop down list -  ie. Mr, Mrs, Miss etc.)");
  w.group(std::string(kTitleSample)).parent(tab);
  note(w, kTitleSample, "Mr");
  note(w, kTitleSample, "(An example of use)");
  check(w, tab, "?CTRL:HANDICAPONOFF", " E&nable Handicap entry.", CTRL.HANDICAPONOFF)
      .statusText("Record Handicap details.")
      .tip("Invisible on Update window if not used.");
  w.group(std::string(kHandicapSample)).parent(tab);
  for (const char* text : {"36", "01/04/2007", "Number field.", "Text field.", "Revise on",
                           "Date (assessed or revision due)", "Record handicap scores by number and/or text.",
                           "Print handicap lists and revision reports.", "(An example of use)"})
    note(w, kHandicapSample, text);
}

void reportTab(Window& w, db::File<DEFAULTS>& CTRL, PreferencesLocals& loc, const std::string& tab) {
  note(w, tab, "Set the default settings for the 'Select & Sort' window...");
  note(w, tab, "'Status' also applies to the initial view of the 'Browse Members' window.");
  w.option("?Status", loc.status, "Status").parent(tab).statusText("Also default for Browse Members sort order.");
  radio(w, "?Status", " Acti&ve", "MBR:Active=1", "Browse Members will also open at Active only");
  radio(w, "?Status", " &Inactive", "MBR:Active=0", "Browse Members will also open at Inactive only");
  radio(w, "?Status", " &Both", "Both", "Browse Members will also open at Both");
  w.prompt("?HighlightdefaultTypesPrompt", "Highlight default Types ").parent(tab);
  w.list(std::string(kReportTypeList), "60L(2)@s15@")
      .multiMark(true)
      .parent(tab)
      .statusText("Include only the highlighted types")
      .tip(
          "Include only the highlighted types. Note that if \nnone are highlighted the program assumes all \n"
          "types are to be included.");
  w.option("?CTRL:REPORTKEY", CTRL.REPORTKEY, "Sort by")
      .parent(tab)
      .statusText("Sort by Name, Member Type, or Member Number");
  radio(w, "?CTRL:REPORTKEY", " &Name", "MBR:NameKey");
  radio(w, "?CTRL:REPORTKEY", " Member &Type", "MBR:TypeKey");
  radio(w, "?CTRL:REPORTKEY", " Member N&umber", "MBR:MemberKey");
  check(w, tab, "?CTRL:PRINTRCONOFF", "  Always print a receipt when a receipt transaction is processed.",
        CTRL.PRINTRCONOFF);
  check(w, tab, "?CTRL:USERNOTWANTPREVIEW", " Turn Report &Preview off.   (un-ticked recommended)",
        CTRL.USERNOTWANTPREVIEW)
      .statusText("Reports will not be displayed prior to printing if this option is checked.")
      .tip("Yes/No for print preview");
}

void passwordTab(Window& w, db::File<DEFAULTS>& CTRL, const std::string& tab) {
  note(w, tab, "For details on password setup and security levels select the 'Help' button.");
  check(w, tab, "?CTRL:PASSWORDYN", " Enable &Password Protection", CTRL.PASSWORDYN);
  w.prompt(std::string(kPasswordNote),
           "Password protection is enabled  - To disable select the Help button for details.")
      .parent(tab);
  note(w, tab, "SECURITY LEVELS:");
  note(w, tab, "Level 1.   NONE - Supervisor - Full non-restricted access to all features.");
  note(w, tab, "Level 2.   LOW - Full non-restricted access except for passwords.");
  note(w, tab, "Level 3.   MEDIUM - Can access all options but can not make any changes.");
  note(w, tab, "Level 4.   HIGH - Browse Members only - Very limited access.");
}

void pathTab(Window& w, PreferencesLocals& loc, const std::string& tab) {
  note(w, tab, "PATH  (The location of the Program and Data files on your computer)");
  w.prompt("?LongPathPrompt", "Long Path:").parent(tab);
  w.string("?LongPath", loc.longPath, "@s95").parent(tab);
  w.prompt("?ShortPathPrompt", "Short Path: (Dos)").parent(tab);
  w.string("?ShortPath", loc.shortPath, "@s95").parent(tab);
  note(w, tab, "NO USER ACTION REQUIRED - Program location information only.");
}

}  // namespace

Window preferencesWindow(db::File<DEFAULTS>& CTRL, PreferencesLocals& loc) {
  Window w("Win_Preferences", "Program Defaults & Preferences", ui::WindowKind::Modal);
  w.role(ui::WindowRole::Form);
  w.helpTopic("Program defaults");
  w.sheet("?CURRENTTAB");
  auto tab = [&w](std::string_view text) {
    std::string id = idOfText(text);
    w.tab("?CURRENTTAB", id, text);
    return id;
  };
  closeOffTab(w, CTRL, tab("Clos&e Off/GST"));
  dataEntryTab(w, CTRL, tab("&Data Entry"));
  userTab(w, CTRL, tab("&User"));
  extraFieldsTab(w, CTRL, tab("E&xtra Fields"));
  reportTab(w, CTRL, loc, tab("Report &Specification"));
  std::string password = tab("Pass&word");
  w[password].statusText("Please read the help topic on passwords.");
  passwordTab(w, CTRL, password);
  pathTab(w, loc, tab("Pat&h"));
  w.button("?HelponDisplayPreference", "Help on Display Preference");
  w.button("?OK", "&OK").makeDefault();
  w.button("?Cancel", "&Cancel");
  w.button("?Help", "&Help").icon("help.ico");
  return w;
}

}  // namespace qv
