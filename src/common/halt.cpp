/*
 * Hands the text to a replaceable callback, then ends the process with std::_Exit, which runs no
 * destructors or atexit handlers.
 */
#include "common/halt.h"

#include <cstdlib>

#include "runtime/fiber/scheduler.h"
#include "runtime/ui/desktop.h"
#include "runtime/ui/dialogs.h"

namespace qv {

namespace {
ProgramEnd& programEnd() {
  static ProgramEnd end;
  return end;
}
}  // namespace

void setProgramEnd(ProgramEnd end) { programEnd() = std::move(end); }

void Halt(std::string_view text) {
  ui::Desktop* d = ui::Desktop::find();
  // Without a desktop whose scheduler runs, no box appears.
  if (d && d->scheduler().running()) ui::message(text, "Halt", ui::Icon::None, ui::Ok, ui::Ok);
  EndProgram(text);
}

void EndProgram(std::string_view text) {
  if (programEnd()) programEnd()(text);
  std::_Exit(1);
}

}  // namespace qv
