// The register reports' layouts, for the reports and their tests.
#pragma once
#include <string>

#include "runtime/base/date.h"
#include "runtime/report/layout.h"

namespace qv::report {
class FontMetrics;
}

namespace qv::numfind {

struct UNUSED;

// A cell of the small layout, in thousandths of an inch.
inline constexpr int kCellWidth = 597;
inline constexpr int kCellHeight = 167;

report::ReportLayout largeLayout(const UNUSED& UNU, const base::Date& date, const base::Time& time, bool freeOnly);
report::ReportLayout smallLayout(const UNUSED& UNU, const std::string& USEDORFREE, bool star);

// The font metrics the reports lay out with (null: the installed fonts);
// tests set fixed ones for their goldens.
const report::FontMetrics*& reportMetrics();

}  // namespace qv::numfind
