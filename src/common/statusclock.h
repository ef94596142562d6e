// The date and time in a window's status bar, as the receipt windows and
// forms show them: "Monday, March 15, 2027" and "10:30AM", kept current by
// the window's one-second timer.
//
//   StartStatusClock(w);                 // after w.open()
//   ... in the loop: if (e.kind == ui::EventKind::Timer) ShowStatusClock(w);
#pragma once

namespace qv::ui {
class Window;
}

namespace qv {

// Declares the two sections (before the window opens).
void DeclareStatusClock(ui::Window& w);
// Shows the clock and runs the timer at one second (a window that already
// ticks at a second or faster keeps its timer).
void StartStatusClock(ui::Window& w);
void ShowStatusClock(ui::Window& w);

}  // namespace qv
