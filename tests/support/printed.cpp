#include "support/printed.h"

#include "common/printing.h"
#include "runtime/report/text_render.h"

namespace qv::test {

PrintedReports::PrintedReports() {
  setPrintJobOutput([this](const report::PageQueue& q, const std::string& printer, const std::string& job,
                           const report::BetweenPages&) {
    jobs_.push_back({job, printer, report::renderText(q)});
    return true;
  });
}

PrintedReports::~PrintedReports() { setPrintJobOutput(nullptr); }

}  // namespace qv::test
