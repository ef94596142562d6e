// Win_RolloverLoadingStep3 and Win_RolloverLoadingStep4: the short window
// between two steps of the periodical rollover. It shows for three seconds
// and then, however it was closed, opens the next step's window on the same
// thread, returning when that one has closed.
#include "common/placement.h"
#include "runtime/fiber/scheduler.h"
#include "runtime/fiber/thread.h"
#include "runtime/ui/window.h"
#include "subscriptions/rollover.h"

namespace qv {

namespace {

constexpr int kShowFor = 300;  // hundredths of a second

void loadingWindow(fiber::Thread& t, const char* procedure, const char* stepLine, const char* next) {
  KeepNoPlacement(procedure);
  ui::Window w(procedure, "", ui::WindowKind::Window);
  // Every control sized: the texts stand on the picture where they are put.
  w.image("?Image1", "BG5.BMP", ui::ImageMode::Stretched).at(0, 0, 160, 64);
  w.prompt("?PeriodicalRollover", "Periodical Rollover").font("", 12, ui::Bold).at(12, 8, 140, 16);
  w.prompt("?Step", stepLine).font("", 10, ui::Bold).at(12, 28, 140, 12);
  w.prompt("?Pleasewait", "Please wait ...").at(12, 44, 140, 10);
  if (!w.open()) return;  // the program is closing down: no next step either
  w.timer(kShowFor);
  while (auto e = w.accept()) {
    if (e.timer()) w.close();
  }
  if (!t.closingDown()) fiber::call(next, t);
}

}  // namespace

void Win_RolloverLoadingStep3(fiber::Thread& t) {
  loadingWindow(t, "Win_RolloverLoadingStep3", "Loading Step 3", "Win_WarnToInactiveStatus");
}

void Win_RolloverLoadingStep4(fiber::Thread& t) {
  loadingWindow(t, "Win_RolloverLoadingStep4", "Loading Step 4", "Win_WarnDelSundry");
}

}  // namespace qv
