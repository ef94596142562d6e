// UpdateMPhones: adds, changes or deletes one phone number of the member in
// the thread's Members2 buffer. A new phone is written only by OK.
#include "common/fileuses.h"
#include "common/globals.h"
#include "common/recordform.h"
#include "data/members.h"
#include "data/use.h"
#include "members/memberform.h"
#include "runtime/base/text.h"
#include "runtime/ui/dialogs.h"
#include "runtime/ui/window.h"

namespace qv {

namespace {

// "Home" for " Home": the phone type left-justified and clipped, so that an
// old value with leading blanks finds its radio button.
void justifyType(MPhones& MPH) {
  std::string s = MPH.DESCRIPTION.str();
  s.erase(0, s.find_first_not_of(' '));
  MPH.DESCRIPTION = s;
}

ui::Window phoneWindow(db::File<MPhones>& MPH, base::FixedText<30>& nameLine) {
  ui::Window w("UpdateMPhones", "Update Phone", ui::WindowKind::MdiChild);
  w.resizable(true);
  w.helpTopic("Update Members");
  w.string("?NameLine", nameLine, "@s30");
  w.prompt("?MPH:MEMBERNUMBER:Prompt", "M/No.");
  w.string("?MPH:MEMBERNUMBER", MPH.MEMBERNUMBER, "@n4");
  w.prompt("?MemberNo:Prompt", "Member No").hide();
  w.entry("?MemberNo", MPH.MEMBERNUMBER, "@n4").hide();
  w.prompt("?MPH:DESCRIPTION:Prompt", "Phone Type");
  w.option("?MPH:DESCRIPTION", MPH.DESCRIPTION);
  static const std::pair<const char*, const char*> kTypes[] = {
      {" Ho&me", "Home"}, {" &Work", "Work"},   {" &Mobile", "Mobile"}, {" &Fax", "Fax"},
      {" &Pager", "Pager"}, {" C&ar", "Car"}, {" O&ther", "Other"},
  };
  for (auto& [text, value] : kTypes)
    w.radio("?MPH:DESCRIPTION", std::string("?MPH:DESCRIPTION:") + value, text, value);
  w.prompt("?MPH:PhoneNumber:Prompt", "&No.");
  w.entry("?MPH:PhoneNumber", MPH.PhoneNumber, "@s20").statusText("Phone Number");
  w.prompt("?MPH:PHONEEXTENSION:Prompt", "E&xtension:");
  w.entry("?MPH:PHONEEXTENSION", MPH.PHONEEXTENSION, "@s10");
  w.button("?OK", "&OK");
  w.button("?Cancel", "&Cancel");
  w.button("?Help", "Help");
  w.role(ui::WindowRole::Form);
  // The member at the top, the type's buttons in a box, the number and
  // extension under it, the buttons in a row at the bottom.
  w["?NameLine"].at(8, 8, 150, 10);
  w["?MPH:MEMBERNUMBER:Prompt"].at(166, 8, 24, 10);
  w["?MPH:MEMBERNUMBER"].at(192, 8, 28, 10);
  w["?MemberNo:Prompt"].at(166, 8, 24, 10);
  w["?MemberNo"].at(192, 7, 28, 11);
  w["?MPH:DESCRIPTION:Prompt"].at(8, 24, 60, 10);
  w["?MPH:DESCRIPTION"].at(8, 34, 212, 38);
  for (int i = 0; i < 7; ++i)
    w[std::string("?MPH:DESCRIPTION:") + kTypes[i].second].at(16 + (i % 4) * 50, 44 + (i / 4) * 13, 46, 10);
  w["?MPH:PhoneNumber:Prompt"].at(8, 81, 40, 10);
  w["?MPH:PhoneNumber"].at(52, 80, 100, 11);
  w["?MPH:PHONEEXTENSION:Prompt"].at(8, 95, 40, 10);
  w["?MPH:PHONEEXTENSION"].at(52, 94, 50, 11);
  w["?OK"].at(82, 114, 44, 14);
  w["?Cancel"].at(130, 114, 44, 14);
  w["?Help"].at(178, 114, 44, 14);
  return w;
}

}  // namespace

void UpdateMPhones(fiber::Thread& t) {
  auto& MPH = use<MPhones>(t);
  auto& MBR = use<Members2>(t);
  RecordForm<MPhones> form(t);
  if (MBR.MemberNumber < 1) {
    ui::message("Member Number must be greater than zero.", "Error...", ui::Icon::Cross);
    return;
  }
  FileUses uses(MPH, MBR);
  base::FixedText<30> nameLine;
  nameLine = MBR.FirstName.str() + " " + MBR.LastName.str();
  ui::Window w = phoneWindow(MPH, nameLine);
  form.insertCaption = "Add Phone Number";
  form.changeCaption = "Change Phone Number";
  form.viewCaption = "View Record";
  // The number is typed first: the type above it keeps Home unless chosen
  // (Shift+Tab or its letter reaches it, at its chosen radio).
  form.firstField = "?MPH:PhoneNumber";
  form.dittoBoundFields();
  form.prime = [&] {
    MPH.MemberID = MBR.MemberID;
    MPH.MEMBERNUMBER = MBR.MemberNumber;
    MPH.DESCRIPTION = " Home";
    MPH.SPARESTRG1 = "Home";
    MPH.SPARESTRG2 = "Home";
    justifyType(MPH);
  };
  // The phone follows the member form's current number, even before the
  // member is saved.
  auto followMember = [&] {
    if (MPH.MEMBERNUMBER != MBR.MemberNumber) MPH.MEMBERNUMBER = MBR.MemberNumber;
    justifyType(MPH);
    w.display();
  };
  form.opened = [&] {
    justifyType(MPH);
    w.display();
    w.select("?MPH:PhoneNumber");
  };
  form.event = [&](const ui::Event& e) {
    if (e.control == "?OK") followMember();
    return false;
  };
  form.run(w);
}

}  // namespace qv
