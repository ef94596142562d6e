/*
 * Writes the date and time into two status bar sections. The sections are declared first;
 * StartStatusClock then sets the timer and draws once, so the clock does not wait for the first
 * tick.
 */
#include "common/statusclock.h"

#include <string>

#include "runtime/base/date.h"
#include "runtime/base/text.h"
#include "runtime/ui/value.h"
#include "runtime/ui/window.h"

namespace qv {

namespace {
constexpr int kDateSection = 2, kTimeSection = 3;
constexpr int kSecond = 100;  // hundredths
}  // namespace

void DeclareStatusClock(ui::Window& w) { w.statusSections({-1, 170, 70}); }

void ShowStatusClock(ui::Window& w) {
  const base::Date today = base::Clock::today();
  w.status(kDateSection,
           std::string(base::clip(base::dayName(today))) + ", " + ui::format(ui::Value(std::int64_t(today)), "@D4"));
  w.status(kTimeSection, ui::format(ui::Value(std::int64_t(base::Clock::now())), "@T3"));
}

void StartStatusClock(ui::Window& w) {
  // A timer of 50 stays; 0 or 500 becomes 100.
  if (w.timer() <= 0 || w.timer() > kSecond) w.timer(kSecond);
  ShowStatusClock(w);
}

}  // namespace qv
