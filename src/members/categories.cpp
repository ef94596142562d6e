// The member categories: the list BrowseCategories and the form
// Update_Categories. At most twelve categories, numbered 1 to 12; category N
// names member flag N.
#include <string>

#include "common/authorised.h"
#include "common/browse.h"
#include "common/entrychecks.h"
#include "common/fileuses.h"
#include "common/formrows.h"
#include "common/globals.h"
#include "common/numbering.h"
#include "common/recordform.h"
#include "common/warnings.h"
#include "data/reference.h"
#include "data/use.h"
#include "members/reftables.h"
#include "runtime/db/errors.h"
#include "runtime/fiber/thread.h"
#include "runtime/ui/dialogs.h"
#include "runtime/ui/window.h"

namespace qv {

namespace {

constexpr int kMaxCategories = 12;
constexpr std::string_view kViewOnlyTitle = "Categories (View Only)";
constexpr std::string_view kBrowseTitle = "Browse Categories";
constexpr std::string_view kNumberHint = "Category number. (range 1 to 12)";
constexpr std::string_view kNameHint = "Name of the Category";

ui::Window categoriesBrowseWindow() {
  ui::Window w("BrowseCategories", std::string(kBrowseTitle), ui::WindowKind::MdiChild);
  w.role(ui::WindowRole::Browse);
  w.layout(ui::Layout::Placed);
  w.helpTopic("Browse Categories");
  w.resizable(true);
  // The list over a row of commands, Close at the right.
  w.list("?Browse:1", "28L(2)|M~No.~@s3@120L(2)|M~Category description~@s25@").vcr(true).at(4, 4, 222, 140);
  ButtonRow buttons(w, 4, 148);
  buttons.add("?Insert", "&Insert").tip("Add a Catergory").statusText("Add a Catergory");
  buttons.add("?Change", "Ch&ange").tip("Change Selected Catergory").statusText("Change Selected Catergory");
  buttons.add("?Delete", "&Delete").tip("Delete Selected Catergory").statusText("Delete Selected Catergory");
  w.button("?Close", "Cl&ose").at(184, 148, 42, 14);
  helpButton(w, 162, 148);
  return w;
}

ui::Window categoryFormWindow(Cats& CAT) {
  ui::Window w("Update_Categories", "Update Category", ui::WindowKind::MdiChild);
  w.role(ui::WindowRole::Form);
  w.layout(ui::Layout::Placed);
  w.helpTopic("Update Categories");
  w.resizable(true);
  FieldRows rows(w, {.labelWidth = 50, .fieldX = 60});
  rows.label("?CAT:CatID:Prompt", "C&ategory No.");
  rows.field(w.entry("?CAT:CatID", CAT.CatID, "@n3b"), 24).tip(kNumberHint).statusText(kNumberHint);
  rows.beside(w.prompt("?Range1to12", "(Range 1 to 12)"), 90, 60);
  rows.label("?CAT:CATEGORY:Prompt", "&Description");
  rows.field(w.entry("?CAT:CATEGORY", CAT.CATEGORY, "@s25"), 110).tip(kNameHint).statusText(kNameHint);
  ButtonRow buttons(w, 60, 42);
  buttons.add("?OK", "&OK").tip("Save").statusText("Save").makeDefault();
  buttons.add("?Cancel", "&Cancel").tip("Abort").statusText("Abort");
  helpButton(w, 154, 42);
  return w;
}

// Whether another category than the one in the buffer has `id`.
bool numberTaken(const db::File<Cats>& CAT, std::int32_t id) {
  db::File<Cats> probe;
  if (db::open(probe) != db::NoError) return false;
  probe.CatID = id;
  bool taken = db::get(probe, Cats::CATIDKEY) == db::NoError && db::position(probe).pos != db::position(CAT).pos;
  db::close(probe);
  return taken;
}

}  // namespace

void BrowseCategories(fiber::Thread& t) {
  // A second start hands its view-only choice (GLO:CategoriesViewOnly, set by
  // whoever started it) to the running browse, which reads it when it comes
  // forward.
  SingleInstance single(GLO.BrowseCategoriesThread, t);
  if (!single.first()) return;
  auto& CAT = use<Cats>(t);
  FileUses uses(CAT);
  ui::Window w = categoriesBrowseWindow();
  Browse<Cats> browse(t, w, "?Browse:1", CAT);
  browse.formProcedure = "Update_Categories";
  browse.fileLabel = "Cats";
  bool viewOnly = GLO.CategoriesViewOnly == 1;
  browse.row = [&](ui::Row& r) {
    // The number stands at the left of its column, as the description does.
    r.cell(std::to_string(CAT.CatID)).cell(CAT.CATEGORY);
  };
  // View-only offers no command, whether or not the list has rows.
  browse.offered = [&](BrowseAction) { return !viewOnly; };
  browse.allowed = [&](BrowseAction a) {
    if (a == BrowseAction::Insert && db::records(CAT) >= kMaxCategories) {
      ui::message("12 Categories maximum.", "Reached maximum...", ui::Icon::Information);
      return false;
    }
    return MayMaintain();
  };
  browse.beforeForm = [&](BrowseAction a) {
    if (a == BrowseAction::Change)
      ui::message(
          "If changed any members previously assigned to this category may need to be revised. ||A report "
          "listing only members assigned to this category should be printed PRIOR. |If you wish to abort "
          "select 'Cancel' from the next window.",
          "VERY IMPORTANT...", ui::Icon::Exclamation);
    if (a == BrowseAction::Delete)
      ui::message(
          "Any members assigned to this category may need to be revised after deletion.|| A report listing "
          "only members assigned to this category should be printed PRIOR.| If you wish to Abort select "
          "'Cancel' from the next window.",
          "VERY IMPORTANT...", ui::Icon::Exclamation);
  };
  browse.selected = [&] { w.title(viewOnly ? kViewOnlyTitle : kBrowseTitle); };
  browse.setOrder({.key = &Cats::CATIDKEY});
  if (!w.open()) return;
  browse.start();
  while (auto e = w.accept()) {
    // The view-only choice of a second start, before the page is read again.
    if (e.kind == ui::EventKind::GainFocus) viewOnly = GLO.CategoriesViewOnly == 1;
    browse.take(e);
  }
}

void Update_Categories(fiber::Thread& t) {
  auto& CAT = use<Cats>(t);
  FileUses uses(CAT);
  RecordForm<Cats> form(t);
  ui::Window w = categoryFormWindow(CAT);
  form.insertCaption = "Add Category";
  form.changeCaption = "Change Category";
  form.firstField = "?CAT:CatID";
  form.dittoKey = ui::Key::CtrlGrave;
  form.dittoBoundFields();
  form.duplicateKey = [](std::string_view) { return std::string("Categories"); };
  // The new category is added at once with the number after the highest,
  // so two stations adding at the same time get different numbers.
  form.numberAfterHighest(Cats::CATIDKEY, &Cats::CatID, "Cats");
  // A number past 12 (the file is full up to 12, or an unfinished insert
  // left one) shows blank: the user must type a free number.
  form.opened = [&] {
    if (CAT.CatID > kMaxCategories) {
      CAT.CatID = 0;
      w.display("?CAT:CatID");
    }
  };
  form.event = [&](const ui::Event& e) {
    if (e.accepted("?CAT:CatID") && (CAT.CatID < 1 || CAT.CatID > kMaxCategories)) {
      ShowFileWarning(10, "CATEGORY No.", "1 and 12");
      w.select("?CAT:CatID");
    }
    return false;
  };
  form.okSelected = [&] {
    if (CAT.CATEGORY.empty()) {
      ui::message(" Please either key a description or select Cancel to  abort.", "Description required!",
                  ui::Icon::Exclamation);
      w.select("?CAT:CATEGORY");
      return;
    }
    if (RefusedApostrophe(Padded(CAT.CATEGORY, 25), "Category")) {
      CAT.CATEGORY.clear();
      w.display("?CAT:CATEGORY");
      w.select("?CAT:CATEGORY");
      return;
    }
    CAT.CATEGORY = base::leftTrim(CAT.CATEGORY);
    w.display("?CAT:CATEGORY");
  };
  form.beforeSave = [&] {
    if (!numberTaken(CAT, CAT.CatID)) return true;
    ui::message(
        "Category number entered is already in use.||Please select another number or Cancel |to view the "
        "numbers in use.",
        "Duplicate...", ui::Icon::Exclamation);
    w.select("?CAT:CatID");
    return false;
  };
  form.run(w);
}

}  // namespace qv
