#include "reports/members/composers.h"

#include "data/memberlines.h"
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
  return clipped(m.CITY) + (noState ? " " : ", ") + fitName(m.STATECODE.str(), 3) + ' ' + clipped(m.ZIPCODE);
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

std::string dateJoinedName(const Members2& m) {
  return clipped(m.LastName) + ", " + clipped(m.FirstName) + ' ' + m.SALUTATION.str();
}

std::string streetAddress(const Members2& m) {
  std::string s = clipped(m.ADDRESS) + ' ';
  if (!clipped(m.ADDRESS2).empty()) s += clipped(m.ADDRESS2) + ' ';
  return s + clipped(m.CITY);
}

std::string phoneListName(const Members2& m) { return trimmed(m.LastName) + ", " + clipped(m.FirstName); }

std::string birthdayName(const Members2& m) { return clipped(m.FirstName) + ' ' + clipped(m.LastName); }

std::string monthText(int month) {
  std::string s(base::monthName(month));
  s.resize(10, ' ');
  return s;
}

std::string monthJoinedLine(std::int64_t listed, int month) {
  return std::to_string(listed) + " members listed for the month of " + monthText(month);
}

std::string ageColumn(base::Date born, base::Date on) { return base::ageText(born, on).substr(0, 3); }

namespace {

// The marks one blank apart: the number for a set flag, `clear` for a clear
// one (padded to the mark's width), a blank for any other value.
std::string marks(const Members2& m, const char* clear) {
  std::string s;
  for (int i = 0; i < 12; ++i) {
    const int n = i + 1;
    const std::size_t width = n < 10 ? 1 : 2;
    std::string mark = m.Cat[i] == 1 ? number(n) : m.Cat[i] == 0 ? clear : "";
    mark.resize(width, ' ');
    if (i > 0) s += ' ';
    s += mark;
  }
  return clipped(base::leftTrim(s));
}

}  // namespace

std::string categoryMarks(const Members2& m) { return marks(m, "-"); }
std::string categoryDots(const Members2& m) { return marks(m, "."); }

namespace {

std::string count(int n, const char* unit) {
  if (n <= 0) return {};
  return std::to_string(n) + ' ' + unit + (n > 1 ? "s" : "");
}

}  // namespace

std::string termOfMembership(base::Date joined, base::Date today) {
  using namespace base;
  if (joined <= 0 || monthOf(joined) == 0) return "   [ no join date ]";
  int years = yearOf(today) - yearOf(joined);
  const Date anniversary = makeDate(monthOf(joined), dayOf(joined), yearOf(joined) + years);
  int months = monthOf(today) - monthOf(anniversary);
  if (months < 0) {
    --years;
    months += 12;
  }
  const Date probe = makeDate(monthOf(today) + months, dayOf(today), yearOf(today));
  if (dayOf(probe) < dayOf(anniversary) && --months < 0) {
    --years;
    months += 12;
  }
  // A join date after today counts no term at all.
  if (years < 0) return " ";
  return count(years, "year") + ' ' + count(months, "month");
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
