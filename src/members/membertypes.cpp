// The member types: the list BrowseMembershipTypes and the form
// Update_MemTypes. A type names one kind of membership with its default fee
// and the fee's GST treatment; a type in use by members or receipts is never
// deleted.
#include <string>

#include "common/authorised.h"
#include "common/browse.h"
#include "common/entrychecks.h"
#include "common/fileuses.h"
#include "common/formrows.h"
#include "common/globals.h"
#include "common/recordform.h"
#include "data/control.h"
#include "data/gst.h"
#include "data/reference.h"
#include "data/use.h"
#include "members/reftables.h"
#include "runtime/fiber/thread.h"
#include "runtime/ui/dialogs.h"
#include "runtime/ui/window.h"

namespace qv {

namespace {

constexpr int kRed = 255;
constexpr std::uint8_t kNoGst = 3;  // CTRL:GST: the club charges no GST

ui::Window typesBrowseWindow(std::int64_t& count) {
  ui::Window w("BrowseMembershipTypes", "Browse Member Types", ui::WindowKind::MdiChild);
  w.role(ui::WindowRole::Browse);
  w.layout(ui::Layout::Placed);
  w.resizable(true);
  // The list over a row of commands, Close at the right; the count under.
  w.list("?BROWSE:1", "80L(2)|M~Member Type~@s15@60R(2)|M*~Subscription fee~@n12.2-@").at(4, 4, 222, 140);
  w.button("?CLOSE", "Cl&ose").at(184, 148, 42, 14);
  ButtonRow buttons(w, 4, 148);
  buttons.add("?INSERT:2", "&Insert").statusText("Add New Type");
  buttons.add("?CHANGE:2", "Ch&ange").statusText("Change Selected Type");
  buttons.add("?DELETE:2", "&Delete").statusText("Delete Selected Type");
  helpButton(w, 162, 148, "?HELP").helpTopic("Browse member types");
  w.prompt("?STRING1", "Types").at(4, 169, 22, 10);
  w.string("?LOC:RECORDCOUNT", count, "@n3").at(28, 169, 20, 10);
  return w;
}

struct TypeFormLocals {
  base::Dec<7, 2> gst, net;
  std::string rate;  // GLO:GST as the form shows it
};

ui::Window typeFormWindow(MTypes& TYP, TypeFormLocals& loc) {
  ui::Window w("Update_MemTypes", "Update Member Type", ui::WindowKind::MdiChild);
  w.role(ui::WindowRole::Form);
  w.layout(ui::Layout::Placed);
  w.resizable(true);
  // The name and fee in rows, the GST choice under them with the fee's
  // breakdown beside it, the buttons in a row at the bottom.
  FieldRows rows(w, {.labelWidth = 72, .fieldX = 82});
  w.prompt("?GSTSTRG", "GST").at(128, 51, 34, 10);
  w.string("?LOC:GST", loc.gst, "@n10.2-").at(162, 51, 44, 10);
  rows.label("?TYP:MEMBERTYPE:PROMPT", "&Member Type:");
  rows.field(w.entry("?TYP:MEMBERTYPE", TYP.MemberType, "@s15"), 70)
      .tip("Name of Membership Type. (15 Char. max.)")
      .statusText(" Name of type.");
  w.prompt("?SUBTOTSTRG", "Sub Total").at(128, 63, 34, 10);
  w.string("?LOC:NET", loc.net, "@n10.2-").at(162, 63, 44, 10);
  rows.label("?TYP:SUBFEE:PROMPT", "&Subscription (dues)");
  rows.field(w.entry("?TYP:SUBSCRIPTIONFEE", TYP.SUBSCRIPTIONFEE, "@n9.2b"), 44)
      .tip("Default Subscription fee for this Member Type")
      .statusText("Default Subscription fee for type.");
  rows.beside(w.prompt("?TYP:SUBFEE:PROMPT:2", "amount"), 130, 30);
  // The GST choice comes after the fee in the Tab order, though it stands
  // above it: the fee is typed straight after the name (or first, when the
  // name is fixed), never into the group. Alt+G reaches the group.
  w.option("?TYP:SPAREBYTE1", TYP.SPAREBYTE1, "&GST").at(8, 40, 112, 50);
  w.radio("?TYP:SPAREBYTE1", "?GSTInclusive", " GST Inclusive", "1").at(14, 51, 100, 10);
  w.radio("?TYP:SPAREBYTE1", "?GSTExclusive", " GST Exclusive", "2").at(14, 63, 100, 10);
  w.radio("?TYP:SPAREBYTE1", "?GSTExempt(nogst)", " GST Exempt (no gst)", "3").at(14, 75, 100, 10);
  w.string("?GLO:GST", loc.rate).at(162, 75, 44, 10);
  ButtonRow buttons(w, 76, 96);
  buttons.add("?OK", "&OK").statusText("Save").makeDefault();
  buttons.add("?CANCEL", "&Cancel").statusText("Abort");
  helpButton(w, 190, 96, "?HELP").helpTopic("Update member types");
  return w;
}

// The delete command's checks: the user's go-ahead, then receipts, then
// members. True when the type may be deleted.
bool typeMayGo(fiber::Thread& t, const MTypes& TYP) {
  std::string name(TYP.MemberType.str());
  int answer = ui::message(" Can not delete if...| 1. Any members are currently assigned to:  " + name +
                               "| 2. Subscriptions have been processed for:  " + name,
                           "Please note...", ui::Icon::Question, "&Continue|&Abort", 2);
  if (answer != 1) return false;
  if (ProcessTypeInUseReceipts(t, name)) {
    ui::message(name + " can not be deleted just now because receipt " + "transactions exist for this type.",
                "Denied...", ui::Icon::Cross);
    return false;
  }
  if (ProcessTypeInUseMembers(t, name)) {
    ui::message(
        "This Member Type can not be deleted just now because members are assigned to this "
        "type.||Inactive members can be assigned a new type.",
        "Denied...", ui::Icon::Cross);
    return false;
  }
  ui::message("There are no members are assigned to: " + name + "|There are no " +
                  "subscription receipts for: " + name + "||             This Member Type can be " + "deleted.",
              "Checks complete...", ui::Icon::Information);
  return true;
}

}  // namespace

void BrowseMembershipTypes(fiber::Thread& t) {
  // The in-use globals and the mass update's are left alone here: the member
  // browse and a running mass update read them while this browse comes and
  // goes.
  SingleInstance single(GLO.BrowseMemberTypesThread, t);
  if (!single.first()) return;
  auto& TYP = use<MTypes>(t);
  FileUses uses(TYP);
  std::int64_t count = db::records(TYP);
  ui::Window w = typesBrowseWindow(count);
  Browse<MTypes> browse(t, w, "?BROWSE:1", TYP);
  browse.formProcedure = "Update_MemTypes";
  browse.insertButton = "?INSERT:2";
  browse.changeButton = "?CHANGE:2";
  browse.deleteButton = "?DELETE:2";
  browse.selectButton = "";
  browse.closeButton = "?CLOSE";
  browse.fileLabel = "MTypes";
  browse.row = [&](ui::Row& r) {
    const bool exempt = TYP.SPAREBYTE1 == kGstExempt;
    r.cell(TYP.MemberType).cell(TYP.SUBSCRIPTIONFEE, exempt ? ui::Colours{.text = kRed, .selectedText = kRed} : ui::Colours{});
  };
  browse.allowed = [&](BrowseAction a) {
    if (!MayMaintain()) return false;
    return a != BrowseAction::Delete || typeMayGo(t, TYP);
  };
  browse.afterForm = [&](BrowseAction, int) {
    count = db::records(TYP);
    w.display("?LOC:RECORDCOUNT");
  };
  browse.setOrder({.key = &MTypes::MEMBERTYPEKEY, .thumb = ThumbStops::Keys});
  if (!w.open()) return;
  browse.start();
  while (auto e = w.accept()) browse.take(e);
}

void Update_MemTypes(fiber::Thread& t) {
  auto& TYP = use<MTypes>(t);
  auto& CTRL = use<DEFAULTS>(t);
  FileUses uses(TYP);
  RecordForm<MTypes> form(t);
  TypeFormLocals loc;
  bool brokenDown = false;  // the breakdown shows from the first event of the fee or the option on
  if (GLO.GST != 0) loc.rate = ui::format(ui::Value(static_cast<const base::Decimal&>(GLO.GST)), "@n4.1") + "%";
  ui::Window w = typeFormWindow(TYP, loc);
  form.insertCaption = "Add Member Type";
  form.changeCaption = "Change Subscription $";
  form.okButton = "?OK";
  form.cancelButton = "?CANCEL";
  form.dittoBoundFields();
  form.duplicateKey = [](std::string_view) { return std::string("Type of Membership"); };
  form.prime = [&] { TYP.SPAREBYTE1 = 1; };
  auto breakDown = [&] {
    GstBreakdown b = BreakDownGst(TYP.SUBSCRIPTIONFEE, GLO.GST);
    loc.gst = b.gst;
    loc.net = b.net;
    brokenDown = true;
    w.display("?LOC:GST");
    w.display("?LOC:NET");
  };
  form.opened = [&] {
    // A saved type keeps its name; so does one the member form hands over.
    const bool named = !TYP.MemberType.empty();
    w["?TYP:MEMBERTYPE"].enable(!named);
    w["?TYP:MEMBERTYPE:PROMPT"].enable(!named);
    for (const char* id : {"?GSTSTRG", "?LOC:GST", "?SUBTOTSTRG", "?LOC:NET", "?GLO:GST"})
      w[id].hide(CTRL.GST == kNoGst);
    // A new type named by the member form is there for its fee: the typing
    // goes there first, not into the GST choice (Tab keeps its order).
    if (named && form.request() == InsertRecord) w.select("?TYP:SUBSCRIPTIONFEE");
  };
  form.event = [&](const ui::Event& e) {
    if (e.control == "?TYP:SPAREBYTE1" || e.control == "?TYP:SUBSCRIPTIONFEE" ||
        (e.kind == ui::EventKind::Selected && e.control.rfind("?GST", 0) == 0 && e.control.size() > 4))
      if (e.kind == ui::EventKind::Selected || e.kind == ui::EventKind::Accepted ||
          e.kind == ui::EventKind::NewSelection)
        breakDown();
    return false;
  };
  form.redisplay = [&] {
    if (brokenDown) breakDown();
  };
  form.okSelected = [&] {
    if (RefusedApostrophe(Padded(TYP.MemberType, 15), "Type")) {
      TYP.MemberType.clear();
      // A name handed over with an apostrophe must be typed again here.
      w["?TYP:MEMBERTYPE"].enable();
      w["?TYP:MEMBERTYPE:PROMPT"].enable();
      w.display("?TYP:MEMBERTYPE");
      w.select("?TYP:MEMBERTYPE");
      return;
    }
    TYP.MemberType = base::leftTrim(TYP.MemberType);
    w.display("?TYP:MEMBERTYPE");
  };
  form.run(w);
}

}  // namespace qv
