// The arguments of the data-making script steps: "2:Brown:Bob" in parts.
#pragma once
#include <sstream>
#include <string>
#include <vector>

namespace qv::demo {

inline std::vector<std::string> colonParts(const std::string& s) {
  std::vector<std::string> out;
  std::stringstream in(s);
  for (std::string p; std::getline(in, p, ':');) out.push_back(p);
  return out;
}

}  // namespace qv::demo
