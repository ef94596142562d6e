/*
 * Turns a member record, dates and amounts into display text, changing no record and keeping no
 * state between calls. Widths count characters, not bytes: cut shortens and drops trailing blanks,
 * while fitText shortens or pads. addressCopyText builds on memberAddressLines and pads its
 * trimmed lines back to fixed widths.
 */
#include "members/memberpanel.h"

#include <cstdio>

#include "data/members.h"
#include "runtime/base/text.h"

namespace qv {

using base::clip;
using base::leftTrim;

std::string fitText(std::string_view s, std::size_t n) {
  std::string out(base::firstChars(s, n));
  std::size_t have = base::charCount(out);
  if (have < n) out.append(n - have, ' ');
  return out;
}

namespace {

std::string cut(std::string_view s, std::size_t n) { return std::string(clip(base::firstChars(s, n))); }

// DATE(m, d, y): months above 12 carry into the following years, days past
// the end of the month into the following month.
base::Date carriedDate(int month, int day, int year) {
  // Needs a month of at least 1. Month 14, day 31 of 2024 becomes 1 February 2025 plus 30 days,
  // which is 3 March 2025.
  year += (month - 1) / 12;
  month = (month - 1) % 12 + 1;
  return base::makeDate(month, 1, year) + day - 1;
}

std::string plural(int n, std::string_view unit) {
  // Zero gives no text, yet membershipTerm keeps its joining blank: exactly two years reads "2
  // years ".
  if (n == 0) return {};
  return std::to_string(n) + " " + std::string(unit) + (n == 1 ? "" : "s");
}

}  // namespace

std::string memberNameLine(const Members2& m, int salutationOnOff) {
  if (!m.AltAddressName.empty()) return cut(m.AltAddressName.str(), 45);
  std::string first(m.FirstName.str()), last(m.LastName.str());
  std::string line;
  if (salutationOnOff == 1 && !m.SALUTATION.empty())
    line = std::string(leftTrim(m.SALUTATION.str())) + " " + first + " " + last;
  else if (salutationOnOff == 1)
    line = first + " " + last;
  else
    line = std::string(leftTrim(first)) + " " + last;
  return cut(line, 45);
}

AddressLines memberAddressLines(const Members2& m) {
  AddressLines a;
  std::string state = fitText(m.STATECODE.str(), 3);
  a.line3 = m.CITY.str() + (clip(state).empty() ? " " : ", ") + state + " " +
            fitText(m.ZIPCODE.str(), 10);
  a.line3 = cut(a.line3, 40);
  a.line1 = cut(m.ADDRESS.str(), 30);
  a.line2 = cut(m.ADDRESS2.str(), 30);
  // The town line, already cut to 40 characters, is cut again to 30 when it moves up.
  if (a.line2.empty()) {
    a.line2 = cut(a.line3, 30);
    a.line3.clear();
  }
  return a;
}

std::string categoryMarks(const Members2& m) {
  std::string out;
  for (int i = 0; i < 12; ++i) {
    // From the tenth category on, a dash takes two characters, as wide as the numbers 10 to 12, so
    // later marks keep their place.
    std::string mark = m.Cat[std::size_t(i)] == 1 ? std::to_string(i + 1) : i < 9 ? "-" : "- ";
    if (i > 0) out += ' ';
    out += mark;
  }
  return std::string(clip(out));
}

std::string membershipTerm(base::Date joined, base::Date today) {
  if (joined == 0 || joined > today) return {};
  // Joined 20 November 2020, today 5 February 2024: 4 years and -9 months become 3 years 3 months.
  // Day 5 lies before day 20, so one month goes, leaving "3 years 2 months".
  int years = base::yearOf(today) - base::yearOf(joined);
  base::Date a = carriedDate(base::monthOf(joined), base::dayOf(joined), base::yearOf(today));
  int months = base::monthOf(today) - base::monthOf(a);
  if (months < 0) {
    months += 12;
    --years;
  }
  // The day of the month not yet reached: a month short.
  if (base::dayOf(carriedDate(base::monthOf(today) + months, base::dayOf(today), base::yearOf(today))) <
      base::dayOf(a)) {
    if (--months < 0) {
      months += 12;
      --years;
    }
  }
  return plural(years, "year") + " " + plural(months, "month");
}

std::string_view balanceLabel(const base::Decimal& fee, const base::Decimal& paid) {
  return paid > fee ? "CREDIT" : "Balance";
}

std::string addressCopyText(const Members2& m, base::Date today) {
  char date[16];
  std::snprintf(date, sizeof date, "%02d/%02d/%04d", base::dayOf(today), base::monthOf(today), base::yearOf(today));
  std::string name;
  if (!m.AltAddressName.empty())
    name = m.AltAddressName.str();
  else
    name = m.SALUTATION.str() + " " + std::string(base::firstChars(m.FirstName.str(), 1)) + ". " +
           m.LastName.str();
  AddressLines a = memberAddressLines(m);
  const std::string crlf = "\r\n";
  std::string text = fitText(date, 20) + crlf + crlf + fitText(name, 30) + crlf + fitText(a.line1, 30) + crlf +
                     fitText(a.line2, 30) + crlf + fitText(a.line3, 40) + crlf;
  // An empty third line already prints as a blank line before the greeting; a filled one needs
  // this extra break.
  if (!a.line3.empty()) text += crlf;
  text += "Dear " + m.FirstName.str() + "," + crlf + crlf;
  return text;
}

std::string browseFilterFrom(std::string_view reportFilter) {
  std::string_view f = clip(reportFilter);
  // "MBR:Active=1" is exactly 12 characters, so a longer, shorter or empty filter gives "All".
  // Twelve characters that match neither status test give "Active".
  if (base::charCount(f) != 12) return "All";
  auto at = f.find("MBR:Active");
  if (at == std::string_view::npos) return "Active";
  std::string_view part = f.substr(at, 12);
  if (part == "MBR:Active=1") return "Active";
  if (part == "MBR:Active=0") return "Inactive";
  return "Active";
}

}  // namespace qv
