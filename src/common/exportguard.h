// One CSV export at a time in this process. The exports write fixed file
// names in the working folder and hand their kind and count to the viewer
// through shared globals, so a second export started while the first (or
// its viewer) is still open would overwrite the first one's file under the
// user's eyes. An export holds the guard from its start until its viewer
// closes; the frame leaves the old files alone while one is held.
//
//   ExportGuard guard("merge.csv");
//   if (!guard.held()) return;      // the box naming the one in progress was shown
#pragma once
#include <string>
#include <string_view>

namespace qv {

class ExportGuard {
 public:
  // Takes the guard for the export writing `file`, or, when another export
  // holds it, says so (unless `quiet`) and holds nothing.
  explicit ExportGuard(std::string_view file, bool quiet = false);
  ~ExportGuard();
  ExportGuard(const ExportGuard&) = delete;
  ExportGuard& operator=(const ExportGuard&) = delete;

  bool held() const { return held_; }
  // The file of the export in progress; empty when none.
  static const std::string& running();

 private:
  bool held_ = false;
};

}  // namespace qv
