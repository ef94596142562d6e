/*
 * Joins a member's fields into display lines. Separators are added whether or not a part is empty,
 * so a member without a first name still shows the comma.
 */
#include "data/memberlines.h"

#include <algorithm>
#include <string_view>

#include "runtime/base/text.h"

namespace qv {

using base::clip;

std::string nameInitial(std::string_view name, std::string_view blank) {
  return name.empty() ? std::string(blank) : std::string(base::firstChars(name, 1));
}

std::string cutName(std::string_view name, std::size_t width) { return std::string(base::firstChars(name, width)); }

std::string fitName(std::string_view name, std::size_t width) {
  std::string s = cutName(name, width);
  // Padding counts characters, as the cut does: "É" at width 3 gets two blanks, although it
  // already fills two bytes.
  const std::size_t have = base::charCount(s);
  if (have < width) s.append(width - have, ' ');
  return s;
}

std::string lastFirstName(const Members2& m) {
  std::string s(m.LastName.str());
  s += ", ";
  s += m.FirstName.str();
  return s;
}

std::string fullNameLine(const Members2& m) {
  std::string s = lastFirstName(m);
  s += ' ';
  s += m.MIDDLENAME.str();
  s += ' ';
  s += m.SALUTATION.str();
  return s;
}

std::string trimmedFullName(const Members2& m) {
  auto trimmed = [](std::string_view s) {
    s = clip(s);
    // When no character but blanks is found the search gives npos; min turns that into the size,
    // so substr returns an empty text instead of throwing.
    return s.substr(std::min(s.size(), s.find_first_not_of(' ')));
  };
  std::string s(trimmed(m.LastName.str()));
  s += ", ";
  s += trimmed(m.FirstName.str());
  s += ' ';
  s += trimmed(m.MIDDLENAME.str());
  s += ' ';
  s += clip(m.SALUTATION.str());
  return s;
}

std::string addressLine(const Members2& m) {
  std::string s(m.ADDRESS.str());
  s += ", ";
  if (m.ADDRESS2.empty()) {
    s += m.CITY.str();
    s += ' ';
  } else {
    s += m.ADDRESS2.str();
    s += ", ";
    s += m.CITY.str();
    // With an empty state code these two blanks and the one after it leave three before the post
    // code.
    s += "  ";
    s += m.STATECODE.str();
    s += ' ';
  }
  s += m.ZIPCODE.str();
  return s;
}

}  // namespace qv
