// The check list of a confirmation window that guards a change no one can
// undo from the window (a purge, a status or type change of many members):
// boxes the user ticks one by one, and the window's action button, available
// only while every box is ticked. A traffic light beside the list says the
// same at a glance: red while a box is clear, green once all are ticked.
//
//   CheckList checks("?MakeALLMembersACTIVE");      // the button it gates
//   checks.box(tab, "?Backup", "Do you have a current data &Backup ?    ").at(20, 60, 200, 10);
//   checks.light(tab, 230, 60, 16, 24);
//   checks.update(w);                              // declared: the button unavailable
//   if (!w.open()) return;
//   while (auto e = w.accept()) {
//     ... the window's own buttons ...
//     checks.update(w);                            // after every other event
//   }
//
// Every box starts clear, so the button starts unavailable and the light red.
#pragma once
#include <cstdint>
#include <deque>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/ui/window.h"

namespace qv {

// The two pictures of the light and the ids they are declared under.
inline constexpr const char* kRedLightPicture = "TRFFC10C.ICO";
inline constexpr const char* kGreenLightPicture = "TRFFC10A.ICO";
inline constexpr const char* kRedLight = "?RedLight";
inline constexpr const char* kGreenLight = "?GreenLight";

class CheckList {
 public:
  explicit CheckList(std::string button) : button_(std::move(button)) {}
  CheckList(const CheckList&) = delete;
  CheckList& operator=(const CheckList&) = delete;

  // Declares one box, clear, where `where` declares.
  ui::Control& box(ui::Within where, std::string id, std::string_view text);
  // Declares the light: the red and the green picture in one place.
  void light(ui::Within where, int x, int y, int width, int height);

  // Every box is ticked.
  bool ticked() const;
  // The window's button and light as the boxes stand now.
  void update(ui::Window& w) const;

 private:
  std::string button_;
  std::deque<std::uint8_t> values_;  // the boxes' variables: a deque keeps them in place
  bool light_ = false;
};

}  // namespace qv
