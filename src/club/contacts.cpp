// The club's address book of people and organisations that are not members:
// the list BrowseContacts on six tabs, with the selected contact's details
// beside it, its links, its postal address for the clipboard and its
// delivery address.
#include <cstdint>
#include <string>

#include "club/club.h"
#include "common/browse.h"
#include "common/entrychecks.h"
#include "common/fileuses.h"
#include "common/formrows.h"
#include "common/globals.h"
#include "common/ordertabs.h"
#include "data/club.h"
#include "data/use.h"
#include "runtime/base/date.h"
#include "runtime/base/launch.h"
#include "runtime/base/picture.h"
#include "runtime/fiber/thread.h"
#include "runtime/ui/dialogs.h"
#include "runtime/ui/window.h"

namespace qv {

namespace {

constexpr double kMaintainLevel = 2.0;
constexpr const char* kList = "?Browse:1";

// What the panel shows beside the record: the memo (typing into it keeps
// nothing) and the number of contacts on file.
struct ContactPanel {
  std::string memo;
  std::int32_t count = 0;
};

// The tabs: every one in name order, the first with thumb stops; the letter
// tabs compare the name's first character by its code, so a name beginning
// with a small letter, a digit or a sign is on none of them.
std::vector<ViewOrder> contactTabs() {
  auto letters = [](char from, char to) {
    return ViewOrder{.key = &Contacts::NAMEKEY,
                     .filter = std::string("CLIP(SUB(CON:Name,1,1))  >=  '") + from +
                               "' AND CLIP(SUB(CON:Name,1,1))  <=  '" + to + "'"};
  };
  return {{.key = &Contacts::NAMEKEY, .thumb = ThumbStops::Keys},
          {.key = &Contacts::NAMEKEY, .filter = "CON:FrequentList=1"},
          letters('A', 'F'),
          letters('G', 'M'),
          letters('N', 'S'),
          letters('T', 'Z')};
}

void panelLine(ui::Window& w, const char* promptId, const char* label, ui::Control& value, int y) {
  w.prompt(promptId, label).at(212, y, 40, 10);
  value.at(254, y, 200, 10);
}

ui::Window contactsBrowseWindow(Contacts& CON, ContactPanel& p) {
  ui::Window w("BrowseContacts", "Browse Contacts ", ui::WindowKind::MdiChild);
  w.role(ui::WindowRole::Browse);
  w.layout(ui::Layout::Placed);
  w.resizable(true);
  w.icon("DAZOZ3.ICO");
  w.helpTopic("Browse Contacts");
  w.sheet("?CurrentTab").at(4, 4, 200, 16);
  w.tab("?CurrentTab", "?A-Z", "A -&Z").tip("All contacts. Key a first letter to search");
  w.tab("?CurrentTab", "?Frequent", "&Frequent").tip("The most frequent contacts");
  w.tab("?CurrentTab", "?A-F", "&A - F");
  w.tab("?CurrentTab", "?G-M", "&G - M");
  w.tab("?CurrentTab", "?N-S", "&N - S");
  w.tab("?CurrentTab", "?T-Z", "&T -  Z");
  w.list(kList, "80L(5)@s40@").statusText("Browsing Records").at(8, 22, 196, 184);
  w.prompt("?RecordCount:Prompt", "Contacts on file:").at(8, 210, 70, 10);
  w.string("?LOC:RECORDCOUNT", p.count, "@N4B").at(80, 210, 30, 10);

  // The panel.
  w.string("?CON:Name", CON.Name, "@s40").font("", 0, ui::Bold).at(212, 22, 242, 10);
  w.string("?CON:POSTALADD1", CON.POSTALADD1, "@s30").at(212, 34, 242, 10);
  w.string("?CON:POSTALADD2", CON.POSTALADD2, "@s30").at(212, 44, 242, 10);
  w.string("?CON:POSTALADD3", CON.POSTALADD3, "@s30").at(212, 54, 242, 10);
  w.string("?CON:POSTTOWN", CON.POSTTOWN, "@s25").at(212, 64, 242, 10);
  panelLine(w, "?Phone:", "Phone:", w.string("?CON:PHONE", CON.PHONE, "@s15"), 80);
  panelLine(w, "?Mobile:", "Mobile:", w.string("?CON:MOBILE", CON.MOBILE, "@s15"), 90);
  panelLine(w, "?Fax:", "Fax:", w.string("?CON:FAX", CON.FAX, "@s15"), 100);
  panelLine(w, "?e-mail:", "e-mail:", w.string("?CON:EMAIL", CON.EMAIL, "@s45"), 114);
  w.region("?EmailRegion").cursor("hand").at(254, 114, 200, 10);
  panelLine(w, "?Website:", "Website:", w.string("?CON:WEBSITE", CON.WEBSITE, "@s65"), 124);
  w.region("?WebsiteRegion").cursor("hand").at(254, 124, 200, 10);
  panelLine(w, "?Contact:", "Contact:", w.string("?CON:CONTACTNAME", CON.CONTACTNAME, "@s25"), 138);
  panelLine(w, "?Comment:", "Comment:", w.string("?CON:COMMENT", CON.COMMENT, "@s64"), 148);
  w.prompt("?Memo", "Memo").at(212, 162, 40, 10);
  w.text("?CON:Notes",
         ui::Binding([&p] { return ui::Value(p.memo); }, [&p](const ui::Value& v) { p.memo = ui::toText(v); }))
      .at(212, 172, 242, 34);
  w.prompt("?ClickHint", "Click on e-mail address or website URL to link.").at(212, 210, 242, 10);

  ButtonRow buttons(w, 8, 226);
  buttons.add("?Insert", "&Insert").tip("Add a new contact");
  buttons.add("?Change", "&Change").tip("Change the selected contact");
  buttons.add("?Delete", "&Delete").tip("Delete the selected contact");
  buttons.add("?View", "", 20).icon("magnify.ico").tip("Update View Only Mode");
  buttons.add("?Copy", "", 20).icon("copy.ico").tip("Copy to Windows Clipboard - F4");
  buttons.add("?Delivery", "Deli&very", 42).tip("View delivery address - F3");
  buttons.gap(92);
  buttons.add("?Close", "Cl&ose");
  helpButton(w, 438, 226);
  return w;
}

// The delivery button shows only for a contact with a delivery address; F3
// shows the box either way.
void showDeliveryButton(ui::Window& w, const Contacts& CON) {
  const bool none =
      CON.DELIVERYADD1.empty() && CON.DELIVERYADD2.empty() && CON.DELIVERYADD3.empty() && CON.DELTOWN.empty();
  w["?Delivery"].hide(none);
}

void copyPostalAddress(ui::Window& w, const Contacts& CON) {
  const std::string text = contactCopyText(CON, base::Clock::today());
  base::setClipboardText(text);
  ui::message(std::string_view(text).substr(0, text.size() - 2), "Copied to clipboard");
  w.select(kList);
}

void showDeliveryAddress(ui::Window& w, const Contacts& CON) {
  ui::message(" " + Padded(CON.Name, 40) + "| " + Padded(CON.DELIVERYADD1, 30) + "| " + Padded(CON.DELIVERYADD2, 30) +
                  "| " + Padded(CON.DELIVERYADD3, 30) + "| " + Padded(CON.DELTOWN, 25),
              "Delivery address...");
  w.select(kList);
}

// The links open only as mail or web links: what a station typed can never
// open a file or a program, nor add to the mail.
void openEmail(const Contacts& CON) {
  if (CON.EMAIL.empty()) {
    ui::message(" No e-mail address entered for this contact.", Padded(CON.Name, 40));
    return;
  }
  base::shellOpen(base::mailtoLink(CON.EMAIL));
}

void openWebsite(const Contacts& CON) {
  if (CON.WEBSITE.empty()) {
    ui::message(" No web address (URL) entered for this contact.", Padded(CON.Name, 40));
    return;
  }
  const std::string link = base::webLink(CON.WEBSITE);
  if (link.empty()) {
    ui::message(" Only a web address beginning http:// or https:// can be opened.", Padded(CON.Name, 40),
                ui::Icon::Exclamation);
    return;
  }
  base::shellOpen(link);
}

}  // namespace

std::string contactCopyText(const Contacts& CON, base::Date today) {
  const std::string crlf = "\r\n";
  return Padded(base::format(std::int64_t(today), "@D06"), 20) + crlf + crlf + Padded(CON.Name, 40) + crlf +
         Padded(CON.POSTALADD1, 30) + crlf + Padded(CON.POSTALADD2, 30) + crlf + Padded(CON.POSTALADD3, 30) + crlf +
         Padded(CON.POSTTOWN, 25) + crlf;
}

void BrowseContacts(fiber::Thread& t) {
  SingleInstance single(GLO.BrowseContactsThread, t);
  if (!single.first()) return;
  auto& CON = use<Contacts>(t);
  FileUses uses(CON);
  ContactPanel panel;
  ui::Window w = contactsBrowseWindow(CON, panel);
  Browse<Contacts> browse(t, w, kList, CON);
  browse.formProcedure = "UpdateContacts";
  browse.fileLabel = "Contacts";
  browse.viewButton = "?View";
  browse.popupItems = {
      {"&Insert", BrowseAction::Insert}, {"&Change", BrowseAction::Change}, {"&Delete", BrowseAction::Delete}};
  browse.onResize = BrowseCore::OnFocus::Refresh;
  OrderTabs tabs(w, browse, "?CurrentTab", contactTabs());
  auto countContacts = [&] {
    panel.count = static_cast<std::int32_t>(std::max<std::int64_t>(db::records(CON), 0));
    w.display("?LOC:RECORDCOUNT");
  };
  browse.row = [&](ui::Row& r) { r.cell(CON.Name); };
  browse.allowed = RefusedAbove(kMaintainLevel, {BrowseAction::Insert, BrowseAction::Change, BrowseAction::Delete});
  browse.selected = [&] {
    panel.memo = CON.Notes.str();
    w.display();
    showDeliveryButton(w, CON);
  };
  browse.afterForm = [&](BrowseAction a, int) {
    // A change leaves the count alone: it cannot add or remove a contact.
    if (a == BrowseAction::Insert || a == BrowseAction::Delete) countContacts();
    w.select(kList);
  };
  browse.setOrder(tabs.order());
  countContacts();
  if (!w.open()) return;
  w.minSize(w.placement().width, w.placement().height);
  w.alert(kList, ui::Key::F3);
  w.alert(kList, ui::Key::F4);
  browse.start();
  while (auto e = w.accept()) {
    if (tabs.take(e) || browse.take(e)) continue;
    const bool alert = e.is(ui::EventKind::AlertKey, kList);
    if (e.accepted("?Copy") || (alert && e.key == ui::Key::F4)) {
      copyPostalAddress(w, CON);
    } else if (e.accepted("?Delivery") || (alert && e.key == ui::Key::F3)) {
      showDeliveryAddress(w, CON);
    } else if (e.accepted("?EmailRegion")) {
      openEmail(CON);
    } else if (e.accepted("?WebsiteRegion")) {
      openWebsite(CON);
    } else if (e.closing()) {
      w.close();
    }
  }
}

}  // namespace qv
