// The text a raw side writes for a report's pages, in the form renderText
// gives them ("page band x y text" a line), its numbers written without a
// format string parsed at every line.
#pragma once
#include <charconv>
#include <string>
#include <string_view>

namespace qv::bench {

inline void appendNumber(std::string& out, int n) {
  char buf[16];
  out.append(buf, std::to_chars(buf, buf + sizeof buf, n).ptr);
}

// One line of the detail band.
inline void detailLine(std::string& out, int page, int x, int y, std::string_view text) {
  appendNumber(out, page);
  out += " detail ";
  appendNumber(out, x);
  out += ' ';
  appendNumber(out, y);
  out += ' ';
  out += text;
  out += '\n';
}

}  // namespace qv::bench
