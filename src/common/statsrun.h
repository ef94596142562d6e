// One statistics run at a time in this process. The statistics passes add
// into shared figures without a lock, and the window or report that shows
// them clears them as it closes, so a second run started while one is
// under way would add into the first one's figures (doubling them) or
// clear them under it. Every way in (the menus, the toolbar, the
// rollover's last step) starts a run here; a run is under way from its
// start until its window or report has closed.
//
//   if (StartStatisticsRun(&t, StatsOutput::Window) == StatsStart::Started) ...
#pragma once

namespace qv::fiber {
class Thread;
}

namespace qv {

enum class StatsOutput { Window, Report };
enum class StatsStart { Started, Refused, NotStarted };

// Starts the first pass, on `caller` (called there) or, when null, on a
// thread of its own, with its figures going to the window or the printed
// report. Refused, after saying so, while another run is under way;
// NotStarted when its thread could not be made (nothing is left under way).
StatsStart StartStatisticsRun(fiber::Thread* caller, StatsOutput output);

// The run's window or report has closed (or its chain of passes broke):
// the next run may start.
void EndStatisticsRun();

bool StatisticsRunUnderWay();

}  // namespace qv
