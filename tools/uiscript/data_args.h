// The arguments of the data-making script steps: "2:Brown:Bob" in parts,
// and the data file each step adds to, made when it is missing.
#pragma once
#include <sstream>
#include <string>
#include <vector>

#include "runtime/db/file.h"

namespace qv::demo {

inline std::vector<std::string> colonParts(const std::string& s) {
  std::vector<std::string> out;
  std::stringstream in(s);
  for (std::string p; std::getline(in, p, ':');) out.push_back(p);
  return out;
}

// The file open for adding, created first when it is missing.
template <class R>
bool ready(db::File<R>& f) {
  if (f.isOpen()) return true;
  if (!db::exists(f.name()) && db::create(f) != 0) return false;
  return db::open(f) == 0;
}

}  // namespace qv::demo
