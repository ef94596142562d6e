// The form of one contact, UpdateContacts: a new contact is numbered and
// added before the window shows (and removed again when not saved); the
// postal lines copy into the delivery lines; e-mail and web addresses are
// kept in small letters.
#include <cstdint>
#include <string>

#include "club/club.h"
#include "common/fileuses.h"
#include "common/formrows.h"
#include "common/recordform.h"
#include "data/club.h"
#include "data/use.h"
#include "runtime/base/text.h"
#include "runtime/fiber/thread.h"
#include "runtime/ui/dialogs.h"
#include "runtime/ui/window.h"

namespace qv {

namespace {

constexpr const char* kName = "?CON:Name";
constexpr const char* kEmail = "?CON:EMAIL";
constexpr const char* kWebsite = "?CON:WEBSITE";
// What a new contact's web site starts as, so that the user need not type it.
constexpr const char* kWebPrefix = "http://";

// The four copy buttons, each with the postal line it copies and the
// delivery line it fills.
struct CopyButton {
  const char* id;
  base::FixedText<30> Contacts::*from;
  base::FixedText<30> Contacts::*to;
};
constexpr CopyButton kCopyLines[] = {{"?CopyToDelivery1", &Contacts::POSTALADD1, &Contacts::DELIVERYADD1},
                                     {"?CopyToDelivery2", &Contacts::POSTALADD2, &Contacts::DELIVERYADD2},
                                     {"?CopyToDelivery3", &Contacts::POSTALADD3, &Contacts::DELIVERYADD3}};
constexpr const char* kCopyTown = "?CopyToDeliveryTown";

ui::Control& copyButton(ui::Within where, const char* id, int x, int y) {
  return where.button(id, "").icon("copy.ico").tip("Copy to Delivery Address").at(x, y, 16, 11);
}

// The postal lines at the left, the delivery lines at the right; the first
// copy button follows postal line 1 in the Tab order, the other three the
// delivery lines they fill.
void addressGroups(ui::Window& w, Contacts& CON) {
  w.group("?PostalGroup").at(8, 24, 196, 74);
  ui::Within postal = w.in("?PostalGroup");
  postal.prompt("?PostalAddress:Prompt", "Postal Add&ress:").at(14, 29, 100, 10);
  postal.entry("?CON:POSTALADD1", CON.POSTALADD1, "@s30").at(14, 41, 150, 11);
  copyButton(postal, kCopyLines[0].id, 168, 41);
  postal.entry("?CON:POSTALADD2", CON.POSTALADD2, "@s30").at(14, 54, 150, 11);
  postal.entry("?CON:POSTALADD3", CON.POSTALADD3, "@s30").at(14, 67, 150, 11);
  postal.entry("?CON:POSTTOWN", CON.POSTTOWN, "@s25").at(14, 80, 130, 11);

  w.group("?DeliveryGroup").at(210, 24, 196, 74);
  ui::Within delivery = w.in("?DeliveryGroup");
  delivery.prompt("?DeliveryAddress:Prompt", "&Delivery Address:").at(216, 29, 100, 10);
  delivery.entry("?CON:DELIVERYADD1", CON.DELIVERYADD1, "@s30").at(216, 41, 150, 11);
  delivery.entry("?CON:DELIVERYADD2", CON.DELIVERYADD2, "@s30").at(216, 54, 150, 11);
  copyButton(delivery, kCopyLines[1].id, 370, 54);
  delivery.entry("?CON:DELIVERYADD3", CON.DELIVERYADD3, "@s30").at(216, 67, 150, 11);
  copyButton(delivery, kCopyLines[2].id, 370, 67);
  delivery.entry("?CON:DELTOWN", CON.DELTOWN, "@s25").at(216, 80, 130, 11);
  copyButton(delivery, kCopyTown, 370, 80);
}

ui::Window contactFormWindow(Contacts& CON) {
  ui::Window w("UpdateContacts", "Update the Contacts File", ui::WindowKind::MdiChild);
  w.role(ui::WindowRole::Form);
  w.layout(ui::Layout::Placed);
  w.resizable(true);
  w.helpTopic("Update Contacts", "Not found");
  w.prompt("?CON:Name:Prompt", "&Name:").at(8, 9, 52, 10);
  w.entry(kName, CON.Name, "@s40").at(62, 8, 166, 11).statusText("Name of the contact (required)");
  addressGroups(w, CON);

  FieldRows rows(w, {.labelX = 8, .labelWidth = 52, .fieldX = 62, .top = 104});
  rows.label("?CON:ZIPCODE:Prompt", "&Post Code:");
  rows.field(w.entry("?CON:ZIPCODE", CON.ZIPCODE, "@s10"), 50).statusText("ZIP Code");
  rows.beside(w.prompt("?CON:PHONE:Prompt", "&Phone:"), 210, 40);
  rows.beside(w.entry("?CON:PHONE", CON.PHONE, "@s15"), 252, 70);
  rows.label("?CON:MOBILE:Prompt", "Mo&bile:");
  rows.field(w.entry("?CON:MOBILE", CON.MOBILE, "@s15"), 70);
  rows.beside(w.prompt("?CON:FAX:Prompt", "&Fax:"), 210, 40);
  rows.beside(w.entry("?CON:FAX", CON.FAX, "@s15"), 252, 70);
  rows.label("?CON:EMAIL:Prompt", "&e-mail:");
  rows.field(w.entry(kEmail, CON.EMAIL, "@s45"), 190);
  rows.label("?CON:WEBSITE:Prompt", "&Web Site:");
  rows.field(w.entry(kWebsite, CON.WEBSITE, "@s65"), 260);
  rows.label("?CON:CONTACTNAME:Prompt", "Cont&act Name:");
  rows.field(w.entry("?CON:CONTACTNAME", CON.CONTACTNAME, "@s25"), 110);
  rows.label("?CON:COMMENT:Prompt", "Co&mment:");
  rows.field(w.entry("?CON:COMMENT", CON.COMMENT, "@s64"), 260);
  rows.label("?CON:Notes:Prompt", "Mem&o:");
  w.text("?CON:Notes", ui::Binding([&CON] { return ui::Value(CON.Notes.str()); },
                                   [&CON](const ui::Value& v) { CON.Notes = ui::toText(v); }))
      .at(62, rows.y(), 344, 36);
  rows.gap(42);
  rows.beside(w.check("?CON:FrequentList", "  Add to the most freq&uent list:", CON.FrequentList), 62, 150);
  ButtonRow buttons(w, 62, rows.y() + 18);
  buttons.add("?OK", "&OK").statusText("Save").makeDefault();
  buttons.add("?Cancel", "&Cancel").statusText("Abort");
  helpButton(w, 390, rows.y() + 18);
  return w;
}

}  // namespace

void UpdateContacts(fiber::Thread& t) {
  auto& CON = use<Contacts>(t);
  FileUses uses(CON);
  RecordForm<Contacts> form(t);
  ui::Window w = contactFormWindow(CON);
  form.insertCaption = "Add Contact";
  form.changeCaption = "Change Contact";
  form.viewCaption = "View Only Mode";
  form.firstField = kName;
  form.prime = [&] { CON.FrequentList = 0; };
  // A new contact is added at once with the number after the highest; two
  // stations adding together are told apart by the unique key.
  form.numberAfterHighest(Contacts::RecordNumberKey, &Contacts::RECORDNUMBER, "Contacts");
  form.duplicateKey = [](std::string_view) { return std::string("CON:RecordNumberKey"); };
  form.dittoBoundFields({"?CON:Notes"});

  auto lowerCase = [&](const std::string& id) {
    if (id == kEmail) CON.EMAIL = base::lower(CON.EMAIL.str());
    else CON.WEBSITE = base::lower(CON.WEBSITE.str());
    w.display(id);
  };
  // The name is required: a contact without one is on no list.
  auto nameMissing = [&] {
    if (!CON.Name.empty()) return false;
    ui::message("  Name field can not be blank.|| Please either insert or cancel.", "Invalid...",
                ui::Icon::Exclamation);
    w.select(kName);
    return true;
  };
  // The prefix alone is no web site.
  auto dropBarePrefix = [&] {
    if (CON.WEBSITE.str() != kWebPrefix) return;
    CON.WEBSITE.clear();
    w.display(kWebsite);
  };

  form.opened = [&] {
    w.minSize(w.placement().width, w.placement().height);
    if (CON.WEBSITE.empty()) {
      CON.WEBSITE = kWebPrefix;
      w.display(kWebsite);
    }
    if (form.request() == ViewRecord) {
      w["?OK"].disable();
      for (const CopyButton& b : kCopyLines) w[b.id].disable();
      w[kCopyTown].disable();
    }
    w.select(kName);
  };
  form.event = [&](const ui::Event& e) {
    if ((e.control == kEmail || e.control == kWebsite) &&
        (e.kind == ui::EventKind::Selected || e.kind == ui::EventKind::Accepted)) {
      lowerCase(e.control);
      return false;
    }
    // A copy is made when the button is pressed; tabbing past it changes
    // nothing.
    for (const CopyButton& b : kCopyLines)
      if (e.accepted(b.id)) {
        if (CON.*b.to != CON.*b.from) {
          CON.*b.to = (CON.*b.from).str();
          w.display();
        }
        return true;
      }
    if (e.accepted(kCopyTown)) {
      if (CON.DELTOWN != CON.POSTTOWN) {
        CON.DELTOWN = CON.POSTTOWN.str();
        w.display();
      }
      return true;
    }
    return false;
  };
  form.okSelected = [&] {
    if (!nameMissing()) dropBarePrefix();
  };
  // OK pressed by its key without the focus reaching it: the same checks.
  form.beforeSave = [&] {
    if (nameMissing()) return false;
    dropBarePrefix();
    return true;
  };
  form.run(w);
}

}  // namespace qv
