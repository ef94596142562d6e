// The sample reports of the tests: a member list grouped by member type with
// totals and a rich-text notice, and a sheet of address labels.
#pragma once
#include <memory>

#include "runtime/report/engine.h"

namespace qv::report::test {

// A finished sample report with the variables its controls are bound to.
struct SampleRun {
  std::shared_ptr<void> vars;
  std::unique_ptr<Report> report;
};

SampleRun runSampleMembers(const FontMetrics& metrics);
SampleRun runSampleLabels(const FontMetrics& metrics);

}  // namespace qv::report::test
