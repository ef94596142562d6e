// The club's asset register: the list BrowseAssetRegister in three orders,
// with the selected asset's figures and notes beside it. Its form is
// UpdateAssetRegister (assetsform.cpp); Print prints the selected asset on
// this thread (Rpt_AssetItem, assetsreports.cpp).
#include <string>

#include "club/club.h"
#include "common/authorised.h"
#include "common/browse.h"
#include "common/fileuses.h"
#include "common/formrows.h"
#include "common/globals.h"
#include "common/ordertabs.h"
#include "data/club.h"
#include "data/use.h"
#include "runtime/fiber/scheduler.h"
#include "runtime/fiber/thread.h"
#include "runtime/ui/window.h"

namespace qv {

namespace {

constexpr double kMaintainLevel = 2.0;

// The selected asset beside the list: a prompt and its figure on each row.
void assetPanel(ui::Window& w, AssetRegister& ASS, std::string& notes) {
  w.string("?ASS:Description", ASS.Description, "@s35").font("", 0, ui::Bold).at(196, 24, 150, 10);
  struct Figure {
    const char* id;
    const char* label;
    ui::Binding value;
    const char* picture;
  };
  const Figure figures[] = {
      {"?ASS:COSTPRICE", "Cost price: ", ASS.COSTPRICE, "@N_11.2-"},
      {"?ASS:CurrentValue", "Current Value:", ASS.CurrentValue, "@N_11.2-"},
      {"?ASS:INSUREDSUM", "Insured sum: ", ASS.INSUREDSUM, "@N_11.2-"},
      {"?ASS:ANNUALPREMIUM", "Premium: ", ASS.ANNUALPREMIUM, "@N_11.2-"},
      {"?ASS:PREMIUMDUE", "Premium Due:", ASS.PREMIUMDUE, "@D017B"},
      {"?ASS:LASTREVISED", "Last revised:", ASS.LASTREVISED, "@D017B"},
      {"?ASS:RUNNINGCOSTOFMAINTENANCE", "Cost of Maintenance: ", ASS.RUNNINGCOSTOFMAINTENANCE, "@N_11.2-"},
  };
  int y = 38;
  for (const Figure& f : figures) {
    w.prompt(std::string(f.id) + ":Prompt", f.label).at(196, y, 80, 10);
    w.string(f.id, f.value, f.picture).at(280, y, 66, 10);
    y += 12;
  }
  w.prompt("?Notes:Prompt", "Notes").at(196, y + 2, 40, 10);
  w.text("?Notes", notes).at(196, y + 13, 150, 172 - (y + 13));
}

ui::Window assetsBrowseWindow(AssetRegister& ASS, std::string& notes) {
  ui::Window w("BrowseAssetRegister", "Browse Asset register.", ui::WindowKind::MdiChild);
  w.role(ui::WindowRole::Browse);
  w.layout(ui::Layout::Placed);
  w.resizable(true);
  w.icon("DAZOZ3.ICO");
  w.helpTopic("Browse assets");
  w.sheet("?CurrentTab").at(4, 4, 186, 16);
  w.tab("?CurrentTab", "?ByDescription", "By De&scription");
  w.tab("?CurrentTab", "?PurchaseDate", "P&urchase Date");
  w.tab("?CurrentTab", "?CurrentValue", "Current &Value");
  w.list("?Browse:1", "83L(1)|M*~Description~@s35@47L(1)|M*~Purchased~@D017B@44D(15)|M*~Value~L(1)@N_11.2-@")
      .vcr(true)
      .statusText("Browsing Records")
      .at(4, 22, 186, 150);
  assetPanel(w, ASS, notes);
  // Close stands at the right of the row but is the first button the Tab
  // key reaches.
  w.button("?Close", "Cl&ose").at(230, 180, 42, 14);
  ButtonRow buttons(w, 4, 180);
  buttons.add("?Insert", "&Insert").tip("Add New Asset");
  buttons.add("?Change", "Ch&ange").tip("Change Selected Asset");
  buttons.add("?Delete", "&Delete").tip("Delete the Selected Asset");
  w.button("?View", "")
      .icon("magnify.ico")
      .statusText("View Record (view only mode)")
      .tip("Update View Only Mode")
      .at(142, 180, 20, 14);
  buttons.gap(42);
  buttons.add("?Print", "&Print").tip("Print the Selected Asset");
  helpButton(w, 330, 180);
  return w;
}

}  // namespace

void BrowseAssetRegister(fiber::Thread& t) {
  SingleInstance single(GLO.BrowseAssetRegisterThread, t);
  if (!single.first()) return;
  auto& ASS = use<AssetRegister>(t);
  FileUses uses(ASS);
  std::string notes;
  ui::Window w = assetsBrowseWindow(ASS, notes);
  Browse<AssetRegister> browse(t, w, "?Browse:1", ASS);
  browse.formProcedure = "UpdateAssetRegister";
  browse.viewButton = "?View";
  browse.fileLabel = "AssetRegister";
  browse.onResize = BrowseCore::OnFocus::Rebuild;
  // No tab has thumb stops: a drag moves the list only to its ends.
  OrderTabs tabs(w, browse, "?CurrentTab",
                 {{.key = &AssetRegister::DESCRIPTKEY},
                  {.key = &AssetRegister::BUYDATEKEY},
                  {.key = &AssetRegister::BYCURRENTVALUEKEY}});
  browse.row = [&](ui::Row& r) {
    r.cell(ASS.Description, tabs.column({1})).cell(ASS.PurchaseDate, tabs.column({2}));
    r.cell(ASS.CurrentValue, tabs.column({3}));
  };
  browse.allowed = RefusedAbove(kMaintainLevel, {BrowseAction::Insert, BrowseAction::Change, BrowseAction::Delete});
  browse.selected = [&] {
    notes = ASS.GeneralNotes.str();
    w.display();
  };
  browse.afterForm = [&](BrowseAction, int) { w.select("?Browse:1"); };
  browse.setOrder(tabs.order());
  if (!w.open()) return;
  w.minSize(w.placement().width, w.placement().height);
  browse.start();
  while (auto e = w.accept()) {
    if (tabs.take(e) || browse.take(e)) continue;
    if (e.accepted("?Print")) {
      if (RefusedAtLevel(kMaintainLevel)) continue;
      // The report reads through this thread's buffer; the list puts the
      // selected asset back afterwards.
      fiber::call("Rpt_AssetItem", t);
      browse.refresh();
      w.select("?Browse:1");
    } else if (e.closing()) {
      w.close();
    }
  }
}

}  // namespace qv
