/*
 * Turns the state of a program's hold on its data folder into what the user sees: message texts,
 * the check that tells a start whether to end, and the callback behind the waiting window. The
 * check ends the start when the wait was given up or locks are not kept, but lets an unproven
 * place go on after a box. The callback keeps one window between its calls, and its result says
 * whether to go on waiting.
 */
#include "common/running.h"

#include <algorithm>
#include <filesystem>
#include <memory>
#include <system_error>

#include "runtime/ui/desktop.h"
#include "runtime/ui/dialogs.h"
#include "runtime/ui/window.h"

namespace qv {

namespace {

std::string dataFolder() {
  std::error_code ec;
  // The error_code form gives an empty path instead of throwing, so a message can still be shown
  // when the path cannot be made absolute.
  return std::filesystem::absolute(db::findInFolder("."), ec).lexically_normal().string();
}

}  // namespace

std::string LocksNotKeptText() {
  const std::string folder = dataFolder();
  return "The data folder " + folder +
         " is on a share that does not keep file locks between stations: this station was given a lock "
         "another station working there holds.||Two stations writing in it would damage the data, so this "
         "program ends and writes nothing there.||Have the share keep file locks (an NFS mount without "
         "'nolock', a CIFS mount without 'nobrl'), or work in the folder from one station at a time.";
}

std::string PlaceNotProvenText(const std::string& why) {
  return "Whether another station works in the data folder " + dataFolder() + " cannot be told: " + why +
         ".||This program shows the data but saves nothing there until it can tell; it looks again every second.";
}

bool RefusedForLocksNotKept(const ProgramRunning& running) {
  if (running.givenUp()) return true;
  if (!running.locksKept()) {
    ui::message(LocksNotKeptText(), kLocksNotKeptCaption, ui::Icon::Cross);
    return true;
  }
  if (!running.proven()) {
    std::string why = running.trouble();
    // The text puts the reason after a colon, so an empty one would leave the sentence without its
    // end.
    if (why.empty()) why = "its presence file could not be read";
    ui::message(PlaceNotProvenText(why), kPlaceNotProvenCaption, ui::Icon::Exclamation);
  }
  return false;
}

namespace {

std::string watchText(const std::vector<base::StartWatch>& waits) {
  // Needs at least one wait in the list. Only the first is named and timed; with three waits the
  // text adds "and 2 more".
  const base::StartWatch& w = waits.front();
  std::string who = (w.host.empty() ? std::string("another computer") : w.host) + " (process " +
                    std::to_string(w.pid) + ")";
  if (waits.size() > 1) who += " and " + std::to_string(waits.size() - 1) + " more";
  // Rounds up, so 2500 ms left reads as 3 seconds and 1 ms as 1; a time already past counts as 0.
  const int seconds = (std::max(w.leftMs, 0) + 999) / 1000;
  return "Waiting for " + who + ", whose station last worked in this data folder and has given no sign since.||"
         "If it was cut off (a power cut, or the folder copied from that computer), this program goes on in " +
         std::to_string(seconds) + (seconds == 1 ? " second." : " seconds.");
}

}  // namespace

base::StartWatchShown StartWatchWindow() {
  struct Shown {
    std::unique_ptr<ui::Window> window;
    std::string text;
  };
  // Shared ownership keeps the window and its text alive between calls, after this function has
  // returned, for as long as the callback or a copy of it exists.
  auto shown = std::make_shared<Shown>();
  return [shown](const std::vector<base::StartWatch>& waits) {
    if (ui::isUnattended()) return true;  // nobody to tell: the watch runs its course
    shown->text = watchText(waits);
    if (!shown->window) {
      shown->window = std::make_unique<ui::Window>("Win_StartWatch", "Waiting for another station",
                                                   ui::WindowKind::Modal);
      shown->window->string("?Waiting", shown->text);
      shown->window->button("?Cancel", "&Cancel");
      if (!shown->window->open()) return false;
      shown->window->timer(10);
    } else {
      shown->window->display();
    }
    // The pointer stays set after Cancel closes the window, so a later call ends here with false
    // and does not open a second one.
    if (!shown->window->isOpen()) return false;
    while (auto e = shown->window->accept()) {
      // A timer event hands control back to the caller with the window still open; other events
      // except Cancel and closing are passed over and the loop waits on.
      if (e.timer()) return true;
      if (e.accepted("?Cancel") || e.is(ui::EventKind::CloseWindow)) {
        shown->window->close();
        return false;
      }
    }
    return false;  // closing down
  };
}

}  // namespace qv
