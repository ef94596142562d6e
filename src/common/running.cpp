#include "common/running.h"

#include <filesystem>
#include <system_error>

#include "runtime/ui/dialogs.h"

namespace qv {

std::string LocksNotKeptText() {
  std::error_code ec;
  const std::string folder = std::filesystem::absolute(db::findInFolder("."), ec).lexically_normal().string();
  return "The data folder " + folder +
         " is on a share that does not keep file locks between stations: this station was given a lock "
         "another station working there holds.||Two stations writing in it would damage the data, so this "
         "program ends and writes nothing there.||Have the share keep file locks (an NFS mount without "
         "'nolock', a CIFS mount without 'nobrl'), or work in the folder from one station at a time.";
}

bool RefusedForLocksNotKept(const ProgramRunning& running) {
  if (running.locksKept()) return false;
  ui::message(LocksNotKeptText(), kLocksNotKeptCaption, ui::Icon::Cross);
  return true;
}

}  // namespace qv
