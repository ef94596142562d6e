// The sundry revenue items: the list BrowseRevenueTypes, for maintenance and
// for picking an item for a sundry receipt, and the form Update_RevenueTypes.
// Items are listed in the order they were added; a saved item keeps its
// description.
#include <string>

#include "common/authorised.h"
#include "common/browse.h"
#include "common/entrychecks.h"
#include "common/codes.h"
#include "common/fileuses.h"
#include "common/globals.h"
#include "common/recordform.h"
#include "data/reference.h"
#include "data/use.h"
#include "members/reftables.h"
#include "runtime/fiber/thread.h"
#include "runtime/ui/dialogs.h"
#include "runtime/ui/window.h"

namespace qv {

namespace {

constexpr int kRed = 255;

ui::Window revenueBrowseWindow(std::int64_t& count) {
  ui::Window w("BrowseRevenueTypes", "Browse Sundry Revenue items.", ui::WindowKind::MdiChild);
  w.role(ui::WindowRole::Browse);
  w.prompt("?Items", "Items");
  w.string("?Count", count, "@n3");
  w.list("?Browse:1", "100L(2)|M~Description~@s20@56D(12)|M*~Price~@n12.2-@")
      .vcr(true)
      .statusText("Browsing Records")
      .tip("To select double click on the item or|highlight then use the 'Select' button.");
  w.button("?Selectitem", "  &Select item").tip("Select the highlighted item.");
  w.button("?Close", "Cl&ose");
  w.button("?Insert", "&Insert").tip("Add New Item");
  w.button("?Change", "Ch&ange").tip("Change Selected Item");
  w.button("?Delete", "&Delete").tip("Delete Selected Item");
  w.button("?Help", "").icon("help.ico").tip("Help");
  w.resizable(true);
  // The list over a row of commands; the count and Help under them.
  w["?Browse:1"].at(4, 4, 232, 140);
  w["?Insert"].at(4, 148, 42, 14);
  w["?Change"].at(50, 148, 42, 14);
  w["?Delete"].at(96, 148, 42, 14);
  w["?Selectitem"].at(142, 148, 50, 14);
  w["?Close"].at(196, 148, 40, 14);
  w["?Items"].at(4, 169, 22, 10);
  w["?Count"].at(28, 169, 20, 10);
  w["?Help"].at(220, 166, 16, 14);
  return w;
}

ui::Window revenueFormWindow(PTypes& PTYP) {
  ui::Window w("Update_RevenueTypes", "Update Revenue Item", ui::WindowKind::MdiChild);
  w.role(ui::WindowRole::Form);
  w.sheet("?CurrentTab");
  w.tab("?CurrentTab", "?General", "General");
  const char* tab = "?General";
  w.option("?PTYP:SPAREBYTE1", PTYP.SPAREBYTE1, "GST").parent(tab);
  w.radio("?PTYP:SPAREBYTE1", "?GSTInclusive", "GST Inclusive", "1");
  w.radio("?PTYP:SPAREBYTE1", "?GSTExclusive", "GST Exclusive", "2");
  w.radio("?PTYP:SPAREBYTE1", "?GSTExempt(nogst)", "GST Exempt (no gst)", "3");
  w.prompt("?PTYP:DESCRIPTION:Prompt", "&Description:").parent(tab);
  w.entry("?PTYP:DESCRIPTION", PTYP.DESCRIPTION, "@s20")
      .parent(tab)
      .statusText("Payment Description for sundry receipts.")
      .tip("What is the payment for ?");
  w.prompt("?PTYP:ITEMAMOUNT:Prompt", "Default &amount: ").parent(tab);
  w.entry("?PTYP:ITEMAMOUNT", PTYP.ITEMAMOUNT, "@n9.2b")
      .parent(tab)
      .statusText("Default $ amount")
      .tip("$ default value.");
  w.prompt("?(Price)", "(Price)").parent(tab);
  w.button("?OK", "&OK").tip("Save").makeDefault();
  w.button("?Cancel", "&Cancel").tip("Abort");
  w.button("?Help", "").icon("help.ico").tip("Help");
  w.resizable(true);
  // One tab: the description and amount over the GST choice; the buttons
  // under the sheet.
  w["?CurrentTab"].at(4, 4, 192, 112);
  w["?PTYP:DESCRIPTION:Prompt"].at(12, 25, 58, 10);
  w["?PTYP:DESCRIPTION"].at(72, 24, 90, 11);
  w["?PTYP:ITEMAMOUNT:Prompt"].at(12, 40, 58, 10);
  w["?PTYP:ITEMAMOUNT"].at(72, 39, 44, 11);
  w["?(Price)"].at(120, 40, 30, 10);
  w["?PTYP:SPAREBYTE1"].at(12, 56, 150, 52);
  w["?GSTInclusive"].at(20, 67, 120, 10);
  w["?GSTExclusive"].at(20, 80, 120, 10);
  w["?GSTExempt(nogst)"].at(20, 93, 120, 10);
  w["?OK"].at(62, 120, 42, 14);
  w["?Cancel"].at(108, 120, 42, 14);
  w["?Help"].at(180, 120, 16, 14);
  return w;
}

}  // namespace

void BrowseRevenueTypes(fiber::Thread& t) {
  SingleInstance single(GLO.BrowseRevenueTypesThread, t);
  if (!single.first()) {
    // The running window came forward; a caller picking an item gets none.
    TakeRequest(t);
    t.CallResponse = RequestCancelled;
    return;
  }
  auto& PTYP = use<PTypes>(t);
  FileUses uses(PTYP);
  std::int64_t count = db::records(PTYP);
  ui::Window w = revenueBrowseWindow(count);
  Browse<PTypes> browse(t, w, "?Browse:1", PTYP);
  browse.formProcedure = "Update_RevenueTypes";
  browse.selectButton = "?Selectitem";
  browse.fileLabel = "PTypes";
  browse.popupItems.push_back({"-", BrowseAction::Select});
  browse.popupItems.push_back({"  &Select item", BrowseAction::Select});
  browse.row = [&](ui::Row& r) {
    ui::Cell price{ui::Value(static_cast<const base::Decimal&>(PTYP.ITEMAMOUNT)), {}};
    if (PTYP.ITEMAMOUNT.value().isZero()) price.colours.text = price.colours.selectedText = kRed;
    r.cells = {{ui::Value(PTYP.DESCRIPTION.str()), {}}, price};
  };
  browse.allowed = [&](BrowseAction a) {
    if (a == BrowseAction::Select) {
      // Nothing to pick: the caller gets "nothing chosen", not a blank item.
      if (browse.empty()) w.close();
      return !browse.empty();
    }
    return MayMaintain();
  };
  browse.beforeForm = [&](BrowseAction a) {
    if (a == BrowseAction::Delete)
      ui::message(
          "Items for which receipts have been processed should not be deleted, such items should only be "
          "deleted after a financial period rollover.|ie. after the Sundry Receipts have been purged.| |To "
          "Abort select Cancel from the next window.",
          "IMPORTANT...", ui::Icon::Question);
  };
  browse.afterForm = [&](BrowseAction, int) {
    count = db::records(PTYP);
    w.display("?Count");
  };
  browse.setOrder({});
  if (!w.open()) return;
  browse.start();
  while (auto e = w.accept()) {
    if (e.kind == ui::EventKind::GainFocus) browse.refresh();
    if (browse.take(e)) continue;
    if (e.accepted("?Close")) w.close();
    if (e.accepted("?Help")) ui::help("Browse Sundry Revenue Items");
  }
}

void Update_RevenueTypes(fiber::Thread& t) {
  auto& PTYP = use<PTypes>(t);
  FileUses uses(PTYP);
  RecordForm<PTypes> form(t);
  const bool described = !PTYP.DESCRIPTION.empty();  // as the item came from the browse
  ui::Window w = revenueFormWindow(PTYP);
  form.insertCaption = "Add Revenue Item";
  form.changeCaption = "Change the Default Amount";
  form.askBeforeCancel = false;
  form.ditto("?PTYP:SPAREBYTE1", &PTypes::SPAREBYTE1);
  form.ditto("?PTYP:DESCRIPTION", &PTypes::DESCRIPTION);
  form.ditto("?PTYP:ITEMAMOUNT", &PTypes::ITEMAMOUNT);
  form.prime = [&] { PTYP.SPAREBYTE1 = 1; };
  form.opened = [&] {
    w["?PTYP:DESCRIPTION"].enable(!described);
    w["?PTYP:DESCRIPTION:Prompt"].enable(!described);
  };
  form.event = [&](const ui::Event& e) {
    if (!e.accepted("?Help")) return false;
    ui::help("Update sundry revenue items");
    return true;
  };
  form.okSelected = [&] {
    if (!RefusedApostrophe(Padded(PTYP.DESCRIPTION, 20), "Item")) return;
    PTYP.DESCRIPTION.clear();
    w.display("?PTYP:DESCRIPTION");
    w.select("?PTYP:DESCRIPTION");
  };
  form.run(w);
}

}  // namespace qv
