// The member categories: the list BrowseCategories and the form
// Update_Categories. At most twelve categories, numbered 1 to 12; category N
// names member flag N.
#include <string>

#include "common/authorised.h"
#include "common/browse.h"
#include "common/entrychecks.h"
#include "common/fileuses.h"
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

ui::Window categoriesBrowseWindow() {
  ui::Window w("BrowseCategories", std::string(kBrowseTitle), ui::WindowKind::MdiChild);
  w.role(ui::WindowRole::Browse);
  w.list("?Browse:1", "28L(2)|M~No.~@s3@120L(2)|M~Category description~@s25@").vcr(true);
  w.button("?Insert", "&Insert").tip("Add a Catergory").statusText("Add a Catergory");
  w.button("?Change", "Ch&ange").tip("Change Selected Catergory").statusText("Change Selected Catergory");
  w.button("?Delete", "&Delete").tip("Delete Selected Catergory").statusText("Delete Selected Catergory");
  w.button("?Close", "Cl&ose");
  w.button("?Help", "").icon("help.ico").tip("Help");
  w.helpTopic("Browse Categories");
  w.resizable(true);
  // The list over a row of commands, Close at the right.
  w["?Browse:1"].at(4, 4, 222, 140);
  w["?Insert"].at(4, 148, 42, 14);
  w["?Change"].at(50, 148, 42, 14);
  w["?Delete"].at(96, 148, 42, 14);
  w["?Help"].at(162, 148, 16, 14);
  w["?Close"].at(184, 148, 42, 14);
  return w;
}

ui::Window categoryFormWindow(Cats& CAT) {
  ui::Window w("Update_Categories", "Update Category", ui::WindowKind::MdiChild);
  w.role(ui::WindowRole::Form);
  w.prompt("?CAT:CatID:Prompt", "C&ategory No.");
  w.entry("?CAT:CatID", CAT.CatID, "@n3b")
      .tip("Category number. (range 1 to 12)")
      .statusText("Category number. (range 1 to 12)");
  w.prompt("?Range1to12", "(Range 1 to 12)");
  w.prompt("?CAT:CATEGORY:Prompt", "&Description");
  w.entry("?CAT:CATEGORY", CAT.CATEGORY, "@s25").tip("Name of the Category").statusText("Name of the Category");
  w.button("?OK", "&OK").tip("Save").statusText("Save").makeDefault();
  w.button("?Cancel", "&Cancel").tip("Abort").statusText("Abort");
  w.button("?Help", "").icon("help.ico").tip("Help");
  w.helpTopic("Update Categories");
  w.resizable(true);
  w["?CAT:CatID:Prompt"].at(8, 9, 50, 10);
  w["?CAT:CatID"].at(60, 8, 24, 11);
  w["?Range1to12"].at(90, 9, 60, 10);
  w["?CAT:CATEGORY:Prompt"].at(8, 24, 50, 10);
  w["?CAT:CATEGORY"].at(60, 23, 110, 11);
  w["?OK"].at(60, 42, 42, 14);
  w["?Cancel"].at(106, 42, 42, 14);
  w["?Help"].at(154, 42, 16, 14);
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
    r.cells = {{ui::Value(std::to_string(CAT.CatID)), {}}, {ui::Value(CAT.CATEGORY.str()), {}}};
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
    if (e.kind == ui::EventKind::GainFocus) {
      viewOnly = GLO.CategoriesViewOnly == 1;
      browse.refresh();
    }
    if (browse.take(e)) continue;
    if (e.accepted("?Close")) w.close();
    if (e.accepted("?Help")) ui::help("Browse Categories");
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
  form.askBeforeCancel = false;
  form.dittoKey = ui::Key::CtrlGrave;
  form.ditto("?CAT:CatID", &Cats::CatID);
  form.ditto("?CAT:CATEGORY", &Cats::CATEGORY);
  form.duplicateKey = [](std::string_view) { return std::string("Categories"); };
  // The new category is added at once with the number after the highest,
  // so two stations adding at the same time get different numbers.
  form.number = [&] {
    std::int32_t next = 0;
    if (nextNumber(CAT, Cats::CATIDKEY, &Cats::CatID, next) != db::NoError) {
      ShowFileWarning(35, "Cats");
      return false;
    }
    form.primeDefaults();
    CAT.CatID = next;
    return true;
  };
  // A number past 12 (the file is full up to 12, or an unfinished insert
  // left one) shows blank: the user must type a free number.
  form.opened = [&] {
    if (CAT.CatID > kMaxCategories) {
      CAT.CatID = 0;
      w.display("?CAT:CatID");
    }
  };
  form.event = [&](const ui::Event& e) {
    if (e.accepted("?Help")) {
      ui::help("Update Categories");
      return true;
    }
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
