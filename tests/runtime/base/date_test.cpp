/*
 * Checks dates and times held as plain numbers, where 0 stands for no date or no time. Dates count
 * days, so they can be stepped, compared and subtracted directly; times count hundredths of a
 * second from 1 at midnight. Building a date carries days and months that are out of range, but
 * building a time refuses them. The clock is shared by the whole process, so a test that fixes it
 * has to reset it.
 */
#include "runtime/base/date.h"

#include <gtest/gtest.h>

namespace qv::base {
namespace {

struct Ymd {
  int m, d, y;
};

TEST(Date, DayNumbersRoundTripOverTheWholeRange) {
  const Date first = makeDate(1, 1, 1801);
  const Date last = makeDate(12, 31, 9999);
  ASSERT_EQ(first, 4);
  ASSERT_GT(last, first);
  // Starts as the day before the first date, 31 December 1800, so the first pass goes through the
  // same month-end check as the others.
  int prevDay = 31, prevMonth = 12, prevYear = 1800;
  for (Date d = first; d <= last; ++d) {
    const int day = dayOf(d), month = monthOf(d), year = yearOf(d);
    // ASSERT rather than EXPECT: the loop covers nearly three million days, and one slip could
    // otherwise report a failure for each day after it.
    ASSERT_EQ(makeDate(month, day, year), d);
    // Each day follows the one before: next day, or first of the next month/year.
    if (day != 1) {
      ASSERT_EQ(day, prevDay + 1);
    } else {
      ASSERT_EQ(prevDay, daysInMonth(prevMonth, prevYear)) << d;
    }
    prevDay = day, prevMonth = month, prevYear = year;
  }
}

TEST(Date, CarryAndRangeEnds) {
  // The month carries before the day: month 14 of 2001 is February 2002, and 31 February 2001 is 3
  // days past the 28th, so 3 March. The range is checked on the carried result: 0 January 1801
  // lands on 31 December 1800 and gives no date.
  struct Case {
    Ymd in;
    Ymd out;  // {0,0,0}: no date
  } cases[] = {
      {{2, 31, 2001}, {3, 3, 2001}},   // past the end of February
      {{2, 31, 2000}, {3, 2, 2000}},   // leap year
      {{2, 29, 1900}, {3, 1, 1900}},   // 1900 is not a leap year
      {{14, 1, 2001}, {2, 1, 2002}},   // month rolls into next year
      {{25, 10, 2001}, {1, 10, 2003}},
      {{0, 15, 2001}, {12, 15, 2000}},  // month 0 is December before
      {{-1, 15, 2001}, {11, 15, 2000}},
      {{3, 0, 2001}, {2, 28, 2001}},   // day 0 is the last of the month before
      {{3, 0, 2000}, {2, 29, 2000}},
      {{1, 0, 2001}, {12, 31, 2000}},
      {{1, 366, 2001}, {1, 1, 2002}},
      {{12, 31, 9999}, {12, 31, 9999}},
      {{1, 1, 10000}, {0, 0, 0}},
      {{12, 31, 1800}, {0, 0, 0}},
      {{1, 0, 1801}, {0, 0, 0}},
  };
  for (const auto& c : cases) {
    const Date d = makeDate(c.in.m, c.in.d, c.in.y);
    SCOPED_TRACE(testing::Message() << c.in.m << "/" << c.in.d << "/" << c.in.y);
    EXPECT_EQ(monthOf(d), c.out.m);
    EXPECT_EQ(dayOf(d), c.out.d);
    EXPECT_EQ(yearOf(d), c.out.y);
    if (c.out.y == 0) {
      EXPECT_EQ(d, 0);
    }
  }
}

TEST(Date, LeapYearsWeekdaysAndNoDate) {
  EXPECT_TRUE(isLeapYear(2000));
  EXPECT_TRUE(isLeapYear(2024));
  EXPECT_FALSE(isLeapYear(1900));
  EXPECT_FALSE(isLeapYear(2100));
  EXPECT_FALSE(isLeapYear(2023));
  EXPECT_EQ(daysInMonth(2, 2024), 29);
  EXPECT_EQ(daysInMonth(2, 2100), 28);
  EXPECT_EQ(daysInMonth(13, 2024), 0);

  EXPECT_EQ(weekdayOf(makeDate(1, 1, 1801)), 4);    // Thursday
  EXPECT_EQ(weekdayOf(makeDate(12, 13, 2026)), 0);  // Sunday
  EXPECT_EQ(weekdayOf(makeDate(2, 29, 2000)), 2);   // Tuesday
  // 2000 is a leap year, so 29 February lies between the two.
  EXPECT_EQ(makeDate(3, 1, 2000) - makeDate(2, 28, 2000), 2);

  EXPECT_EQ(dayOf(0), 0);
  EXPECT_EQ(monthOf(0), 0);
  EXPECT_EQ(yearOf(0), 0);
  EXPECT_EQ(yearOf(-5), 0);
}

// Ages go from days to whole months to whole years. From 15 January to 16 March 2027 is 16 + 28 +
// 16 = 60 days, still shown in days; one day more gives "2 MOS". A month or year counts once its
// day is reached, so 29 February 2024 to 28 February 2025 is 11 months. A birth date after the
// reference date is taken a century back: June 2030 becomes June 1930, 96 full years before March
// 2027.
TEST(Date, AgeText) {
  struct Case {
    Date born, on;
    const char* want;
  } cases[] = {
      {makeDate(1, 15, 2027), makeDate(3, 16, 2027), "60 DAYS"},
      {makeDate(1, 14, 2027), makeDate(3, 16, 2027), "2 MOS"},  // 61 days
      {makeDate(3, 15, 2027), makeDate(3, 15, 2027), "0 DAYS"},
      {makeDate(2, 29, 2024), makeDate(2, 28, 2025), "11 MOS"},
      {makeDate(3, 16, 2025), makeDate(3, 15, 2027), "23 MOS"},
      {makeDate(1, 1, 2025), makeDate(3, 15, 2027), "2 YRS"},  // 26 months
      {makeDate(2, 29, 2020), makeDate(2, 28, 2024), "3 YRS"},
      {makeDate(2, 29, 2020), makeDate(2, 29, 2024), "4 YRS"},
      {makeDate(2, 29, 2020), makeDate(3, 1, 2023), "3 YRS"},
      {makeDate(12, 31, 1950), makeDate(1, 1, 2027), "76 YRS"},
      {makeDate(6, 1, 2030), makeDate(3, 15, 2027), "96 YRS"},  // a century earlier
  };
  for (const Case& c : cases) EXPECT_EQ(ageText(c.born, c.on), c.want);
}

TEST(Time, HundredthsPlusOne) {
  EXPECT_EQ(makeTime(0, 0), 1);
  // The last hundredth of the day is 8639999 after midnight, plus one 8640000.
  EXPECT_EQ(makeTime(23, 59, 59, 99), 24 * 60 * 60 * 100);
  EXPECT_EQ(makeTime(24, 0), 0);
  EXPECT_EQ(makeTime(-1, 0), 0);
  const Time t = makeTime(13, 45, 30, 50);
  EXPECT_EQ(hoursOf(t), 13);
  EXPECT_EQ(minutesOf(t), 45);
  EXPECT_EQ(secondsOf(t), 30);
  EXPECT_EQ(hoursOf(0), 0);
}

TEST(Clock, FixedAndSystem) {
  Clock::set(makeDate(6, 30, 2010), makeTime(9, 15));
  EXPECT_EQ(Clock::today(), makeDate(6, 30, 2010));
  EXPECT_EQ(Clock::now(), makeTime(9, 15));
  // Goes back to the system clock; without it the fixed day would stay in force for later tests.
  Clock::reset();
  EXPECT_GT(yearOf(Clock::today()), 2000);
  EXPECT_GT(Clock::now(), 0);
}

}  // namespace
}  // namespace qv::base
