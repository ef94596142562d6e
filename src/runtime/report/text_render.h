// Plain-text rendering of a page queue, for golden-file tests and quick
// looks: one line per drawn control, "page band x y text", positions in
// thousandths of an inch.
#pragma once
#include <string>

#include "runtime/report/pages.h"

namespace qv::report {

std::string renderText(const PageQueue& queue);

}  // namespace qv::report
