/*
 * Admits one statistics run at a time through a flag that StartStatisticsRun raises and
 * EndStatisticsRun lowers. The GLO fields set beside it carry the chosen output, and ending the
 * run resets them together with the flag.
 */
#include "common/statsrun.h"

#include <cstddef>

#include "common/globals.h"
#include "runtime/fiber/scheduler.h"
#include "runtime/ui/dialogs.h"

namespace qv {

namespace {

constexpr std::size_t kStack = 25000;
constexpr const char* kFirstPass = "StatCountTypes";

// Fibers never run at once: a plain static is enough.
bool& underWay() {
  static bool running = false;
  return running;
}

}  // namespace

StatsStart StartStatisticsRun(fiber::Thread* caller, StatsOutput output) {
  if (underWay()) {
    ui::message(
        "Statistics are already being gathered or shown.||Please close the Statistics window or report "
        "before starting another run.",
        "Statistics...", ui::Icon::Exclamation);
    return StatsStart::Refused;
  }
  underWay() = true;
  GLO.StatsToWindow = output == StatsOutput::Window ? 1 : 0;
  if (output == StatsOutput::Report) GLO.StatsReportRunning = 1;
  // The comparison with 0 belongs to fiber::start alone; the result of fiber::call is tested as it
  // stands.
  if (caller ? fiber::call(kFirstPass, *caller) : fiber::start(kFirstPass, kStack) != 0) return StatsStart::Started;
  EndStatisticsRun();
  return StatsStart::NotStarted;
}

void EndStatisticsRun() {
  underWay() = false;
  GLO.StatsToWindow = 0;
  GLO.StatsReportRunning = 0;
}

bool StatisticsRunUnderWay() { return underWay(); }

}  // namespace qv
