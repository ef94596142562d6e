#include "support/printed.h"

#include <algorithm>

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
  setReportLayoutCheck(&installedFontMetrics(), [this](const std::string& report, const report::PageQueue& pages) {
    for (const std::string& fault : layoutFaults(report, pages, installedFontMetrics())) {
      if (!keepFaults_) {
        ADD_FAILURE() << fault;
        continue;
      }
      // Without the page and the measure, which the fonts installed decide.
      std::string kept = fault.substr(0, fault.find(", page ")) + fault.substr(fault.find(", band "));
      kept = kept.substr(0, kept.find(" ("));
      // A run of one letter, as the longest data fills a field, as "W*60".
      std::string shorter;
      for (std::size_t i = 0; i < kept.size();) {
        std::size_t j = i;
        while (j < kept.size() && kept[j] == kept[i]) ++j;
        shorter += j - i > 3 ? kept[i] + std::string("*") + std::to_string(j - i) : kept.substr(i, j - i);
        i = j;
      }
      kept = shorter;
      if (std::find(faults_.begin(), faults_.end(), kept) == faults_.end()) faults_.push_back(kept);
    }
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
