#include "reports/members/composers.h"

#include "runtime/base/text.h"

namespace qv::memberreports {

namespace {

std::string trimmed(std::string_view s) { return std::string(base::clip(base::leftTrim(s))); }
std::string clipped(std::string_view s) { return std::string(base::clip(s)); }

// A category's number as its mark: one place for 1 to 9, two for 10 to 12.
std::string number(int n) { return std::to_string(n); }

}  // namespace

std::string clipMember(const Members2& m) {
  return trimmed(m.LastName) + ", " + trimmed(m.FirstName) + ' ' + trimmed(m.MIDDLENAME) + ' ' + trimmed(m.SALUTATION);
}

std::string firstNames(const Members2& m) {
  return trimmed(m.FirstName) + ' ' + trimmed(m.MIDDLENAME) + "  " + trimmed(m.SALUTATION);
}

std::string addressAndSecond(const Members2& m) {
  std::string s = clipped(m.ADDRESS);
  if (!clipped(m.ADDRESS2).empty()) s += ", " + clipped(m.ADDRESS2);
  return s;
}

std::string cityLine(const Members2& m) {
  const bool noState = clipped(m.STATECODE).empty();
  std::string state(m.STATECODE.str());
  state.resize(3, ' ');
  return clipped(m.CITY) + (noState ? " " : ", ") + state + ' ' + clipped(m.ZIPCODE);
}

std::string registerName(const Members2& m) {
  return trimmed(m.LastName) + ", " + trimmed(m.FirstName) + ' ' + trimmed(m.MIDDLENAME) + ' ' + clipped(m.SALUTATION);
}

std::string registerAddress(const Members2& m) {
  std::string s = trimmed(m.ADDRESS) + ", ";
  if (!trimmed(m.ADDRESS2).empty()) s += trimmed(m.ADDRESS2) + ", " + trimmed(m.CITY) + "   ";
  else s += trimmed(m.CITY) + "  ";
  return s + trimmed(m.STATECODE) + ' ' + trimmed(m.ZIPCODE);
}

std::string singleRecordName(const Members2& m) {
  return clipped(m.LastName) + ", " + clipped(m.FirstName) + "  " + clipped(m.SALUTATION);
}

std::string categoryMarks(const Members2& m) {
  std::string s;
  for (int i = 0; i < 12; ++i) {
    const int n = i + 1;
    const std::size_t width = n < 10 ? 1 : 2;
    std::string mark = m.Cat[i] == 1 ? number(n) : m.Cat[i] == 0 ? "-" : "";
    mark.resize(width, ' ');
    if (i > 0) s += ' ';
    s += mark;
  }
  return clipped(base::leftTrim(s));
}

std::string categoryCells(const Members2& m) {
  std::string s;
  for (int i = 0; i < 12; ++i) {
    const int n = i + 1;
    std::string cell = m.Cat[i] == 1 ? number(n) : "-";
    cell.resize(n < 10 ? 1 : 2, ' ');
    s += cell;
  }
  return s;
}

std::string statusText(std::uint8_t active) { return active == 1 ? "Active" : active == 0 ? "Inactive" : ""; }

std::uint8_t flagBox(std::uint8_t flag) { return flag == 1 ? 1 : 0; }

}  // namespace qv::memberreports
