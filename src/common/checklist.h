// The confirmation window before a bulk change: one tab "Data Entry" with
// what the change does, a check list of three boxes, unticked when the
// window opens, and a traffic light beside them; under it the action button,
// Cancel and Help. The action button is enabled, and the green light shows
// in place of the red one, only while all three boxes are ticked.
//
//   ConfirmationWindow c("Win_WarnDelSubs", "Periodical ... - Step 2 of 4",
//                        {"?PURGESUBSCRIPTIONRECEIPTS", "&PURGE SUBSCRIPTION RECEIPTS"});
//   c.line("?Line1", "All current SUBSCRIPTION receipt transactions will be deleted.");
//   c.checkListHeading();
//   c.box("?Box1", "Has a list of ALL &Subscription Receipts been printed ? ");   // three boxes
//   ...
//   if (!c.w.open()) return;
//   c.apply();
//   while (auto e = c.w.accept()) {
//     ... the window's own buttons ...
//     c.apply();                               // after every other event
//   }
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/ui/window.h"

namespace qv {

inline constexpr const char* kRedLightId = "?RedLight";
inline constexpr const char* kGreenLightId = "?GreenLight";

class ConfirmationWindow {
 public:
  struct Action {
    std::string id, text;
    std::string icon;  // on the button; empty: none
  };
  ConfirmationWindow(std::string procedure, std::string_view title, Action action, std::string_view helpTopic);
  ConfirmationWindow(const ConfirmationWindow&) = delete;
  ConfirmationWindow& operator=(const ConfirmationWindow&) = delete;

  // A line of text on the tab, under the one before, at x; `beside` puts
  // it on the row of the line before instead.
  ui::Control& line(std::string id, std::string_view text, int x = 12, bool beside = false);
  // A picture at the right of the tab's first lines (the waste bin).
  ui::Control& picture(std::string id, std::string_view file);
  // "Check list: Please tick each box below to enable the change ..."
  void checkListHeading();
  // The next of the three boxes, under the one before, the lights beside
  // the first.
  ui::Control& box(std::string id, std::string_view text);

  bool allTicked() const;
  // The action button and the lights as the boxes now stand.
  void apply();

  ui::Window w;

 private:
  ui::Within tab_;
  std::string action_;
  std::array<std::uint8_t, 3> ticks_{};
  std::vector<std::string> boxes_;
  int y_ = 8;
};

}  // namespace qv
