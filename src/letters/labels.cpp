// The label layouts: the list BrowseLabels (kept up, and used by the label
// runs to pick the stock they print on) and the form Update_Labels, which
// draws a sheet of labels around its fields.
#include <string>

#include "common/authorised.h"
#include "common/browse.h"
#include "common/fileuses.h"
#include "common/formrows.h"
#include "common/globals.h"
#include "common/recordform.h"
#include "data/letters.h"
#include "data/use.h"
#include "letters/labelgeometry.h"
#include "letters/templates.h"
#include "runtime/fiber/thread.h"
#include "runtime/ui/dialogs.h"
#include "runtime/ui/window.h"

namespace qv {

namespace {

// Shared by the button, the browse's select setting and the event loop in BrowseLabels, which must
// all mean the same control.
constexpr const char* kSelect = "?SELECT:2";
constexpr const char* kSizePicture = "@n-7.2";

// Builds the list window for both uses, upkeep and picking. The mailing and the badge headings
// occupy the same spot, so BrowseLabels has to hide at least one pair of icon and text.
ui::Window labelsBrowseWindow() {
  ui::Window w("BrowseLabels", "Browse Labels", ui::WindowKind::MdiChild);
  w.role(ui::WindowRole::Browse);
  w.layout(ui::Layout::Placed);
  w.icon("DAZOZ3.ICO");
  w.helpTopic("Browse labels");
  w.resizable(true);
  w.prompt("?STRING1:2", "Name Badge").at(28, 6, 120, 12);
  // The eight columns stand in the order in which browse.row adds its cells; a column moved or
  // added here needs the same change there.
  w.list("?BROWSE:1",
         "104L(2)|M~Label Type~@s60@44R(2)|M~Page Width~@n-7.2@44R(2)|M~Page Height~@n-7.2@"
         "44R(2)|M~Label Width~@n-7.2@44R(2)|M~Label Height~@n-7.2@44R(2)|M~Top Margin~@n-7.2@"
         "44R(2)|M~Left Margin~@n-7.2@30R(2)|M~Font Size~@n3@")
      .vcr(true)
      .at(4, 22, 414, 130);
  w.button(kSelect, "&Select").tip("Select the highlighted label").statusText("For Selecting the Label Type to use.")
      .at(4, 158, 50, 14);
  w.button("?CLOSE", "Cl&ose").tip("Close window").at(376, 158, 42, 14);
  ButtonRow buttons(w, 62, 158);
  buttons.add("?INSERT:3", "&Insert").tip("Add new label type");
  buttons.add("?CHANGE:3", "Ch&ange").tip("Change Selected Label");
  buttons.add("?DELETE:3", "&Delete").tip("Delete Selected Label");
  w.image("?IMAGE1", "AddLab.ico").at(4, 4, 16, 16);
  helpButton(w, 354, 158, "?HELP").tip("Call help file").statusText("Help on labels");
  w.prompt("?STRING1", "Mailing Labels").at(28, 6, 120, 12);
  w.image("?IMAGE1:2", "NamLab.ico").at(4, 4, 16, 16);
  return w;
}

// The sheet the form draws around its fields: boxes for a page and its
// labels, captions for what each size measures, and the two notes.
void drawSheet(ui::Window& w) {
  // The boxes and captions have fixed places, so the drawing explains what the sizes mean and does
  // not follow the values entered.
  w.group("?SheetPage").at(200, 4, 150, 150);
  w.group("?SheetLabel1").at(212, 30, 60, 28);
  w.group("?SheetLabel2").at(278, 30, 60, 28);
  w.group("?SheetLabel3").at(212, 62, 60, 28);
  w.prompt("?PageWidthCaption", "Page Width").at(250, 8, 60, 10);
  w.prompt("?LabelWidthCaption", "Label Width").at(216, 20, 54, 10);
  w.prompt("?AndHeightCaption", "and Height").at(216, 92, 54, 10);
  w.prompt("?LabelHeightCaption", "Label Height").at(278, 66, 60, 10);
  w.prompt("?MarginCaption", "Top/Left Margin").at(212, 120, 80, 10);
  w.prompt("?InchesNote", "Multiply inches by 2.54 to convert to centimetres").at(8, 160, 190, 10);
  w.prompt("?UnitsNote", "cm = (Centimetres)    mm = (Millimetres)").at(8, 172, 190, 10);
}

// The entries are given the fields of LAB itself, the same buffer that Update_Labels primes and
// checks, so LAB has to outlive the window.
ui::Window labelFormWindow(Labels& LAB) {
  ui::Window w("Update_Labels", "Update Labels", ui::WindowKind::MdiChild);
  w.role(ui::WindowRole::Form);
  w.layout(ui::Layout::Placed);
  w.icon("DAZOZ3.ICO");
  w.helpTopic("Add labels");
  FieldRows rows(w, {.labelX = 8, .labelWidth = 56, .fieldX = 66, .top = 8, .step = 16});
  rows.label("?LAB:LabelType:Prompt", "Label &Type:");
  // The entry runs from 66 to 190, just short of the drawn sheet, which starts at 200.
  rows.field(w.entry("?LAB:LabelType", LAB.LabelType, "@s60"), 124).tip("Label Name").statusText(
      "Label Name (identifier)");
  struct Size {
    const char *id, *prompt, *unit, *tip, *status;
    // A reference, so that the row's entry gets the record's own field and not a copy held in the
    // table.
    base::Dec<5, 2>& field;
  };
  const Size sizes[] = {
      {"?LAB:PAGEWIDTH", "Page &Width:", "cm ", "Page Width in Centimetres", "In Centimetres", LAB.PAGEWIDTH},
      {"?LAB:PAGEHEIGHT", "Page &Height:", "cm ", "Page Height in Centimetres", "In Centimetres", LAB.PAGEHEIGHT},
      {"?LAB:LABELWIDTH", "La&bel Width:", "cm ", "Left edge of 1st label to the left edge of 2nd", "In Centimeters",
       LAB.LABELWIDTH},
      {"?LAB:LABELHEIGHT", "Labe&l Height:", "cm ", "Top edge of label to the top of next down.", "In Centimetres",
       LAB.LABELHEIGHT},
      {"?LAB:TOPMARGIN", "To&p Margin:", "mm ", "Top of page to the point on label print is to start.",
       "In Millimetres", LAB.TOPMARGIN},
      {"?LAB:LEFTMARGIN", "L&eft Margin:", "mm ", "Left of page to point on label print is to start.",
       "In Millimetres", LAB.LEFTMARGIN},
  };
  for (const Size& s : sizes) {
    // The prompt and unit ids are derived from the entry's id: ?LAB:PAGEWIDTH gives
    // ?LAB:PAGEWIDTH:Prompt and ?LAB:PAGEWIDTH:Unit.
    rows.label(std::string(s.id) + ":Prompt", s.prompt);
    rows.field(w.entry(s.id, s.field, kSizePicture), 40).tip(s.tip).statusText(s.status);
    // The entry ends at 66 + 40 = 106, so the unit at 110 stands clear of it.
    rows.beside(w.prompt(std::string(s.id) + ":Unit", s.unit), 110, 16);
  }
  // Font size has its own row because it is no two-place decimal and carries no unit.
  rows.label("?LAB:FONTSIZE:Prompt", "&Font Size:");
  rows.field(w.entry("?LAB:FONTSIZE", LAB.FONTSIZE, "@n3"), 20)
      .tip("The Font Size will be limited by the Label Size.")
      .statusText("Best about size 11");
  drawSheet(w);
  ButtonRow buttons(w, 212, 164);
  buttons.add("?OK", "&OK").tip("Save").makeDefault();
  buttons.add("?Cancel", "&Cancel").tip("Abort");
  helpButton(w, 312, 164);
  return w;
}

}  // namespace

// Serves upkeep and, when a label run calls it to select a record, picking. The run then reads the
// chosen layout from this thread's Labels buffer, so the buffer is the result as much as the
// response is.
void BrowseLabels(fiber::Thread& t) {
  // A label run asking while a layout browse runs elsewhere is cancelled.
  SingleInstance single(GLO.BrowseLabelsThread, t);
  if (!single.first()) return;
  auto& LAB = use<Labels>(t);
  FileUses uses(LAB);
  ui::Window w = labelsBrowseWindow();
  Browse<Labels> browse(t, w, "?BROWSE:1", LAB);
  const bool picking = browse.selectMode();
  browse.formProcedure = "Update_Labels";
  browse.insertButton = "?INSERT:3";
  browse.changeButton = "?CHANGE:3";
  browse.deleteButton = "?DELETE:3";
  browse.selectButton = kSelect;
  browse.closeButton = "?CLOSE";
  browse.fileLabel = "Labels";
  browse.popupItems.push_back({"-", BrowseAction::Select});
  browse.popupItems.push_back({"&Select", BrowseAction::Select});
  // Only a pick with a label type already in the buffer starts the list at that layout; upkeep, or
  // a blank type, does not.
  browse.startAtBuffer = picking && !LAB.LabelType.empty();
  browse.row = [&](ui::Row& r) {
    r.cell(LAB.LabelType).cell(LAB.PAGEWIDTH).cell(LAB.PAGEHEIGHT).cell(LAB.LABELWIDTH).cell(LAB.LABELHEIGHT);
    r.cell(LAB.TOPMARGIN).cell(LAB.LEFTMARGIN).cell(std::to_string(LAB.FONTSIZE));
  };
  // Selecting needs no maintenance right, and MayMaintain is not even asked for it; every other
  // action depends on its answer.
  browse.allowed = [&](BrowseAction a) { return a == BrowseAction::Select || MayMaintain(); };
  browse.setOrder({.key = &Labels::Type, .thumb = ThumbStops::Keys});
  if (!w.open()) return;
  browse.start();
  // Both flags are false outside picking, which hides both headings. While picking, the run kind
  // can match one of them at most, so the overlapping headings never show together.
  const bool mailing = picking && GLO.SelectRunKind == SelectRun::Labels;
  const bool badges = picking && GLO.SelectRunKind == SelectRun::NameBadges;
  w["?IMAGE1"].hide(!mailing);
  w["?STRING1"].hide(!mailing);
  w["?IMAGE1:2"].hide(!badges);
  w["?STRING1:2"].hide(!badges);
  w.select("?BROWSE:1");
  while (auto e = w.accept()) {
    // The Select & Sort a label run shows next hides its page range.
    if (e.control == kSelect) GLO.AllowRangeOptions = 0;
    // The select button's event goes on to the browse as well, after the range option has been
    // cleared: the loop only adds that step and leaves the handling to the browse.
    browse.take(e);
  }
}

// The form that BrowseLabels names as its formProcedure. Window, prime and beforeSave all work on
// the one LAB buffer, so the check sees what the entries have put there.
void Update_Labels(fiber::Thread& t) {
  auto& LAB = use<Labels>(t);
  FileUses uses(LAB);
  RecordForm<Labels> form(t);
  ui::Window w = labelFormWindow(LAB);
  form.insertCaption = "Add Label Type";
  form.changeCaption = "Change Label Type";
  // Has to match the id given to the label type entry in labelFormWindow.
  form.firstField = "?LAB:LabelType";
  form.addAnother = true;
  // Ditto and help on the bar; a layout form asks its browse for no other
  // record (its "add another" runs inside the form).
  form.toolbar = true;
  form.dittoBoundFields();
  form.prime = [&] { primeLabelDefaults(LAB); };
  // The argument is ignored: whichever key is reported, the name given back is the same.
  form.duplicateKey = [](std::string_view) { return std::string("LAB:Type"); };
  // A layout no run can print on (a size not above 0 once in inches) is
  // refused here rather than at the run.
  form.beforeSave = [&] {
    // The check works on the converted sizes, not the typed ones. A width of 0.01 cm is above 0
    // but rounds to 0 and is refused, while 0.02 cm becomes 10 and passes. A run puts the picked
    // layout through the same two functions again.
    std::string fault = labelLayoutFault(labelGeometry(LAB));
    if (fault.empty()) return true;
    ui::message(fault, "Label sizes...", ui::Icon::Exclamation);
    return false;
  };
  // Comes last because the settings and callbacks above must be in place before the form runs; the
  // callbacks hold LAB by reference, and it is still in scope here.
  form.run(w);
}

}  // namespace qv
