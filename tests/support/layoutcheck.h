// Whether a report's pages can be read as the installed fonts print them:
// no text runs out of its box, and no text runs into another text of its
// band. A text its layout lets be cut at its box once it has taken its
// smallest size (Fit::ShrinkCut) is no fault. PrintedReports lays every
// report a test prints out a second time with the installed fonts and
// fails the test on each fault found there.
#pragma once
#include <string>
#include <vector>

namespace qv::report {
class FontMetrics;
class PageQueue;
}  // namespace qv::report

namespace qv::test {

// The faults of `pages` measured with `metrics`, each naming the report,
// the page, the band and the text; a fault repeated on later pages or lines
// is named once.
std::vector<std::string> layoutFaults(const std::string& report, const report::PageQueue& pages,
                                      const report::FontMetrics& metrics);

// The installed fonts' metrics (a Qt application is made for them when the
// test program has none).
const report::FontMetrics& installedFontMetrics();

}  // namespace qv::test
