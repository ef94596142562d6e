// A stand-in caller for the member form in scripts: it calls Update_Members
// as the member browse does (the member read under watch by its number, a
// blank buffer for an insert), so the form's scenarios run before a browse
// calls it. Start it with `start MemberFormCaller [TYPE=FEE ...]`: the
// member types named are added first, as the reference tables would hold them.
#include <string>
#include <vector>

#include "common/codes.h"
#include "common/fileuses.h"
#include "data/members.h"
#include "data/reference.h"
#include "data/use.h"
#include "members/register.h"
#include "memberform_caller.h"
#include "runtime/fiber/scheduler.h"
#include "runtime/ui/script.h"
#include "runtime/ui/window.h"

namespace qv::demo {

namespace {

void addTypes(fiber::Thread& t, const std::vector<std::string>& args) {
  auto& TYP = use<MTypes>(t);
  FileUses uses(TYP);
  for (const std::string& a : args) {
    auto eq = a.find('=');
    db::clear(TYP);
    TYP.MemberType = a.substr(0, eq);
    if (eq != std::string::npos) TYP.SUBSCRIPTIONFEE = std::stoi(a.substr(eq + 1));
    db::add(TYP);
  }
}

void MemberFormCaller(fiber::Thread& t, const std::vector<std::string>& args) {
  addTypes(t, args);
  auto& MBR = use<Members2>(t);
  FileUses uses(MBR);
  std::int32_t number = 0;
  std::string answered;
  ui::Window w("MemberFormCaller", "Member form caller", ui::WindowKind::Window);
  w.entry("?Number", number, "@n4");
  w.button("?Insert", "&Insert");
  w.button("?Change", "&Change");
  w.button("?View", "&View");
  w.button("?Delete", "&Delete");
  w.string("?Response", answered);
  w.button("?Close", "&Close");
  if (!w.open()) return;
  while (auto e = w.accept()) {
    int request = e.accepted("?Insert")   ? InsertRecord
                  : e.accepted("?Change") ? ChangeRecord
                  : e.accepted("?View")   ? ViewRecord
                  : e.accepted("?Delete") ? DeleteRecord
                                          : NoRequest;
    if (e.accepted("?Close")) w.close();
    if (request == NoRequest) continue;
    db::clear(MBR);
    if (request != InsertRecord) {
      MBR.MemberNumber = number;
      db::watch(MBR);
      if (db::get(MBR, Members2::MEMBERNUMBERKEY) != 0) continue;
    }
    t.CallRequest = request;
    t.CallNavRequest = 0;
    fiber::call("Update_Members", t);
    answered = t.CallResponse == RequestCompleted ? "completed" : "cancelled";
    w.display();
  }
}

}  // namespace

void registerMemberFormCaller() {
  registerMemberForm();
  ui::registerProgram("MemberFormCaller", MemberFormCaller);
}

}  // namespace qv::demo
