// Dates and times as the data files keep them.
//
// A date is a day number: day 4 is 1 January 1801, 0 means "no date".
// A time is hundredths of a second since midnight plus one: 1 is 00:00:00.00,
// 0 means "no time". Both are plain 32-bit integers so that they can be
// stored, compared and added to like the numbers they are (date + 30).
// "Today" and "now" come from the Clock, which tests can set.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

namespace qv::base {

using Date = std::int32_t;
using Time = std::int32_t;

// DATE(month, day, year) with carry: 31 February is 3 March (2 March in a
// leap year), month 14 rolls into the next year, month 0 is December of the
// year before, day 0 is the last day of the month before. Years 1801..9999;
// a result outside that range gives 0.
Date makeDate(int month, int day, int year);

int dayOf(Date d);    // 1..31, 0 for no date
int monthOf(Date d);  // 1..12, 0 for no date
int yearOf(Date d);   // 1801.., 0 for no date
int weekdayOf(Date d);  // 0 Sunday .. 6 Saturday (day number modulo 7)
bool isLeapYear(int year);
// All three parts at once (pictures format many dates); false and zeros
// for no date or a day number outside 1801..9999.
bool splitDate(Date d, int& day, int& month, int& year);
// "January" .. "December"; "" outside 1..12.
std::string_view monthName(int month);
// "Sunday" .. "Saturday" by the day number modulo 7; "" for no date.
std::string_view dayName(Date d);
int daysInMonth(int month, int year);
// A person's age on `on` born on `birth`: "45 DAYS" under 61 days, "18 MOS"
// up to 24 months within two calendar years, else "42 YRS". A birth date
// after `on` counts as a century earlier (a year typed short).
std::string ageText(Date birth, Date on);

// Hours, minutes, seconds and hundredths to a time (+1 applied here).
Time makeTime(int hours, int minutes, int seconds = 0, int hundredths = 0);
int hoursOf(Time t);
int minutesOf(Time t);
int secondsOf(Time t);

// The clock every "today" and "now" of the program reads. By default it
// reads the system clock in local time; tests fix it.
class Clock {
 public:
  static Date today();
  static Time now();
  // Fix today and now (for tests and the test driver). now advances only
  // when set again.
  static void set(Date today, Time now);
  // Back to the system clock.
  static void reset();
};

}  // namespace qv::base
