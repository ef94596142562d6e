// The status confirmation Update_MemberStatus: after a subscription receipt
// was cancelled, whether the member's status goes with it. It proposes the
// status its caller put in GLO:ProposedActive; one check box keeps or
// overrides it, and the member is written (through the member's integrity
// function) only when something changed.
#include <string>

#include "common/codes.h"
#include "common/fileuses.h"
#include "common/formrows.h"
#include "common/globals.h"
#include "common/recordform.h"
#include "common/warnings.h"
#include "data/members.h"
#include "data/receipts.h"
#include "data/reference.h"
#include "data/use.h"
#include "runtime/fiber/thread.h"
#include "runtime/ui/dialogs.h"
#include "runtime/ui/window.h"
#include "subscriptions/register.h"

namespace qv {

namespace {

constexpr const char* kHelp = "Subscription transaction";

ui::Window statusFormWindow(Members2& MBR, std::string& DISPLAYSTATUS) {
  // Modal: it follows a cancellation in the modal subscription window.
  ui::Window w("Update_MemberStatus", "Cancelled - Change Status also?", ui::WindowKind::Modal);
  w.helpTopic(kHelp);
  w.role(ui::WindowRole::Form);
  w.prompt("?Tooverride", "To override check the 'Status' check box. ").at(8, 6, 200, 10);
  const struct {
    const char *prompt, *promptText, *id;
    ui::Binding value;
    const char* picture;
    int width;
  } fields[] = {
      {"?FirstName", "First Name:", "?MBR:FirstName", MBR.FirstName, "@s20", 90},
      {"?LastName", "Last Name:", "?MBR:LastName", MBR.LastName, "@s25", 110},
      {"?Address", "Address:", "?MBR:ADDRESS", MBR.ADDRESS, "@s35", 150},
      {"?Address2", "", "?MBR:ADDRESS2", MBR.ADDRESS2, "@s35", 150},
      {"?TownCity", "Town/City:", "?MBR:CITY", MBR.CITY, "@s25", 110},
      {"?MemberNo", "Member No.", "?MBR:MemberNumber", MBR.MemberNumber, "@n04b", 30},
      {"?MemberType", "Member Type", "?MBR:MemberType", MBR.MemberType, "@s15", 70},
      {"?DateJoined", "Date Joined", "?MBR:DateJoin", MBR.DateJoin, "@d6b", 56},
  };
  int y = 22;
  for (const auto& f : fields) {
    if (*f.promptText) w.prompt(f.prompt, f.promptText).at(8, y + 1, 52, 10);
    w.entry(f.id, f.value, f.picture).readOnly(true).at(62, y, f.width, 11);
    if (std::string_view(f.id) == "?MBR:FirstName")
      w.entry("?MBR:MIDDLENAME", MBR.MIDDLENAME, "@s3").readOnly(true).tip("Middle Initial").at(156, y, 20, 11);
    y += 13;
  }
  w["?MBR:LastName"].tip(
      "Only the status can be changed here. A member's details are changed with the Change button of the member "
      "browse.");
  w["?MBR:MemberType"].readOnly(false);
  w.group("?Changemembersstatus?", "Change members status?").at(8, y + 2, 200, 30);
  w.check("?MBR:Active", " < &Status Override", MBR.Active)
      .values("1", "0")
      .tip("Active or Inactive Status")
      .at(16, y + 14, 90, 12);
  w.string("?DISPLAYSTATUS", DISPLAYSTATUS, "@s8").at(112, y + 15, 60, 10);
  y += 40;
  w.button("?OK", "&OK")
      .tip("Receipt has been processed, OK to confirm the auto assigned new Status")
      .statusText("Receipt processed, Confirm Status Change")
      .makeDefault()
      .at(8, y, 44, 14);
  w.button("?Cancel", "Cancel").tip("Receipt processed, No Status Change ?").at(56, y, 44, 14);
  helpButton(w, 192, y);
  return w;
}

}  // namespace

void Update_MemberStatus(fiber::Thread& t) {
  auto& MBR = use<Members2>(t);
  auto& TYP = use<MTypes>(t);
  auto& REC = use<SubsRC>(t);
  RecordForm<Members2> form(t);
  form.askBeforeCancel = true;  // unsaved changes are asked about (warning 23)
  FileUses uses(TYP, MBR, REC);
  std::string DISPLAYSTATUS;
  ui::Window w = statusFormWindow(MBR, DISPLAYSTATUS);
  auto showStatus = [&] {
    DISPLAYSTATUS = MBR.Active == 1 ? "Active" : "Inactive";
    w.display("?DISPLAYSTATUS");
  };
  form.dittoKey = ui::Key::CtrlApostrophe;
  for (const char* field : {"FirstName", "MIDDLENAME", "LastName", "ADDRESS", "ADDRESS2", "CITY", "MemberNumber",
                            "MemberType", "DateJoin", "Active"})
    form.ditto("?MBR:" + std::string(field), field);
  form.opened = [&] {
    MBR.Active = GLO.ProposedActive;
    showStatus();
    w.display();
  };
  form.redisplay = showStatus;
  form.event = [&](const ui::Event& e) {
    if (e.control == "?MBR:Active" && (e.kind == ui::EventKind::Accepted || e.kind == ui::EventKind::NewSelection)) {
      showStatus();
      return false;
    }
    if (e.accepted("?MBR:MemberType")) {
      // Looked up without disturbing the thread's member type, which the
      // member browse and the receipt forms read.
      db::File<MTypes> probe;
      probe.setName(TYP.name());
      bool found = db::open(probe, db::ReadOnly | db::DenyNone) == 0;
      if (found) {
        probe.MemberType = MBR.MemberType.str();
        found = db::get(probe, MTypes::MEMBERTYPEKEY) == 0;
        db::close(probe);
      }
      if (!found) {
        ShowFileWarning(11, "Type of Membership", "MTypes");
        w.select("?MBR:MemberType");
      }
      return true;
    }
    return false;
  };
  // A status the user did not confirm stays out of the thread's member
  // too: the windows that go on with this member read it from there.
  if (form.run(w) != RequestCompleted && !db::position(MBR).empty()) db::reget(MBR, db::position(MBR));
}

}  // namespace qv
