// Settings files (QVal.ini, tessmere.ini, Numfind.ini, zuvidu.ini, bup.ini)
// read and written one key at a time, as private profiles behave: sections
// and keys are found without regard to case, a missing file, section or
// key gives the default, and writing a key leaves the rest of the file
// (comments, order, other keys) as it was, creating the section and the
// file when they are missing.
//
// Format: "[Section]" lines, "Key=Value" lines (blanks around key and
// value are not part of them), lines starting with ";" are comments.
// The file name is resolved in the working folder without regard to case.
#pragma once
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "runtime/base/folder.h"

namespace qv::base {

std::string readIni(std::string_view file, std::string_view section, std::string_view key, std::string_view def = "");
// The value read as a whole number (leading digits with an optional sign);
// def when the key is missing or does not start with a number.
long long readIniInt(std::string_view file, std::string_view section, std::string_view key, long long def = 0);
FileError writeIni(std::string_view file, std::string_view section, std::string_view key, std::string_view value);
// Several keys of one section written in one rewrite of the file, each as
// writeIni writes it, in the order given.
FileError writeIni(std::string_view file, std::string_view section,
                   const std::vector<std::pair<std::string, std::string>>& keys);

// A section read once, for a caller that reads many of its keys: get() and
// getInt() find what readIni() and readIniInt() would have found when it
// was read.
class IniSection {
 public:
  IniSection(std::string_view file, std::string_view section);
  std::string get(std::string_view key, std::string_view def = "") const;
  long long getInt(std::string_view key, long long def = 0) const;

 private:
  std::vector<std::pair<std::string, std::string>> keys_;  // in the file's order
};
// Adds the section at the end of the file with its lines as given (keys
// and ";" comments), creating the file when it is missing; a file that has
// the section already is left as it is.
FileError addIniSection(std::string_view file, std::string_view section, const std::vector<std::string>& body);

}  // namespace qv::base
