#include "support/printed.h"

#include "common/globals.h"
#include "common/printing.h"
#include "common/reportrun.h"
#include "data/control.h"
#include "data/use.h"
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

void ReportFolderTest::SetUp() {
  DataFolderTest::SetUp();
  resetGlobals();
  db::clear(defaults());
  defaults().USERNOTWANTPREVIEW = 1;
  GLO.ClubName = "Ashby Bowling Club";
  setReportMetrics(&metrics_);
}

void ReportFolderTest::TearDown() {
  setReportMetrics(nullptr);
  db::clear(defaults());
  resetGlobals();
  DataFolderTest::TearDown();
}

}  // namespace qv::test
