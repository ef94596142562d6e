#include "support/printed.h"

#include "common/globals.h"
#include "common/printing.h"
#include "common/reportrun.h"
#include "data/control.h"
#include "data/use.h"
#include "runtime/report/text_render.h"
#include "support/layoutcheck.h"

namespace qv::test {

PrintedReports::PrintedReports() {
  setPrintJobOutput([this](const report::PageQueue& q, const std::string& printer, const std::string& job,
                           const report::BetweenPages&) {
    jobs_.push_back({job, printer, report::renderText(q)});
    return true;
  });
  // What the goldens measure with fixed metrics must also fit as the
  // installed fonts print it.
  setReportLayoutCheck(&installedFontMetrics(), [](const std::string& report, const report::PageQueue& pages) {
    for (const std::string& fault : layoutFaults(report, pages, installedFontMetrics())) ADD_FAILURE() << fault;
  });
}

PrintedReports::~PrintedReports() {
  setReportLayoutCheck(nullptr, {});
  setPrintJobOutput(nullptr);
}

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
