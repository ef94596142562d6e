// Plain-text rendering of a page queue, for golden-file tests and quick
// looks: one line per drawn control, "page band x y text", positions in
// thousandths of an inch.
#pragma once
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/report/pages.h"

namespace qv::report {

std::string renderText(const PageQueue& queue);
// The same text a page at a time: each page's lines, in one buffer reused
// from page to page, handed to `page` (for output that is written as it is
// made, never held whole).
void renderText(const PageQueue& queue, const std::function<void(std::string_view)>& page);

// The printed texts of one page (index from 0) as lines: the texts drawn at
// one height, left to right, blank-trimmed and joined by a blank; lines top
// to bottom. Rules, boxes, check marks and images are left out.
std::vector<std::string> pageLines(const PageQueue& queue, int index);

}  // namespace qv::report
