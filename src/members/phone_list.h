// The member's phone list inside the member form, with its Insert, Change
// and Delete commands, each done by UpdateMPhones on the form's thread.
// Phone changes are written at once: cancelling the member form does not
// undo them.
#pragma once
#include <cstdint>
#include <string_view>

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

  // Declares the list and its three buttons inside `group`.
  void declare(ui::Window& w, std::string_view group);
  // Reads the phones of the member with id `memberID` in MPH:MEMBERIDKEY
  // order, selecting the row at `at` when it is among them.
  void load(std::int32_t memberID, const db::Position& at = {});
  // The list and its buttons are shown on a change, hidden on an insert.
  void show(bool on);
  void showButtons(bool on);
  void enableList(bool on);
  // The list's commands and keys; true when the event was one of them.
  bool handle(const ui::Event& e, ui::Window& w);

 private:
  void command(int request);
  void enableCommands();

  fiber::Thread& t_;
  db::File<Members2>& MBR;
  db::File<MPhones>& MPH;
  ui::Window* w_ = nullptr;
  std::int32_t memberID_ = 0;
  bool buttons_ = true;
};

}  // namespace qv
