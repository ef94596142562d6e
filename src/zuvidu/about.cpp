// The utility's About window and the notice shown before a restore.
#include "runtime/fiber/thread.h"
#include "runtime/ui/window.h"
#include "zuvidu/zuvidu.h"

namespace qv::zuvidu {

// Both functions follow one pattern: build a window, place its controls by name, open it, then
// handle events until a close ends the accept loop. The restore notice holds its Continue button
// back until the box is ticked; the About window goes away by itself or on a click. Neither
// returns a result, so a caller cannot tell Continue from a window that was closed or never
// opened.
void Win_InformUser(fiber::Thread&) {
  std::uint8_t LOC_USERCONFIRM = 0;
  ui::Window w("Win_InformUser", "Please note...", ui::WindowKind::Modal);
  w.group("?Panel1");
  w.prompt("?Line1", "The 'Disk Info' window will display the 'Date and Time' the backup was created.").parent("?Panel1");
  w.prompt("?Line2", "Any data processing done since that 'Date and Time' will not be on the backup.").parent("?Panel1");
  w.prompt("?Line3", "(ie. any receipts or other processing done since this backup was created)").parent("?Panel1");
  w.check("?LOC:USERCONFIRM", " I have read the above.     (Tick to 'Continue...')", LOC_USERCONFIRM);
  w.button("?Continue", "Continue...").disable();
  w["?Panel1"].at(8, 4, 314, 48);
  w["?Line1"].at(16, 14, 300, 10);
  w["?Line2"].at(16, 26, 300, 10);
  w["?Line3"].at(16, 38, 300, 10);
  w["?LOC:USERCONFIRM"].at(8, 60, 240, 11);
  w["?Continue"].at(256, 76, 66, 15);
  w.helpTopic("Contents");
  if (!w.open()) return;
  while (auto e = w.accept()) {
    if (e.control == "?LOC:USERCONFIRM") {
      // The check box writes 1 or 0 into LOC_USERCONFIRM, so taking the tick away disables
      // Continue again.
      w["?Continue"].enable(LOC_USERCONFIRM == 1);
      w.display();
    } else if (e.accepted("?Continue") || e.closing()) {
      w.close();
    }
  }
}

void about(fiber::Thread&) {
  ui::Window w("about", "About", ui::WindowKind::MdiChild);
  w.image("?Image1", "~BACKUP2.ICO");
  // A prompt's "&" marks its key letter: the name's own is doubled.
  w.prompt("?Title", "Quorvale - Backup && Restore Utility");
  w.prompt("?Version", "Version 4.5");
  w.prompt("?Purpose", "Backs up and restores the data files of Quorvale.");
  w["?Image1"].at(10, 10, 22, 20);
  w["?Title"].at(42, 10, 180, 10);
  w["?Version"].at(42, 22, 180, 10);
  w["?Purpose"].at(42, 36, 180, 10);
  // These registrations make mouse clicks arrive as AlertKey events, which the loop below takes as
  // a request to close.
  w.alert("", ui::Key::MouseLeft2);
  w.alert("", ui::Key::MouseRight);
  w.helpTopic("Contents");
  if (!w.open()) return;
  // The timer counts in hundredths of a second.
  w.timer(700);
  while (auto e = w.accept()) {
    // Seven seconds, or any click on the window, closes it.
    if (e.timer() || e.is(ui::EventKind::AlertKey) || e.closing()) w.close();
  }
}

}  // namespace qv::zuvidu
