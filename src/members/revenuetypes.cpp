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
#include "common/formrows.h"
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
  w.layout(ui::Layout::Placed);
  w.resizable(true);
  // The list over a row of commands; the count and Help under them.
  w.prompt("?Items", "Items").at(4, 169, 22, 10);
  w.string("?Count", count, "@n3").at(28, 169, 20, 10);
  w.list("?Browse:1", "100L(2)|M~Description~@s20@56D(12)|M*~Price~@n12.2-@")
      .vcr(true)
      .statusText("Browsing Records")
      .tip("To select double click on the item or|highlight then use the 'Select' button.")
      .at(4, 4, 232, 140);
  w.button("?Selectitem", "  &Select item").tip("Select the highlighted item.").at(142, 148, 50, 14);
  w.button("?Close", "Cl&ose").at(196, 148, 40, 14);
  ButtonRow buttons(w, 4, 148);
  buttons.add("?Insert", "&Insert").tip("Add New Item");
  buttons.add("?Change", "Ch&ange").tip("Change Selected Item");
  buttons.add("?Delete", "&Delete").tip("Delete Selected Item");
  helpButton(w, 220, 166).helpTopic("Browse Sundry Revenue Items");
  return w;
}

ui::Window revenueFormWindow(PTypes& PTYP) {
  ui::Window w("Update_RevenueTypes", "Update Revenue Item", ui::WindowKind::MdiChild);
  w.role(ui::WindowRole::Form);
  w.layout(ui::Layout::Placed);
  w.resizable(true);
  // One tab: the description and amount over the GST choice; the buttons
  // under the sheet.
  w.sheet("?CurrentTab").at(4, 4, 192, 112);
  w.tab("?CurrentTab", "?General", "General");
  auto general = w.in("?General");
  FieldRows rows(general, {.labelX = 12, .labelWidth = 58, .fieldX = 72, .top = 24});
  rows.label("?PTYP:DESCRIPTION:Prompt", "&Description:");
  rows.field(general.entry("?PTYP:DESCRIPTION", PTYP.DESCRIPTION, "@s20"), 90)
      .statusText("Payment Description for sundry receipts.")
      .tip("What is the payment for ?");
  rows.label("?PTYP:ITEMAMOUNT:Prompt", "Default &amount: ");
  rows.field(general.entry("?PTYP:ITEMAMOUNT", PTYP.ITEMAMOUNT, "@n9.2b"), 44)
      .statusText("Default $ amount")
      .tip("$ default value.");
  rows.beside(general.prompt("?(Price)", "(Price)"), 120, 30);
  // The GST choice after the amount in the Tab order: the form opens on the
  // description (or the amount, when the item is fixed), and the amount is
  // typed straight after it, never into the group. Alt+G reaches the group.
  general.option("?PTYP:SPAREBYTE1", PTYP.SPAREBYTE1, "&GST").at(12, 56, 150, 52);
  w.radio("?PTYP:SPAREBYTE1", "?GSTInclusive", "GST Inclusive", "1").at(20, 67, 120, 10);
  w.radio("?PTYP:SPAREBYTE1", "?GSTExclusive", "GST Exclusive", "2").at(20, 80, 120, 10);
  w.radio("?PTYP:SPAREBYTE1", "?GSTExempt(nogst)", "GST Exempt (no gst)", "3").at(20, 93, 120, 10);
  ButtonRow buttons(w, 62, 120);
  buttons.add("?OK", "&OK").tip("Save").makeDefault();
  buttons.add("?Cancel", "&Cancel").tip("Abort");
  helpButton(w, 180, 120).helpTopic("Update sundry revenue items");
  return w;
}

}  // namespace

void BrowseRevenueTypes(fiber::Thread& t) {
  SingleInstance single(GLO.BrowseRevenueTypesThread, t);
  if (!single.first()) return;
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
    const bool free = PTYP.ITEMAMOUNT.value().isZero();
    r.cell(PTYP.DESCRIPTION).cell(PTYP.ITEMAMOUNT, free ? ui::Colours{.text = kRed, .selectedText = kRed} : ui::Colours{});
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
  while (auto e = w.accept()) browse.take(e);
}

void Update_RevenueTypes(fiber::Thread& t) {
  auto& PTYP = use<PTypes>(t);
  FileUses uses(PTYP);
  RecordForm<PTypes> form(t);
  const bool described = !PTYP.DESCRIPTION.empty();  // as the item came from the browse
  ui::Window w = revenueFormWindow(PTYP);
  form.insertCaption = "Add Revenue Item";
  form.changeCaption = "Change the Default Amount";
  form.dittoBoundFields();
  form.prime = [&] { PTYP.SPAREBYTE1 = 1; };
  form.opened = [&] {
    w["?PTYP:DESCRIPTION"].enable(!described);
    w["?PTYP:DESCRIPTION:Prompt"].enable(!described);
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
