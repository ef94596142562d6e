// UpdateAssetRegister: adds, changes, shows or deletes one asset. The first
// tab holds the asset's details; the GST tab shows what GST the cost price
// holds under the asset's GST treatment at this run's rate.
#include <string>

#include "club/club.h"
#include "common/fileuses.h"
#include "common/formrows.h"
#include "common/globals.h"
#include "common/recordform.h"
#include "data/club.h"
#include "data/gst.h"
#include "data/use.h"
#include "runtime/base/date.h"
#include "runtime/fiber/thread.h"
#include "runtime/ui/window.h"

namespace qv {

namespace {

// Must match the "1" given to the ?GSTInclusive radio: prime stores this number in SPARECHECK1,
// and the group shows the button whose value equals the field. The other two treatments are 2 and
// 3.
constexpr std::uint8_t kGstInclusive = 1;

// The cost price's GST as the GST tab shows it.
struct GstShown {
  // The GST tab's three strings are bound to these members, so showGst assigns into the one
  // existing object and then redraws. Replacing the object with another would leave the strings on
  // the old one.
  base::Decimal net, gst, total;
};

void detailsTab(ui::Window& w, AssetRegister& ASS) {
  auto tab = w.in("?Details");
  FieldRows rows(tab, {.labelX = 12, .labelWidth = 80, .fieldX = 94, .top = 26, .step = 14});
  // The prompt's id comes from the field's: "?ASS:COSTPRICE" gives "?ASS:COSTPRICE:Prompt".
  auto money = [&](const char* id, const char* label, base::Dec<9, 2>& field) {
    rows.label(std::string(id) + ":Prompt", label);
    rows.field(tab.entry(id, field, "@N_9.2B"), 50);
  };
  auto date = [&](const char* id, const char* label, base::Date& field, const char* calendar) {
    rows.label(std::string(id) + ":Prompt", label);
    rows.field(tab.entry(id, field, "@D017B"), 50);
    // Clicked, never tabbed to: Tab goes from the date to the field after.
    rows.beside(tab.button(calendar, "...").tip("Calendar").tabStop(false), 146, 14);
  };
  rows.label("?ASS:Description:Prompt", "Asset &Description:");
  rows.field(tab.entry("?ASS:Description", ASS.Description, "@s35"), 140);
  rows.label("?ASS:PURCHASEDFROM:Prompt", "Purchased &From:");
  rows.field(tab.entry("?ASS:PURCHASEDFROM", ASS.PURCHASEDFROM, "@s45"), 180);
  date("?ASS:PurchaseDate", "&Purchase Date:", ASS.PurchaseDate, "?CalendarPurchase");
  rows.label("?ASS:SERIALNUMBER:Prompt", "Serial &Number:");
  rows.field(tab.entry("?ASS:SERIALNUMBER", ASS.SERIALNUMBER, "@S20"), 80);
  // The rows above start at 26, 40, 54 and 68, so this box takes the next place, 82, and ends at
  // 106. Each radio names the number it puts in SPARECHECK1: choosing exclusive stores 2, which
  // showGst then hands to PriceGst.
  tab.option("?ASS:SPARECHECK1", ASS.SPARECHECK1, "GST").at(12, 82, 272, 24);
  w.radio("?ASS:SPARECHECK1", "?GSTInclusive", "GST Inclusive", "1").at(20, 93, 70, 10);
  w.radio("?ASS:SPARECHECK1", "?GSTExclusive", "GST Exclusive", "2").at(100, 93, 70, 10);
  w.radio("?ASS:SPARECHECK1", "?GSTExempt(nogst)", "GST Exempt (no gst)", "3").at(180, 93, 96, 10);
  // The box is placed by hand and does not move the row position. The gap makes up for it, so that
  // the cost price lands at 110, clear of the box's lower edge.
  rows.gap(28);
  money("?ASS:COSTPRICE", "Cost P&rice: ", ASS.COSTPRICE);
  money("?ASS:CurrentValue", "Current &Value: ", ASS.CurrentValue);
  date("?ASS:LASTREVISED", "&Last Revised:", ASS.LASTREVISED, "?CalendarRevised");
  money("?ASS:RUNNINGCOSTOFMAINTENANCE", "Cost of &Maintenance: ", ASS.RUNNINGCOSTOFMAINTENANCE);
  money("?ASS:INSUREDSUM", "Insured &Sum: ", ASS.INSUREDSUM);
  money("?ASS:ANNUALPREMIUM", "&Annual Premium: ", ASS.ANNUALPREMIUM);
  date("?ASS:PREMIUMDUE", "Premium D&ue:", ASS.PREMIUMDUE, "?CalendarDue");
  rows.label("?ASS:GeneralNotes:Prompt", "Asset Not&es:");
  rows.field(tab.text("?ASS:GeneralNotes", ASS.GeneralNotes), 190);
  // The height is what is left down to 258, so the notes box keeps its lower edge inside the
  // sheet, which ends at 266. Rows added above make the box shorter instead of pushing it out.
  w["?ASS:GeneralNotes"].at(94, rows.y(), 190, 258 - rows.y());
}

void gstTab(ui::Window& w, AssetRegister& ASS, GstShown& shown) {
  auto tab = w.in("?GSTTab");
  const int columns[] = {160, 206, 252};
  const char* headings[] = {"Net", "GST", "Total"};
  for (int i = 0; i < 3; ++i)
    tab.prompt(std::string("?") + headings[i] + "Heading", headings[i]).at(columns[i], 28, 40, 10);
  tab.prompt("?ASS:COSTPRICE:2:Prompt", "Cost Price:").at(12, 43, 80, 10);
  // A second entry on the same field, so the price can be changed on either tab. showGst redraws
  // both entries to keep them alike.
  tab.entry("?ASS:COSTPRICE:2", ASS.COSTPRICE, "@N_11.2-").at(94, 42, 56, 12);
  tab.string("?LOC:Net", shown.net, "@N_9.2").at(columns[0], 43, 44, 10);
  tab.string("?LOC:GST", shown.gst, "@N_9.2").at(columns[1], 43, 44, 10);
  tab.string("?LOC:Total", shown.total, "@N_9.2").at(columns[2], 43, 44, 10);
  const char* others[] = {"Current Value:", "Cost of Maintenance:", "Insured Sum:", "Annual Premium:"};
  int y = 60;
  for (const char* label : others) {
    // The id is the label up to its colon: "Insured Sum:" gives "?Insured Sum:Row". The labels
    // must therefore differ before the colon. The rows stand at 60, 74, 88 and 102, which leaves y
    // at 116 and puts the total's label at 126.
    tab.prompt("?" + std::string(label).substr(0, std::string(label).find(':')) + ":Row", label).at(12, y, 80, 10);
    y += 14;
  }
  tab.prompt("?TotalGSTforasset", "Total GST for asset:").at(12, y + 10, 80, 10);
}

// The controls stay bound to ASS and shown after this returns, so both must outlive the window.
// The caller declares them first for that reason.
ui::Window assetFormWindow(AssetRegister& ASS, GstShown& shown) {
  ui::Window w("UpdateAssetRegister", "Update the Asset register", ui::WindowKind::MdiChild);
  w.role(ui::WindowRole::Form);
  w.layout(ui::Layout::Placed);
  w.helpTopic("Update assets");
  w.sheet("?Sheet1").at(4, 4, 292, 262);
  // Both tabs are made before detailsTab and gstTab run, because those two reach them by these
  // ids.
  w.tab("?Sheet1", "?Details", "");
  w.tab("?Sheet1", "?GSTTab", "GST");
  detailsTab(w, ASS);
  gstTab(w, ASS, shown);
  ButtonRow buttons(w, 160, 272);
  buttons.add("?OK", "&OK").statusText("Save").makeDefault();
  buttons.add("?Cancel", "&Cancel").statusText("Abort");
  helpButton(w, 254, 272).helpTopic("Update assets", "Not Found", "Hel topic");
  return w;
}

}  // namespace

// The hooks capture the locals by reference and do their work inside form.run, so they are set
// before that last call, and the locals live until it returns.
void UpdateAssetRegister(fiber::Thread& t) {
  auto& ASS = use<AssetRegister>(t);
  FileUses uses(ASS);
  RecordForm<AssetRegister> form(t);
  GstShown shown;
  ui::Window w = assetFormWindow(ASS, shown);
  form.insertCaption = "Add  Asset";
  form.changeCaption = "Change Asset";
  form.viewCaption = "View Record";
  form.firstField = "?ASS:Description";
  // A new asset starts with empty dates and with a treatment already chosen, so PriceGst has a
  // defined choice to work with before the user touches the group.
  form.prime = [&] {
    ASS.PurchaseDate = ASS.LASTREVISED = ASS.PREMIUMDUE = 0;
    ASS.SPAREDATE = base::Clock::today();
    ASS.SPARECHECK1 = kGstInclusive;
  };
  // The first text answers a description that another asset already has, the second an empty one.
  form.uniqueField("?ASS:Description", AssetRegister::DESCRIPTKEY,
                   "Please make a small change to the asset description.||Duplicates are disallowed.",
                   "Please enter a description of the asset.||Assets are listed by their description.");
  form.duplicateKey = [](std::string_view) { return std::string("ASS:DescriptKey"); };
  form.dittoBoundFields();
  form.calendar("?CalendarPurchase", "?ASS:PurchaseDate", ASS.PurchaseDate);
  form.calendar("?CalendarRevised", "?ASS:LASTREVISED", ASS.LASTREVISED);
  form.calendar("?CalendarDue", "?ASS:PREMIUMDUE", ASS.PREMIUMDUE);
  auto showGst = [&] {
    // The rate is read afresh at each call, so the figures follow a changed rate at the next
    // redraw. The three results are not fields of ASS: they are worked out again whenever the form
    // shows a record.
    const GstFigures f = PriceGst(ASS.COSTPRICE.value(), ASS.SPARECHECK1, GLO.GST.value());
    shown = {f.net, f.gst, f.total};
    for (const char* id : {"?LOC:Net", "?LOC:GST", "?LOC:Total", "?ASS:COSTPRICE", "?ASS:COSTPRICE:2"})
      w.display(id);
  };
  form.opened = [&] {
    if (form.request() == ViewRecord) {
      // A record shown is not saved: only the GST choice stays to show its
      // figures.
      w["?OK"].disable();
      w["?Help"].disable();
      w["?ASS:SPARECHECK1"].readOnly(false);
    }
    // Needed for every request, not just a view: shown has no figures for this record until the
    // first call.
    showGst();
  };
  // A copy of the lambda, but its captures are references, so it works on the same record, figures
  // and window.
  form.redisplay = showGst;
  form.event = [&](const ui::Event& e) {
    // The price on either tab and the treatment change the result, and a change of tab brings the
    // figures into sight. The hook then returns false in each case: it adds a redraw and does not
    // claim the event.
    if (e.accepted("?ASS:COSTPRICE") || e.accepted("?ASS:COSTPRICE:2") || e.accepted("?ASS:SPARECHECK1") ||
        e.is(ui::EventKind::NewSelection))
      showGst();
    return false;
  };
  form.run(w);
}

}  // namespace qv
