// Win_ViewMemNotes: the member's two long notes, to read only.
#include <string>

#include "common/fileuses.h"
#include "common/globals.h"
#include "data/memberlines.h"
#include "data/members.h"
#include "data/use.h"
#include "members/memberform.h"
#include "runtime/ui/window.h"

namespace qv {

void Win_ViewMemNotes(fiber::Thread& t) {
  auto& MBR = use<Members2>(t);
  // The clipped last name, ", " and the first name.
  base::FixedText<45> MEMNAME;
  MEMNAME = MBR.LastName.str() + ", " + MBR.FirstName.str();
  FileUses uses(MBR);
  ui::Window w("Win_ViewMemNotes", "Notes", ui::WindowKind::Window);
  w.button("?CLOSE", "Cl&ose");
  w.sheet("?SHEET1");
  w.tab("?SHEET1", "?TAB1", "&Notes One");
  w.tab("?SHEET1", "?TAB2", "Notes &Two");
  // Whatever is typed here is never written: the window only shows.
  std::string notes = MBR.Notes.str(), honours = MBR.HONOURSAWARDS.str();
  w.text("?MBR:NOTES", notes).parent("?TAB1");
  w.text("?MBR:HONOURSAWARDS", honours).parent("?TAB2");
  w.string("?MBR:MEMBERNUMBER", MBR.MemberNumber, kMemberNumberPicture);
  w.string("?STRING3", {}).text("For viewing only - Use Update Members to edit.");
  w.string("?MEMNAME", MEMNAME, "@s45");
  w.role(ui::WindowRole::Form);
  // The member over the two notes; the reminder and Close under them.
  w["?MBR:MEMBERNUMBER"].at(8, 6, 24, 10);
  w["?MEMNAME"].at(36, 6, 220, 10);
  w["?SHEET1"].at(4, 20, 292, 150);
  w["?MBR:NOTES"].at(10, 40, 280, 124);
  w["?MBR:HONOURSAWARDS"].at(10, 40, 280, 124);
  w["?STRING3"].at(8, 178, 200, 10);
  w["?CLOSE"].at(250, 176, 46, 14);
  if (!w.open()) return;
  w["?SHEET1"].choose(2);
  w.select("?CLOSE");
  while (auto e = w.accept()) {
    if (e.accepted("?CLOSE")) w.close();
    if (e.newSelection("?SHEET1")) w.display();
  }
}

}  // namespace qv
