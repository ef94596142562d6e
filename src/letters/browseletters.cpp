// The letter and invoice templates: the list BrowseLetters, kept up in
// maintenance and used to pick the template a letter or invoice run prints,
// and the form Update_Letters with its rich-text body.
#include <algorithm>
#include <string>
#include <vector>

#include "common/authorised.h"
#include "common/browse.h"
#include "common/fileuses.h"
#include "common/formrows.h"
#include "common/globals.h"
#include "common/recordform.h"
#include "data/letters.h"
#include "data/use.h"
#include "letters/templates.h"
#include "runtime/base/text.h"
#include "runtime/db/file.h"
#include "runtime/fiber/thread.h"
#include "runtime/ui/dialogs.h"
#include "runtime/ui/event.h"
#include "runtime/picture/richimages.h"
#include "runtime/ui/window.h"

namespace qv {

namespace {

// Characters a user may type into a template's body; the formatting
// around them does not count.
constexpr int kTypedBodyLimit = 3600;
constexpr const char* kPrint = "?PRTLETTERBUT";
constexpr const char* kDescription = "?LTR:LetterType";

ui::Window lettersBrowseWindow() {
  ui::Window w("BrowseLetters", "Browse Letters/Invoice details", ui::WindowKind::MdiChild);
  w.role(ui::WindowRole::Browse);
  w.layout(ui::Layout::Placed);
  w.icon("DAZOZ3.ICO");
  w.helpTopic("Browse letters/invoice text");
  w.resizable(true);
  w.list("?BROWSE:1", "160L(2)|M~Letter/Invoice templates...~@s30@").vcr(true).at(4, 4, 220, 130);
  w.button(kPrint, "&Print your selection").at(4, 166, 84, 14);
  ButtonRow buttons(w, 4, 166);
  buttons.add("?INSERT:2", "&Insert").tip("Add New Letter");
  buttons.add("?CHANGE:2", "Ch&ange").tip("Change Selected Letter");
  buttons.add("?DELETE:2", "&Delete").tip("Delete Selected Letter");
  w.button("?CLOSE", "Cl&ose").at(182, 166, 42, 14);
  helpButton(w, 160, 166, "?HELP");
  w.check("?GLO:PRINTDEVICEYN", " Select Device to Print to", GLO.PRINTDEVICEYN)
      .tip("Tick only to select another Printer.|  Un-Tick to use default printer.")
      .at(4, 138, 150, 10);
  w.check("?GLO:CUSTOMFONT", " Select &Font", GLO.CUSTOMFONT)
      .tip("Overrides letter font with your selected font.")
      .at(4, 150, 150, 10);
  return w;
}

// The form is 426 units wide and 250 to 400 high; the editor takes what
// the height gives beyond the description and the button row.
constexpr int kFormWidth = 426, kFormMinHeight = 250, kFormMaxHeight = 400;
constexpr int kEditorTop = 34, kButtonsBelow = 20, kEditorGap = 6;

void layOutLetterForm(ui::Window& w, int height) {
  height = std::clamp(height > 0 ? height : kFormMinHeight, kFormMinHeight, kFormMaxHeight) - ui::kToolbarHeight;
  const int buttonsY = height - kButtonsBelow;
  w["?LTR:LetterBody"].at(4, kEditorTop, 418, buttonsY - kEditorGap - kEditorTop);
  for (const char* id : {"?OK", "?Cancel", "?Help"}) {
    const ui::Rect at = w[id].at();
    w[id].at(at.x, buttonsY, at.width, at.height);
  }
}

ui::Window letterFormWindow(Letters& LTR) {
  ui::Window w("Update_Letters", "Update Letters", ui::WindowKind::MdiChild);
  w.role(ui::WindowRole::Form);
  w.layout(ui::Layout::Placed);
  w.icon("DAZOZ3.ICO");
  w.helpTopic("Update letters/invoices");
  w.resizable(true);
  w.minSize(kFormWidth, kFormMinHeight);
  w.maxSize(kFormWidth, kFormMaxHeight);
  FieldRows rows(w, {.labelX = 4, .labelWidth = 70, .fieldX = 76, .top = 6});
  rows.label("?LTR:LetterType:Prompt", " &Description (ID):");
  rows.field(w.entry(kDescription, LTR.LetterType, "@s30"), 130)
      .tip("Letter lD to enable selection later.")
      .statusText("Enter a ID name for the letter.");
  w.prompt("?LetterBody:Prompt", "Letter/Invoice Body (template):").at(4, 22, 140, 10);
  w.richText("?LTR:LetterBody", ui::Binding([&LTR] { return ui::Value(LTR.LetterBody.str()); },
                                            [&LTR](const ui::Value& v) { LTR.LetterBody = ui::toText(v); }))
      .typedLimit(kTypedBodyLimit)
      .tip("Body of Letter");
  w["?LTR:LetterBody"].at(4, kEditorTop, 418, 0);
  ButtonRow buttons(w, 290, 0);
  buttons.add("?OK", "&OK").tip("Save").makeDefault();
  buttons.add("?Cancel", "&Cancel").tip("Abort");
  helpButton(w, 384, 0);
  layOutLetterForm(w, kFormMinHeight);
  return w;
}

// A picture the body names that is no plain file, or too large, is left out
// of the editor (reading it could hold up or fill the program); the user is
// told which.
void tellPicturesLeftOut(const Letters& LTR) {
  const std::vector<std::string> out = pictures::richImagesLeftOut(LTR.LetterBody.str());
  if (out.empty()) return;
  std::string text = "The letter opens without these pictures:|";
  for (const std::string& name : out) text += "|" + name;
  ui::message(text, "Pictures Left Out", ui::Icon::Exclamation);
}

// Whether another template has the description (the key ignores letter
// case): on a change, one other than the record in the buffer.
bool descriptionTaken(const db::File<Letters>& LTR, bool inserting) {
  if (base::clip(LTR.LetterType.str()).empty()) return false;
  db::File<Letters> probe;
  if (db::open(probe) != db::NoError) return false;
  probe.LetterType = LTR.LetterType;
  bool taken = db::get(probe, Letters::LETTERTYPEKEY) == db::NoError &&
               (inserting || db::position(probe).pos != db::position(LTR).pos);
  db::close(probe);
  return taken;
}

}  // namespace

void BrowseLetters(fiber::Thread& t) {
  // A second template browse brings the running one forward and tells its
  // caller so: the letter and invoice runs then say the file is in use.
  SingleInstance single(GLO.BrowseLettersThread, t, RequestInUse);
  if (!single.first()) {
    GLO.RunFlag = 0;
    return;
  }
  const bool picking = GLO.RunFlag == 1;
  auto& LTR = use<Letters>(t);
  FileUses uses(LTR);
  GLO.CUSTOMFONT = 0;
  ui::Window w = lettersBrowseWindow();
  Browse<Letters> browse(t, w, "?BROWSE:1", LTR);
  browse.formProcedure = "Update_Letters";
  browse.insertButton = "?INSERT:2";
  browse.changeButton = "?CHANGE:2";
  browse.deleteButton = "?DELETE:2";
  browse.selectButton = kPrint;
  browse.closeButton = "?CLOSE";
  browse.fileLabel = "Letters";
  browse.popupItems.push_back({"-", BrowseAction::Select});
  browse.popupItems.push_back({"&Print your selection", BrowseAction::Select});
  browse.startAtBuffer = picking && !LTR.LetterType.empty();
  browse.row = [&](ui::Row& r) { r.cell(LTR.LetterType); };
  browse.allowed = [&](BrowseAction a) { return a == BrowseAction::Select ? !browse.empty() : MayMaintain(); };
  browse.selected = [&] { w[kPrint].enable(!browse.empty()); };
  browse.setOrder({.key = &Letters::LETTERTYPEKEY, .thumb = ThumbStops::Keys});
  if (!w.open()) return;
  browse.start();
  for (const char* id : {"?INSERT:2", "?CHANGE:2", "?DELETE:2"}) w[id].hide(picking);
  for (const char* id : {kPrint, "?GLO:PRINTDEVICEYN", "?GLO:CUSTOMFONT"}) w[id].hide(!picking);
  if (GLO.SelectRunKind == SelectRun::Invoices) w["?GLO:CUSTOMFONT"].hide();
  w[kPrint].enable(!browse.empty());
  w.select(picking ? kPrint : "?INSERT:2");
  while (auto e = w.accept()) browse.take(e);
  if (browse.response() == RequestCompleted) {
    GLO.PrintRunAborted = 0;
  } else {
    GLO.PRINTDEVICEYN = 0;
    GLO.PrintRunAborted = 1;
  }
  GLO.RunFlag = 0;
}

void Update_Letters(fiber::Thread& t) {
  auto& LTR = use<Letters>(t);
  FileUses uses(LTR);
  RecordForm<Letters> form(t);
  ui::Window w = letterFormWindow(LTR);
  form.insertCaption = "Add Letter\\Invoice details";
  form.changeCaption = "Change Letter\\Invoice details";
  form.viewCaption = "View Record";
  form.firstField = kDescription;
  form.toolbar = true;
  form.navigation = true;
  form.ditto(kDescription, &Letters::LetterType);
  form.duplicateKey = [](std::string_view) { return std::string("Letter Type"); };
  // The duplicate test runs on every change of the description and when
  // the focus comes to it from elsewhere; the focus it puts back itself
  // does not test again, so the message never repeats on its own.
  bool returning = false;
  auto refuseDuplicate = [&] {
    if (!descriptionTaken(LTR, form.request() == InsertRecord)) return;
    ui::message("Please rename the letter description.||Duplicates are disallowed.", "Duplicate ID error...",
                ui::Icon::Exclamation);
    returning = true;
    w.select(kDescription);
  };
  form.event = [&](const ui::Event& e) {
    if (e.kind == ui::EventKind::Sized || e.kind == ui::EventKind::OpenedWindow) {
      layOutLetterForm(w, w.placement().height);
      return false;
    }
    if (e.control != kDescription || form.request() == ViewRecord) return false;
    if (e.kind == ui::EventKind::Selected) {
      if (returning)
        returning = false;
      else
        refuseDuplicate();
    } else if (e.kind == ui::EventKind::Accepted) {
      refuseDuplicate();
    }
    return false;
  };
  // Checked when OK gets the focus, and again before a save the toolbar
  // asked for (its buttons never take the focus from the field).
  auto describedOrRefused = [&] {
    if (!base::clip(LTR.LetterType.str()).empty()) return true;
    ui::message("The letter must have a description.||This is the letters identifier.", "Can not save...",
                ui::Icon::Exclamation);
    returning = w.focus() != kDescription;  // the focus coming back is not checked
    w.select(kDescription);
    return false;
  };
  form.opened = [&] { tellPicturesLeftOut(LTR); };
  form.okSelected = [&] { describedOrRefused(); };
  form.beforeSave = describedOrRefused;
  form.run(w);
}

}  // namespace qv
