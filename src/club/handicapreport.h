// The run every handicap report shares: one line per member of its view,
// 25 members a tick behind the progress window (whose percentage counts a
// fixed 500), the members-listed line at the end, then the preview or the
// printer. A report names its view, texts and columns.
#pragma once
#include <functional>
#include <string>
#include <vector>

#include "common/vieworder.h"
#include "runtime/expr/bindings.h"
#include "runtime/report/layout.h"

namespace qv::fiber {
class Thread;
}

namespace qv {

class PageFrame;

enum class HandicapColumn { Number, Text, Date, Name, MemberNo, Status, Joined, Validated, MarkBox };

struct HandicapReport {
  const char* procedure = "";
  const char* jobName = "";  // the layout's title: the print job's name
  const char* heading = "";
  std::vector<HandicapColumn> columns{};
  ViewOrder order{};
  const char* sortStatus = "";
  const char* footNote = "";
  std::string nothingToPrint{};
  const char* progressTitle = "Creating a membership report ...";
  // The revision reports' selection line under the heading.
  std::function<void(report::Band& head, int y)> selection{};
};

// Runs the report on this thread's Members2. `names`: values its filter
// names beyond the member's fields; `beforePages` runs when the run was
// not cancelled, after its last page and before the pages are shown.
void RunHandicapReport(fiber::Thread& t, const HandicapReport& kind, const expr::Bindings* names = nullptr,
                       std::function<void()> beforePages = {});

}  // namespace qv
