/*
 * Converts calendar dates and clock times to plain numbers and back. Dates are day counts and
 * times are hundredths of a second counted from 1 at midnight, so 0 is left to mean no value.
 * makeDate() and splitDate() rest on a pair of opposite conversions over a running day count,
 * shifted by kOffset. Clock supplies the local date and time, or the pair given to set() until
 * reset() is called.
 */
#include "runtime/base/date.h"

#include <atomic>
#include <chrono>
#include <ctime>
#include <string>

namespace qv::base {

namespace {

// Days from 1 March of year 0 style civil calendar (proleptic Gregorian) to
// a running day count; the classic era-based conversion, valid for any year.
constexpr std::int64_t daysFromCivil(std::int64_t y, int m, int d) {
  // The year is made to start in March, so that the leap day falls at its end; January and
  // February belong to the year before.
  y -= m <= 2 ? 1 : 0;
  // Periods of 400 years; the 399 makes negative years round down, not towards zero.
  const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
  const std::int64_t yoe = y - era * 400;
  // Day of the March-based year from 0: 1 March gives 0 and 1 January (1530 + 2) / 5 = 306.
  const std::int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const std::int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + doe;
}

struct Civil {
  int year;
  int month;
  int day;
};

// The inverse of daysFromCivil(), working back from the 400-year period to the year, month and
// day.
constexpr Civil civilFromDays(std::int64_t z) {
  const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const std::int64_t doe = z - era * 146097;
  // The divisions take the leap days out before dividing by 365. The last day of a period, 146096,
  // gives (146096 - 100 + 4 - 1) / 365 = 399, so the year never reaches 400.
  const std::int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const std::int64_t y = yoe + era * 400;
  const std::int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  // Months from 0 for March; 10 and 11 are January and February, which return to the next calendar
  // year below.
  const std::int64_t mp = (5 * doy + 2) / 153;
  const int d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  const int m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  return {static_cast<int>(y + (m <= 2 ? 1 : 0)), m, d};
}

// Day 4 is 1 January 1801.
constexpr std::int64_t kOffset = daysFromCivil(1801, 1, 1) - 4;
constexpr Date kFirst = 4;
constexpr Date kLast = static_cast<Date>(daysFromCivil(9999, 12, 31) - kOffset);

constexpr int kHundredthsPerDay = 24 * 60 * 60 * 100;

Civil civilOf(Date d) { return civilFromDays(static_cast<std::int64_t>(d) + kOffset); }

bool valid(Date d) { return d >= kFirst && d <= kLast; }

// While gFixed is true, Clock answers from the two values below; they are atomic because threads
// share them.
std::atomic<bool> gFixed{false};
std::atomic<Date> gToday{0};
std::atomic<Time> gNow{0};

}  // namespace

bool isLeapYear(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

int daysInMonth(int month, int year) {
  static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (month < 1 || month > 12) return 0;
  return month == 2 && isLeapYear(year) ? 29 : kDays[month - 1];
}

// The day may lie outside its month: 30 February 2023 becomes 2 March. A result outside the range
// from 1 January 1801 to 31 December 9999 is 0.
Date makeDate(int month, int day, int year) {
  // Months carry into years first (month 0 is December of the year before),
  // then the day counts on from the first of that month.
  std::int64_t m0 = static_cast<std::int64_t>(month) - 1;
  std::int64_t y = year;
  // Rounds down for negative months too: month 14 carries 1 and leaves February, month -12 carries
  // -2 and leaves December.
  std::int64_t carry = m0 >= 0 ? m0 / 12 : -((-m0 + 11) / 12);
  y += carry;
  m0 -= carry * 12;
  if (y < 1700 || y > 10100) return 0;  // far outside the range; avoid overflow on odd input
  const std::int64_t n =
      daysFromCivil(y, static_cast<int>(m0 + 1), 1) + (static_cast<std::int64_t>(day) - 1) - kOffset;
  if (n < kFirst || n > kLast) return 0;
  return static_cast<Date>(n);
}

bool splitDate(Date d, int& day, int& month, int& year) {
  if (!valid(d)) {
    day = month = year = 0;
    return false;
  }
  const Civil c = civilOf(d);
  day = c.day;
  month = c.month;
  year = c.year;
  return true;
}

std::string_view monthName(int month) {
  static constexpr std::string_view kNames[] = {"January", "February", "March",     "April",   "May",      "June",
                                                "July",    "August",   "September", "October", "November", "December"};
  return month >= 1 && month <= 12 ? kNames[month - 1] : std::string_view();
}

// Gives days up to 60, then months up to 24, then full years.
std::string ageText(Date birth, Date on) {
  // A birth after `on` is taken to be a century too late.
  if (birth > on) birth = makeDate(monthOf(birth), dayOf(birth), yearOf(birth) - 100);
  if (on - birth < 61) return std::to_string(on - birth) + " DAYS";
  const int years = yearOf(on) - yearOf(birth);
  const int monthsApart = monthOf(on) - monthOf(birth);
  const bool dayNotReached = dayOf(on) < dayOf(birth);
  if (years <= 2) {
    // From 15 March 2020 to 10 March 2022 is 24 months less the one not completed, 23 MOS. Above
    // 24 the years below take over.
    const int months = years * 12 + monthsApart - (dayNotReached ? 1 : 0);
    if (months <= 24) return std::to_string(months) + " MOS";
  }
  // Someone born on 20 August 1990 is still 33 on 5 August 2024: 34 less the birthday to come.
  const bool birthdayToCome = monthsApart < 0 || (monthsApart == 0 && dayNotReached);
  return std::to_string(years - (birthdayToCome ? 1 : 0)) + " YRS";
}

std::string_view dayName(Date d) {
  static constexpr std::string_view kNames[] = {"Sunday",   "Monday", "Tuesday", "Wednesday",
                                                "Thursday", "Friday", "Saturday"};
  // Multiples of 7 are Sundays; day 4, 1 January 1801, is a Thursday.
  return d > 0 ? kNames[d % 7] : std::string_view();
}

int dayOf(Date d) { return valid(d) ? civilOf(d).day : 0; }
int monthOf(Date d) { return valid(d) ? civilOf(d).month : 0; }
int yearOf(Date d) { return valid(d) ? civilOf(d).year : 0; }
// 0 is Sunday, and also the answer for a date of 0 or less.
int weekdayOf(Date d) { return d > 0 ? d % 7 : 0; }

Time makeTime(int hours, int minutes, int seconds, int hundredths) {
  // Only the total is checked, so 90 minutes count as an hour and a half.
  const std::int64_t t = ((static_cast<std::int64_t>(hours) * 60 + minutes) * 60 + seconds) * 100 + hundredths;
  if (t < 0 || t >= kHundredthsPerDay) return 0;
  return static_cast<Time>(t + 1);
}

// One is taken off first, undoing makeTime(): 12:30 is 4500001, and 4500000 / 360000 gives 12.
int hoursOf(Time t) { return t > 0 ? (t - 1) / 360000 : 0; }
int minutesOf(Time t) { return t > 0 ? (t - 1) / 6000 % 60 : 0; }
int secondsOf(Time t) { return t > 0 ? (t - 1) / 100 % 60 : 0; }

namespace {

struct LocalNow {
  Date date;
  Time time;
};

std::tm localTm(std::time_t secs) {
  std::tm tm{};
#if defined(_WIN32)
  localtime_s(&tm, &secs);
#else
  localtime_r(&secs, &tm);
#endif
  return tm;
}

LocalNow systemNow() {
  using namespace std::chrono;
  // Date and time come from this one reading, so they cannot fall on either side of midnight.
  const auto tp = system_clock::now();
  const std::tm tm = localTm(system_clock::to_time_t(tp));
  const auto hundredths =
      static_cast<int>(duration_cast<milliseconds>(tp.time_since_epoch()).count() % 1000 / 10);
  // A leap second is held at 59; 23:59:60 would otherwise pass the day's end and become 0.
  return {makeDate(tm.tm_mon + 1, tm.tm_mday, tm.tm_year + 1900),
          makeTime(tm.tm_hour, tm.tm_min, tm.tm_sec > 59 ? 59 : tm.tm_sec, hundredths)};
}

}  // namespace

// A list asks for the day for each row it shows: the local date is worked
// out once per second of the system clock (per OS thread).
Date Clock::today() {
  if (gFixed.load()) return gToday.load();
  using namespace std::chrono;
  const std::time_t secs = system_clock::to_time_t(system_clock::now());
  // -1 makes a thread's first call work out the date.
  thread_local std::time_t lastSecs = -1;
  thread_local Date lastDay;
  if (secs != lastSecs) {
    const std::tm tm = localTm(secs);
    lastDay = makeDate(tm.tm_mon + 1, tm.tm_mday, tm.tm_year + 1900);
    lastSecs = secs;
  }
  return lastDay;
}

Time Clock::now() { return gFixed.load() ? gNow.load() : systemNow().time; }

void Clock::set(Date today, Time now) {
  gToday.store(today);
  gNow.store(now);
  // Set last, so a thread that sees the clock newly fixed also finds both values stored.
  gFixed.store(true);
}

void Clock::reset() { gFixed.store(false); }

}  // namespace qv::base
