// WIN_CSVselectFields: which member fields go into export.csv, a formatted
// name and address in place of the name fields, two free texts for every
// record; closing it runs the member export on this thread.
#include "common/exportguard.h"
#include "common/formrows.h"
#include "common/globals.h"
#include "letters/csvexports.h"
#include "runtime/fiber/scheduler.h"
#include "runtime/fiber/thread.h"
#include "runtime/ui/dialogs.h"
#include "runtime/ui/window.h"

namespace qv {

using fiber::Thread;
using ui::Window;

namespace {

constexpr const char* kTick = "Tick to include";
constexpr const char* kNameBoxes[] = {"?LastName", "?FirstName", "?MembersTitle", "?MembersInitials"};

void declareWindow(Window& w) {
  w.role(ui::WindowRole::Form);
  w.helpTopic("CSV Data Selection  window");
  struct Box {
    const char* id;
    const char* text;
    std::uint8_t& value;
  };
  const Box boxes[] = {{"?MemberNumber", "  &Member Number", GLO.MEMBERNUMBERCSV},
                       {"?MemberType", "  M&ember Type", GLO.MEMBERTYPECSV},
                       {"?LastName", "  &Last Name", GLO.LASTNAMECSV},
                       {"?FirstName", "  &First Name", GLO.FIRSTNAMECSV},
                       {"?MembersTitle", "  Members &Title", GLO.SALUTATIONCSV},
                       {"?MembersInitials", "  Members &Initials", GLO.MIDDLENAMECSV}};
  int y = 10;
  for (const Box& b : boxes) {
    w.check(b.id, b.text, b.value).tip(kTick).statusText(kTick).at(10, y, 100, 10);
    y += 12;
  }
  w.prompt("?Dateseitherorbothifapplicable", "Dates (either or both if applicable)");
  w.check("?Useaformattedname", " &Use a formatted name.", GLO.FORMATNAME)
      .tip("Tick to select a name format.")
      .statusText("Tick to select a name format.")
      .at(10, 90, 100, 10);
  w.check("?Address", "  &Address", GLO.ADDRESSCSV)
      .tip("Mailing list (ie. Formatted name and Address)")
      .statusText("Mailing list  (ie. Formatted name and Address)")
      .at(10, 102, 100, 10);
  w.group("?DatesGroup").at(122, 4, 160, 52);
  w["?Dateseitherorbothifapplicable"].at(128, 10, 148, 10);
  const char* any = "Any format, 12 characters max. ";
  w.prompt("?Datevalidfrom", "Date valid fr&om:").at(128, 24, 60, 10);
  w.entry("?GLO:VALIDFROMCSV", GLO.VALIDFROMCSV, "@s12").tip(any).statusText(any).at(192, 23, 70, 11);
  w.prompt("?Datevalidto", "Date &valid to:").at(128, 38, 60, 10);
  w.entry("?GLO:VALIDTOCSV", GLO.VALIDTOCSV, "@s12").tip(any).statusText(any).at(192, 37, 70, 11);
  w.option("?GLO:NAMEFORMATCSV", GLO.NAMEFORMATCSV, "Name format options ").at(122, 60, 160, 76);
  const char* radios[] = {" &1     ie.   Joe  J. Bloggs", " &2.    ie.   J. J. Bloggs",
                          " &3     ie.   Mr  Joe  J. Bloggs", " &4     ie.   Mr  J. J. Bloggs",
                          " &5     ie.   Bloggs,  Mr  J. J."};
  const char* ids[] = {"?1ieJoeJBloggs", "?2ieJJBloggs", "?3ieMrJoeJBloggs", "?4ieMrJJBloggs", "?5ieBloggsMrJJ"};
  for (int i = 0; i < 5; ++i)
    w.radio("?GLO:NAMEFORMATCSV", ids[i], radios[i], std::to_string(i + 1)).at(130, 72 + 12 * i, 146, 10);
  w.button("?Continue", "&Continue...").statusText("Next step").at(160, 142, 70, 14);
  helpButton(w, 236, 142);
}

void showNameBoxes(Window& w, bool names) {
  for (const char* id : kNameBoxes) w[id].hide(!names);
  w["?GLO:NAMEFORMATCSV"].hide(names);
}

void setAll(std::uint8_t names, std::uint8_t numberAndType) {
  GLO.MEMBERNUMBERCSV = GLO.MEMBERTYPECSV = numberAndType;
  GLO.LASTNAMECSV = GLO.FIRSTNAMECSV = GLO.SALUTATIONCSV = GLO.MIDDLENAMECSV = names;
}

// The address needs the formatted name, and stands in for every name field.
void addressRule(Window& w) {
  const bool address = GLO.ADDRESSCSV == 1;
  GLO.FORMATNAME = address ? 1 : 0;
  setAll(address ? 0 : 1, address ? 0 : 1);
  GLO.NAMEFORMATCSV = address ? "4" : "0";
  showNameBoxes(w, !address);
  w.display();
}

void formattedNameRule(Window& w) {
  const bool formatted = GLO.FORMATNAME == 1;
  setAll(formatted ? 0 : 1, 1);
  GLO.NAMEFORMATCSV = formatted ? "1" : "0";
  showNameBoxes(w, !formatted);
  w.display();
  if (GLO.ADDRESSCSV == 1) {
    ui::message("Formatted name must be used if 'Address' selected", "Invalid..", ui::Icon::Exclamation);
    GLO.FORMATNAME = 1;
    GLO.MEMBERNUMBERCSV = GLO.MEMBERTYPECSV = 0;
    w.select("?Address");
    addressRule(w);
  }
}

bool anythingChosen() {
  return GLO.FORMATNAME || GLO.MEMBERNUMBERCSV || GLO.FIRSTNAMECSV || GLO.LASTNAMECSV || GLO.SALUTATIONCSV ||
         GLO.MIDDLENAMECSV || GLO.MEMBERTYPECSV || GLO.ADDRESSCSV;
}

// The checks as Continue takes the focus: false keeps the user in the
// window (the focus goes back to the fields, so a press is dropped).
bool continueChecks(Window& w) {
  if (!anythingChosen()) {
    ui::message("No member details selected?", "Nothing to do...", ui::Icon::Exclamation);
    w.select("?MemberNumber");
    return false;
  }
  if (!GLO.MEMBERNUMBERCSV && !GLO.ADDRESSCSV &&
      ui::message("This number is useful as an identifier because it is unique.||Are you sure you wish to exclude "
                  "the Member Number?",
                  "No Member Number?", ui::Icon::Question, "&Exclude|&Include", 2) != 1) {
    GLO.MEMBERNUMBERCSV = 1;
    w.display();
    w.select("?MemberNumber");
    return false;
  }
  return true;
}

}  // namespace

void WIN_CSVselectFields(Thread& t) {
  // The export is under way from the moment its fields are chosen: another
  // export is refused while this window is open, and this one's Continue
  // always writes export.csv with the fields chosen here.
  ExportGuard guard(csvexport::FileOfKind(CsvKind::Export));
  if (!guard.held()) return;
  Window w("WIN_CSVselectFields", "Select fields to include in the EXPORT.CSV file...", ui::WindowKind::Window);
  declareWindow(w);
  if (!w.open()) return;
  setAll(1, 1);
  GLO.MEMBERTYPECSV = GLO.FORMATNAME = GLO.ADDRESSCSV = 0;
  w["?GLO:NAMEFORMATCSV"].hide();
  w.display();
  w.select("?MemberNumber");
  while (auto e = w.accept()) {
    if (e.accepted("?Useaformattedname") || e.selected("?Useaformattedname")) {
      formattedNameRule(w);
    } else if (e.accepted("?Address") || e.selected("?Address")) {
      addressRule(w);
    } else if (e.selected("?Continue")) {
      continueChecks(w);
    } else if (e.accepted("?Continue")) {
      if (anythingChosen())
        w.close();
      else
        continueChecks(w);
    }
  }
  // The export runs however the window closed, but not as the program closes.
  if (t.closingDown()) return;
  csvexport::CreateMembersCsv(t, CsvKind::Export);
}

}  // namespace qv
