// The member's phone list inside the member form: a browse over the
// member's phones, whose Insert, Change and Delete call UpdateMPhones on the
// form's thread. Phone changes are written at once: cancelling the member
// form does not undo them.
#pragma once
#include <cstdint>
#include <memory>
#include <string_view>

#include "common/browse.h"
#include "data/members.h"
#include "runtime/db/file.h"
#include "runtime/ui/event.h"

namespace qv {

namespace fiber {
class Thread;
}
namespace ui {
class Window;
}

class PhoneList {
 public:
  explicit PhoneList(fiber::Thread& t);
  ~PhoneList();

  // Declares the list and its three buttons inside `group`.
  void declare(ui::Window& w, std::string_view group);
  // Reads the phones of the member with id `memberID` from the first, in
  // MPH:MEMBERIDKEY order (the first call, once the window is open, starts
  // the list).
  void load(std::int32_t memberID);
  // The list and its buttons are shown on a change, hidden on an insert.
  void show(bool on);
  void showButtons(bool on);
  void enableList(bool on);
  // The list's scrolling, commands and keys; true when the event was one of
  // them.
  bool take(const ui::Event& e);

 private:
  fiber::Thread& t_;
  db::File<MPhones>& MPH;
  ui::Window* w_ = nullptr;
  std::unique_ptr<Browse<MPhones>> browse_;
  std::int32_t memberID_ = 0;
  bool buttons_ = true, started_ = false;
};

}  // namespace qv
