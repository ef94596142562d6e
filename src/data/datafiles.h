// The names of the data files the programs open in the data folder.
#pragma once
#include <string>
#include <string_view>

namespace qv {

// The name the programs open a data file by, found without regard to case
// ("MEMBERS2.TPS" gives "members2.tps"). A record file the dictionary does
// not hold is named in lower case, as every program names its record files;
// any other name comes back as it is.
std::string programFileName(std::string_view name);

}  // namespace qv
