// Reading the plain-text rendering back for assertions.
#pragma once
#include <sstream>
#include <string>
#include <vector>

#include "runtime/report/text_render.h"

namespace qv::report::test {

struct Drawn {
  int page = 0;
  std::string band;
  int x = 0, y = 0;
  std::string text;
};

inline std::vector<Drawn> drawn(const PageQueue& q) {
  std::vector<Drawn> out;
  std::istringstream in(renderText(q));
  std::string line;
  while (std::getline(in, line)) {
    Drawn d;
    std::istringstream ls(line);
    ls >> d.page >> d.band >> d.x >> d.y;
    std::getline(ls, d.text);
    if (!d.text.empty() && d.text[0] == ' ') d.text.erase(0, 1);
    out.push_back(d);
  }
  return out;
}

// The drawn items of one band, in order.
inline std::vector<Drawn> ofBand(const std::vector<Drawn>& all, const std::string& band) {
  std::vector<Drawn> out;
  for (const auto& d : all)
    if (d.band == band) out.push_back(d);
  return out;
}

}  // namespace qv::report::test
