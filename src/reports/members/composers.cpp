/*
 * Turns one member record, or a few dates, counts and flags, into the finished strings that report
 * columns print. Nothing is kept between calls and the record is not changed, so the functions can
 * be called in any order once the fields they use have been read. Small helpers cut blanks and
 * join parts, and one mark builder serves both spaced category lists. The term of membership is
 * the only real calculation: it corrects a plain difference of years and months by the day of the
 * month.
 */
#include "reports/members/composers.h"

#include <initializer_list>
#include <string_view>

#include "data/memberlines.h"
#include "runtime/base/text.h"

namespace qv::memberreports {

namespace {

std::string trimmed(std::string_view s) { return std::string(base::clip(base::leftTrim(s))); }
std::string clipped(std::string_view s) { return std::string(base::clip(s)); }
// Gives a view and not a copy, so the text passed in must outlive its use; joined copies the
// characters before it returns.
std::string_view trimmedView(std::string_view s) { return base::clip(base::leftTrim(s)); }

// A category's number as its mark: one place for 1 to 9, two for 10 to 12.
std::string number(int n) { return std::to_string(n); }

// The parts one after another, made in one string: a list composes a line
// for every member it prints.
std::string joined(std::initializer_list<std::string_view> parts) {
  // Adding up the sizes first lets one reserve cover the whole line.
  std::size_t size = 0;
  for (std::string_view p : parts) size += p.size();
  std::string s;
  s.reserve(size);
  for (std::string_view p : parts) s += p;
  return s;
}

}  // namespace

// The separators stay when a part is blank: Smith, Ann, no middle name and Ms give "Smith, Ann
// Ms" with two blanks.
std::string clipMember(const Members2& m) {
  return joined({trimmedView(m.LastName), ", ", trimmedView(m.FirstName), " ", trimmedView(m.MIDDLENAME), " ",
                 trimmedView(m.SALUTATION)});
}

std::string firstNames(const Members2& m) {
  return joined({trimmedView(m.FirstName), " ", trimmedView(m.MIDDLENAME), "  ", trimmedView(m.SALUTATION)});
}

std::string addressAndSecond(const Members2& m) {
  std::string s = clipped(m.ADDRESS);
  if (!clipped(m.ADDRESS2).empty()) s += ", " + clipped(m.ADDRESS2);
  return s;
}

std::string cityLine(const Members2& m) {
  const bool noState = base::clip(m.STATECODE).empty();
  return joined({base::clip(m.CITY), noState ? " " : ", ", fitName(m.STATECODE.str(), 3), " ", base::clip(m.ZIPCODE)});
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
  // Pads with blanks to ten places, and these stay in the text, so monthJoinedLine ends in blanks
  // too.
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
  // Twelve marks of one or two places and the blanks between them.
  char line[12 * 3];
  std::size_t n = 0;
  const std::string_view clearMark(clear);
  for (int i = 0; i < 12; ++i) {
    const std::size_t width = i < 9 ? 1 : 2;
    if (i > 0) line[n++] = ' ';
    char mark[2] = {' ', ' '};
    if (m.Cat[i] == 1) {
      const int number = i + 1;
      if (number < 10) mark[0] = char('0' + number);
      else mark[0] = '1', mark[1] = char('0' + number - 10);
    } else if (m.Cat[i] == 0) {
      clearMark.copy(mark, width);
    }
    for (std::size_t k = 0; k < width; ++k) line[n++] = mark[k];
  }
  // Trimming drops blank marks at the front, so the marks after them move left. With 1 and 10 set
  // and the rest clear, categoryMarks gives "1 - - - - - - - - 10 -  -", the double blank coming
  // from the two-place mark for 11.
  return std::string(base::clip(base::leftTrim(std::string_view(line, n))));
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
  // The day compared below comes from this date, not from the join date, so 29 February counts as
  // whatever makeDate gives in a year without it.
  const Date anniversary = makeDate(monthOf(joined), dayOf(joined), yearOf(joined) + years);
  int months = monthOf(today) - monthOf(anniversary);
  if (months < 0) {
    --years;
    months += 12;
  }
  // The month passed here can exceed 12 (joined in January, today in November: 11 + 10 = 21), so
  // this relies on makeDate accepting such a month.
  const Date probe = makeDate(monthOf(today) + months, dayOf(today), yearOf(today));
  // The month is taken off only when the day falls short, as the second test is then reached.
  // Joined 20 May 2010, on 10 May 2024: 14 years 0 months becomes -1 month, then 13 years 11
  // months.
  if (dayOf(probe) < dayOf(anniversary) && --months < 0) {
    --years;
    months += 12;
  }
  // A join date after today counts no term at all.
  if (years < 0) return " ";
  // A zero part leaves its blank behind: "14 years " or " 5 months".
  return count(years, "year") + ' ' + count(months, "month");
}

std::string categoryCells(const Members2& m) {
  std::string s;
  for (int i = 0; i < 12; ++i) {
    const int n = i + 1;
    std::string cell = m.Cat[i] == 1 ? number(n) : "-";
    // Padding keeps the result at 15 characters, nine single places and three double, so a
    // category always stands in the same position.
    cell.resize(n < 10 ? 1 : 2, ' ');
    s += cell;
  }
  return s;
}

std::string statusText(std::uint8_t active) { return active == 1 ? "Active" : active == 0 ? "Inactive" : ""; }

std::uint8_t flagBox(std::uint8_t flag) { return flag == 1 ? 1 : 0; }

}  // namespace qv::memberreports
