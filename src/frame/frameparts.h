// The pieces of Main that its event loop and its tests share.
#pragma once
#include <atomic>
#include <functional>
#include <map>
#include <string>
#include <string_view>

#include "frame/menus.h"

namespace qv::fiber {
class Thread;
}
namespace qv::ui {
class Window;
}

namespace qv {

struct FrameState {
  bool holdsDefaults = false;  // the frame's use of DEFAULTS
  bool childOpen = false;      // a child window was open at the last check
  const std::map<std::string, FrameAction>* actions = nullptr;
  // Read by the second-copy listener's own thread.
  std::atomic<bool> minimized{false};
};

// Applying the defaults: rates and flags into the globals, the items that
// follow them, and the menus by security level.
void ApplyDefaults(ui::Window& w, const FrameState& s);
void ApplyLevelGating(ui::Window& w, const FrameState& s);
// Whether the user's level lets the items the level gates be used.
bool LevelGateOpen();
// The statistics button: live while no statistics window is open and the
// level lets it be; every place that turns it on again goes through here.
void GateStatsTool(ui::Window& w);
// Items that are off while a child window is open; only when the answer
// changed since the last check, unless forced.
void ApplyChildGating(ui::Window& w, FrameState& s, bool force);

enum class FrameOutcome { Stay, Close };
// A menu item or toolbar button chosen.
FrameOutcome FrameCommand(fiber::Thread& t, ui::Window& w, FrameState& s, std::string_view id);

// The close routine: other threads end, the run log, the safety copies.
void CloseFrame(fiber::Thread& t, ui::Window& w, FrameState& s);
void LogOn(fiber::Thread& t);

// Whether a utility program lies beside the running program.
bool UtilityExists(std::string_view program);
// How the process ends after a utility was started (default: at once).
// Tests put in one that records it.
void SetUtilityExit(std::function<void(const std::string& program)> exit);

void Main(fiber::Thread& t);
void registerFrameWindows();

}  // namespace qv
