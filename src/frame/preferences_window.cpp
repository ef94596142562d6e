/*
 * Builds the defaults window: a sheet of seven tabs with a row of buttons under it, returned to
 * the caller still unopened. Each tab has its own function, which adds controls under that tab's
 * id and binds them to the DEFAULTS buffer, the session globals or the caller's PreferencesLocals.
 * The bindings refer to those objects, so they must outlive the window. Small helpers derive ids
 * from texts and set the parent. Nothing here reacts to input: the event loop finds the controls
 * by id, so an id changed here must be changed there as well.
 */
#include "frame/preferences_window.h"

#include "common/globals.h"
#include "data/control.h"

namespace qv {

using ui::Control;
using ui::Window;

// Drops only '&' and blanks; other punctuation stays. "Clos&e Off/GST" becomes ?CloseOff/GST, and
// moving an accelerator leaves the id as it was.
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
  // The first use keeps the plain id and counting starts at 2: the second "(An example of use)"
  // ends in ":2". The numbers follow the order of the calls.
  for (int n = 2; w.find(id); ++n) id = idOfText(text) + ":" + std::to_string(n);
  // The binding owns a copy of the text, since the view passed in may be gone when the window
  // draws. Its setter does nothing, so the text can't be changed through the control.
  ui::Binding fixed([t = std::string(text)] { return ui::Value(t); }, [](const ui::Value&) {});
  return w.string(id, std::move(fixed)).parent(parent);
}

// Takes its id from the caller, unlike note() and radio(), because the event loop looks up several
// check boxes by field name.
Control& check(Window& w, std::string_view parent, std::string id, std::string_view text, ui::Binding b) {
  return w.check(std::move(id), text, std::move(b)).parent(parent);
}

// The value is what the option's bound variable receives when this radio is chosen. The id comes
// from the text without a number for repeats, so two radios with the same text would ask for the
// same id.
Control& radio(Window& w, std::string_view option, std::string_view text, std::string_view value,
               std::string_view status = {}) {
  return w.radio(std::string(option), idOfText(text), text, value).statusText(status);
}

// Every tab is laid out on the same grid: a left edge under the sheet's row
// of tabs, lines of text the width of the sheet, labels in one column and
// their fields in the next.
constexpr int kX = 14, kTop = 28, kFull = 392, kLine = 10, kField = 130;

// The date is bound to the DEFAULTS record. The "..." button only raises an event; run() opens the
// calendar and shows the picked date in the entry.
void closeOffTab(Window& w, db::File<DEFAULTS>& CTRL, const std::string& tab) {
  note(w, tab, "The program can remind you of actions to take if it knows your close off date.")
      .at(kX, kTop, kFull, kLine);
  note(w, tab, "Enter the date for the end of this current financial period.").at(kX, kTop + 12, kFull, kLine);
  w.prompt("?CloseOffDatePrompt", "Close Off Dat&e:").parent(tab).at(kX, 59, 110, kLine);
  w.entry("?CTRL:PERIODENDDATE", CTRL.PERIODENDDATE, "@D17")
      .parent(tab)
      .tip("Next close off date")
      .at(kField, 58, 70, 12);
  w.button("?Calendar", "...").parent(tab).tip("Calendar").at(kField + 72, 58, 14, 12);
  // The three values are the codes gstRate() switches on. There is no radio for code 0, which is
  // why run() turns it into 3 before the window opens.
  w.option("?CTRL:GST", CTRL.GST, " GST (Goods and Services Tax) ").parent(tab).at(kX, 80, kFull, 52);
  const char* taxInvoices = "Required if wanting to print for tax invoices";
  radio(w, "?CTRL:GST", " New Zealand @ 15.0%", "1", taxInvoices).at(kX + 8, 94, 300, kLine);
  radio(w, "?CTRL:GST", " Australia @ 10.0%", "2", taxInvoices).at(kX + 8, 106, 300, kLine);
  radio(w, "?CTRL:GST", " No GST (GST excempt or does not apply)", "3",
        "Select this if not in New Zealand or Australia.")
      .at(kX + 8, 118, 300, kLine);
}

// Mixes two kinds of data: the town, type, state, post code and club number belong to the stored
// record, while the letters date is a global for this session.
void dataEntryTab(Window& w, db::File<DEFAULTS>& CTRL, const std::string& tab) {
  note(w, tab, "When you add a new member the entry fields in 'Update Members' will be primed")
      .at(kX, kTop, kFull, kLine);
  note(w, tab, "with the defaults you enter here. These defaults can be changed at any anytime.")
      .at(kX, kTop + 10, kFull, kLine);
  w.prompt("?DefaultTownCityPrompt", "De&fault Town/City:").parent(tab).at(kX, 57, 110, kLine);
  w.entry("?CTRL:DEFAULTCITY", CTRL.DEFAULTCITY, "@s25")
      .parent(tab)
      .tip("Initial Town/City for new members.")
      .at(kField, 56, 110, 12);
  w.prompt("?DefaultMemberTypePrompt", "Default Member &Type:").parent(tab).at(kX, 73, 110, kLine);
  // Starts empty and is bound to no field. fillTypeLists() adds the rows and selects the stored
  // type; a new selection is copied to CTRL.DEFAULTTYPE by the event loop.
  w.list(std::string(kDefaultTypeList), "60L(2)@s15@")
      .parent(tab)
      .tip("Initial type for new members")
      .at(kField, 72, 110, 40);
  w.prompt("?DefaultStatePrompt", "Defa&ult State:").parent(tab).at(kX, 119, 110, kLine);
  w.entry("?CTRL:DEFAULTSTATE", CTRL.DEFAULTSTATE, "@s3")
      .parent(tab)
      .tip("Leave blank if not applicable.")
      .at(kField, 118, 24, 12);
  w.prompt("?DefaultPostZipCodePrompt", "Default &Post/Zip Code:").parent(tab).at(kX, 135, 110, kLine);
  w.entry("?CTRL:DEFAULTZIP", CTRL.DEFAULTZIP, "@s10")
      .parent(tab)
      .tip("Leave blank if not applicable.")
      .at(kField, 134, 50, 12);
  w.prompt("?NZGolfClubIDnumberPrompt", "NZ Golf Club ID number:").parent(tab).at(kX, 151, 110, kLine);
  w.entry("?CTRL:GOLFNZNUMBER", CTRL.GOLFNZNUMBER, "@n4B").parent(tab).at(kField, 150, 30, 12);
  note(w, tab, "(3 digit ID number for Golf Clubs only)").at(kField + 34, 151, 200, kLine);
  note(w, tab, "Date for Letters, Invoices and Statements override (one off use only).").at(kX, 170, kFull, kLine);
  note(w, tab, "The default date is today's date. To use any other date enter it here.").at(kX, 180, kFull, kLine);
  w.prompt("?SessionDatePrompt", "Enter a date to use for this session only:").parent(tab).at(kX, 195, 150, kLine);
  // Bound to GLO, so put() does not store it. Cancel still takes a change back, because run()
  // keeps the old date beside the record.
  w.entry("?GLO:LETTERSINVDATE", GLO.LETTERSINVDATE, "@D17").parent(tab).at(kX + 152, 194, 70, 12);
  // The ":2" is written out by hand, as only note() numbers repeated ids; the event loop tells the
  // two calendar buttons apart by it.
  w.button("?Calendar:2", "...").parent(tab).tip("Select date from calendar").at(kX + 224, 194, 14, 12);
  note(w, tab, "Leave blank to use today's date. This date will clear when program is closed.")
      .at(kX, 210, kFull, kLine);
}

// Only the first box is part of the DEFAULTS record. The ENTER key and tooltip boxes are globals
// that OK writes to the user's settings file, so they are kept per user.
void userTab(Window& w, db::File<DEFAULTS>& CTRL, const std::string& tab) {
  note(w, tab, "User Preferences...").at(kX, kTop, kFull, kLine);
  check(w, tab, "?CTRL:OPENATBROWSEYN", " &Always open at the Browse Members window when the program is first run.",
        CTRL.OPENATBROWSEYN)
      .statusText("Start program with the Browse Members window open.")
      .tip("Open at Browse Members when program starts.")
      .at(kX, 44, kFull, kLine);
  note(w, tab, "The TAB key is the Windows standard and the ENTER key the DOS standard.").at(kX, 66, kFull, kLine);
  note(w, tab, "Tick if you prefer to use the ENTER key. (enables a DOS program feel)").at(kX, 76, kFull, kLine);
  check(w, tab, "?GLO:ENTERASTAB", " Use ENTER key as TA&B key.", GLO.ENTERASTAB).at(kX, 90, 200, kLine);
  // A tick stores 1, which means tips are off; run() then hides the sample group below.
  check(w, tab, "?GLO:TIPFLAG", " Turn ToolTips Off", GLO.TIPFLAG).at(kX, 112, 200, kLine);
  note(w, tab, "Un-ticked recommended until you are completely familiar with the program.").at(kX, 124, kFull, kLine);
  // The note inside has the group as its parent, so showSamples() needs to hide just the group.
  w.group(std::string(kToolTipSample)).parent(tab).tip("This is a Tooltip").at(kX, 140, 200, 22);
  note(w, kToolTipSample, "Tool Tips are popup help messages like this.").at(kX + 6, 146, 188, kLine);
}

// The boxes for title and handicap each have a sample group under them that is shown while the box
// is ticked. The groups keep fixed places, so hiding one leaves a gap rather than moving the rest.
void extraFieldsTab(Window& w, db::File<DEFAULTS>& CTRL, const std::string& tab) {
  const int indent = kX + 14, inner = kFull - 14;
  note(w, tab, "To display/enable the use of an option below tick the appropriate box.").at(kX, kTop, kFull, kLine);
  check(w, tab, "?CTRL:STREETCODEONOFF", "  Enable Street/Area Code entry under Update Members", CTRL.STREETCODEONOFF)
      .at(kX, 42, kFull, kLine);
  note(w, tab, "(This allows the grouping of members by street or area in some reports)").at(indent, 53, inner, kLine);
  check(w, tab, "?CTRL:DOBOFF", " Display members Date of Birth (DOB) on Browse Members", CTRL.DOBOFF)
      .at(kX, 68, kFull, kLine);
  check(w, tab, "?CTRL:SALUTATIONONOFF", " Enable &members title entry in Update Members.", CTRL.SALUTATIONONOFF)
      .tip("Invisible on Update window if not used.")
      .at(kX, 84, kFull, kLine);
  note(w, tab, "(This allows title selection from a drop down list -  ie. Mr, Mrs, Miss etc.)")
      .at(indent, 95, inner, kLine);
  // The samples show what the member form then offers, as it shows it.
  w.group(std::string(kTitleSample)).parent(tab).at(indent, 107, 160, 20);
  note(w, kTitleSample, "Mr").at(indent + 6, 112, 24, kLine);
  note(w, kTitleSample, "(An example of use)").at(indent + 34, 112, 100, kLine);
  check(w, tab, "?CTRL:HANDICAPONOFF", " E&nable Handicap entry.", CTRL.HANDICAPONOFF)
      .statusText("Record Handicap details.")
      .tip("Invisible on Update window if not used.")
      .at(kX, 134, kFull, kLine);
  w.group(std::string(kHandicapSample)).parent(tab).at(indent, 146, inner, 82);
  // Text and place of each sample line; the height is the same for all and is added in the loop.
  struct Sample {
    const char* text;
    int x, y, width;
  };
  // indent is 14 + 14 = 28, so the samples start at x 34, six units inside the group's edge.
  const int sx = indent + 6;
  for (const Sample& n : {Sample{"36", sx, 152, 20}, Sample{"Number field.", sx + 24, 152, 70},
                          Sample{"01/04/2007", sx + 120, 152, 50}, Sample{"Text field.", sx + 24, 164, 70},
                          Sample{"Revise on", sx + 120, 164, 50},
                          Sample{"Date (assessed or revision due)", sx + 174, 152, 190},
                          Sample{"Record handicap scores by number and/or text.", sx, 180, 360},
                          Sample{"Print handicap lists and revision reports.", sx, 192, 360},
                          Sample{"(An example of use)", sx, 210, 120}})
    note(w, kHandicapSample, n.text).at(n.x, n.y, n.width, kLine);
}

void reportTab(Window& w, db::File<DEFAULTS>& CTRL, PreferencesLocals& loc, const std::string& tab) {
  // Status and the types to include at the left, the order at the right,
  // the two printing choices across the foot.
  const int right = kX + 200, column = 180;
  note(w, tab, "Set the default settings for the 'Select & Sort' window...").at(kX, kTop, kFull, kLine);
  note(w, tab, "'Status' also applies to the initial view of the 'Browse Members' window.")
      .at(kX, kTop + 10, kFull, kLine);
  // Bound to the local choice, not to the record: the stored filter holds status and types
  // together, so run() splits it at opening and ok() joins it again.
  w.option("?Status", loc.status, "Status")
      .parent(tab)
      .statusText("Also default for Browse Members sort order.")
      .at(kX, 56, column, 28);
  // The values of these three radios must stay equal to kActiveOnly, kInactiveOnly and
  // kBothStatuses, because statusChoiceOf() returns those strings and reportFilter() tests for
  // "Both".
  radio(w, "?Status", " Acti&ve", "MBR:Active=1", "Browse Members will also open at Active only")
      .at(kX + 8, 70, 50, kLine);
  radio(w, "?Status", " &Inactive", "MBR:Active=0", "Browse Members will also open at Inactive only")
      .at(kX + 62, 70, 56, kLine);
  radio(w, "?Status", " &Both", "Both", "Browse Members will also open at Both").at(kX + 122, 70, 50, kLine);
  w.prompt("?HighlightdefaultTypesPrompt", "Highlight default Types ").parent(tab).at(kX, 92, column, kLine);
  // Several rows can be marked at once. The marks live in the rows alone until OK, when
  // reportTypes() collects them; marking none or all gives a filter without a types condition.
  w.list(std::string(kReportTypeList), "60L(2)@s15@")
      .multiMark(true)
      .parent(tab)
      .at(kX, 104, column, 76)
      .statusText("Include only the highlighted types")
      .tip(
          "Include only the highlighted types. Note that if \nnone are highlighted the program assumes all \n"
          "types are to be included.");
  // Bound straight to the record, with key names as values. "MBR:NameKey" is also the start value
  // loadDefaults() sets, so a record that can't be read still shows a choice.
  w.option("?CTRL:REPORTKEY", CTRL.REPORTKEY, "Sort by")
      .parent(tab)
      .statusText("Sort by Name, Member Type, or Member Number")
      .at(right, 56, column, 52);
  radio(w, "?CTRL:REPORTKEY", " &Name", "MBR:NameKey").at(right + 8, 70, 160, kLine);
  radio(w, "?CTRL:REPORTKEY", " Member &Type", "MBR:TypeKey").at(right + 8, 82, 160, kLine);
  radio(w, "?CTRL:REPORTKEY", " Member N&umber", "MBR:MemberKey").at(right + 8, 94, 160, kLine);
  check(w, tab, "?CTRL:PRINTRCONOFF", "  Always print a receipt when a receipt transaction is processed.",
        CTRL.PRINTRCONOFF)
      .at(kX, 192, kFull, kLine);
  check(w, tab, "?CTRL:USERNOTWANTPREVIEW", " Turn Report &Preview off.   (un-ticked recommended)",
        CTRL.USERNOTWANTPREVIEW)
      .statusText("Reports will not be displayed prior to printing if this option is checked.")
      .tip("Yes/No for print preview")
      .at(kX, 206, kFull, kLine);
}

// The check box changes the buffer at once, but the question about setting up users comes with OK.
// The level texts agree with the test in ok(), which refuses levels above 2.
void passwordTab(Window& w, db::File<DEFAULTS>& CTRL, const std::string& tab) {
  note(w, tab, "For details on password setup and security levels select the 'Help' button.")
      .at(kX, kTop, kFull, kLine);
  check(w, tab, "?CTRL:PASSWORDYN", " Enable &Password Protection", CTRL.PASSWORDYN).at(kX, 46, 200, kLine);
  // Given a fixed id instead of going through note(), because run() hides it unless the check box
  // is locked.
  w.prompt(std::string(kPasswordNote),
           "Password protection is enabled  - To disable select the Help button for details.")
      .parent(tab)
      .at(kX, 60, kFull, kLine);
  note(w, tab, "SECURITY LEVELS:").at(kX, 84, kFull, kLine);
  // The lines are 12 units apart, at y 98, 110, 122 and 134; a further level needs only another
  // entry in the list.
  int y = 98;
  for (const char* level : {"Level 1.   NONE - Supervisor - Full non-restricted access to all features.",
                            "Level 2.   LOW - Full non-restricted access except for passwords.",
                            "Level 3.   MEDIUM - Can access all options but can not make any changes.",
                            "Level 4.   HIGH - Browse Members only - Very limited access."}) {
    note(w, tab, level).at(kX + 10, y, kFull - 10, kLine);
    y += 12;
  }
}

// Shows text the caller has put in loc before the window is built; neither field can be typed
// into.
void pathTab(Window& w, PreferencesLocals& loc, const std::string& tab) {
  // A path of 95 characters needs the whole width: each under its label.
  note(w, tab, "PATH  (The location of the Program and Data files on your computer)").at(kX, kTop, kFull, kLine);
  w.prompt("?LongPathPrompt", "Long Path:").parent(tab).at(kX, 48, kFull, kLine);
  w.string("?LongPath", loc.longPath, "@s95").parent(tab).at(kX + 10, 60, kFull - 10, kLine);
  w.prompt("?ShortPathPrompt", "Short Path: (Dos)").parent(tab).at(kX, 78, kFull, kLine);
  w.string("?ShortPath", loc.shortPath, "@s95").parent(tab).at(kX + 10, 90, kFull - 10, kLine);
  note(w, tab, "NO USER ACTION REQUIRED - Program location information only.").at(kX, 112, kFull, kLine);
}

}  // namespace

// The sheet comes first and each tab before its contents, because children name their parent by
// id. The window is returned by value, and its bindings still point at CTRL and loc.
Window preferencesWindow(db::File<DEFAULTS>& CTRL, PreferencesLocals& loc) {
  Window w("Win_Preferences", "Program Defaults & Preferences", ui::WindowKind::Modal);
  w.role(ui::WindowRole::Form);
  w.helpTopic("Program defaults");
  w.sheet("?CURRENTTAB").at(4, 4, 412, 232);
  // Adds the tab and hands back its id, so each call below creates the tab before the function
  // that fills it starts. The order of these calls is the order of the tabs.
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
  // The id is kept in a variable here because it is needed twice, for the status text and for the
  // contents.
  std::string password = tab("Pass&word");
  w[password].statusText("Please read the help topic on passwords.");
  passwordTab(w, CTRL, password);
  pathTab(w, loc, tab("Pat&h"));
  // These buttons sit on the window itself, not on a tab, so they stay in reach whichever tab is
  // in front.
  w.button("?HelponDisplayPreference", "Help on Display Preference").at(4, 242, 110, 14);
  w.button("?OK", "&OK").makeDefault().at(262, 242, 48, 14);
  w.button("?Cancel", "&Cancel").at(314, 242, 48, 14);
  // Carries its own topic and "Not found" text; the event loop has no branch for it.
  w.button("?Help", "&Help").icon("help.ico").helpTopic("Program defaults", "Not found").at(366, 242, 50, 14);
  return w;
}

}  // namespace qv
