#include "common/exportguard.h"

#include "runtime/ui/dialogs.h"

namespace qv {

namespace {

// Fibers never run at once: a plain static is enough.
std::string& current() {
  static std::string file;
  return file;
}

}  // namespace

ExportGuard::ExportGuard(std::string_view file, bool quiet) {
  if (!current().empty()) {
    if (!quiet)
      ui::message("The export of " + current() + " is still open.||Close it before starting another export.",
                  "Export in progress...", ui::Icon::Exclamation);
    return;
  }
  current() = std::string(file);
  held_ = true;
}

ExportGuard::~ExportGuard() {
  if (held_) current().clear();
}

const std::string& ExportGuard::running() { return current(); }

}  // namespace qv
